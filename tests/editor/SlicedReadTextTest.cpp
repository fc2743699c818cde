#include "editor/SlicedReadText.h"
#include "TestUtils.h"
#include "editor/SuperRichEdit.h"

#include <QCoreApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Paragraphs of every kind the editor holds: empty ones, tabs, line
// separators, characters beyond the basic plane, a long one.
QString MixedText(int paragraphs) {
    QString text;
    for (int n = 0; n < paragraphs; ++n) {
        text += QStringLiteral("Paragraph %1\twith \U0001F600 and ä").arg(n);
        if (n % 7 == 0)
            text += QChar(0x2028) + QStringLiteral("after a line break");
        if (n % 11 == 0)
            text += QStringLiteral("\r\n");
        if (n == paragraphs / 2)
            text += QString(20000, u'x');
        text += QStringLiteral("\r\n");
    }
    return text;
}

TEST(SlicedReadText, GivesTheEditorsReadTextInSlices) {
    for (const qint64 budget : {qint64(0), TSlicedReadText::DefaultSliceNs}) {
        SCOPED_TRACE(budget);
        TSuperRichEdit editor;
        // Each slice costs a round of the test's waiting: fewer paragraphs then.
        editor.SetText(MixedText(budget == 0 ? 40 : 3000));
        TSlicedReadText reader(editor.document());
        reader.SetSliceBudgetNs(budget);
        std::optional<QString> result;
        reader.Start([&](QString text) { result = std::move(text); });
        EXPECT_TRUE(reader.Busy());
        EXPECT_FALSE(result.has_value()); // nothing is read before the window's events
        EXPECT_EVENTUALLY(result.has_value(), 5000);
        EXPECT_FALSE(reader.Busy());
        EXPECT_EQ(*result, editor.ReadText());
        if (budget == 0) { // one paragraph per slice
            EXPECT_EQ(reader.Slices(), editor.document()->blockCount());
        }
    }
}

TEST(SlicedReadText, AChangeWhileReadingDropsTheReading) {
    TSuperRichEdit editor;
    editor.SetText(MixedText(40));
    TSlicedReadText reader(editor.document());
    reader.SetSliceBudgetNs(0);
    bool done = false;
    reader.Start([&](QString) { done = true; });
    EXPECT_EVENTUALLY(reader.Slices() >= 3, 5000);
    QTextCursor(editor.document()).insertText("typed ");
    EXPECT_FALSE(reader.Busy());
    // Slices run from a zero-time timer: a few rounds of events would run one.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
    EXPECT_FALSE(done);

    // Started again, it reads the new text.
    std::optional<QString> result;
    reader.Start([&](QString text) { result = std::move(text); });
    EXPECT_EVENTUALLY(result.has_value(), 5000);
    EXPECT_TRUE(result->startsWith("typed Paragraph 0"));
    EXPECT_EQ(*result, editor.ReadText());
}

} // namespace
