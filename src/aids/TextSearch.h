#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The search behind Find and Replace, one paragraph at a time: the find box
// holds one line, so a match never spans a paragraph end.

struct TSearchOptions {
    bool Down = true;
    bool MatchCase = false;
    // Only matches with no letter, digit or underscore right before or after.
    bool WholeWord = false;
};

// Down: the first match that starts at or after `from`. Up: the last match that
// ends at or before `from`. Gives its index in paragraph, or -1. An empty text
// is never found.
qsizetype FindInParagraph(QStringView paragraph, QStringView text, const TSearchOptions& options,
                          qsizetype from);

// Every match that does not overlap an earlier one, from index `from` to the
// end (options.Down is ignored: the caller walks them in its direction).
QList<qsizetype> FindAllInParagraph(QStringView paragraph, QStringView text,
                                    const TSearchOptions& options, qsizetype from = 0);

// True when paragraph holds text exactly at index (with the options' case and
// whole-word rules).
bool MatchesAt(QStringView paragraph, QStringView text, const TSearchOptions& options,
               qsizetype index);
