#pragma once

#include "settings/ApplyLanguage.h"

#include <QList>
#include <QString>
#include <QStringList>

// The languages offered by the language command: one per catalogue file found.

struct TLanguageEntry {
    QString Name;  // the file's name without ".lang", letter case as on disk
    QString Shown; // as listed: first letter in upper case, "_" shown as a blank
    bool operator==(const TLanguageEntry&) const = default;
};

// Every "*.lang" file of the catalogue folders (the extension in any letter
// case), sorted by name; a language found in an earlier folder hides the same
// one in a later folder. Names that could not be bound are left out.
QList<TLanguageEntry> ListLanguages(const QStringList& folders = CatalogueFolders());
// True when at least one catalogue exists (the help card mentions the command then).
bool HasLanguageCatalogues(const QStringList& folders = CatalogueFolders());

// "brazilian_portuguese" is shown as "Brazilian portuguese".
QString ShownLanguageName(const QString& name);
// The language name chosen from its shown text: "Brazilian portuguese" gives
// "brazilian portuguese" (blanks become "_" when it is applied).
QString LanguageNameFromShown(const QString& shown);

// The list of the language dialog: "Default (English)" first, then the
// languages found, with the item to select (the one whose name equals the
// current language exactly, else the first).
struct TLanguageChoice {
    QStringList Items;
    QList<TLanguageEntry> Languages; // Items[i + 1] shows Languages[i]
    int Selected = 0;
};
TLanguageChoice MakeLanguageChoice(const QString& current,
                                   const QStringList& folders = CatalogueFolders());
// The language name the choice of item index stands for: "english" for the first.
QString ChosenLanguage(const TLanguageChoice& choice, int index);
