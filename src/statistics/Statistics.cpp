/*
 * Counts a text in one scan and publishes the counts as the process-wide record, along with the
 * formula variables and the page value. CountText scans the text itself, while PublishCounts takes
 * counts made elsewhere. Both run PublishLocked under CountLock. Only the final copy into Current
 * takes RecordLock, which CurrentStatistics takes too.
 */
#include "statistics/Statistics.h"

#include "statistics/ExpressionEvaluator.h"
#include "statistics/TextScan.h"

#include <algorithm>
#include <limits>

std::atomic<bool> RecountRequested{false};

namespace {

std::mutex CountLock;
// Guards only the copy of the published record, so that readers on the main
// thread never wait behind a long scan. Taken after CountLock, never before.
std::mutex RecordLock;
TTextStatistics Current;
TFormulaVariables Variables;
TExpressionEvaluator* PageEvaluator = nullptr;

// Narrows a 64-bit sum into the 32-bit record: for example, -5 gives 0 and 3000000000 gives
// 2147483647.
qint32 Clamp(qint64 v) {
    return qint32(std::clamp<qint64>(v, 0, std::numeric_limits<qint32>::max()));
}

// Runs under CountLock.
void PublishLocked(const TTextCounts& counts) {
    TTextStatistics s;
    s.Words = Clamp(counts.Words);
    s.Paragraphs = Clamp(counts.Paragraphs);
    s.Lines = Clamp(counts.Lines);
    s.Characters = Clamp(counts.Characters);
    s.NonSpaces = Clamp(counts.NonSpaces);
    // The variables must be refreshed before Evaluate, since the evaluator reads these fields
    // through the pointers given in BindFormulaVariables.
    Variables.Words = s.Words;
    Variables.Paragraphs = s.Paragraphs;
    Variables.Lines = s.Lines;
    Variables.Characters = s.Characters;
    Variables.NonSpaces = s.NonSpaces;
    if (PageEvaluator) {
        // An installed formula can still fail for particular counts (words /
        // lines on an empty text); the counts stay valid and Pages shows 0.
        try {
            s.Pages = PageEvaluator->Evaluate();
        } catch (const EDralError&) {
            s.Pages = 0;
        }
    }
    // Current is replaced whole under RecordLock, so a reader never sees counts from two different
    // publications mixed together.
    std::lock_guard record(RecordLock);
    Current = s;
}

} // namespace

TTextCounts& TTextCounts::operator+=(const TTextCounts& o) {
    Words += o.Words;
    Paragraphs += o.Paragraphs;
    Lines += o.Lines;
    Characters += o.Characters;
    NonSpaces += o.NonSpaces;
    return *this;
}

TTextCounts& TTextCounts::operator-=(const TTextCounts& o) {
    Words -= o.Words;
    Paragraphs -= o.Paragraphs;
    Lines -= o.Lines;
    Characters -= o.Characters;
    NonSpaces -= o.NonSpaces;
    return *this;
}

QStringView TrimForCount(QStringView text) {
    qsizetype b = 0, e = text.size();
    while (b < e && text[b].unicode() <= u' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= u' ')
        --e;
    return text.sliced(b, e - b);
}

TTextCounts ScanText(QStringView text) {
    const char16_t* begin = text.utf16();
    TextScan::TScanState s;
    // The text is scanned from its start, so note lines are looked for there with no earlier line
    // feed to visit.
    TextScan::ScanRange(begin, begin + text.size(), false, s);
    s.Flush();
    TTextCounts c;
    c.Words = s.Words;
    c.Paragraphs = s.Paragraphs;
    c.Lines = s.Lines;
    // Visited line breaks and second surrogate halves are taken off the length. For "a\r\nb" (4
    // code units) both CR and LF are visited, giving 2 characters, 2 lines and 2 paragraphs.
    c.Characters = text.size() - s.Uncounted;
    c.NonSpaces = c.Characters - s.Blanks;
    return c;
}

void CountText(QStringView text) {
    std::lock_guard lock(CountLock);
    PublishLocked(ScanText(text));
}

void PublishCounts(const TTextCounts& counts) {
    std::lock_guard lock(CountLock);
    PublishLocked(counts);
}

TTextStatistics CurrentStatistics() {
    std::lock_guard record(RecordLock);
    return Current;
}

std::mutex& StatisticsLock() {
    return CountLock;
}

void SetPageEvaluator(TExpressionEvaluator* evaluator) {
    std::lock_guard lock(CountLock);
    PageEvaluator = evaluator;
}

void BindFormulaVariables(TExpressionEvaluator& evaluator) {
    evaluator.AddVariable(QStringLiteral("words"), &Variables.Words);
    evaluator.AddVariable(QStringLiteral("lines"), &Variables.Lines);
    evaluator.AddVariable(QStringLiteral("paragraphs"), &Variables.Paragraphs);
    evaluator.AddVariable(QStringLiteral("characters"), &Variables.Characters);
    // "character" and "characters" are bound to the same field, so both names always read one
    // value.
    evaluator.AddVariable(QStringLiteral("character"), &Variables.Characters);
    evaluator.AddVariable(QStringLiteral("nonspaces"), &Variables.NonSpaces);
}
