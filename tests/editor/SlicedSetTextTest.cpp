#include "editor/SlicedSetText.h"
#include "TestUtils.h"
#include "editor/ColumnLayout.h"
#include "editor/EditorText.h"
#include "editor/SuperRichEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A text long enough to load in slices, with every paragraph end a file may
// have (CR LF, LF, CR), empty paragraphs and a last word found nowhere else.
QString LongText(int paragraphs = 3000) {
    QString text;
    const QString ends[] = {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")};
    for (int n = 0; n < paragraphs; ++n) {
        // As long as a paragraph of prose, so that a piece holds no more
        // paragraphs than the layout lays out at once.
        text +=
            QStringLiteral("Paragraph %1 of a long story, with \U0001F600 and \u00E4. ").arg(n) +
            QStringLiteral("The rest of the paragraph goes on as writers write. ").repeated(3);
        text += ends[n % 3];
        if (n % 13 == 0)
            text += ends[(n + 1) % 3];
    }
    return text + QStringLiteral("zebra");
}

// What the editor holds of a text set at once.
QString ReadAtOnce(const QString& text) {
    TSuperRichEdit reference;
    reference.SetText(text);
    return reference.ReadText();
}

// The editor, shown at a size, so that keys page and the view lays out.
class SlicedLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Edit = std::make_unique<TSuperRichEdit>();
        Edit->resize(400, 300);
        Edit->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Edit.get()));
        Edit->setFocus();
        Edit->OnChange = [this] { ++Changes; };
        Edit->OnLoaded = [this] { ++Loaded; };
    }
    // Positions in the document so far (its last paragraph end not counted).
    int LoadedEnd() const { return Edit->document()->characterCount() - 1; }

    std::unique_ptr<TSuperRichEdit> Edit;
    int Changes = 0;
    int Loaded = 0;
};

} // namespace

TEST(SlicedSetText, ParagraphEndsAndPositionsInTheTextAsRead) {
    const struct {
        const char* Text;
        qsizetype From;
        qsizetype End;
    } ends[] = {
        {"", 0, 0},         {"ab\ncd", 0, 2},   {"ab\ncd", 2, 2},     {"ab\ncd", 3, 5},
        {"ab\ncd", 9, 5},   {"ab\n\ncd", 3, 3}, {"abcd", 1, 4},       {"ab\rcd", 0, 2},
        {"ab\r\ncd", 0, 2}, {"ab\r\ncd", 3, 6}, {"ab\r\n\ncd", 3, 4}, {"ab\r\rcd", 3, 3},
    };
    for (const auto& c : ends)
        EXPECT_EQ(TSlicedSetText::ParagraphEndFrom(QString::fromLatin1(c.Text), c.From), c.End)
            << c.Text << " from " << c.From;
    // A CR LF is one position.
    const struct {
        const char* Text;
        qsizetype Position;
        qsizetype Index;
    } positions[] = {
        {"ab\r\ncd", 2, 2}, {"ab\r\ncd", 3, 4}, {"ab\r\ncd", 5, 6},
        {"ab\r\ncd", 9, 6}, {"a\rb\nc", 4, 4},  {"", 3, 0},
    };
    for (const auto& c : positions)
        EXPECT_EQ(TSlicedSetText::IndexOfPosition(QString::fromLatin1(c.Text), c.Position), c.Index)
            << c.Text << " at " << c.Position;
}

TEST(SlicedSetText, AppendsPiecesOfWholeParagraphsBetweenEvents) {
    // Without a budget each slice appends a single piece.
    QString text;
    for (int n = 0; n < 5000; ++n)
        text += QStringLiteral("\nparagraph %1").arg(n);
    QStringList pieces;
    TSlicedSetText loader([&](const QString& piece) { pieces << piece; });
    loader.SetSliceBudgetNs(0);
    bool done = false;
    loader.OnDone = [&] { done = true; };
    loader.Start(text, 0);
    EXPECT_TRUE(pieces.isEmpty()); // nothing before the window's events
    EXPECT_EQ(loader.RemainingPositions(), text.size());
    EXPECT_EVENTUALLY(done, 5000);
    EXPECT_FALSE(loader.Busy());
    EXPECT_EQ(pieces.join(QString()), text); // LF: the editor's form already
    EXPECT_GT(pieces.size(), 1);
    EXPECT_EQ(loader.Slices(), pieces.size());
    for (qsizetype n = 0; n < pieces.size(); ++n) {
        EXPECT_TRUE(pieces[n].startsWith(u'\n'));
        if (n + 1 < pieces.size()) { // the last one is what was left
            EXPECT_GE(pieces[n].size(), TSlicedSetText::PieceChars);
        }
    }
}

