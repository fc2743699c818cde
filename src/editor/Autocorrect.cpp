/*
 * Matches typed text against autocorrection entries and quick texts, with no editor involved.
 * FeedAutocorrect adds each character to the caller's buffer (one beyond the BMP as a surrogate
 * pair), keeps the buffer only while some entry's FromText begins with it, and reports the first
 * exact match. For quick texts, QuickTextPrefixOfWord takes the word's tail after its last tab,
 * LF, CR or space, and FindQuickText trims that and compares it case-blind.
 */
#include "editor/Autocorrect.h"

namespace {
char16_t AsciiUpper(char16_t c) {
    // The ASCII cases are 32 apart, so 'q' (113) becomes 'Q' (81); accented letters stay as they
    // are.
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

bool IsTrimmed(QChar c) {
    return c.isSpace() || c.category() == QChar::Other_Control;
}
} // namespace

int FeedAutocorrect(QString& buffer, char32_t typed, const QList<TAutocorrectionEntry>& entries) {
    if (QChar::requiresSurrogates(typed)) {
        buffer += QChar(QChar::highSurrogate(typed));
        buffer += QChar(QChar::lowSurrogate(typed));
    } else {
        buffer += QChar(char16_t(typed));
    }
    bool continues = false;
    for (const TAutocorrectionEntry& e : entries) {
        if (e.FromText.startsWith(buffer)) {
            continues = true;
            break;
        }
    }
    // With entries "teh" and "tst", "t" and "te" are kept, but "tex" begins neither, so the buffer
    // is emptied, the x included.
    if (!continues) {
        buffer.clear();
        return -1;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].FromText == buffer) {
            buffer.clear();
            return int(i);
        }
    }
    return -1;
}

QString TrimQuickTextPrefix(const QString& prefix) {
    qsizetype begin = 0, end = prefix.size();
    while (begin < end && IsTrimmed(prefix[begin]))
        ++begin;
    while (end > begin && IsTrimmed(prefix[end - 1]))
        --end;
    return prefix.mid(begin, end - begin);
}

int FindQuickText(const QString& prefix, const QStringList& quickTexts) {
    const QString p = TrimQuickTextPrefix(prefix);
    if (p.isEmpty())
        return -1;
    for (qsizetype i = 0; i < quickTexts.size(); ++i) {
        const QString& q = quickTexts[i];
        // A shorter quick text cannot begin with the prefix, and skipping it keeps q[k] in range
        // below.
        if (q.size() < p.size())
            continue;
        qsizetype k = 0;
        while (k < p.size() && AsciiUpper(q[k].unicode()) == AsciiUpper(p[k].unicode()))
            ++k;
        if (k == p.size())
            return int(i);
    }
    return -1;
}

QString QuickTextPrefixOfWord(const QString& word) {
    qsizetype start = word.size();
    while (start > 0) {
        const QChar c = word[start - 1];
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ')
            break;
        --start;
    }
    return word.mid(start);
}
