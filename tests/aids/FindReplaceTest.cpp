// Find and replace in an editor, driven through the real dialogs.
#include "aids/FindReplace.h"

#include "TestUtils.h"
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Builds a shown window with an editor and its find-and-replace support. The callbacks collect
// not-found reports, info-bar messages and replace-all counts for the tests to check.
class FindReplaceTest : public ::testing::Test {
public:
    FindReplaceTest() {
        Window.resize(800, 600);
        Editor = new QTextEdit(&Window);
        Editor->setGeometry(0, 0, 800, 600);
        Support = new TFindReplace(Editor, &Window);
        Support->OnTextNotFound = [this](const QString& text) { NotFound << text; };
        Support->OnInform = [this](const QString& text) { Informed << text; };
        Support->OnReplacedAll = [this](int count) { ReplacedCounts << count; };
        // Shown, since the tests check dialog visibility and where the dialog is placed on screen.
        Window.show();
    }

    void SetText(const QString& text, int caret = 0) {
        // setPlainText also clears the editor's undo history, which the undo checks rely on.
        Editor->setPlainText(text);
        Caret(caret);
    }
    void Caret(int position) {
        QTextCursor cursor = Editor->textCursor();
        cursor.setPosition(position);
        Editor->setTextCursor(cursor);
    }
    void SelectRange(int start, int end) {
        QTextCursor cursor = Editor->textCursor();
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        Editor->setTextCursor(cursor);
    }
    // The selection as (start, length).
    std::pair<int, int> Selection() const {
        const QTextCursor c = Editor->textCursor();
        // A length of 0 means a bare caret.
        return {c.selectionStart(), c.selectionEnd() - c.selectionStart()};
    }
    // Clicks Find Next: the expected range is selected, or ({-1, -1}) the
    // pattern is told not found and the caret stays where it was.
    void ExpectFindNext(TfrmFindReplace& d, const QString& pattern, int caret,
                        std::pair<int, int> expected, const char* name) {
        // Cleared first, so that only this click's report is checked.
        NotFound.clear();
        d.btnFindNext->click();
        if (expected.first < 0) {
            EXPECT_EQ(NotFound, QStringList({pattern})) << name;
            EXPECT_EQ(Selection(), std::make_pair(caret, 0)) << name;
        } else {
            EXPECT_TRUE(NotFound.isEmpty()) << name;
            EXPECT_EQ(Selection(), expected) << name;
        }
    }
    QString Text() const { return Editor->toPlainText(); }

    TfrmFindReplace& OpenFind(const QString& text, bool down = true) {
        Support->ShowFind(text);
        TfrmFindReplace& d = *Support->FindDialog();
        (down ? d.rbDown : d.rbUp)->setChecked(true);
        return d;
    }
    TfrmFindReplace& OpenReplace(const QString& text, const QString& replacement) {
        Support->ShowReplace(text);
        TfrmFindReplace& d = *Support->ReplaceDialog();
        d.edReplace->setText(replacement);
        return d;
    }

    QWidget Window;
    QTextEdit* Editor;
    TFindReplace* Support;
    QStringList NotFound;
    QStringList Informed;
    QList<int> ReplacedCounts;
};

} // namespace

// "cat" stands at 0, 8 and, past the paragraph end at 11, at 17.
TEST_F(FindReplaceTest, FindNextWalksDownWithoutWrappingAround) {
    SetText("cat dog cat\nbird cat", 0);
    TfrmFindReplace& d = OpenFind("cat");
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.windowTitle(), "Find");
    d.btnFindNext->click();
    EXPECT_EQ(Selection(), std::make_pair(0, 3));
    d.btnFindNext->click();
    EXPECT_EQ(Selection(), std::make_pair(8, 3));
    d.btnFindNext->click(); // in the next paragraph: one position per paragraph end
    EXPECT_EQ(Selection(), std::make_pair(17, 3));
    EXPECT_TRUE(NotFound.isEmpty());
    // A fourth click finds nothing below: without wrap-around the selection stays and "cat" is
    // reported once.
    d.btnFindNext->click();
    EXPECT_EQ(Selection(), std::make_pair(17, 3)); // left as it was
    EXPECT_EQ(NotFound, QStringList({"cat"}));
    EXPECT_EQ(Text(), "cat dog cat\nbird cat");
}

