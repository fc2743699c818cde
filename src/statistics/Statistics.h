#pragma once

// Counting a text: words, paragraphs, lines, characters, non-space characters
// and the page count given by the page formula; the one process-wide record of
// the current counts; the request flag for a recount; the lock that serialises
// every count, formula evaluation and publication.
//
// A word is a maximal run of characters other than tab, line feed, carriage
// return, space and em dash. A paragraph is a maximal run of characters other
// than line breaks. A line holds at most 61 characters; longer runs wrap.
// Note lines (after tabs and spaces, two full stops) are left out of the word,
// line and paragraph counts; their characters stay in the character counts.
// A surrogate pair is one character.

#include <QString>
#include <QStringView>
#include <atomic>
#include <mutex>

class TExpressionEvaluator;

// The counts of one text as the info bar and its readers see them.
struct TTextStatistics {
    qint32 Words = 0;
    qint32 Paragraphs = 0;
    qint32 Lines = 0;
    qint32 Characters = 0;
    qint32 NonSpaces = 0;
    // Value of the page formula for the five counts, not rounded; 0 when the
    // formula cannot be evaluated for them (a division by zero, say).
    double Pages = 0;
    bool operator==(const TTextStatistics&) const = default;
};

// The five counts of a text, before the page formula; wide enough to be summed
// over the paragraphs of any document.
struct TTextCounts {
    qint64 Words = 0;
    qint64 Paragraphs = 0;
    qint64 Lines = 0;
    qint64 Characters = 0;
    qint64 NonSpaces = 0;

    TTextCounts& operator+=(const TTextCounts& o);
    TTextCounts& operator-=(const TTextCounts& o);
    bool operator==(const TTextCounts&) const = default;
};

// The text without leading and trailing characters of code 32 or less, as
// callers of CountText pass it (the editor's text, or a selection).
QStringView TrimForCount(QStringView text);

// The counts of text in one pass, without allocation; accepts CR, LF and CR LF
// line breaks. Touches no shared state.
TTextCounts ScanText(QStringView text);

// Counts text into CurrentStatistics and evaluates the page formula into Pages,
// all under StatisticsLock. Callers trim the text first (TrimForCount). Never
// fails: a formula that cannot be evaluated for these counts gives Pages 0.
void CountText(QStringView text);

// Publishes counts made elsewhere (the per-paragraph counter) the way CountText
// does: under StatisticsLock, formula variables refreshed, Pages evaluated.
void PublishCounts(const TTextCounts& counts);

// A consistent copy of the current counts. Readers never wait for a count in
// progress: the record is guarded by a lock of its own, held only to copy it.
TTextStatistics CurrentStatistics();

// Set by anyone to ask the statistics thread for a recount; cleared by the
// thread when it takes the text.
extern std::atomic<bool> RecountRequested;

// Serialises counts, formula evaluation and publication, whichever thread runs
// them. SetPageFormula takes it too, so that an evaluation never meets a
// half-parsed formula.
std::mutex& StatisticsLock();

// The evaluator whose formula gives Pages; CountText and PublishCounts use it
// under StatisticsLock. The main window sets it after creating its evaluator
// and clears it (nullptr, Pages then 0) before destroying it.
void SetPageEvaluator(TExpressionEvaluator* evaluator);

// The five values the page formula reads: copies of the published counts,
// refreshed by every count before the formula is evaluated.
struct TFormulaVariables {
    double Words = 0;
    double Paragraphs = 0;
    double Lines = 0;
    double Characters = 0;
    double NonSpaces = 0;
};

// Binds the formula names "words", "lines", "paragraphs", "characters",
// "character" and "nonspaces" of the evaluator to the formula variables.
void BindFormulaVariables(TExpressionEvaluator& evaluator);
