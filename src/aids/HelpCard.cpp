/*
 * Builds the text of the help card, locates the user guide and tells whether spell checking can
 * work. Each of the two column pairs is filled row by row in a TColumnPair, and its two lists are
 * joined with line breaks into the strings of THelpColumns. Rows for the language and spelling
 * keys are left out when those features are absent.
 */
#include "aids/HelpCard.h"

#include "aids/SpellDictionaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Translations are looked up in this context, the one catalogues file these strings under.
const char* const Context = "TfrmHelp";

QString Tr(const char* text) {
    return QCoreApplication::translate(Context, text);
}

// Builds one pair of columns row by row; an empty row is an empty line in both.
class TColumnPair {
public:
    void Row(const char* key, const QString& help) {
        // Every row adds to both lists, so line k of Keys() always sits beside line k of Help().
        // Key names are Latin-1 and never translated.
        FKeys << QString::fromLatin1(key);
        FHelp << help;
    }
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
    first.Row("Ctrl + N", Tr("New file"));
    first.Row("Ctrl + O", Tr("Open file"));
    first.Row("Ctrl + S", Tr("Save file"));
    first.Row("Ctrl + D", Tr("Save file with new name"));
    first.Gap();
    first.Row("Ctrl + E", Tr("Change current file encoding and format"));
    first.Gap();
    first.Row("Ctrl + F", Tr("Find"));
    first.Row("Ctrl + G", Tr("Find next"));
    first.Row("Ctrl + R", Tr("Replace"));
    first.Gap();
    first.Row("Ctrl + J", Tr("Expand quick text"));
    first.Gap();
    first.Row("Ctrl + T", Tr("Set alarm"));
    first.Row("Ctrl + U", Tr("Set global target"));
    first.Row("Ctrl + K", Tr("Show statistics"));
    first.Gap();
    const char* const partialKeys[] = {"Ctrl + 1", "Ctrl + 2", "Ctrl + 3", "Ctrl + 4"};
    for (int i = 0; i < 4; ++i) {
        // An empty name falls back to the count's number, so an empty third name gives "Change
        // base for count 3". Other names appear in lower case.
        const QString name =
            baseCountNames[i].isEmpty() ? QString::number(i + 1) : baseCountNames[i].toLower();
        first.Row(partialKeys[i], Tr("Change base for count %1").arg(name));
    }

    TColumnPair second;
    second.Row("Ctrl + P", Tr("Change settings"));
    second.Gap();
    second.Row("Ctrl + H", Tr("Notes list"));
    second.Gap();
    second.Row("Ctrl + Z", Tr("Undo"));
    second.Row("Ctrl + Y", Tr("Redo"));
    second.Row("Ctrl + A", Tr("Select all"));
    second.Row("Ctrl + C", Tr("Copy"));
    second.Row("Ctrl + X", Tr("Cut"));
    second.Row("Ctrl + V", Tr("Paste"));
    second.Gap();
    // A missing feature drops its row entirely, so the column gets shorter and leaves no blank
    // line.
    if (languages)
        second.Row("Ctrl + L", Tr("Select language"));
    second.Row("Ctrl + B", Tr("Toggle info bar"));
    second.Gap();
    second.Row("F1", Tr("Show this help card"));
    second.Row("F2", Tr("Expand quick text"));
    second.Row("F3", Tr("Find next"));
    second.Row("F5", Tr("Insert timestamp"));
    second.Row("F6", Tr("Show recent files list"));
    if (spelling) {
        second.Row("F7", Tr("Spell check"));
        second.Row("Shift + F7", Tr("Spelling as you type"));
    }
    second.Row("F8", Tr("Typewriter scrolling"));
    second.Row("F9", Tr("Focus mode"));
    second.Gap();
    second.Row("Ctrl + Q", Tr("Exit Dral"));

    // The first description column ends with a line break; its keys do not.
    return {first.Keys(), first.Help() + u'\n', second.Keys(), second.Help()};
}

bool SpellCheckPresent(const QString& programFolder) {
    // The speller is linked into the program: dictionaries are all it needs.
    return !FindDictionaries(DictionaryFolders(programFolder)).isEmpty();
}

QString UserGuidePath(const QString& programFolder) {
    // programFolder is joined without a separator, so it must end with one. The candidates are
    // tried in order, and the first existing file wins.
    for (const QString& candidate :
         {programFolder + UserGuideFileName,
          programFolder + QStringLiteral("../share/doc/dral/") + UserGuideFileName}) {
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    }
    return QString();
}
