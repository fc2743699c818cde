#include "settings/ApplyLanguage.h"

#include "base/AppInfo.h"
#include "base/ProgramFolders.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>
#include <algorithm>
#include <climits>
#include <memory>

const QString DefaultLanguage = QStringLiteral("english");
const QString LanguageCode = QStringLiteral("en");

namespace {

const QString Extension = QStringLiteral(".lang");

// Serves every lookup from the catalogue, whatever the context: texts are
// identified by their English wording alone, so Qt's own texts (buttons,
// file dialogs) are translated by the same catalogue as ours.
class TCatalogueTranslator : public QTranslator {
    Q_OBJECT

public:
    explicit TCatalogueTranslator(TMoCatalogue catalogue) : FCatalogue(std::move(catalogue)) {}
    QString translate(const char*, const char* sourceText, const char* = nullptr,
                      int n = -1) const override {
        return n >= 0 ? FCatalogue.LookupPlural(sourceText, quint64(n))
                      : FCatalogue.Lookup(sourceText);
    }
    const TMoCatalogue& Catalogue() const { return FCatalogue; }
    bool isEmpty() const override { return FCatalogue.IsEmpty(); }

private:
    TMoCatalogue FCatalogue;
};

// What was bound, so that binding the same unchanged file again (every time
// the settings are applied) neither reads it again nor repeats a refusal.
struct TBinding {
    std::unique_ptr<TCatalogueTranslator> Translator;
    QString Path;
    qint64 Size = -1;
    QDateTime Modified;
    TBindResult Result;
};

TBinding& Binding() {
    static TBinding binding;
    return binding;
}

} // namespace

QStringList CatalogueFolders() {
    const QString folder = AppInfo().ProgramFolder;
    // A user cannot add a catalogue to an installed copy's folders.
    if (IsInstalledCopy(folder))
        return {folder, UserConfigFolder(), InstalledDataFolder(folder)};
    return {folder, InstalledDataFolder(folder)};
}

QString LanguageFileName(const QString& language) {
    QString name = language;
    name.replace(u' ', u'_');
    return name;
}

bool IsSafeLanguageName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QChar(0)) && !name.contains(QStringLiteral(".."));
}

QString FindCatalogue(const QString& name, const QStringList& folders) {
    if (!IsSafeLanguageName(name))
        return QString();
    const QString fileName = name + Extension;
    for (const QString& folder : folders) {
        const QFileInfo exact(QDir(folder).filePath(fileName));
        if (exact.isFile())
            return exact.filePath();
        // File names are case-sensitive here: German.lang is german's too.
        const QDir dir(folder, QStringLiteral("*") + Extension, QDir::Name,
                       QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& entry : dir.entryList())
            if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
                return dir.filePath(entry);
    }
    return QString();
}

TBindResult BindCatalogue(const QString& path) {
    TBinding& bound = Binding();
    const QFileInfo info(path);
    const qint64 size = path.isEmpty() || !info.exists() ? -1 : info.size();
    const QDateTime modified = size < 0 ? QDateTime() : info.lastModified();
    if (path == bound.Path && size == bound.Size && modified == bound.Modified) {
        TBindResult same = bound.Result;
        same.Changed = false;
        return same;
    }

    TMoCatalogue catalogue;
    if (!path.isEmpty())
        catalogue.Load(path, LanguageCode);
    TBindResult result;
    result.Status = catalogue.Status();
    result.Message = catalogue.ErrorMessage();

    // The old translator leaves before the new one comes, so that exactly one
    // catalogue answers lookups; each change tells the windows to translate
    // themselves again.
    if (bound.Translator)
        QCoreApplication::removeTranslator(bound.Translator.get());
    bound.Translator.reset();
    if (catalogue.Status() == TMoCatalogue::csLoaded) {
        bound.Translator = std::make_unique<TCatalogueTranslator>(std::move(catalogue));
        QCoreApplication::installTranslator(bound.Translator.get());
    }
    bound.Path = path;
    bound.Size = size;
    bound.Modified = modified;
    bound.Result = result;
    return result;
}

TBindResult BindLanguage(const QString& name) {
    return BindCatalogue(FindCatalogue(name));
}

QString BoundCatalogue() {
    const TBinding& bound = Binding();
    return bound.Translator ? bound.Path : QString();
}

QString TranslatePlural(const char* singular, const char* plural, qint64 n) {
    // The rule sees the size of the number: -1 takes the form of 1.
    const quint64 size = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const TBinding& bound = Binding();
    if (bound.Translator) {
        const QString translated = bound.Translator->Catalogue().LookupPlural(singular, size);
        if (!translated.isNull())
            return translated;
    }
    // Another translator may know the text; the toolkit gives the text back
    // unchanged when none does.
    const QString source = QString::fromUtf8(singular);
    const QString other =
        QCoreApplication::translate("", singular, nullptr, int(std::min<quint64>(size, INT_MAX)));
    if (other != source)
        return other;
    return size == 1 ? source : QString::fromUtf8(plural);
}

#include "ApplyLanguage.moc"
