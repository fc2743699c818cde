#include "aids/HelpCard.h"

#include "aids/SpellDictionaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

const char* const Context = "TfrmHelp";

QString Tr(const char* text) {
    return QCoreApplication::translate(Context, text);
}

// Builds one pair of columns row by row; an empty row is an empty line in both.
class TColumnPair {
public:
    void Row(const char* key, const QString& help) {
        FKeys << QString::fromLatin1(key);
        FHelp << help;
    }
    void Row(const char* key, const char* help) { Row(key, Tr(help)); }
    void Gap() { Row("", QString()); }
    QString Keys() const { return FKeys.join(u'\n'); }
    QString Help() const { return FHelp.join(u'\n'); }

private:
    QStringList FKeys;
    QStringList FHelp;
};

} // namespace

THelpColumns BuildHelpColumns(const std::array<QString, 4>& baseCountNames, bool languages,
                              bool spelling) {
    TColumnPair first;
    first.Row("Ctrl + N", "New file");
    first.Row("Ctrl + O", "Open file");
    first.Row("Ctrl + S", "Save file");
    first.Row("Ctrl + D", "Save file with new name");
    first.Gap();
    first.Row("Ctrl + E", "Change current file encoding and format");
    first.Gap();
    first.Row("Ctrl + F", "Find");
    first.Row("Ctrl + G", "Find next");
    first.Row("Ctrl + R", "Replace");
    first.Gap();
    first.Row("Ctrl + J", "Expand quick text");
    first.Gap();
    first.Row("Ctrl + T", "Set alarm");
    first.Row("Ctrl + U", "Set global target");
    first.Row("Ctrl + K", "Show statistics");
    first.Gap();
    const char* const partialKeys[] = {"Ctrl + 1", "Ctrl + 2", "Ctrl + 3", "Ctrl + 4"};
    for (int i = 0; i < 4; ++i) {
        const QString name =
            baseCountNames[i].isEmpty() ? QString::number(i + 1) : baseCountNames[i].toLower();
        first.Row(partialKeys[i], Tr("Change base for count %1").arg(name));
    }

    TColumnPair second;
    second.Row("Ctrl + P", "Change settings");
    second.Gap();
    second.Row("Ctrl + H", "Notes list");
    second.Gap();
    second.Row("Ctrl + Z", "Undo");
    second.Row("Ctrl + Y", "Redo");
    second.Row("Ctrl + A", "Select all");
    second.Row("Ctrl + C", "Copy");
    second.Row("Ctrl + X", "Cut");
    second.Row("Ctrl + V", "Paste");
    second.Gap();
    if (languages)
        second.Row("Ctrl + L", "Select language");
    second.Row("Ctrl + B", "Toggle info bar");
    second.Gap();
    second.Row("F1", "Show this help card");
    second.Row("F2", "Expand quick text");
    second.Row("F3", "Find next");
    second.Row("F5", "Insert timestamp");
    second.Row("F6", "Show recent files list");
    if (spelling)
        second.Row("F7", "Spell check");
    second.Gap();
    second.Row("Ctrl + Q", "Exit Dral");

    // The first description column ends with a line break; its keys do not.
    return {first.Keys(), first.Help() + u'\n', second.Keys(), second.Help()};
}

bool SpellCheckPresent(const QString& programFolder) {
    // The speller is linked into the program: dictionaries are all it needs.
    return !FindDictionaries(DictionaryFolders(programFolder)).isEmpty();
}

QString UserGuidePath(const QString& programFolder) {
    for (const QString& candidate :
         {programFolder + UserGuideFileName,
          programFolder + QStringLiteral("../share/doc/dral/") + UserGuideFileName}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}