TEST(SlicedSetText, ATextOfManyChunksGoesInWholeBySlicesOrAtOnce) {
    // CR LF ends, as read from a file, over more than two chunks.
    QString text;
    for (int n = 0; text.size() < 2 * TSlicedSetText::ChunkChars + 1000; ++n)
        text += QStringLiteral("\r\nParagraph %1 of the text as it was read.").arg(n);
    const QString plain = TextForEditor(text);
    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish);
        QString appended;
        int pieces = 0;
        TSlicedSetText loader([&](const QString& piece) {
            appended += piece;
            ++pieces;
        });
        bool done = false;
        loader.OnDone = [&] { done = true; };
        if (finish)
            loader.SetSliceBudgetNs(0); // a piece per slice: stopped on the way
        loader.Start(text, 0);
        EXPECT_EQ(loader.RemainingPositions(), plain.size());
        if (finish) {
            ASSERT_EVENTUALLY(pieces >= 3, 5000);
            ASSERT_TRUE(loader.Busy());
            EXPECT_EQ(loader.RemainingPositions(), plain.size() - appended.size());
            loader.Finish();
            EXPECT_TRUE(done);
        }
        EXPECT_EVENTUALLY(done, 20000);
        EXPECT_EQ(appended, plain);
        EXPECT_EQ(loader.RemainingPositions(), 0);
    }
}

TEST(SlicedSetText, PiecesHoldAtLeastTheParagraphsAsked) {
    QString text;
    // Paragraphs long enough for 700 of them to pass the piece's characters.
    for (int n = 0; n < 3000; ++n)
        text += QStringLiteral("\n%1 ").arg(n) + QString(95, u'w');
    ASSERT_GT(700 * 100, TSlicedSetText::PieceChars);
    QList<qsizetype> paragraphs;
    TSlicedSetText loader([&](const QString& piece) { paragraphs << piece.count(u'\n'); });
    loader.SetPieceParagraphs(700);
    loader.Start(text, 0);
    loader.Finish(); // one piece: all at once
    EXPECT_EQ(paragraphs, QList<qsizetype>{3000});
    paragraphs.clear();
    loader.SetSliceBudgetNs(0);
    loader.Start(text, 0);
    EXPECT_EVENTUALLY(!loader.Busy(), 5000);
    EXPECT_EQ(paragraphs, (QList<qsizetype>{700, 700, 700, 700, 200}));
}

TEST_F(SlicedLoadTest, AShortTextLoadsAtOnce) {
    for (const QString& text :
         {QString(), QStringLiteral("one\r\ntwo\rthree\n"),
          QString(TSuperRichEdit::SlicedLoadFrom - 5, u'x') + QStringLiteral("\r\nend")}) {
        Edit->LoadText(text);
        EXPECT_FALSE(Edit->Loading());
        EXPECT_EQ(Edit->document()->toRawText(), [&] {
            TSuperRichEdit reference;
            reference.SetText(text);
            return reference.document()->toRawText();
        }());
    }
    EXPECT_EQ(Loaded, 0);
}

TEST_F(SlicedLoadTest, TheFirstScreensComeFirstAndTheRestBetweenEvents) {
    const QString text = LongText();
    const QString whole = ReadAtOnce(text);
    const int length = int(TextForEditor(text).size());
    for (const int showUpTo : {0, length / 2}) {
        SCOPED_TRACE(showUpTo);
        Loaded = 0;
        Edit->LoadText(text, showUpTo);
        Changes = 0; // setting the first part is one, as any SetText
        ASSERT_TRUE(Edit->Loading());
        // Up to the place to show and more, in whole paragraphs; not all.
        EXPECT_GE(LoadedEnd(), showUpTo + TSuperRichEdit::FirstPartChars);
        EXPECT_LT(LoadedEnd(), length);
        EXPECT_EQ(Edit->EndPosition(), length);
        EXPECT_TRUE(whole.startsWith(Edit->document()->toRawText().replace(QChar(0x2029), "\r\n") +
                                     "\r\n"));
        EXPECT_EVENTUALLY(!Edit->Loading(), 20000);
        EXPECT_EQ(Loaded, 1);
        // Loading the rest is not an edit: no change told, nothing to undo.
        EXPECT_EQ(Changes, 0);
        EXPECT_FALSE(Edit->CanUndo());
        EXPECT_EQ(LoadedEnd(), length);
        EXPECT_EQ(Edit->ReadText(), whole);
        // The paragraphs that arrived are not laid out as they come: those
        // in view are, when they show.
        int laidOut = 0;
        for (QTextBlock b = Edit->document()->begin(); b.isValid(); b = b.next())
            laidOut += b.layout() && b.layout()->lineCount() > 0;
        EXPECT_LT(laidOut, TColumnLayout::EagerParagraphs);
        // The loaded paragraphs have the document's formats.
        const QTextBlock last = Edit->document()->lastBlock();
        EXPECT_EQ(last.blockFormat(), Edit->DocumentBlockFormat());
        EXPECT_EQ(last.charFormat().font(), Edit->document()->firstBlock().charFormat().font());
    }
}

