#pragma once

// Where the spell check finds its dictionaries and the user dictionary, and
// how it names them.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One installed dictionary: a pair of Hunspell files with the same base name.
struct TDictionary {
    QString Name;        // the base name, the form the configuration keeps ("en_US")
    QString DisplayName; // the short form of the name ("en-US"), for finding it by name
    QString Title;       // what the lists show ("Deutsch (Deutschland) — de_DE")
    QString AffPath;
    QString DicPath;
    // The names of links to the same two files ("es_MX" for "es_ES"), listed
    // once under Name.
    QStringList Aliases;
};

// The dictionary the configuration names when it names none, or a bad one.
extern const QString DefaultDictionaryName;

// The shown name of an affix file: every ".aff" removed (in any letter case)
// and every "_" made a "-".
QString DictionaryDisplayName(const QString& affFileName);

// What the lists show for a dictionary: the language's own name (and its
// country's, when the name gives one) with the base name; the base name alone
// when it names no language the system knows.
QString DictionaryTitle(const QString& name);

// Where dictionaries are looked for, in order: "dict/" beside the program (in
// the user's configuration folder for an installed copy), then the system's
// Hunspell folders.
QStringList DictionaryFolders(const QString& programFolder);
QStringList SystemDictionaryFolders();
// Tests: puts other system folders in place; nothing goes back to the real ones.
void SetSystemDictionaryFoldersForTesting(std::optional<QStringList> folders);

// The dictionaries of the folders (each "*.aff" file with the folder and the
// base name of its pair), sorted by title. A short name met again in a later
// folder adds nothing, so the program's own copy wins; names that are links
// to the same two files are one entry, under the name of the file itself.
QList<TDictionary> FindDictionaries(const QStringList& folders);
// The index of the named dictionary: its base name or an alias exactly, else
// its short name without regard to case; -1 when none.
int IndexOfDictionary(const QList<TDictionary>& dictionaries, const QString& name);

// A dictionary name from the configuration is a base name and nothing else:
// one with a path separator or ".." (or none at all) is refused, and the
// default stands in for it.
bool IsSafeDictionaryName(const QString& name);
QString UsableDictionaryName(const QString& setting);

// The user dictionary: "user.dic" in "dict/" beside the program, or in the
// configuration folder for an installed copy or when "dict/" cannot be
// written there.
QString UserDictionaryPath(const QString& programFolder, const QString& configFolder);
// Its words, one a line (CR, LF and CR LF end lines; empty lines are dropped),
// read as UTF-8 when valid, else as Windows-1252. A missing file is empty.
// Throws EDralError naming the file when it exists but cannot be read.
QStringList ReadUserDictionary(const QString& path);
// Writes the words in UTF-8 with CR LF after each, replacing the file in one
// step (and making its folder when needed). Throws EDralError naming the file
// when it cannot.
void WriteUserDictionary(const QString& path, const QStringList& words);

// The page "More dictionaries..." opens: the program's own page on installing
// Hunspell dictionaries (beside the program, or in share/dral of an installed
// copy), else the distribution's list of dictionary packages.
QString MoreDictionariesAddress(const QString& programFolder);
extern const QString DictionaryPageName;
extern const QString DictionaryPackagesAddress;
