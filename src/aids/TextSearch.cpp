/*
 * Searches one paragraph at a time, for plain text or a regular expression, downward or upward,
 * with optional case and whole-word matching. The free functions do plain searches. TSearchPattern
 * compiles its expression once in the constructor, then serves Find, FindAll, MatchesAt and
 * Replacement for any number of paragraphs, and passes to the free functions when
 * RegularExpression is off. Both modes judge whole words the same way: letters, numbers, marks and
 * "_" are word characters, and a surrogate pair counts as one character. A pattern with empty text
 * or a compile error is invalid and finds nothing.
 */
#include "aids/TextSearch.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

// Because "_" counts, "foo" is not a whole word inside "foo_bar".
bool IsWordCharacter(char32_t c) {
    return c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// The character that ends just before index (a surrogate pair read whole).
char32_t CharacterBefore(QStringView s, qsizetype index) {
    // index must be at least 1; a low surrogate with no high one before it is returned as its own
    // code unit.
    const QChar low = s.at(index - 1);
    if (low.isLowSurrogate() && index >= 2 && s.at(index - 2).isHighSurrogate())
        return QChar::surrogateToUcs4(s.at(index - 2), low);
    return low.unicode();
}

char32_t CharacterAt(QStringView s, qsizetype index) {
    const QChar high = s.at(index);
    if (high.isHighSurrogate() && index + 1 < s.size() && s.at(index + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(high, s.at(index + 1));
    return high.unicode();
}

// The edges of the paragraph count as word boundaries on both sides.
bool IsWholeWord(QStringView paragraph, qsizetype index, qsizetype length) {
    if (index > 0 && IsWordCharacter(CharacterBefore(paragraph, index)))
        return false;
    const qsizetype end = index + length;
    return end >= paragraph.size() || !IsWordCharacter(CharacterAt(paragraph, end));
}

Qt::CaseSensitivity Sensitivity(const TSearchOptions& options) {
    return options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// The characters whole words are made of, as IsWordCharacter sees them.
const QString WordClass = QStringLiteral("[\\p{L}\\p{N}\\p{M}_]");

// One character on from index: a surrogate pair is stepped over whole.
qsizetype NextCharacter(QStringView s, qsizetype index) {
    if (index + 1 < s.size() && s.at(index).isHighSurrogate() && s.at(index + 1).isLowSurrogate())
        return index + 2;
    return index + 1;
}

} // namespace

qsizetype FindInParagraph(QStringView paragraph, QStringView text, const TSearchOptions& options,
                          qsizetype from) {
    const qsizetype length = text.size();
    // Empty text never matches, which keeps the loops below and in FindAllInParagraph from
    // standing still.
    if (length == 0 || length > paragraph.size())
        return -1;
    const Qt::CaseSensitivity cs = Sensitivity(options);
    if (options.Down) {
        // A hit that is not a whole word restarts the search one position on. Example: "cat" in
        // "xcat cat" is found at 1, rejected because of the "x", and the search from 2 finds 5.
        qsizetype at = std::max<qsizetype>(from, 0);
        while (at + length <= paragraph.size()) {
            at = paragraph.indexOf(text, at, cs);
            if (at < 0)
                return -1;
            if (!options.WholeWord || IsWholeWord(paragraph, at, length))
                return at;
            ++at;
        }
        return -1;
    }
    // Up: the match must end at or before `from`, so it starts at or before
    // from - length. (A negative start would make lastIndexOf count from the end.)
    qsizetype at = std::min(from, paragraph.size()) - length;
    // lastIndexOf finds a match that starts at or before at; a rejected hit steps back by one.
    while (at >= 0) {
        at = paragraph.lastIndexOf(text, at, cs);
        if (at < 0)
            return -1;
        if (!options.WholeWord || IsWholeWord(paragraph, at, length))
            return at;
        --at;
    }
    return -1;
}

QList<qsizetype> FindAllInParagraph(QStringView paragraph, QStringView text,
                                    const TSearchOptions& options, qsizetype from) {
    QList<qsizetype> found;
    TSearchOptions down = options;
    down.Down = true;
    // The search is forced downward whatever options.Down says, and each next search starts at the
    // end of the previous hit, so the hits never overlap.
    qsizetype at = FindInParagraph(paragraph, text, down, from);
    while (at >= 0) {
        found.append(at);
        at = FindInParagraph(paragraph, text, down, at + text.size());
    }
    return found;
}

bool MatchesAt(QStringView paragraph, QStringView text, const TSearchOptions& options,
               qsizetype index) {
    const qsizetype length = text.size();
    // A negative index or a span running past the paragraph is no match, never a slice out of
    // range.
    if (length == 0 || index < 0 || index + length > paragraph.size())
        return false;
    if (paragraph.sliced(index, length).compare(text, Sensitivity(options)) != 0)
        return false;
    return !options.WholeWord || IsWholeWord(paragraph, index, length);
}

TSearchPattern::TSearchPattern(const QString& text, const TSearchOptions& options)
    : FText(text), FOptions(options) {
    if (!options.RegularExpression || text.isEmpty())
        return;
    // \w, \d and \b know every script's letters, as whole words do.
    QRegularExpression::PatternOptions flags = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.MatchCase)
        flags |= QRegularExpression::CaseInsensitiveOption;
    FExpression = QRegularExpression(text, flags);
    // Only a pattern that compiles on its own is wrapped, so most errors are reported against the
    // writer's own text.
    if (FExpression.isValid() && options.WholeWord) {
        // A whole word: no word character touches the match on either side.
        // The writer's groups keep their numbers; \E ends a \Q left open.
        FExpression = QRegularExpression(
            QStringLiteral("(?<!%1)(?:%2\\E)(?!%1)").arg(WordClass, text), flags);
    }
    if (!FExpression.isValid()) {
        // The offset is made 1-based and clamped to the text, since an error in the wrapped
        // pattern can lie beyond the writer's text.
        FError = QCoreApplication::translate("TextSearch",
                                             "Invalid regular expression: %1 (at character %2)")
                     .arg(FExpression.errorString())
                     .arg(std::min(FExpression.patternErrorOffset(), text.size()) + 1);
        return;
    }
    // Compiled to machine code now, once for all the paragraphs searched.
    FExpression.optimize();
}

bool TSearchPattern::IsValid() const {
    // Empty text is invalid even when there is no error, so every search on it finds nothing.
    return !FText.isEmpty() && FError.isEmpty();
}

QString TSearchPattern::ErrorText() const {
    return FError;
}

TTextMatch TSearchPattern::FindDown(QStringView paragraph, qsizetype from,
                                    bool skipEmptyAtFrom) const {
    from = std::clamp<qsizetype>(from, 0, paragraph.size());
    qsizetype at = from;
    for (;;) {
        const QRegularExpressionMatch m = FExpression.match(paragraph, at);
        if (!m.hasMatch())
            return {};
        const TTextMatch found{m.capturedStart(), m.capturedLength()};
        // An empty match exactly at from is passed over only when asked, and only on the first
        // try; after one step every match starts beyond from. From the end of the paragraph there
        // is nowhere left to step. Example: "x*" in "ab" from 0 with skipping passes over the
        // empty match at 0 and returns the empty match at 1.
        if (!(skipEmptyAtFrom && found.Length == 0 && found.Start == from))
            return found;
        if (at != from || from >= paragraph.size())
            return {};
        at = NextCharacter(paragraph, from); // the empty match is passed over
    }
}

QList<TTextMatch> TSearchPattern::FindAllDown(QStringView paragraph, qsizetype from,
                                              qsizetype limit) const {
    QList<TTextMatch> all;
    qsizetype at = from;
    bool skip = false;
    for (;;) {
        const TTextMatch found = FindDown(paragraph, at, skip);
        // Matches that end past limit are left out, and after an empty match the next search skips
        // an empty match at the same place so the loop moves on. Example: "x*" over "ab" up to 2
        // gives empty matches at 0, 1 and 2.
        if (!found.Found() || found.End() > limit)
            return all;
        all.append(found);
        at = found.End();
        skip = found.Length == 0;
    }
}

TTextMatch TSearchPattern::Find(QStringView paragraph, qsizetype from, bool skipEmptyAtFrom) const {
    if (!IsValid())
        return {};
    if (!FOptions.RegularExpression) {
        const qsizetype at = FindInParagraph(paragraph, FText, FOptions, from);
        return at < 0 ? TTextMatch{} : TTextMatch{at, FText.size()};
    }
    if (FOptions.Down)
        return FindDown(paragraph, from, skipEmptyAtFrom);
    // Up: of the matches a search down meets, the last that ends in time.
    from = std::clamp<qsizetype>(from, 0, paragraph.size());
    QList<TTextMatch> before = FindAllDown(paragraph, 0, from);
    // When asked to skip, an empty match sitting exactly at from is dropped, so a repeated search
    // up reaches the match before it.
    if (skipEmptyAtFrom && !before.isEmpty() && before.last().Length == 0 &&
        before.last().Start == from)
        before.removeLast();
    return before.isEmpty() ? TTextMatch{} : before.last();
}

QList<TTextMatch> TSearchPattern::FindAll(QStringView paragraph, qsizetype from) const {
    QList<TTextMatch> all;
    if (!IsValid())
        return all;
    if (!FOptions.RegularExpression) {
        // Both directions return matches left to right; the walk up finds them right to left and
        // therefore prepends.
        if (FOptions.Down) {
            for (const qsizetype at : FindAllInParagraph(paragraph, FText, FOptions, from))
                all.append({at, FText.size()});
        } else {
            // Walked up from `from`, as single searches up meet them.
            for (qsizetype at = FindInParagraph(paragraph, FText, FOptions, from); at >= 0;
                 at = FindInParagraph(paragraph, FText, FOptions, at))
                all.prepend({at, FText.size()});
        }
        return all;
    }
    from = std::clamp<qsizetype>(from, 0, paragraph.size());
    // Down collects from from to the end of the paragraph; up collects every match from the
    // paragraph's start that ends by from.
    return FOptions.Down ? FindAllDown(paragraph, from, paragraph.size())
                         : FindAllDown(paragraph, 0, from);
}

bool TSearchPattern::MatchesAt(QStringView paragraph, qsizetype start, qsizetype length) const {
    // Zero length, a negative start or a span past the paragraph is never a match.
    if (!IsValid() || length <= 0 || start < 0 || start + length > paragraph.size())
        return false;
    if (!FOptions.RegularExpression)
        return length == FText.size() && ::MatchesAt(paragraph, FText, FOptions, start);
    const QRegularExpressionMatch m =
        FExpression.match(paragraph, start, QRegularExpression::NormalMatch,
                          QRegularExpression::AnchorAtOffsetMatchOption);
    // Anchored at start, the match must also have exactly the given length; a longer or shorter
    // match at the same place does not count.
    return m.hasMatch() && m.capturedStart() == start && m.capturedLength() == length;
}

QString TSearchPattern::Replacement(QStringView paragraph, const TTextMatch& match,
                                    const QString& replaceText) const {
    // Replacement text with no "\" or "$", or any plain search, uses the text as typed.
    if (!FOptions.RegularExpression || !IsValid() ||
        (!replaceText.contains(u'\\') && !replaceText.contains(u'$')))
        return replaceText;
    // The match again, anchored where it was found: the same match, with its groups.
    const QRegularExpressionMatch m =
        FExpression.match(paragraph, match.Start, QRegularExpression::NormalMatch,
                          QRegularExpression::AnchorAtOffsetMatchOption);
    QString result;
    result.reserve(replaceText.size());
    for (qsizetype i = 0; i < replaceText.size(); ++i) {
        const QChar c = replaceText[i];
        if ((c == u'\\' || c == u'$') && i + 1 < replaceText.size()) {
            const char16_t next = replaceText[i + 1].unicode();
            // "\n" or "$n" with one digit inserts group n (0 is the whole match); a group that
            // took no part inserts nothing, and without a match the reference is dropped. Example:
            // pattern (\w+)@ with "$1!" on "me@" gives "me!"; "$12" is group 1 followed by "2".
            if (next >= u'0' && next <= u'9') {
                if (m.hasMatch())
                    result += m.captured(int(next - u'0'));
                ++i;
                continue;
            }
            // "\\" and "\$" give a literal backslash or dollar; any other backslash, a lone "$"
            // and a trailing backslash are kept as they are.
            if (c == u'\\' && (next == u'\\' || next == u'$')) {
                result += QChar(next);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}
