#include "statistics/DocumentCounts.h"
#include "CountsPrinter.h"
#include "TestUtils.h"
#include "editor/SuperRichEdit.h"
#include "statistics/Statistics.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What a whole count of the editor's text gives.
TTextCounts WholeCount(const TSuperRichEdit& edit) {
    return ScanText(TrimForCount(edit.ReadText()));
}

TTextCounts WholeCount(const QTextDocument& doc) {
    QString text;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        text += b.text() + QStringLiteral("\r\n");
    return ScanText(TrimForCount(text));
}

// Text that makes notes, blank and empty paragraphs, long lines, line breaks
// of every kind, em dashes and surrogate pairs meet often.
QString RandomText(QRandomGenerator& random, int maxPieces) {
    static const QString pieces[] = {
        "a",
        "word ",
        " ",
        "\t",
        "..",
        "  ..",
        u"\u2014"_qs,
        "\r\n",
        "\n",
        "\r",
        "\n\n",
        u"\U0001F600"_qs,
        QString(70, u'w'),
        "one two three. ",
    };
    QString text;
    const int n = int(random.bounded(maxPieces + 1));
    for (int i = 0; i < n; ++i)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

void SelectRandom(QRandomGenerator& random, TSuperRichEdit& edit, int maxLength) {
    const int length = edit.TextLength();
    edit.SetSelStart(int(random.bounded(length + 1)));
    edit.SetSelLength(int(random.bounded(maxLength + 1)));
}

void TypeKey(TSuperRichEdit& edit, Qt::Key key, const QString& text = QString()) {
    QTest::sendKeyEvent(QTest::Press, &edit, key, text, Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, &edit, key, text, Qt::NoModifier);
}

// One edit as a writer makes them; gives its name for failure messages.
const char* RandomEdit(QRandomGenerator& random, TSuperRichEdit& edit) {
    switch (random.bounded(14)) {
    case 0:
    case 1:
        edit.SetSelStart(int(random.bounded(edit.TextLength() + 1)));
        QTest::keyClicks(&edit, QStringLiteral("ab c.."));
        return "typing";
    case 2:
        edit.SetSelStart(int(random.bounded(edit.TextLength() + 1)));
        TypeKey(edit, Qt::Key_Return, QStringLiteral("\r"));
        return "Enter";
    case 3:
        SelectRandom(random, edit, 2);
        TypeKey(edit, random.bounded(2) ? Qt::Key_Backspace : Qt::Key_Delete);
        return "Backspace or Delete";
    case 4:
        edit.SetSelStart(int(random.bounded(edit.TextLength() + 1)));
        TypeKey(edit, Qt::Key_unknown, random.bounded(2) ? u"\u2014"_qs : u"\U0001F600"_qs);
        return "typing a character outside ASCII";
    case 5:
        QGuiApplication::clipboard()->setText(RandomText(random, 12));
        SelectRandom(random, edit, 30);
        edit.PasteClipboard();
        return "paste";
    case 6:
        SelectRandom(random, edit, 40);
        edit.CutSelection();
        return "cut";
    case 7:
    case 8:
        SelectRandom(random, edit, 60);
        edit.ReplaceSelection(RandomText(random, 8));
        return "selection replaced";
    case 9:
        edit.Undo();
        return "undo";
    case 10:
        edit.Redo();
        return "redo";
    case 11:
        edit.SelectAll();
        edit.ReplaceSelection(RandomText(random, 20));
        return "everything replaced";
    case 12:
        edit.SetText(RandomText(random, 40));
        return "SetText";
    default:
        edit.ApplyDocumentFormat(
            TFontValue{QStringLiteral("DejaVu Sans"), 10 + int(random.bounded(6))},
            int(random.bounded(20)), int(random.bounded(10)), 0);
        return "format";
    }
}

// The main thread's count as the statistics thread asks for it: the fetch
// step, the slices it leaves to the timer, and the fetch step again.
TTextStatistics FetchAndCount(TDocumentCounts& counts) {
    TStatisticsThread::TCountStep step = counts.FetchStep();
    if (!step) {
        EXPECT_TRUE(RecountRequested.load()) << "a fetch without counts asks again";
        EXPECT_EVENTUALLY(counts.UpToDate(), 10000);
        step = counts.FetchStep();
    }
    if (!step) {
        ADD_FAILURE() << "no count step once up to date";
        return {};
    }
    step();
    return CurrentStatistics();
}

TTextStatistics Published(const TTextCounts& counts) {
    PublishCounts(counts);
    return CurrentStatistics();
}

} // namespace

class DocumentCountsEdits : public ::testing::TestWithParam<bool> {};

