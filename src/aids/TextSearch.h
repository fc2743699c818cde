#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringView>

// The search behind Find and Replace, one paragraph at a time: the find box
// holds one line, so a match never spans a paragraph end.

struct TSearchOptions {
    bool Down = true;
    bool MatchCase = false;
    // Only matches with no letter, digit or underscore right before or after.
    bool WholeWord = false;
    // The find text is a Perl-compatible regular expression, matched against
    // one paragraph at a time: ^ and $ stand for the paragraph's start and end.
    bool RegularExpression = false;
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

// One match in a paragraph; Start is -1 when there is none. A regular
// expression may match the empty string: Length 0.
struct TTextMatch {
    qsizetype Start = -1;
    qsizetype Length = 0;
    bool Found() const { return Start >= 0; }
    qsizetype End() const { return Start + Length; }
    friend bool operator==(const TTextMatch&, const TTextMatch&) = default;
};

// A find text with its options, made ready once for a whole search: the plain
// text, or the compiled regular expression.
//
// Successive matches follow Perl's rule: they do not overlap, and an empty
// match is never taken twice at one place (the search moves on one character).
class TSearchPattern {
public:
    TSearchPattern(const QString& text, const TSearchOptions& options);

    // Something to search for: a non-empty text that, as a regular
    // expression, compiles.
    bool IsValid() const;
    // Why the regular expression does not compile and at which character
    // (translated); empty when it compiles or is no regular expression.
    QString ErrorText() const;
    const TSearchOptions& Options() const { return FOptions; }

    // Down: the first match that starts at or after `from`. Up: the last match
    // that ends at or before `from`. With skipEmptyAtFrom an empty match right
    // at `from` does not count (it is the one just found or just replaced).
    TTextMatch Find(QStringView paragraph, qsizetype from, bool skipEmptyAtFrom = false) const;
    // Down: every match from `from` on. Up: every match that ends at or before
    // `from`. Either way in the paragraph's order.
    QList<TTextMatch> FindAll(QStringView paragraph, qsizetype from) const;
    // True when the pattern matches exactly [start, start + length). Never
    // for an empty length: an empty selection is no occurrence on show.
    bool MatchesAt(QStringView paragraph, qsizetype start, qsizetype length) const;

    // The text that replaces the match. A plain search takes the replace text
    // as it stands. A regular expression expands in it \1..\9 and $1..$9 (the
    // group's text; empty for a group that did not take part or does not
    // exist), \0 and $0 (the whole match), \\ (a backslash) and \$ (a dollar
    // sign); every other backslash or dollar sign stays as written.
    QString Replacement(QStringView paragraph, const TTextMatch& match,
                        const QString& replaceText) const;

private:
    // A regular expression's first match from `from` on.
    TTextMatch FindDown(QStringView paragraph, qsizetype from, bool skipEmptyAtFrom) const;
    // A regular expression's successive matches from `from` that end by `limit`.
    QList<TTextMatch> FindAllDown(QStringView paragraph, qsizetype from, qsizetype limit) const;

    QString FText;
    TSearchOptions FOptions;
    QRegularExpression FExpression;
    QString FError;
};
