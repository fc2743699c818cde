/*
 * Finds the installed Hunspell dictionaries, names them for the lists, and locates, reads and
 * writes the user dictionary. FindDictionaries walks the folders in the order given
 * (DictionaryFolders supplies them), drops short names already met, merges names that resolve to
 * the same two files, titles each entry with DictionaryTitle and sorts by title; IndexOfDictionary
 * then looks a configured name up in that list. The one shared state is the test override of the
 * system folders, which stays in force until it is reset. Reading and writing report failure by
 * throwing EDralError with the path and the reason.
 */
#include "aids/SpellDictionaries.h"

#include "base/Errors.h"
#include "base/FileUtils.h"
#include "base/ProgramFolders.h"
#include "base/Windows1252.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

const QString DefaultDictionaryName = QStringLiteral("en_US");
const QString DictionaryPageName = QStringLiteral("dictionaries.html");
const QString DictionaryPackagesAddress = QStringLiteral(
    "https://packages.debian.org/search?keywords=hunspell&searchon=names&suite=stable&section=all");

namespace {

// When set, every later call to SystemDictionaryFolders returns these folders instead, until an
// empty optional is put back.
std::optional<QStringList> systemFoldersForTesting;

QString Translate(const char* text) {
    return QCoreApplication::translate("SpellDictionaries", text);
}

QString WithSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

} // namespace

// Example: "pt_BR.AFF" becomes "pt-BR".
QString DictionaryDisplayName(const QString& affFileName) {
    QString name = affFileName;
    name.remove(QStringLiteral(".aff"), Qt::CaseInsensitive);
    name.replace(u'_', u'-');
    return name;
}

QStringList SystemDictionaryFolders() {
    if (systemFoldersForTesting)
        return *systemFoldersForTesting;
    return {QStringLiteral("/usr/share/hunspell/"), QStringLiteral("/usr/share/myspell/")};
}

void SetSystemDictionaryFoldersForTesting(std::optional<QStringList> folders) {
    systemFoldersForTesting = std::move(folders);
}

QStringList DictionaryFolders(const QString& programFolder) {
    return QStringList{UserFilesFolder(programFolder) + QStringLiteral("dict/")} +
           SystemDictionaryFolders();
}

QString DictionaryTitle(const QString& name) {
    // A two- or three-letter lower-case language, optionally "_" and a two-letter upper-case
    // country, with no lower-case letter straight after: "de_DE" and "de_DE_frami" give de and DE,
    // "en-US" gives only en, and "english" does not match at all, so the bare name is returned.
    static const QRegularExpression form(QStringLiteral("^([a-z]{2,3})(?:_([A-Z]{2}))?(?![a-z])"));
    const QRegularExpressionMatch m = form.match(name);
    if (!m.hasMatch())
        return name;
    const QLocale::Language language = QLocale::codeToLanguage(m.captured(1));
    // A code Qt does not know comes back as AnyLanguage, and the title is then the base name
    // alone.
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return name;
    const QLocale::Territory territory =
        m.hasCaptured(2) ? QLocale::codeToTerritory(m.captured(2)) : QLocale::AnyTerritory;
    // The language's plain name: the shortest of its locales' names, so that
    // no regional form ("British English", "español de México") stands for it.
    QString title;
    for (const QLocale& l :
         QLocale::matchingLocales(language, QLocale::AnyScript, QLocale::AnyTerritory)) {
        const QString own = l.nativeLanguageName();
        if (!own.isEmpty() && (title.isEmpty() || own.size() < title.size()))
            title = own;
    }
    // With no native name among the matching locales, the language's English name is used.
    if (title.isEmpty())
        title = QLocale::languageToString(language);
    if (!title.isEmpty())
        title[0] = title[0].toUpper();
    // A country the system has no locale for with this language is left out
    // rather than shown wrong.
    const QLocale locale(language, territory);
    // QLocale falls back to another territory when it has no locale for this pair, so the country
    // is added only when the locale really has the one asked for.
    if (territory != QLocale::AnyTerritory && locale.territory() == territory &&
        !locale.nativeTerritoryName().isEmpty())
        title += QStringLiteral(" (") + locale.nativeTerritoryName() + u')';
    // For "de_DE" this gives the native language name, the native country name in parentheses, an
    // em dash and "de_DE".
    return title + QStringLiteral(" \u2014 ") + name;
}

