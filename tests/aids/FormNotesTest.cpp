// The notes list dialog, driven through its real widgets.
#include "aids/FormNotes.h"

#include "TestUtils.h"
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Note i spans TMark(i * 100, i * 100 + 10), so each row's selected position is its index times
// 100; the third note gives 200.
TNoteList MakeNotes(const QStringList& texts) {
    TNoteList notes;
    for (int i = 0; i < texts.size(); ++i)
        notes.append(TNote{texts[i], TMark(i * 100, i * 100 + 10)});
    return notes;
}

// Reads back the item texts in display order.
QStringList Shown(const TfrmNotes& dialog) {
    QStringList texts;
    for (int i = 0; i < dialog.lbNotes->count(); ++i)
        texts << dialog.lbNotes->item(i)->text();
    return texts;
}

// The fourth fixture note is empty. Dialog is declared after Notes, so it is destroyed first and
// never outlives the list it was given.
class NotesDialogTest : public ::testing::Test {
public:
    NotesDialogTest()
        : Notes(MakeNotes({"Check the dates", "call ANNA", "Anna's letter", "", "end of part"})) {}
    void Open() {
        Dialog.SetNotes(&Notes);
        Dialog.show();
        // An ASSERT inside this helper returns only from Open, not from the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    }
    void Key(Qt::Key key, QWidget* target = nullptr) {
        // Keys go to the filter box unless another target is named.
        QTest::keyClick(target ? target : Dialog.edFilter, key);
    }

    TNoteList Notes;
    TfrmNotes Dialog;
};

} // namespace

TEST_F(NotesDialogTest, ShowsEveryNoteAndKeepsTheFocusInTheFilter) {
    Open();
    EXPECT_EQ(Dialog.windowTitle(), "Notes");
    EXPECT_EQ(Dialog.lblFilter->text(), "Filter");
    EXPECT_EQ(Dialog.btnCancel->text(), "Close");
    EXPECT_EQ(Shown(Dialog),
              QStringList({"Check the dates", "call ANNA", "Anna's letter", "", "end of part"}));
    EXPECT_EQ(Dialog.lbNotes->currentRow(), 0);
    EXPECT_EQ(Dialog.SelectedPosition(), 0);
    EXPECT_TRUE(Dialog.edFilter->hasFocus());
    EXPECT_GE(Dialog.width(), 300);
    EXPECT_GE(Dialog.height(), 150);
    Dialog.resize(10, 10);
    // The minimum size is 300 by 150, so shrinking to 10 by 10 stops exactly there.
    EXPECT_EQ(Dialog.size(), QSize(300, 150));
}

TEST_F(NotesDialogTest, FilterAppliesAfterAQuarterSecondAndIgnoresCase) {
    Open();
    EXPECT_EQ(Dialog.FilterTimer->interval(), 250);
    EXPECT_TRUE(Dialog.FilterTimer->isSingleShot());
    // Filter() reports the filter that was applied, not the box text, so it stays empty until the
    // single-shot timer fires.
    QTest::keyClicks(Dialog.edFilter, "an");
    // Nothing changes at once: the filter waits for the box to be quiet.
    EXPECT_EQ(Dialog.lbNotes->count(), 5);
    EXPECT_EQ(Dialog.Filter(), "");
    Dialog.lbNotes->setCurrentRow(3);
    QTest::keyClick(Dialog.edFilter, Qt::Key_N);
    EXPECT_TRUE(Dialog.FilterTimer->isActive()); // each key starts the wait again
    // The timer was just restarted, so more than 150 of its 250 ms remain.
    EXPECT_GT(Dialog.FilterTimer->remainingTime(), 150);
    ASSERT_EVENTUALLY(Dialog.lbNotes->count() != 5, 2000);
    // "ann" in any case, anywhere in a word.
    EXPECT_EQ(Shown(Dialog), QStringList({"call ANNA", "Anna's letter"}));
    EXPECT_EQ(Dialog.Filter(), "ann");
    EXPECT_EQ(Dialog.lbNotes->currentRow(), 0); // each new list selects its first item
    // "ann" leaves "call ANNA" and "Anna's letter". Row 0 is then the note at index 1, whose
    // position is 100.
    EXPECT_EQ(Dialog.SelectedPosition(), 100);

    Dialog.edFilter->setText("DATES");
    EXPECT_EVENTUALLY(Shown(Dialog) == QStringList({"Check the dates"}), 2000);
    Dialog.edFilter->setText("nothing like it");
    EXPECT_EVENTUALLY(Dialog.lbNotes->count() == 0, 2000);
    // With an empty list there is no selection, and the position is -1.
    EXPECT_EQ(Dialog.SelectedPosition(), -1);
    Dialog.edFilter->clear();
    EXPECT_EVENTUALLY(Dialog.lbNotes->count() == 5, 2000);
}