// Two followers of one editor: one asked for totals after every edit, one
// that reads in slices of a few characters, between edits, and is asked
// through the fetch step now and then.
TEST_P(DocumentCountsEdits, EqualAWholeCountAfterRandomEdits) {
    const bool shown = GetParam();
    TSuperRichEdit edit;
    edit.SetText(QStringLiteral("First paragraph.\n..a note\n\nThird one, with words."));
    if (shown) {
        edit.resize(400, 300);
        edit.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    }
    TDocumentCounts counts(edit.document());
    TDocumentCounts sliced(edit.document());
    sliced.SetSliceSize(7);
    ASSERT_EQ(counts.Totals(), WholeCount(edit));

    QRandomGenerator random(shown ? 11 : 12);
    for (int step = 0; step < 400; ++step) {
        const QString before = edit.ReadText();
        const char* what = RandomEdit(random, edit);
        if (shown && step % 10 == 0)
            QCoreApplication::processEvents(); // layout and paint, timers
        for (int i = int(random.bounded(3)); i > 0; --i)
            sliced.Advance();
        ASSERT_EQ(counts.Totals(), WholeCount(edit))
            << "step " << step << " (" << what << ") from\n"
            << before.toStdString() << "\nto\n"
            << edit.ReadText().toStdString();
        if (step % 25 == 0) {
            const TTextStatistics expected = Published(WholeCount(edit));
            ASSERT_EQ(FetchAndCount(sliced), expected) << "step " << step;
        }
    }
    EXPECT_EQ(sliced.Totals(), WholeCount(edit));
    // The editor tells every change as it is: nothing was counted again whole.
    EXPECT_EQ(counts.Rebuilds(), 0);
    EXPECT_EQ(sliced.Rebuilds(), 0);
}

INSTANTIATE_TEST_SUITE_P(DocumentCounts, DocumentCountsEdits, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "Shown" : "NotShown"; });

TEST(DocumentCounts, ReadsALargeChangeInSlicesWhileTypingGoesOn) {
    QString text;
    QRandomGenerator random(5);
    while (text.size() < 300'000)
        text += RandomText(random, 30) + u'\n';
    TSuperRichEdit edit;
    edit.SetText(QStringLiteral("small"));
    TDocumentCounts counts(edit.document());
    counts.SetSliceSize(4096);
    ASSERT_EQ(counts.Totals(), WholeCount(edit));

    edit.SetText(text); // as loading a document does
    RecountRequested = false;
    EXPECT_FALSE(counts.FetchStep()) << "a large change is not read in one fetch step";
    EXPECT_TRUE(RecountRequested.load());
    EXPECT_FALSE(counts.UpToDate());

    // Edits at the start, in the middle and at the end while slices go on.
    for (int i = 0; i < 30 && !counts.UpToDate(); ++i) {
        const int length = edit.TextLength();
        edit.SetSelStart(i % 3 == 0 ? 0 : i % 3 == 1 ? length / 2 : length);
        QTest::keyClicks(&edit, QStringLiteral("x y"));
        TypeKey(edit, Qt::Key_Return, QStringLiteral("\r"));
        counts.Advance();
    }
    EXPECT_FALSE(counts.UpToDate()) << "the slices are smaller than the document";
    const TTextStatistics expected = Published(WholeCount(edit));
    EXPECT_EQ(FetchAndCount(counts), expected);
    EXPECT_EQ(counts.Rebuilds(), 0);

    // Totals in the middle of the slices read the rest at once.
    edit.SelectAll();
    edit.ReplaceSelection(text.left(200'000));
    counts.Advance();
    ASSERT_FALSE(counts.UpToDate());
    EXPECT_EQ(counts.Totals(), WholeCount(edit));
    EXPECT_TRUE(counts.UpToDate());
}

TEST(DocumentCounts, FollowsADocumentWithoutLayoutAndOddNotifications) {
    QTextDocument doc; // no editor: no layout until the counts ask for one
    TDocumentCounts counts(&doc);
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("one two\n..note\nthree"));
    EXPECT_EQ(counts.Totals(), WholeCount(doc));
    cursor.setPosition(3);
    cursor.insertText(QStringLiteral(" and\n"));
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    EXPECT_EQ(counts.Totals(), WholeCount(doc));
    EXPECT_EQ(counts.Rebuilds(), 0) << "the changes were told";

    // Whole-text replacements tell ranges of their own; the counts follow.
    doc.setPlainText(QStringLiteral("alpha beta\n\ngamma"));
    EXPECT_EQ(counts.Totals(), WholeCount(doc));
    doc.setPlainText(QString());
    EXPECT_EQ(counts.Totals(), TTextCounts());
    doc.setPlainText(QStringLiteral("a\nb\nc d"));
    cursor = QTextCursor(&doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral(" e"));
    EXPECT_EQ(counts.Totals(), WholeCount(doc));
    doc.clear();
    EXPECT_EQ(counts.Totals(), TTextCounts());
    doc.setHtml(QStringLiteral("<p>one</p><p>two three</p>"));
    EXPECT_EQ(counts.Totals(), WholeCount(doc));

    // Reset counts everything again, as it stands.
    counts.Reset();
    EXPECT_FALSE(counts.UpToDate());
    EXPECT_EQ(counts.Totals(), WholeCount(doc));
}

TEST(DocumentCounts, OutlivesItsDocumentAndTheOtherWayRound) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setPlainText(QStringLiteral("some words here"));
    TDocumentCounts counts(doc.get());
    EXPECT_EQ(counts.Totals().Words, 3);
    QTextCursor(doc.get()).insertText(QStringLiteral("more "));
    doc.reset();
    EXPECT_EQ(counts.Totals(), TTextCounts());
    EXPECT_FALSE(counts.FetchStep());
    EXPECT_FALSE(counts.Advance());

    QTextDocument other;
    {
        TDocumentCounts gone(&other);
        gone.SetSliceSize(1);
        other.setPlainText(QStringLiteral("a\nb\nc"));
    }
    QTextCursor(&other).insertText(QStringLiteral("still editable"));
    QCoreApplication::processEvents(); // no timer of the counts is left
    EXPECT_EQ(other.blockCount(), 3);
}