TEST_F(FindReplaceTest, OptionsOfTheDialogAreUsed) {
    struct TCase {
        const char* Name;
        bool Down;
        bool MatchCase;
        bool WholeWord;
        int Caret;
        std::pair<int, int> Expected; // {-1, -1}: not found
    };
    // "Cat concat cat. CAT"
    //  0123456789012345678
    const std::vector<TCase> cases = {
        {"down, any case", true, false, false, 1, {7, 3}},
        {"down, whole word", true, false, true, 1, {11, 3}},
        {"down, match case and whole word", true, true, true, 12, {-1, -1}},
        {"down, match case", true, true, false, 1, {7, 3}},
        {"up: the nearest before the caret", false, false, false, 13, {7, 3}},
        {"up: an occurrence ending at the caret", false, false, false, 14, {11, 3}},
        {"up, whole word", false, false, true, 13, {0, 3}},
        {"up, match case", false, true, false, 19, {11, 3}},
        {"up from the start", false, false, false, 0, {-1, -1}},
    };
    for (const TCase& c : cases) {
        SetText("Cat concat cat. CAT", c.Caret);
        TfrmFindReplace& d = OpenFind("cat", c.Down);
        d.chkMatchCase->setChecked(c.MatchCase);
        d.chkWholeWord->setChecked(c.WholeWord);
        ExpectFindNext(d, "cat", c.Caret, c.Expected, c.Name);
    }
}

// Going up from the selected "one" at 8, the search may not take the selection itself, so it finds
// the "one" at 0.
TEST_F(FindReplaceTest, SearchUpStartsBeforeTheSelection) {
    SetText("one two one two one", 0);
    SelectRange(8, 11); // the middle "one"
    TfrmFindReplace& d = OpenFind("", false);
    EXPECT_EQ(d.FindText(), "");
    EXPECT_FALSE(d.btnFindNext->isEnabled()); // nothing to look for
    d.edFind->setText("one");
    EXPECT_TRUE(d.btnFindNext->isEnabled());
    d.btnFindNext->click();
    EXPECT_EQ(Selection(), std::make_pair(0, 3));
}

// One dialog of each kind is kept and shown again; an empty text on showing keeps the previous
// one.
TEST_F(FindReplaceTest, DialogsKeepTheirTextAndShareItWhenMade) {
    SetText("alpha beta");
    TfrmFindReplace& find = OpenFind("beta");
    find.reject();
    EXPECT_FALSE(find.isVisible());
    Support->ShowFind(QString()); // nothing selected: the previous text stays
    EXPECT_EQ(Support->FindDialog(), &find);
    EXPECT_TRUE(find.isVisible());
    EXPECT_EQ(find.FindText(), "beta");
    // A new Replace dialog takes over the Find dialog's text.
    Support->ShowReplace(QString());
    EXPECT_EQ(Support->ReplaceDialog()->FindText(), "beta");
    EXPECT_EQ(Support->ReplaceDialog()->windowTitle(), "Replace");
    Support->ShowReplace("alpha");
    EXPECT_EQ(Support->ReplaceDialog()->FindText(), "alpha");
    EXPECT_EQ(find.FindText(), "beta");
}

// With no search made yet, Repeat neither moves the caret nor reports anything.
TEST_F(FindReplaceTest, RepeatRunsTheLastSearchOnlyWhenThereWasOne) {
    SetText("x y x y x", 0);
    EXPECT_FALSE(Support->CanRepeat());
    Support->Repeat();
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
    EXPECT_TRUE(NotFound.isEmpty());

    TfrmFindReplace& find = OpenFind("x");
    find.btnFindNext->click();
    // A search from the Replace dialog becomes the last search.
    TfrmFindReplace& replace = OpenReplace("y", "");
    // "y" is at 2 and 6: the Replace dialog's search finds 2, and Repeat goes on from there with
    // that dialog.
    replace.btnFindNext->click();
    EXPECT_EQ(Selection(), std::make_pair(2, 1));
    replace.reject();
    ASSERT_TRUE(Support->CanRepeat());
    Support->Repeat();
    EXPECT_EQ(Selection(), std::make_pair(6, 1));
    EXPECT_EQ(Support->LastSearch(), &replace);
    Support->Repeat();
    EXPECT_EQ(NotFound, QStringList({"y"}));
    EXPECT_EQ(Selection(), std::make_pair(6, 1));
    // Emptied find text: nothing to repeat.
    replace.edFind->clear();
    EXPECT_FALSE(Support->CanRepeat());
}