TEST_F(NotesDialogTest, StoredFilterIsShownAndAppliedAgainByTheTimer) {
    Dialog.SetFilter("anna");
    Dialog.SetNotes(&Notes);
    EXPECT_EQ(Dialog.edFilter->text(), "anna");
    EXPECT_EQ(Shown(Dialog), QStringList({"call ANNA", "Anna's letter"}));
    // SetNotes applies a stored filter at once and also starts the timer.
    EXPECT_TRUE(Dialog.FilterTimer->isActive());
    Dialog.show();
    Dialog.lbNotes->setCurrentRow(1);
    EXPECT_EVENTUALLY(!Dialog.FilterTimer->isActive(), 2000);
    // When the timer fires it filters again and selects row 0, which undoes the setCurrentRow(1)
    // made meanwhile.
    EXPECT_EQ(Dialog.lbNotes->currentRow(), 0);
    // The whole filter is selected, so typing replaces it.
    EXPECT_EQ(Dialog.edFilter->selectedText(), "anna");
}

TEST_F(NotesDialogTest, UpAndDownMoveTheSelectionAndStopAtTheEnds) {
    Open();
    Key(Qt::Key_Up);
    // Up on row 0 stays there, and Down stops at row 4, the last note, at position 400.
    EXPECT_EQ(Dialog.lbNotes->currentRow(), 0);
    for (int i = 0; i < 4; ++i)
        Key(Qt::Key_Down);
    EXPECT_EQ(Dialog.lbNotes->currentRow(), 4);
    Key(Qt::Key_Down);
    EXPECT_EQ(Dialog.lbNotes->currentRow(), 4);
    EXPECT_EQ(Dialog.SelectedPosition(), 400);
    Key(Qt::Key_Up);
    EXPECT_EQ(Dialog.lbNotes->currentRow(), 3);
    // Arrow keys move the list without taking focus from the filter box or typing into it.
    EXPECT_TRUE(Dialog.edFilter->hasFocus());
    EXPECT_EQ(Dialog.edFilter->text(), "");
}

TEST_F(NotesDialogTest, EnterInTheFilterAndDoubleClickChoose) {
    Open();
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.SelectedPosition(), 100);

    // The result is cleared before reopening, so the next check cannot see the earlier Accepted.
    Dialog.setResult(0);
    Open();
    QListWidget* list = Dialog.lbNotes;
    const QPoint third = list->visualItemRect(list->item(2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    // A double click on the third item accepts it and selects position 200.
    EXPECT_EQ(Dialog.SelectedPosition(), 200);
}

TEST_F(NotesDialogTest, EnterInTheListDoesNothingEscapeAndCloseCancel) {
    Open();
    QListWidget* list = Dialog.lbNotes;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(1)).center());
    ASSERT_TRUE(list->hasFocus());
    Key(Qt::Key_Return, list);
    Key(Qt::Key_Enter, list);
    // Return and Enter with the list focused leave the dialog open.
    EXPECT_TRUE(Dialog.isVisible());
    // Up and Down work from the list too.
    Key(Qt::Key_Down, list);
    EXPECT_EQ(list->currentRow(), 2);

    Key(Qt::Key_Escape);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);

    Open();
    Dialog.btnCancel->click();
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
}

