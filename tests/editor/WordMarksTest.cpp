// The marks under words of the editor, answered here at once by a rule of the
// test (words of the list "wrong" are marked), so that what the marks do with
// edits, undo and answers that come late is seen apart from any speller.
#include "editor/WordMarks.h"
#include "editor/SuperRichEdit.h"

#include "TestUtils.h"

#include <QApplication>
#include <QPaintEvent>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

class WordMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        Edit.resize(600, 400);
        Edit.show();
        Marks().SetPause(0);
        Marks().OnCheck = [this](const QList<TWordMarkRequest>& requests, bool urgent) {
            for (const TWordMarkRequest& r : requests)
                Pending.append({r, urgent});
            if (AnswerAtOnce)
                AnswerAll();
        };
        Marks().SetEnabled(true);
    }
    TWordMarks& Marks() { return Edit.WordMarks(); }

    void AnswerAll() {
        const auto pending = std::exchange(Pending, {});
        for (const auto& [request, urgent] : pending) {
            ++Answered;
            QList<TWordMark> marks;
            static const QRegularExpression word(QStringLiteral("\\w+"));
            for (auto it = word.globalMatch(request.Text); it.hasNext();) {
                const auto match = it.next();
                if (Wrong.contains(match.captured()))
                    marks.append({int(match.capturedStart()), int(match.capturedLength())});
            }
            Marks().SetMarks(request.Key, request.Token, marks);
        }
    }
    QList<QStringList> Underlined() {
        QList<QStringList> all;
        for (QTextBlock b = Edit.document()->begin(); b.isValid(); b = b.next()) {
            QStringList words;
            for (const TWordMark& m : Marks().VisibleMarks(b))
                words << b.text().mid(m.Start, m.Length);
            all << words;
        }
        return all;
    }

    TSuperRichEdit Edit;
    QStringList Wrong{"wrod", "teh", "brwn"};
    QList<std::pair<TWordMarkRequest, bool>> Pending;
    bool AnswerAtOnce = true;
    int Answered = 0;
};

TEST_F(WordMarksTest, EveryParagraphIsAskedForAndMarkedWithoutAnEdit) {
    Edit.SetText("a wrod here\nteh end\nnothing");
    const int revision = Edit.document()->revision();
    const bool modified = Edit.document()->isModified();
    EXPECT_EVENTUALLY(Underlined() == (QList<QStringList>{{"wrod"}, {"teh"}, {}}), 3000);
    EXPECT_TRUE(Marks().AllAsked());
    EXPECT_EQ(Edit.document()->revision(), revision);
    EXPECT_EQ(Edit.document()->isModified(), modified);
    EXPECT_FALSE(Edit.CanUndo());
    int start = 0;
    int length = 0;
    ASSERT_TRUE(Marks().MarkAt(3, start, length));
    EXPECT_EQ(std::pair(start, length), std::pair(2, 4));
    EXPECT_FALSE(Marks().MarkAt(8, start, length));
}

TEST_F(WordMarksTest, AnAnswerForTextTheParagraphNoLongerHoldsIsDropped) {
    AnswerAtOnce = false;
    Edit.SetText("one wrod");
    ASSERT_EVENTUALLY(!Pending.isEmpty(), 3000);
    // Changed while its answer is on its way.
    QTextCursor cursor(Edit.document());
    cursor.setPosition(4);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    cursor.insertText("word");
    AnswerAll();
    EXPECT_EQ(Underlined(), (QList<QStringList>{{}}));
    // The edited paragraph is asked for again; that answer is kept.
    Marks().CheckEditedNow();
    ASSERT_FALSE(Pending.isEmpty());
    Wrong << "one";
    AnswerAll();
    EXPECT_EQ(Underlined(), (QList<QStringList>{{"one"}}));
}