// "dog" has the same length as "cat", so the following occurrences keep their positions, 9 and 16.
TEST_F(FindReplaceTest, ReplaceReplacesTheOccurrenceOnShowThenShowsTheNext) {
    SetText("a cat, a cat, a cat", 0);
    TfrmFindReplace& d = OpenReplace("cat", "dog");
    d.btnFindNext->click();
    EXPECT_EQ(Selection(), std::make_pair(2, 3));
    d.btnReplace->click();
    // The selected one was replaced, not the one after it.
    EXPECT_EQ(Text(), "a dog, a cat, a cat");
    EXPECT_EQ(Selection(), std::make_pair(9, 3));
    d.btnReplace->click();
    EXPECT_EQ(Text(), "a dog, a dog, a cat");
    EXPECT_EQ(Selection(), std::make_pair(16, 3));
    d.btnReplace->click();
    EXPECT_EQ(Text(), "a dog, a dog, a dog");
    EXPECT_EQ(NotFound, QStringList({"cat"})); // no more after the last
    // After the last replacement the caret stays at the end of it, with nothing selected.
    EXPECT_EQ(Selection(), std::make_pair(19, 0));
    // Each replacement is its own undo step.
    Editor->undo();
    EXPECT_EQ(Text(), "a dog, a dog, a cat");
}

TEST_F(FindReplaceTest, ReplaceWithoutAnOccurrenceOnShowFindsOneFirst) {
    // From within the first "cat", the next one, at 4, is the first found, and it is replaced at
    // once.
    SetText("cat cat cat", 1); // inside the first: the next one is found
    TfrmFindReplace& d = OpenReplace("cat", "x");
    d.btnReplace->click();
    EXPECT_EQ(Text(), "cat x cat");
    EXPECT_EQ(Selection(), std::make_pair(6, 3));

    // A selection that differs from the find text (case) is no occurrence.
    SetText("Cat cat", 0);
    // The same dialog is reused on a new text: with case matched, the selected "Cat" is skipped
    // and the "cat" at 4 is replaced.
    d.chkMatchCase->setChecked(true);
    SelectRange(0, 3);
    d.btnReplace->click();
    EXPECT_EQ(Text(), "Cat x");

    NotFound.clear();
    SetText("nothing here", 0);
    d.btnReplace->click();
    EXPECT_EQ(Text(), "nothing here");
    EXPECT_EQ(NotFound, QStringList({"cat"}));
}

// From caret 4, whole words take the three "cat"s and leave "catalogue"; one change signal of each
// kind shows a single edit.
TEST_F(FindReplaceTest, ReplaceAllIsOneStepWithOneChangeNotification) {
    SetText("the cat saw a cat\nand the cat ran\ncatalogue", 4);
    TfrmFindReplace& d = OpenReplace("cat", "big dog");
    d.chkWholeWord->setChecked(true);
    QSignalSpy changes(Editor->document(), &QTextDocument::contentsChange);
    QSignalSpy changed(Editor->document(), &QTextDocument::contentsChanged);
    d.btnReplaceAll->click();
    EXPECT_EQ(Text(), "the big dog saw a big dog\nand the big dog ran\ncatalogue");
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(NotFound.isEmpty());
    // The caret is after the last replacement.
    EXPECT_EQ(Selection(), std::make_pair(41, 0));
    Editor->undo();
    EXPECT_EQ(Text(), "the cat saw a cat\nand the cat ran\ncatalogue");
    // One undo restores everything; no further step is left, since setPlainText cleared the
    // history.
    EXPECT_FALSE(Editor->document()->isUndoAvailable());
}