QList<TDictionary> FindDictionaries(const QStringList& folders) {
    QList<TDictionary> result;
    // seen keeps the first dictionary met for a short name, so a folder earlier in the list wins;
    // byFile maps the resolved .aff and .dic paths, joined by a newline, to the index in result of
    // the entry that holds them.
    QSet<QString> seen;               // short names, case-folded
    QHash<QString, qsizetype> byFile; // the two files, resolved, to the entry
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QString& file : names) {
            // At least one character must come before ".aff", so a file named just ".aff" is
            // skipped.
            if (!file.endsWith(QStringLiteral(".aff"), Qt::CaseInsensitive) || file.size() <= 4)
                continue;
            TDictionary d;
            d.Name = file.left(file.size() - 4);
            d.DisplayName = DictionaryDisplayName(file);
            // Short names are compared case-folded: "EN_us.aff" in a later folder gives "en-us"
            // and is dropped when "en_US.aff" came first.
            if (d.DisplayName.isEmpty() || seen.contains(d.DisplayName.toCaseFolded()))
                continue;
            seen.insert(d.DisplayName.toCaseFolded());
            d.AffPath = dir.filePath(file);
            d.DicPath = dir.filePath(d.Name + QStringLiteral(".dic"));
            const QFileInfo aff(d.AffPath);
            const QString resolvedDic = QFileInfo(d.DicPath).canonicalFilePath();
            const QString files = aff.canonicalFilePath() + u'\n' + resolvedDic;
            // A .dic that cannot be resolved yields an empty canonical path, and such an entry is
            // kept as it is, with no merging.
            if (resolvedDic.isEmpty()) {
                result << d;
                continue;
            }
            const auto same = byFile.constFind(files);
            if (same == byFile.cend()) {
                byFile.insert(files, result.size());
                result << d;
                continue;
            }
            // The same files again: one entry, named after the file that is no link.
            TDictionary& entry = result[*same];
            // When the entry kept so far is a symbolic link and this file is not, this one
            // replaces it and carries over its aliases plus its old name; in every other case this
            // name only joins the aliases. The index in byFile stays valid because the entry is
            // replaced in place.
            if (QFileInfo(entry.AffPath).isSymLink() && !aff.isSymLink()) {
                d.Aliases = entry.Aliases;
                d.Aliases << entry.Name;
                entry = d;
            } else {
                entry.Aliases << d.Name;
            }
        }
    }
    // Titles are made after merging, so an entry that was replaced gets the title of its final
    // name.
    for (TDictionary& d : result)
        d.Title = DictionaryTitle(d.Name);
    // In the order of the writer's language (accented letters beside their plain ones).
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A stable sort keeps folder order and file-name order among titles that compare equal.
    std::stable_sort(result.begin(), result.end(), [&](const TDictionary& a, const TDictionary& b) {
        return collator.compare(a.Title, b.Title) < 0;
    });
    return result;
}

// Two passes, so that an exact base name or alias wins over a case-insensitive short-name match
// that stands earlier in the list; "en-us" is found only by the second pass, against "en-US".
int IndexOfDictionary(const QList<TDictionary>& dictionaries, const QString& name) {
    for (qsizetype i = 0; i < dictionaries.size(); ++i)
        if (dictionaries[i].Name == name || dictionaries[i].Aliases.contains(name))
            return int(i);
    const QString shown = DictionaryDisplayName(name);
    for (qsizetype i = 0; i < dictionaries.size(); ++i)
        if (dictionaries[i].DisplayName.compare(shown, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// A NUL character is refused as well.
bool IsSafeDictionaryName(const QString& name) {
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QStringLiteral("..")) && !name.contains(QChar(0));
}

QString UsableDictionaryName(const QString& setting) {
    return IsSafeDictionaryName(setting) ? setting : DefaultDictionaryName;
}

QString UserDictionaryPath(const QString& programFolder, const QString& configFolder) {
    const QString dictFolder = WithSlash(programFolder) + QStringLiteral("dict");
    const QFileInfo dict(dictFolder);
    // An installed copy writes nothing beside the program.
    const bool writable =
        !IsInstalledCopy(programFolder) &&
        (dict.exists() ? dict.isDir() && dict.isWritable() : QFileInfo(programFolder).isWritable());
    return writable ? dictFolder + QStringLiteral("/user.dic")
                    : WithSlash(configFolder) + QStringLiteral("user.dic");
}

QStringList ReadUserDictionary(const QString& path) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw EDralError(Translate("The user dictionary \"%1\" cannot be read: %2.")
                             .arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EDralError(Translate("The user dictionary \"%1\" cannot be read: %2.")
                             .arg(path, file.errorString()));
    // Bytes that are not valid UTF-8 are decoded as Windows-1252 instead, and a leading byte-order
    // mark is then removed.
    QString text = DecodeStrictUtf8(bytes).value_or(DecodeWindows1252(bytes));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // CR LF and lone CR both become LF before the split.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text.split(u'\n', Qt::SkipEmptyParts);
}

void WriteUserDictionary(const QString& path, const QStringList& words) {
    QString text;
    for (const QString& word : words)
        text += word + QStringLiteral("\r\n");
    QString error;
    // The folder is made before the write, so a first save into a configuration folder that does
    // not exist yet has somewhere to go.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!WriteFileAtomically(path, text.toUtf8(), &error))
        throw EDralError(
            Translate("The user dictionary \"%1\" cannot be written: %2.").arg(path, error));
}

QString MoreDictionariesAddress(const QString& programFolder) {
    // The page beside the program is tried first, then the one under ../share/dral/; the first
    // that exists as a file is returned as an absolute path, else the package list address.
    const QString candidates[] = {
        WithSlash(programFolder) + DictionaryPageName,
        WithSlash(programFolder) + QStringLiteral("../share/dral/") + DictionaryPageName,
    };
    for (const QString& page : candidates)
        if (QFileInfo(page).isFile())
            return QFileInfo(page).absoluteFilePath();
    return DictionaryPackagesAddress;
}
