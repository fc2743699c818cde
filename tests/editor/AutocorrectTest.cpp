#include "editor/Autocorrect.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {
// Types the characters one by one; gives the entries that fired, as "index@position".
QStringList Type(const QString& typed, const QList<TAutocorrectionEntry>& entries,
                 QString& buffer) {
    QStringList fired;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const int hit = FeedAutocorrect(buffer, typed[i].unicode(), entries);
        if (hit >= 0)
            fired << QStringLiteral("%1@%2").arg(hit).arg(i);
    }
    return fired;
}
} // namespace

TEST(Autocorrect, Buffer) {
    const QList<TAutocorrectionEntry> defaults = {
        {"<<", u"«"_qs}, {">>", u"»"_qs}, {"--", u"—"_qs}, {"(c)", u"©"_qs}, {"(r)", u"®"_qs}};
    const struct {
        const char* typed;
        QStringList fired;
        const char* bufferAfter;
    } cases[] = {
        {"--", {"2@1"}, ""},
        {"a--b", {"2@2"}, ""},
        {"(c)", {"3@2"}, ""},
        {"((c)", {}, ""}, // the second "(" empties the buffer
        {"(c", {}, "(c"}, // the beginning of an entry is kept
        {"<<>>", {"0@1", "1@3"}, ""},
        {"(C)", {}, ""}, // exact, case-sensitive
        {"(\b", {}, ""}, // Backspace empties the buffer
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QString buffer;
        EXPECT_EQ(Type(QString::fromUtf8(c.typed), defaults, buffer), c.fired);
        EXPECT_EQ(buffer, c.bufferAfter);
    }

    // The shorter entry wins; the longer one is never reached.
    const QList<TAutocorrectionEntry> nested = {{"---", "long"}, {"--", "short"}};
    QString buffer;
    EXPECT_EQ(Type("---", nested, buffer), QStringList({"1@1"}));
}

TEST(Autocorrect, QuickTexts) {
    const QStringList texts = {"dear Sir", "Dear Madam", "Best regards", "[x]"};
    EXPECT_EQ(FindQuickText("D", texts), 0);
    EXPECT_EQ(FindQuickText("Dea", texts), 0);
    EXPECT_EQ(FindQuickText("DEAR M", texts), 1);
    EXPECT_EQ(FindQuickText(" best\t", texts), 2);
    EXPECT_EQ(FindQuickText("[", texts), 3);
    EXPECT_EQ(FindQuickText("x", texts), -1);
    EXPECT_EQ(FindQuickText("  ", texts), -1);
    EXPECT_EQ(FindQuickText("dear Sir and more", texts), -1);
    EXPECT_EQ(FindQuickText(u"É"_qs, {u"é"_qs}), -1); // only a-z fold

    EXPECT_EQ(QuickTextPrefixOfWord("Dea"), "Dea");
    EXPECT_EQ(QuickTextPrefixOfWord("x Dea"), "Dea");
    EXPECT_EQ(QuickTextPrefixOfWord("a\tb"), "b");
    EXPECT_EQ(QuickTextPrefixOfWord("end "), "");
}
