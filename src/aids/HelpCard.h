#pragma once

// What the help card lists: the command keys with what they do, adapted to
// what is installed (language catalogues, spelling dictionaries). No widgets.

#include <QString>
#include <QStringList>
#include <array>

// The card's two pairs of columns, one line per row ("\n" between lines).
struct THelpColumns {
    QString Keys1;
    QString Help1;
    QString Keys2;
    QString Help2;
};

// baseCountNames: the names of the four partial counts (an empty name lists
// the count by its number). languages: the language key is listed; spelling:
// the spell-check key is listed. Descriptions are translated, keys are not.
THelpColumns BuildHelpColumns(const std::array<QString, 4>& baseCountNames, bool languages,
                              bool spelling);

// Whether the spell check has a dictionary where it looks for them.
bool SpellCheckPresent(const QString& programFolder);

// The user guide's file name, and its full path: beside the program, else in
// ../share/doc/dral/ of an installed copy; empty when there is none.
inline const QString UserGuideFileName = QStringLiteral("dral-guide.html");
QString UserGuidePath(const QString& programFolder);