TEST_F(FindReplaceTest, ReplaceAllStartsAtTheSelectionInTheDialogsDirection) {
    struct TCase {
        const char* Name;
        bool Down;
        std::pair<int, int> Selection;
        QString Expected;
    };
    // "aa aa aa aa"
    //  01234567890
    const std::vector<TCase> cases = {
        {"down from the caret", true, {4, 4}, "aa aa b b"},
        {"down, the occurrence on show included", true, {3, 5}, "aa b b b"},
        {"down, a selection that is no occurrence is passed over", true, {2, 4}, "aa aa b b"},
        {"up from the caret", false, {7, 7}, "b b aa aa"},
        {"up, the occurrence on show included", false, {6, 8}, "b b b aa"},
        {"overlapping matches are replaced once", true, {0, 0}, "b b b b"},
    };
    for (const TCase& c : cases) {
        SetText("aa aa aa aa");
        SelectRange(c.Selection.first, c.Selection.second);
        TfrmFindReplace& d = OpenReplace("aa", "b");
        (c.Down ? d.rbDown : d.rbUp)->setChecked(true);
        d.btnReplaceAll->click();
        EXPECT_EQ(Text(), c.Expected) << c.Name;
    }
    // "aaa" holds "aa" once going down (from its start) and once going up (at its end).
    SetText("aaa", 0);
    TfrmFindReplace& d = OpenReplace("aa", "b");
    d.rbDown->setChecked(true);
    d.btnReplaceAll->click();
    EXPECT_EQ(Text(), "ba");
    SetText("aaa", 3);
    d.rbUp->setChecked(true);
    d.btnReplaceAll->click();
    EXPECT_EQ(Text(), "ab");
}

// The only "cat" lies before the caret, so nothing is replaced, no edit is made and no undo step
// is left.
TEST_F(FindReplaceTest, ReplaceAllWithNothingToReplaceReports) {
    SetText("cat dog", 4);
    TfrmFindReplace& d = OpenReplace("cat", "x");
    QSignalSpy changes(Editor->document(), &QTextDocument::contentsChange);
    d.btnReplaceAll->click();
    EXPECT_EQ(NotFound, QStringList({"cat"}));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(Text(), "cat dog");
    EXPECT_FALSE(Editor->document()->isUndoAvailable());
}

