#include "aids/TextSearch.h"

#include <algorithm>

namespace {

bool IsWordCharacter(char32_t c) {
    return c == U'_' || QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// The character that ends just before index (a surrogate pair read whole).
char32_t CharacterBefore(QStringView s, qsizetype index) {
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

bool IsWholeWord(QStringView paragraph, qsizetype index, qsizetype length) {
    if (index > 0 && IsWordCharacter(CharacterBefore(paragraph, index)))
        return false;
    const qsizetype end = index + length;
    return end >= paragraph.size() || !IsWordCharacter(CharacterAt(paragraph, end));
}

Qt::CaseSensitivity Sensitivity(const TSearchOptions& options) {
    return options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

} // namespace

qsizetype FindInParagraph(QStringView paragraph, QStringView text, const TSearchOptions& options,
                          qsizetype from) {
    const qsizetype length = text.size();
    if (length == 0 || length > paragraph.size())
        return -1;
    const Qt::CaseSensitivity cs = Sensitivity(options);
    if (options.Down) {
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
    if (length == 0 || index < 0 || index + length > paragraph.size())
        return false;
    if (paragraph.sliced(index, length).compare(text, Sensitivity(options)) != 0)
        return false;
    return !options.WholeWord || IsWholeWord(paragraph, index, length);
}
