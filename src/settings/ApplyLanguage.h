#pragma once

#include "settings/MoCatalogue.h"

#include <QString>
#include <QStringList>

// Binding the interface language: finding a language's catalogue file and
// putting its translations in place of every text the program and the
// toolkit look up. There is one bound catalogue for the whole program.

// The language that has no catalogue: every text stays as designed.
extern const QString DefaultLanguage; // "english"
// The language code recorded with the catalogue (it only appears in messages).
extern const QString LanguageCode; // "en"

// Where catalogues are looked for, in order: the program folder, the user's
// configuration folder (installed copies only), then the shared data folder of
// an installed copy (../share/dral/ from the program).
QStringList CatalogueFolders();

// The stored form of a language name: blanks become "_".
QString LanguageFileName(const QString& language);
// A language name names a catalogue in the catalogue folders and nothing
// else: no path separator, no "..", not empty.
bool IsSafeLanguageName(const QString& name);
// The catalogue file of a language: "<name>.lang" in the first folder that has
// one, compared without regard to letter case when no name matches exactly.
// Empty when there is none (or the name is not a safe one).
QString FindCatalogue(const QString& name, const QStringList& folders = CatalogueFolders());

struct TBindResult {
    TMoCatalogue::TStatus Status = TMoCatalogue::csMissing;
    // Why the catalogue was refused; empty when it was bound or is missing.
    QString Message;
    // False when the same unchanged file was bound already: nothing was
    // read again and a refusal was told before.
    bool Changed = true;
};

// Binds the catalogue file (an empty path: none). Its translations serve every
// lookup from now on; a missing or refused file leaves every text as designed.
// Windows are told of the change through the toolkit's language-change event.
TBindResult BindCatalogue(const QString& path);
// Binds the catalogue of a language name, as found by FindCatalogue.
TBindResult BindLanguage(const QString& name);
// The file bound now (empty when none).
QString BoundCatalogue();

// The translation of a text with a number in it, looked up as ngettext does:
// the bound catalogue's form for n by its plural rule; without one, English's
// rule (the singular for 1, else the plural). Texts keep their "%1" for the
// caller's formatted number.
QString TranslatePlural(const char* singular, const char* plural, qint64 n);