TEST_F(NotesDialogTest, ItemsWrapLongNotesAndGrowWhenTheWindowNarrows) {
    Notes = MakeNotes({"short", QString("many words in a long note ").repeated(12), ""});
    Open();
    const QFontMetrics metrics(Dialog.lbNotes->font());
    // A one-line note measures the font height plus 8. An empty note measures the same, and the
    // long note measures more than three lines.
    EXPECT_EQ(Dialog.MeasureNote(0), metrics.height() + 8);
    EXPECT_EQ(Dialog.MeasureNote(2), metrics.height() + 8); // an empty note is one line high
    const int wide = Dialog.MeasureNote(1);
    EXPECT_GT(wide, 3 * metrics.height());
    EXPECT_EQ(Dialog.lbNotes->visualItemRect(Dialog.lbNotes->item(1)).height(), wide);

    Dialog.resize(300, Dialog.height());
    // Narrowing the window wraps the long note into more lines, and the item's drawn rect catches
    // up after relayout.
    EXPECT_GT(Dialog.MeasureNote(1), wide);
    EXPECT_EVENTUALLY(Dialog.lbNotes->visualItemRect(Dialog.lbNotes->item(1)).height() ==
                          Dialog.MeasureNote(1),
                      2000);
    // The list is drawn without complaint with selected and plain items.
    Dialog.lbNotes->setCurrentRow(1);
    const QImage image = Dialog.lbNotes->viewport()->grab().toImage();
    EXPECT_FALSE(image.isNull());
}

TEST_F(NotesDialogTest, EnterAppliesAFilterStillWaitingForItsQuarterSecond) {
    Open();
    QTest::keyClicks(Dialog.edFilter, "ann");
    ASSERT_TRUE(Dialog.FilterTimer->isActive());
    Key(Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Dialog.Filter(), "ann");
    // Enter applies the pending "ann" first. The selection therefore comes from the filtered list,
    // giving 100, rather than row 0 of the full list, which would give 0.
    EXPECT_EQ(Dialog.SelectedPosition(), 100); // "call ANNA", not "Check the dates"

    // A filter that hides every note: Enter chooses nothing.
    Dialog.setResult(0);
    Open();
    QTest::keyClicks(Dialog.edFilter, "x");
    Key(Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    // "x" matches no note, so Enter still accepts but the position is -1.
    EXPECT_EQ(Dialog.SelectedPosition(), -1);
}

TEST_F(NotesDialogTest, AFilterThatHidesEveryNoteSaysHowMany) {
    const struct {
        QStringList Notes;
        const char* Said;
    } cases[] = {
        {{"Check the dates", "call ANNA", "end"}, "The filter hides 3 notes."},
        {{"Check the dates"}, "The filter hides 1 note."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Said);
        const TNoteList notes = MakeNotes(c.Notes);
        TfrmNotes dialog;
        // A stored filter that matches nothing hides every note, so the dialog opens with an empty
        // list.
        dialog.SetFilter("zebra"); // stored from another document
        dialog.SetNotes(&notes);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.edFilter->text(), "zebra");
        EXPECT_EQ(dialog.lbNotes->count(), 0);
        EXPECT_TRUE(dialog.lblHidden->isVisible());
        // The message counts the hidden notes and uses the singular for one.
        EXPECT_EQ(dialog.lblHidden->text(), c.Said);
        // The message must fit inside the list's viewport and be wider than 100 pixels.
        EXPECT_TRUE(dialog.lbNotes->viewport()->rect().contains(dialog.lblHidden->geometry()));
        EXPECT_GT(dialog.lblHidden->width(), 100);
        // Emptying the filter shows the notes and the message goes.
        dialog.edFilter->clear();
        EXPECT_EVENTUALLY(dialog.lbNotes->count() == c.Notes.size(), 2000);
        EXPECT_FALSE(dialog.lblHidden->isVisible());
    }
}

TEST_F(NotesDialogTest, WithoutNotesTheListIsEmptyAndNothingIsSelected) {
    Notes.clear();
    Open();
    EXPECT_EQ(Dialog.lbNotes->count(), 0);
    // An empty note list hides nothing, so no message is shown, and Down and Enter still leave the
    // position at -1.
    EXPECT_FALSE(Dialog.lblHidden->isVisible()); // nothing hidden: no message
    Key(Qt::Key_Down);
    EXPECT_EQ(Dialog.SelectedPosition(), -1);
    Key(Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Dialog.SelectedPosition(), -1);
}