TEST_F(SlicedLoadTest, ReadingKeysDoNotWaitForTheRest) {
    Edit->LoadText(LongText());
    const int loaded = LoadedEnd();
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Down, Qt::KeyboardModifiers()},
                                         {Qt::Key_PageDown, {}},
                                         {Qt::Key_End, {}},
                                         {Qt::Key_Down, Qt::ShiftModifier},
                                         {Qt::Key_Control, {}}})
        QTest::keyClick(Edit.get(), key, modifiers);
    EXPECT_TRUE(Edit->Loading());
    EXPECT_EQ(LoadedEnd(), loaded);
    EXPECT_GT(Edit->textCursor().position(), 0);
}

TEST_F(SlicedLoadTest, WhatNeedsTheWholeTextFinishesTheLoadFirst) {
    const QString text = LongText();
    const QString whole = ReadAtOnce(text);
    const int length = int(TextForEditor(text).size());
    const struct {
        const char* Name;
        std::function<void(TSuperRichEdit&)> Act;
        std::function<bool(TSuperRichEdit&)> Holds;
    } cases[] = {
        {"read text", [](TSuperRichEdit& e) { e.ReadText(); },
         [&](TSuperRichEdit& e) { return e.ReadText() == whole; }},
        {"text length", [](TSuperRichEdit& e) { e.TextLength(); },
         [&](TSuperRichEdit& e) { return e.TextLength() == whole.size(); }},
        {"select all", [](TSuperRichEdit& e) { e.SelectAll(); },
         [&](TSuperRichEdit& e) { return e.SelectedText().endsWith("zebra"); }},
        {"Ctrl+End",
         [](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_End, Qt::ControlModifier); },
         [&](TSuperRichEdit& e) { return e.SelStart() == length; }},
        {"undo", [](TSuperRichEdit& e) { e.Undo(); },
         [&](TSuperRichEdit& e) { return e.ReadText() == whole; }},
        {"replace selection", [](TSuperRichEdit& e) { e.ReplaceSelection("new "); },
         [&](TSuperRichEdit& e) { return e.ReadText() == "new " + whole; }},
        {"paste",
         [](TSuperRichEdit& e) {
             QGuiApplication::clipboard()->setText("pasted ");
             e.PasteClipboard();
         },
         [&](TSuperRichEdit& e) { return e.ReadText() == "pasted " + whole; }},
        {"Backspace at the start",
         [](TSuperRichEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace); },
         [&](TSuperRichEdit& e) { return e.ReadText() == whole; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Edit->LoadText(text);
        ASSERT_TRUE(Edit->Loading());
        c.Act(*Edit);
        // At once, without the window's events.
        EXPECT_FALSE(Edit->Loading());
        EXPECT_TRUE(Edit->document()->toRawText().endsWith("zebra"));
        EXPECT_TRUE(c.Holds(*Edit));
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // the busy pointer is gone again
}

TEST_F(SlicedLoadTest, TypingWhileLoadingLandsAtTheCaretAndUndoKeepsTheLoadedText) {
    const QString text = LongText();
    const QString whole = ReadAtOnce(text);
    Edit->LoadText(text);
    Changes = 0;
    // The caret at the end of what has arrived: the rest goes in after it.
    const int caret = LoadedEnd();
    Edit->SetSelStart(caret);
    QTest::keyClicks(Edit.get(), "Ab");
    EXPECT_FALSE(Edit->Loading());
    QString expected = TextForEditor(text);
    expected.insert(caret, "Ab");
    const QString typed = Edit->document()->toPlainText();
    EXPECT_EQ(typed.size(), expected.size());
    EXPECT_EQ(typed.mid(caret - 20, 40), expected.mid(caret - 20, 40));
    EXPECT_EQ(typed, expected);
    EXPECT_EQ(Changes, 2); // the two keys, not the load
    while (Edit->CanUndo())
        Edit->Undo();
    EXPECT_EQ(Edit->ReadText(), whole);
}

TEST_F(SlicedLoadTest, ACaretAtTheEndOfWhatArrivedStaysThereAsTheRestComes) {
    Edit->LoadText(LongText());
    const int caret = LoadedEnd();
    Edit->SetSelStart(caret);
    const int top = Edit->verticalScrollBar()->value();
    EXPECT_EVENTUALLY(!Edit->Loading(), 20000);
    EXPECT_EQ(Edit->SelStart(), caret);
    EXPECT_EQ(Edit->SelLength(), 0);
    EXPECT_EQ(Edit->verticalScrollBar()->value(), top);
}

TEST_F(SlicedLoadTest, ANewTextDropsTheOneStillLoading) {
    Edit->LoadText(LongText());
    ASSERT_TRUE(Edit->Loading());
    Edit->SetText("short");
    EXPECT_FALSE(Edit->Loading());
    QApplication::processEvents();
    EXPECT_EQ(Edit->ReadText(), "short");
    EXPECT_EQ(Loaded, 0);
}

TEST_F(SlicedLoadTest, AFirstPartWaitsForTheRestOfItsText) {
    const QString text = LongText(6000);
    const qsizetype afterEnd = text.indexOf(u'\n', text.size() / 3) + 1;
    const qsizetype inCrLf = text.indexOf(QStringLiteral("\r\n"), text.size() / 3) + 1;
    QString otherwise = text; // the same text read in another encoding
    otherwise[0] = QChar(0x00C3);
    const struct {
        const char* Name;
        QString Part;
        QString Whole;
        bool Needed;   // asked for before it arrives between events
        bool Reloaded; // set anew, as any SetText
    } cases[] = {
        {"arriving between events", text.first(afterEnd), text, false, false},
        {"needed before it arrives", text.first(afterEnd), text, true, false},
        {"a part cut between CR and LF", text.first(inCrLf), text, false, false},
        {"a part without a paragraph end", text.first(30), text, false, true},
        {"a whole that does not begin with the part", text.first(afterEnd), otherwise, false, true},
        {"needed, not beginning with the part", text.first(afterEnd), otherwise, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int asked = 0;
        Edit->OnMoreNeeded = [&] {
            ++asked;
            Edit->LoadMore(c.Whole);
        };
        Loaded = 0;
        Edit->LoadFirstPart(c.Part);
        Changes = 0; // setting the first part is one, as any SetText
        ASSERT_TRUE(Edit->Loading());
        EXPECT_LE(LoadedEnd(), c.Part.size());
        if (!c.Needed) {
            // What there is goes in; then the load waits for the rest.
            for (int n = 0; n < 200; ++n)
                QCoreApplication::processEvents();
            EXPECT_TRUE(Edit->Loading());
            EXPECT_LE(LoadedEnd(), c.Part.size());
            Edit->LoadMore(c.Whole);
            EXPECT_EVENTUALLY(!Edit->Loading(), 20000);
        }
        EXPECT_EQ(Edit->ReadText(), ReadAtOnce(c.Whole));
        EXPECT_EQ(asked, c.Needed ? 1 : 0);
        EXPECT_EQ(Loaded, 1);
        EXPECT_EQ(Changes, c.Reloaded ? 1 : 0);
        EXPECT_FALSE(Edit->CanUndo());
    }
}

TEST(SlicedSetText, AHeldLoadWaitsUntilLetGoAndStillFinishesAtOnce) {
    QString text;
    for (int n = 0; n < 500; ++n)
        text += QStringLiteral("\nparagraph %1").arg(n);
    for (const bool finish : {false, true}) {
        SCOPED_TRACE(finish);
        QString appended;
        TSlicedSetText loader([&](const QString& piece) { appended += piece; });
        loader.Hold(true);
        loader.Start(text, 0);
        for (int n = 0; n < 100; ++n)
            QCoreApplication::processEvents();
        EXPECT_TRUE(loader.Busy());
        EXPECT_TRUE(appended.isEmpty());
        if (finish) {
            loader.Finish();
        } else {
            loader.Hold(false);
            EXPECT_EVENTUALLY(!loader.Busy(), 5000);
        }
        EXPECT_EQ(appended, text);
    }
}