TEST_F(WordMarksTest, MarksFollowTheirWordsThroughEditsAndUndo) {
    Edit.SetText("brwn fox and teh dog");
    ASSERT_EVENTUALLY(Underlined() == (QList<QStringList>{{"brwn", "teh"}}), 3000);
    AnswerAtOnce = false; // what the edits alone do
    const struct {
        int At;
        int Remove;
        QString Insert;
        QStringList Shown;
    } edits[] = {
        {0, 0, "A ", {"brwn", "teh"}}, // before both: they move
        {6, 0, " ", {"brwn", "teh"}},  // a space right after a word leaves it marked
        {6, 0, "s", {"teh"}},          // a letter joining it takes its mark
        {10, 3, "cat", {"teh"}},       // between the marks
        {Edit.TextLength(), 0, "!", {"teh"}},
    };
    for (const auto& e : edits) {
        QTextCursor cursor(Edit.document());
        cursor.setPosition(e.At);
        cursor.setPosition(e.At + e.Remove, QTextCursor::KeepAnchor);
        cursor.insertText(e.Insert);
        EXPECT_EQ(Underlined(), (QList<QStringList>{e.Shown}))
            << e.At << " " << e.Insert.toStdString() << " in " << Edit.ReadText().toStdString();
    }
    // Undone to the text first checked: the paragraph is asked for again and
    // marked as it was.
    while (Edit.CanUndo())
        Edit.Undo();
    ASSERT_EQ(Edit.ReadText(), "brwn fox and teh dog");
    Marks().CheckEditedNow();
    AnswerAll();
    EXPECT_EQ(Underlined(), (QList<QStringList>{{"brwn", "teh"}}));
}

// Counts the paints of the whole view.
class WholeViewPaints : public QObject {
public:
    explicit WholeViewPaints(QWidget* view) : View(view) { view->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            static_cast<QPaintEvent*>(event)->region().contains(View->rect()))
            ++Count;
        return false;
    }
    QWidget* View;
    int Count = 0;
};

TEST_F(WordMarksTest, AnAnswerRepaintsTheViewOnlyWhenTheMarksShownChange) {
    Edit.SetText("a wrod here");
    ASSERT_EVENTUALLY(Underlined() == (QList<QStringList>{{"wrod"}}), 3000);
    QTest::qWait(20);        // the paints of the text and of its first marks
    Marks().SetPause(60000); // asked for below, not by the pause
    WholeViewPaints paints(Edit.viewport());
    const struct {
        QString Typed;
        QStringList Shown;
        bool Painted;
    } answers[] = {
        {" and more", {"wrod"}, false}, // the same mark: nothing to draw again
        {" teh ", {"wrod", "teh"}, true},
        {"end", {"wrod", "teh"}, false},
    };
    for (const auto& a : answers) {
        Edit.SetSelStart(Edit.TextLength());
        QTest::keyClicks(&Edit, a.Typed);
        QApplication::processEvents(); // the typing's own paints
        paints.Count = 0;
        Marks().CheckEditedNow(); // answered at once
        QApplication::processEvents();
        EXPECT_EQ(Underlined(), (QList<QStringList>{a.Shown})) << a.Typed.toStdString();
        EXPECT_EQ(paints.Count > 0, a.Painted) << a.Typed.toStdString();
    }
}

TEST_F(WordMarksTest, DroppedWordsOffAndOnAndAllAgain) {
    Edit.SetText("Teh teh brwn\nTEH");
    ASSERT_EVENTUALLY(Underlined() == (QList<QStringList>{{"teh", "brwn"}, {}}), 3000);
    Wrong << "Teh"
          << "TEH";
    Marks().CheckAllAgain();
    EXPECT_EVENTUALLY(Underlined() == (QList<QStringList>{{"Teh", "teh", "brwn"}, {"TEH"}}), 3000);
    Marks().DropWord("tEh");
    EXPECT_EQ(Underlined(), (QList<QStringList>{{"brwn"}, {}}));

    Marks().SetEnabled(false);
    EXPECT_EQ(Underlined(), (QList<QStringList>{{}, {}}));
    EXPECT_EQ(Marks().MarkedParagraphs(), 0);
    for (QTextBlock b = Edit.document()->begin(); b.isValid(); b = b.next())
        EXPECT_EQ(b.userData(), nullptr);
    const int answered = Answered;
    Edit.SetText("brwn again");
    QTest::qWait(20);
    EXPECT_EQ(Answered, answered); // off asks for nothing
    Marks().SetEnabled(true);
    EXPECT_EVENTUALLY(Underlined() == (QList<QStringList>{{"brwn"}}), 3000);
}

} // namespace