TEST_F(FindReplaceTest, EnterInTheFindBoxFindsNext) {
    SetText("one two one", 0);
    TfrmFindReplace& d = OpenFind("one");
    // Return in the find box acts as Find Next, and Escape closes the dialog.
    QTest::keyClick(d.edFind, Qt::Key_Return);
    EXPECT_EQ(Selection(), std::make_pair(0, 3));
    QTest::keyClick(d.edFind, Qt::Key_Return);
    EXPECT_EQ(Selection(), std::make_pair(8, 3));
    QTest::keyClick(d.edFind, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
}

// The dialog is placed right over the target word; Find Next has to move it so that its frame no
// longer covers the found text.
TEST_F(FindReplaceTest, DialogMovesOffTheFoundText) {
    QString text;
    for (int i = 0; i < 5; ++i)
        text += QStringLiteral("filler line\n");
    text += QStringLiteral("target");
    SetText(text, 0);
    TfrmFindReplace& d = OpenFind("target");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Put the dialog right over the place of the word.
    QTextCursor at(Editor->document());
    at.setPosition(text.indexOf("target"));
    const QPoint word = Editor->viewport()->mapToGlobal(Editor->cursorRect(at).center());
    d.move(word - QPoint(d.frameGeometry().width() / 2, d.frameGeometry().height() / 2));
    ASSERT_TRUE(d.frameGeometry().contains(word));
    d.btnFindNext->click();
    ASSERT_EQ(Selection(), std::make_pair(int(text.indexOf("target")), 6));
    QTextCursor start(Editor->document());
    start.setPosition(Selection().first);
    QTextCursor end(Editor->document());
    end.setPosition(Selection().first + 6);
    const QRect found(Editor->viewport()->mapToGlobal(Editor->cursorRect(start).topLeft()),
                      Editor->viewport()->mapToGlobal(Editor->cursorRect(end).bottomRight()));
    EXPECT_FALSE(d.frameGeometry().intersects(found));

    // Repeating leaves the dialog where it is.
    const QPoint placed = d.pos();
    Caret(0);
    d.move(word - QPoint(10, 10));
    const QPoint covering = d.pos();
    Support->Repeat();
    EXPECT_EQ(d.pos(), covering);
    // Without this check, an unmoved dialog could pass by accident.
    EXPECT_NE(covering, placed);
}

// "cat dog\ncat" holds "cat" at 0 and 8. From 9 the one at 8 has begun before the caret, so going
// down wraps to 0. With no occurrence at all, wrapping still ends in the not-found report, with no
// info message.
TEST_F(FindReplaceTest, WrapAroundGoesOnFromTheOtherEnd) {
    struct TCase {
        const char* Name;
        QString Text;
        bool Down;
        int Caret;
        std::pair<int, int> Expected; // {-1, -1}: not found
        QString Message;              // in the info bar
    };
    const QString top = QStringLiteral("Continued from the top");
    const QString bottom = QStringLiteral("Continued from the bottom");
    // "cat dog\ncat" and "a cat." (one occurrence).
    const std::vector<TCase> cases = {
        {"two, down past the last", "cat dog\ncat", true, 11, {0, 3}, top},
        {"two, down from within the last", "cat dog\ncat", true, 9, {0, 3}, top},
        {"two, down with no need to wrap", "cat dog\ncat", true, 1, {8, 3}, {}},
        {"two, up before the first", "cat dog\ncat", false, 0, {8, 3}, bottom},
        {"two, up with no need to wrap", "cat dog\ncat", false, 11, {8, 3}, {}},
        {"one, down after it", "a cat.", true, 5, {2, 3}, top},
        {"one, up before it", "a cat.", false, 3, {2, 3}, bottom},
        {"none, down", "a dog.", true, 3, {-1, -1}, {}},
        {"none, up", "a dog.", false, 3, {-1, -1}, {}},
    };
    for (const TCase& c : cases) {
        SetText(c.Text, c.Caret);
        TfrmFindReplace& d = OpenFind("cat", c.Down);
        d.chkWrapAround->setChecked(true);
        Informed.clear();
        ExpectFindNext(d, "cat", c.Caret, c.Expected, c.Name);
        EXPECT_EQ(Informed, c.Message.isEmpty() ? QStringList() : QStringList({c.Message}))
            << c.Name;
    }
}

// The single occurrence is selected; repeating moves past it, wraps, and selects it again with the
// message instead of a not-found report.
TEST_F(FindReplaceTest, WrapAroundWithOneOccurrenceFindsItAgainAndRepeatWraps) {
    SetText("one cat here", 0);
    TfrmFindReplace& d = OpenFind("cat");
    d.chkWrapAround->setChecked(true);
    d.btnFindNext->click();
    EXPECT_EQ(Selection(), std::make_pair(4, 3));
    EXPECT_TRUE(Informed.isEmpty());
    Support->Repeat(); // F3
    EXPECT_EQ(Selection(), std::make_pair(4, 3));
    EXPECT_EQ(Informed, QStringList({"Continued from the top"}));
    EXPECT_TRUE(NotFound.isEmpty());
    // Without wrap, the end of the document is the end, as ever.
    d.chkWrapAround->setChecked(false);
    Support->Repeat();
    EXPECT_EQ(NotFound, QStringList({"cat"}));
}

// Replace takes the "cat" at the caret and wraps to the one at 0. At the second click no "cat" is
// left anywhere, so wrapping ends in not found.
TEST_F(FindReplaceTest, ReplaceWithWrapAroundShowsTheNextFromTheTop) {
    SetText("cat cat", 4);
    TfrmFindReplace& d = OpenReplace("cat", "dog");
    d.chkWrapAround->setChecked(true);
    d.btnReplace->click(); // the second, then on to the first
    EXPECT_EQ(Text(), "cat dog");
    EXPECT_EQ(Selection(), std::make_pair(0, 3));
    EXPECT_EQ(Informed, QStringList({"Continued from the top"}));
    d.btnReplace->click(); // none left at all: now the message
    EXPECT_EQ(Text(), "dog dog");
    EXPECT_EQ(NotFound, QStringList({"cat"}));
}

// Traces: from 5, "cat" at 4 has begun before the caret, so "(c|s)at" finds "sat" at 8. "\w+$"
// skips "sat." for "end" at 17. From 20, the empty paragraph at 21 has no word, so "last" at 22
// comes next.
TEST_F(FindReplaceTest, RegularExpressionsSearchParagraphByParagraph) {
    struct TCase {
        const char* Name;
        QString Pattern;
        int Caret;
        std::pair<int, int> Expected; // {-1, -1}: not found
    };
    // Paragraphs at 0 "The cat sat.", 13 "the end", 21 "" and 22 "last".
    const std::vector<TCase> cases = {
        {"groups", "(c|s)at", 5, {8, 3}},
        {"^ at a paragraph's start", "^the", 1, {13, 3}},
        {"$ at a paragraph's end", "\\w+$", 0, {17, 3}},
        {"$ on a later paragraph", "\\w+$", 20, {22, 4}},
        {"an empty paragraph", "^$", 1, {21, 0}},
        {"never across a paragraph end", "sat\\.\\s*the", 0, {-1, -1}},
        {"never across a paragraph end, even with \\n", "end\\n", 0, {-1, -1}},
    };
    const QString text = QStringLiteral("The cat sat.\nthe end\n\nlast");
    for (const TCase& c : cases) {
        SetText(text, c.Caret);
        TfrmFindReplace& d = OpenFind(c.Pattern);
        d.chkRegularExpression->setChecked(true);
        ExpectFindNext(d, c.Pattern, c.Caret, c.Expected, c.Name);
    }
}

TEST_F(FindReplaceTest, AnInvalidExpressionIsShownInTheDialogAndNeverSearched) {
    SetText("a (cat", 0);
    TfrmFindReplace& d = OpenReplace("(cat", "x");
    // Before the option is set, "(cat" is plain text and Replace All is available.
    EXPECT_TRUE(d.lblError->isHidden());
    EXPECT_TRUE(d.btnReplaceAll->isEnabled());
    const int height = d.height();
    d.chkRegularExpression->setChecked(true);
    EXPECT_FALSE(d.lblError->isHidden());
    EXPECT_GT(d.height(), height); // room for the error
    EXPECT_EQ(d.lblError->text(),
              "Invalid regular expression: missing closing parenthesis (at character 5)");
    EXPECT_FALSE(d.btnFindNext->isEnabled());
    EXPECT_FALSE(d.btnReplace->isEnabled());
    EXPECT_FALSE(d.btnReplaceAll->isEnabled());
    // Repeated through F3 all the same: said in the info bar, nothing searched.
    Support->FindNext(d, false);
    ASSERT_TRUE(Support->CanRepeat());
    Support->Repeat();
    Support->ReplaceAll(d);
    Support->Replace(d);
    // Four direct calls each put the error in the info bar, and none searches, selects or edits.
    EXPECT_EQ(Informed.size(), 4);
    EXPECT_EQ(Informed.value(0), d.lblError->text());
    EXPECT_TRUE(NotFound.isEmpty());
    EXPECT_EQ(Text(), "a (cat");
    EXPECT_EQ(Selection(), std::make_pair(0, 0));
    // Mended, the error goes and the buttons come back.
    d.edFind->setText("\\(cat");
    EXPECT_TRUE(d.lblError->isHidden());
    EXPECT_EQ(d.height(), height);
    EXPECT_TRUE(d.btnReplaceAll->isEnabled());
    d.btnReplaceAll->click();
    EXPECT_EQ(Text(), "a x");
}

// After an empty match, each search starts one position later, so it can never find the same spot
// again.
TEST_F(FindReplaceTest, AnEmptyMatchMovesOnAtEachSearch) {
    // "^" matches the empty string at each paragraph's start.
    SetText("ab\ncd\nef", 0);
    TfrmFindReplace& d = OpenFind("^");
    d.chkRegularExpression->setChecked(true);
    d.chkWrapAround->setChecked(true);
    QList<int> found;
    for (int i = 0; i < 4; ++i) {
        d.btnFindNext->click();
        EXPECT_EQ(Selection().second, 0);
        found << Selection().first;
    }
    EXPECT_EQ(found, (QList<int>{0, 3, 6, 0}));
    EXPECT_EQ(Informed, QStringList({"Continued from the top"}));
    // Going up from there: the starts before it, then round from the bottom.
    d.rbUp->setChecked(true);
    found.clear();
    Caret(4);
    for (int i = 0; i < 3; ++i) {
        d.btnFindNext->click();
        found << Selection().first;
    }
    // Up from 4, the paragraph starts at 3 and 0 come first; wrapping then finds 6.
    EXPECT_EQ(found, (QList<int>{3, 0, 6}));
    // "x*" matches everywhere, yet each search moves on by one character.
    SetText("ab", 0);
    d.edFind->setText("x*");
    d.rbDown->setChecked(true);
    d.chkWrapAround->setChecked(false);
    found.clear();
    NotFound.clear();
    for (int i = 0; i < 4; ++i) {
        d.btnFindNext->click();
        found << Selection().first;
    }
    // "ab" has empty matches at 0, 1 and 2. A fourth search from the end finds none, is reported,
    // and leaves the caret at 2.
    EXPECT_EQ(found, (QList<int>{0, 1, 2, 2}));
    EXPECT_EQ(NotFound, QStringList({"x*"}));
}

TEST_F(FindReplaceTest, RegularExpressionReplacementsUseTheGroups) {
    SetText("one two\nthree four five", 0);
    TfrmFindReplace& d = OpenReplace("(\\w+) (\\w+)", "\\2 \\1");
    d.chkRegularExpression->setChecked(true);
    d.btnFindNext->click();
    EXPECT_EQ(Selection(), std::make_pair(0, 7));
    d.btnReplace->click();
    EXPECT_EQ(Text(), "two one\nthree four five");
    // After the replacement, the next match is "three four", 10 characters starting at 8.
    EXPECT_EQ(Selection(), std::make_pair(8, 10)); // "three four"
    Caret(0);
    d.btnReplaceAll->click();
    EXPECT_EQ(Text(), "one two\nfour three five");
    // From caret 0, two pairs are swapped. The one undo then removes only the replace-all, leaving
    // the earlier single replacement.
    EXPECT_EQ(ReplacedCounts, (QList<int>{2}));
    Editor->undo();
    EXPECT_EQ(Text(), "two one\nthree four five");
}

TEST_F(FindReplaceTest, ReplaceAllOfAnEmptyMatchEnds) {
    struct TCase {
        const char* Name;
        QString Pattern;
        QString Replacement;
        QString Expected;
        int Count;
    };
    // On "ab\n\ncd": "^" matches at the start of each of the 3 paragraphs, and "x*" matches 3+1+3
    // empty places. "b*" takes the empty place before "a", then "b" itself, then the empty place
    // at that paragraph's end.
    const std::vector<TCase> cases = {
        {"every paragraph quoted", "^", "> ", "> ab\n> \n> cd", 3},
        {"between every character", "x*", "-", "-a-b-\n-\n-c-d-", 7},
        {"empty paragraphs filled", "^$", "(blank)", "ab\n(blank)\ncd", 1},
        {"a real match, then the empty one after it", "b*", "B", "BaBB\nB\nBcBdB", 7},
    };
    for (const TCase& c : cases) {
        SetText("ab\n\ncd", 0);
        TfrmFindReplace& d = OpenReplace(c.Pattern, c.Replacement);
        d.chkRegularExpression->setChecked(true);
        ReplacedCounts.clear();
        EXPECT_EQ(Support->ReplaceAll(d), c.Count) << c.Name;
        EXPECT_EQ(Text(), c.Expected) << c.Name;
        EXPECT_EQ(ReplacedCounts, QList<int>({c.Count})) << c.Name;
    }
}

TEST_F(FindReplaceTest, ReplaceAllOverTheWholeDocumentCountsAndKeepsTheCaretsPlace) {
    // Position 12 is the "t" of "two", in the second paragraph.
    SetText("cat one\ncat two cat\nthree", 12); // in "two"
    TfrmFindReplace& d = OpenReplace("cat", "lion");
    d.chkWholeDocument->setChecked(true);
    QSignalSpy changes(Editor->document(), &QTextDocument::contentsChange);
    d.btnReplaceAll->click();
    EXPECT_EQ(Text(), "lion one\nlion two lion\nthree");
    EXPECT_EQ(ReplacedCounts, (QList<int>{3}));
    EXPECT_EQ(changes.count(), 1);
    // Still in "two": moved by the two replacements before it.
    EXPECT_EQ(Selection(), std::make_pair(14, 0));
    // Going up changes nothing about the scope.
    Editor->undo();
    EXPECT_EQ(Text(), "cat one\ncat two cat\nthree");
    d.rbUp->setChecked(true);
    Caret(0);
    ReplacedCounts.clear();
    d.btnReplaceAll->click();
    EXPECT_EQ(ReplacedCounts, (QList<int>{3}));
    EXPECT_EQ(Text(), "lion one\nlion two lion\nthree");
    // Nothing anywhere: the message, no count.
    NotFound.clear();
    ReplacedCounts.clear();
    d.btnReplaceAll->click();
    EXPECT_EQ(NotFound, QStringList({"cat"}));
    // With no match, the callback is not called at all, not even with a count of 0.
    EXPECT_TRUE(ReplacedCounts.isEmpty());
    // The scope off: from the selection on, as ever.
    d.chkWholeDocument->setChecked(false);
    d.rbDown->setChecked(true);
    SetText("cat cat cat", 4);
    d.btnReplaceAll->click();
    // With the whole-document scope off, the search starts from the caret at 4, so the first "cat"
    // stays.
    EXPECT_EQ(Text(), "cat lion lion");
    EXPECT_EQ(ReplacedCounts, (QList<int>{2}));
}

TEST_F(FindReplaceTest, RememberedChoicesAreSharedByBothDialogs) {
    int changed = 0;
    Support->OnChoicesChanged = [&] { ++changed; };
    // The choices are given in the order regular expression, wrap around, whole document, as the
    // checks below show. Setting them this way does not count as a change.
    Support->SetChoices({true, false, true});
    TfrmFindReplace& find = OpenFind("x");
    EXPECT_TRUE(find.chkRegularExpression->isChecked());
    EXPECT_FALSE(find.chkWrapAround->isChecked());
    EXPECT_EQ(find.chkWholeDocument, nullptr); // only Replace has a scope
    EXPECT_EQ(changed, 0);
    find.chkWrapAround->setChecked(true);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(Support->Choices(), (TFindChoices{true, true, true}));
    TfrmFindReplace& replace = OpenReplace("x", "y");
    EXPECT_TRUE(replace.chkWrapAround->isChecked());
    EXPECT_TRUE(replace.chkWholeDocument->isChecked());
    replace.chkRegularExpression->setChecked(false);
    EXPECT_EQ(changed, 2);
    // A change in one dialog shows in the other at once.
    EXPECT_FALSE(find.chkRegularExpression->isChecked()); // follows at once
    replace.chkWholeDocument->setChecked(false);
    EXPECT_EQ(Support->Choices(), (TFindChoices{false, true, false}));
    EXPECT_EQ(changed, 3);
    // Each box has its own mnemonic letter in each dialog.
    for (const TfrmFindReplace* d : {&find, &replace}) {
        QSet<QChar> letters;
        int boxes = 0;
        for (const QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
            const qsizetype at = b->text().indexOf(u'&');
            if (at < 0)
                continue;
            ++boxes;
            letters.insert(b->text().at(at + 1).toLower());
        }
        for (const QLabel* l : d->findChildren<QLabel*>()) {
            const qsizetype at = l->text().indexOf(u'&');
            if (at >= 0) {
                ++boxes;
                letters.insert(l->text().at(at + 1).toLower());
            }
        }
        EXPECT_EQ(letters.size(), boxes) << d->windowTitle().toStdString();
    }
}
