// The suggestions dialog driven the way the writer drives it.
#include "aids/FormSpellSuggestions.h"

#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "aids/SpellCheck.h"
#include "settings/ApplyLanguage.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// The Alt letters of the dialog's buttons and labels.
QStringList AltLetters(const TfrmSpellSuggestions& dialog) {
    QStringList letters;
    // findChildren searches recursively by default, so buttons and labels nested in layouts or
    // group boxes are counted as well as direct children.
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        QString text;
        if (auto* b = qobject_cast<QPushButton*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        // Only button and label texts are filled; for any other widget the text stays empty,
        // indexOf gives -1, and nothing is added. An ampersand in last place has no letter after
        // it and is skipped.
        const qsizetype amp = text.indexOf(u'&');
        if (amp >= 0 && amp + 1 < text.size())
            letters << text.mid(amp + 1, 1).toLower();
    }
    return letters;
}

// One dialog serves the whole test. Tests that reopen it call Open again on the same object, so
// Open sets every input again each time.
class FormSpellSuggestionsTest : public ::testing::Test {
protected:
    // A dialog as the run shows it, for the word "speling".
    void Open(bool withSuggestions = true) {
        // The inputs are all set before show(); the checks that follow read what the dialog's
        // controls hold once it is shown.
        Dialog.WrongWord = "speling";
        // Index 1 makes en-US the current dictionary. The first test checks that the list then
        // gains an empty entry and the page entry after the three names.
        Dialog.SetDictionaries({"de-DE", "en-US", "fr-FR"}, 1);
        if (withSuggestions)
            Dialog.SetSuggestions({"spelling", "spieling", "spewing"});
        Dialog.MoreDictionariesPage = "https://example.org/dictionaries";
        // OpenPage is replaced so that no page is really opened. It counts its calls in MorePages
        // and returns PageOpens, which one test sets to false to get the dialog's message.
        Dialog.OpenPage = [this](const QString&) {
            ++MorePages;
            return PageOpens;
        };
        Dialog.show();
        // An ASSERT inside a void helper ends only Open. The calling test goes on, but the failure
        // is still recorded.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    }
    // The clicks go to the list's viewport at the centre of the item, because the viewport is the
    // widget that takes the item's mouse events. With twice, a single click comes before the
    // double click, as it does for a real user.
    void ClickItem(int row, bool twice = false) {
        QListWidgetItem* item = Dialog.lbSuggestions->item(row);
        const QPoint at = Dialog.lbSuggestions->visualItemRect(item).center();
        QWidget* viewport = Dialog.lbSuggestions->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
    }
    // A key in the dictionary list: each move of the selection is a choice.
    void LanguageKey(Qt::Key key) {
        // The combo gets focus first so that it handles the key itself. Up, Down and End then move
        // its current index without opening the popup.
        Dialog.cbLanguages->setFocus();
        QTest::keyClick(Dialog.cbLanguages, key);
    }
    // The three buttons must agree with one another. Any mismatch is recorded as a failure here,
    // and their shared state is returned for the caller to check.
    bool ThreeEnabled() const {
        const bool on = Dialog.btnOmitOnce->isEnabled();
        EXPECT_EQ(Dialog.btnOmitAll->isEnabled(), on);
        EXPECT_EQ(Dialog.btnAddToDictionary->isEnabled(), on);
        return on;
    }

    TfrmSpellSuggestions Dialog;
    // The number of OpenPage calls, so a test can tell whether the page entry was acted on.
    int MorePages = 0;
    // The value OpenPage returns. False stands for a page that could not be opened.
    bool PageOpens = true;
};

TEST_F(FormSpellSuggestionsTest, OpensWithTheFirstSuggestionReadyAndTheListsFilled) {
    Open();
    EXPECT_EQ(Dialog.windowTitle(), "Spell check");
    // The size is compared exactly, so a change to the form's layout has to update this
    // expectation.
    EXPECT_EQ(Dialog.size(), QSize(379, 232));
    // The first suggestion is in the word box, all of it selected.
    EXPECT_EQ(Dialog.edWrongWord->text(), "spelling");
    EXPECT_EQ(Dialog.edWrongWord->selectedText(), "spelling");
    // With focus in the box and its text selected, typing replaces the suggestion at once.
    EXPECT_TRUE(Dialog.edWrongWord->hasFocus());
    EXPECT_EQ(Dialog.lbSuggestions->count(), 3);
    EXPECT_EQ(Dialog.lbSuggestions->item(0)->text(), "spelling");
    EXPECT_EQ(Dialog.lbSuggestions->currentRow(), 0);
    QStringList entries;
    for (int i = 0; i < Dialog.cbLanguages->count(); ++i)
        entries << Dialog.cbLanguages->itemText(i);
    // Indices 0 to 2 are the dictionaries, 3 is the empty entry and 4 is the page entry.
    EXPECT_EQ(entries, QStringList({"de-DE", "en-US", "fr-FR", "", "More dictionaries..."}));
    EXPECT_EQ(Dialog.cbLanguages->currentIndex(), 1);
    // The remembered index 1 is where the empty entry later sends the selection back.
    EXPECT_EQ(Dialog.LastLanguageIndex, 1);
    EXPECT_TRUE(Dialog.isVisible()); // the initial selection chose nothing
    EXPECT_TRUE(ThreeEnabled());
    // Centred on the screen.
    const QPoint centre = Dialog.screen()->geometry().center();
    // The tolerance of 2 in Manhattan length allows for rounding when an odd size is halved.
    EXPECT_LE((Dialog.frameGeometry().center() - centre).manhattanLength(), 2);
}

TEST(FormSpellSuggestions, WithoutSuggestionsTheBoxHoldsTheWord) {
    TfrmSpellSuggestions dialog;
    dialog.WrongWord = "speling";
    dialog.SetDictionaries({"en-US"}, 0);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Without SetSuggestions the box falls back to WrongWord itself, still fully selected, and no
    // row of the list is current (-1).
    EXPECT_EQ(dialog.edWrongWord->text(), "speling");
    EXPECT_EQ(dialog.edWrongWord->selectedText(), "speling");
    EXPECT_TRUE(dialog.btnOmitOnce->isEnabled());
    EXPECT_EQ(dialog.lbSuggestions->currentRow(), -1);
}

TEST_F(FormSpellSuggestionsTest, TypingAWordOfOnesOwnDisablesLeavingAndAddingIt) {
    Open();
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_End);
    // Pressing End first means the typed x is appended instead of replacing the selection, so the
    // box holds "spellingx", which is neither a suggestion nor the word as written.
    QTest::keyClicks(Dialog.edWrongWord, "x");
    EXPECT_FALSE(ThreeEnabled());
    // The two change buttons stay enabled for a word of one's own.
    EXPECT_TRUE(Dialog.bch->isEnabled());
    EXPECT_TRUE(Dialog.btnChangeAll->isEnabled());
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Backspace);
    EXPECT_TRUE(ThreeEnabled()); // a suggestion again
    Dialog.edWrongWord->selectAll();
    QTest::keyClicks(Dialog.edWrongWord, "speling");
    EXPECT_TRUE(ThreeEnabled()); // the word as written
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Home);
    // Home and Delete remove the leading s, and typing S gives "Speling", which differs from
    // "speling" only in case.
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Delete);
    QTest::keyClicks(Dialog.edWrongWord, "S");
    EXPECT_FALSE(ThreeEnabled()); // letter case counts

    // A single click copies row 2 into the box and enables the three buttons again, without
    // closing the dialog.
    ClickItem(2);
    EXPECT_EQ(Dialog.edWrongWord->text(), "spewing");
    EXPECT_TRUE(ThreeEnabled());
    EXPECT_TRUE(Dialog.isVisible());
}

TEST_F(FormSpellSuggestionsTest, EveryButtonClosesWithItsResult) {
    // Pointers to members let one loop click each button in turn, each time on a freshly opened
    // dialog.
    const std::pair<QPushButton * TfrmSpellSuggestions::*, int> buttons[] = {
        {&TfrmSpellSuggestions::bch, saChange},
        {&TfrmSpellSuggestions::btnChangeAll, saChangeAll},
        {&TfrmSpellSuggestions::btnOmitOnce, saOmitOnce},
        {&TfrmSpellSuggestions::btnOmitAll, saOmitAll},
        {&TfrmSpellSuggestions::btnAddToDictionary, saAddToDictionary},
        {&TfrmSpellSuggestions::btnCancel, saCancel},
    };
    for (const auto& [button, result] : buttons) {
        // Open runs on every round because each click closes the dialog.
        Open();
        QTest::mouseClick(Dialog.*button, Qt::LeftButton);
        EXPECT_FALSE(Dialog.isVisible());
        // result() is the value passed to done(); the button's text names the case that failed.
        EXPECT_EQ(Dialog.result(), result) << (Dialog.*button)->text().toStdString();
    }
    // None of the closing buttons reaches the dictionaries page.
    EXPECT_EQ(MorePages, 0);
}

TEST_F(FormSpellSuggestionsTest, EveryButtonHasItsOwnAltKey) {
    const struct {
        Qt::Key Key;
        int Result;
    } keys[] = {
        {Qt::Key_C, saChange},  {Qt::Key_A, saChangeAll},       {Qt::Key_O, saOmitOnce},
        {Qt::Key_M, saOmitAll}, {Qt::Key_D, saAddToDictionary}, {Qt::Key_N, saCancel},
    };
    for (const auto& k : keys) {
        Open();
        // Alt shortcuts reach only the active window, so the test waits for activation and not
        // just for exposure.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
        // The key is sent to the window handle, as the platform would send it, so that the
        // dialog's own shortcut handling resolves the letter.
        QTest::keyClick(Dialog.windowHandle(), k.Key, Qt::AltModifier);
        // A button pressed by its key shows itself pressed a moment first.
        QTRY_VERIFY2(!Dialog.isVisible(), QByteArray::number(k.Key).constData());
        EXPECT_EQ(Dialog.result(), k.Result) << k.Key;
    }
    // The labels take the focus to the list and to the dictionaries.
    Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog));
    // Alt+S and Alt+T belong to labels, which move focus to their buddy controls and close
    // nothing.
    QTest::keyClick(Dialog.windowHandle(), Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(Dialog.lbSuggestions->hasFocus());
    QTest::keyClick(Dialog.windowHandle(), Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(Dialog.cbLanguages->hasFocus());
    EXPECT_TRUE(Dialog.isVisible());
}

TEST(FormSpellSuggestions, NoTwoControlsShareALetterInAnyLanguage) {
    for (const char* language : {"", "german", "spanish"}) {
        SCOPED_TRACE(language);
        // An empty name binds a null QString, so the untranslated texts are checked alongside the
        // two catalogues.
        BindCatalogue(*language ? BuiltCatalogue(language) : QString());
        // The binding is asserted so that a failed bind cannot let the test pass on the wrong
        // texts.
        ASSERT_EQ(BoundCatalogue(), *language ? BuiltCatalogue(language) : QString());
        // A new dialog is built after each binding. It is never shown, because only its texts are
        // read.
        TfrmSpellSuggestions dialog;
        QStringList letters = AltLetters(dialog);
        // Eight letters are expected: six buttons and the two labels. Removing duplicates must
        // still leave all eight.
        EXPECT_EQ(letters.size(), 8) << letters.join(u' ').toStdString();
        letters.removeDuplicates();
        EXPECT_EQ(letters.size(), 8) << letters.join(u' ').toStdString();
    }
    // The binding is reset so that later tests see the untranslated texts.
    BindCatalogue(QString());
}

TEST_F(FormSpellSuggestionsTest, EnterTakesTheSuggestionADoubleClickChangesEscapeCancels) {
    // Typing replaces the suggestion; Enter changes to what was typed.
    Open();
    QTest::keyClicks(Dialog.edWrongWord, "spelt");
    // Return in the box acts as Change, and the typed word stays in the box for the caller to
    // read.
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), saChange);
    EXPECT_EQ(Dialog.edWrongWord->text(), "spelt");

    Open();
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), saChange);
    EXPECT_EQ(Dialog.edWrongWord->text(), "spelling");

    Open();
    // The single click selects row 1, "spieling", and the double click then changes to it and
    // closes the dialog.
    ClickItem(1, true);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), saChange);
    EXPECT_EQ(Dialog.edWrongWord->text(), "spieling");

    // Escape from anywhere in the dialog, even with a button focused.
    Open();
    Dialog.btnOmitAll->setFocus();
    QTest::keyClick(Dialog.btnOmitAll, Qt::Key_Escape);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), saCancel);

    // Enter on a focused button is not "Change": buttons take Space.
    Open();
    Dialog.btnOmitOnce->setFocus();
    QTest::keyClick(Dialog.btnOmitOnce, Qt::Key_Space);
    EXPECT_EQ(Dialog.result(), saOmitOnce);
}

TEST_F(FormSpellSuggestionsTest, SuggestionsAreChosenFromTheKeyboard) {
    Open();
    // Passing into the list with Tab leaves the box as it is.
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Tab);
    ASSERT_TRUE(Dialog.lbSuggestions->hasFocus());
    EXPECT_EQ(Dialog.edWrongWord->text(), "spelling");
    EXPECT_TRUE(ThreeEnabled());
    // The arrows copy the suggestion they reach.
    const struct {
        Qt::Key Key;
        const char* Word;
    } moves[] = {{Qt::Key_Down, "spieling"},
                 {Qt::Key_Down, "spewing"},
                 {Qt::Key_Up, "spieling"},
                 {Qt::Key_Home, "spelling"}};
    for (const auto& move : moves) {
        // Down, Down, Up and Home move through rows 1, 2, 1 and 0, and each move copies that row's
        // word into the box.
        QTest::keyClick(Dialog.lbSuggestions, move.Key);
        EXPECT_EQ(Dialog.edWrongWord->text(), move.Word);
    }
    EXPECT_TRUE(ThreeEnabled());
    // From row 0, Down reaches "spieling", and Return inside the list closes the dialog with
    // Change.
    QTest::keyClick(Dialog.lbSuggestions, Qt::Key_Down);
    QTest::keyClick(Dialog.lbSuggestions, Qt::Key_Return);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), saChange);
    EXPECT_EQ(Dialog.edWrongWord->text(), "spieling");

    // Enter right after Tab takes the suggestion the list marks.
    Open();
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Tab);
    // Key_Enter, the keypad key, acts here just as Return does.
    QTest::keyClick(Dialog.lbSuggestions, Qt::Key_Enter);
    EXPECT_EQ(Dialog.result(), saChange);
    EXPECT_EQ(Dialog.edWrongWord->text(), "spelling");

    // Tab on through the list reaches "Add to dictionary" enabled.
    Open();
    // Six Tabs from the word box lead to the add button; the count depends on the dialog's tab
    // order, so moving controls changes it.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Dialog.btnAddToDictionary);
    EXPECT_TRUE(Dialog.btnAddToDictionary->isEnabled());
    QTest::keyClick(Dialog.btnAddToDictionary, Qt::Key_Space);
    EXPECT_EQ(Dialog.result(), saAddToDictionary);
}

TEST_F(FormSpellSuggestionsTest, TheSentenceIsShownWithTheWordInBold) {
    // Start 6 and length 7 mark "speling": "A <b> " is six characters long. The rest is escaped as
    // HTML, so the literal "<b>" and "&" are shown as text and only the word gets bold tags.
    Dialog.SetSentence("A <b> speling & more.", 6, 7);
    Open();
    ASSERT_TRUE(Dialog.lblSentence->isVisible());
    EXPECT_EQ(Dialog.lblSentence->text(), "A &lt;b&gt; <b>speling</b> &amp; more.");
    // done() closes the dialog so it can be shown again with no sentence, which must hide the
    // label.
    Dialog.done(saCancel);
    Dialog.SetSentence(QString(), 0, 0);
    Open();
    EXPECT_FALSE(Dialog.lblSentence->isVisible());
}

TEST_F(FormSpellSuggestionsTest, TheDialogStandsOffTheWordItShows) {
    QTextEdit editor;
    editor.setPlainText(QString("Some words before, then speling, then more words. ").repeated(3));
    editor.resize(600, 300);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTextCursor cursor(editor.document());
    // Positions 24 to 31 select the first "speling", because "Some words before, then " is 24
    // characters long.
    cursor.setPosition(24);
    cursor.setPosition(31, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    ASSERT_EQ(editor.textCursor().selectedText(), "speling");
    // cursorRect is the text cursor's rectangle at the end of the selection, in viewport
    // coordinates. It is mapped to global coordinates so it can be compared with the dialog's
    // frame.
    const QRect word(editor.viewport()->mapToGlobal(editor.cursorRect().topLeft()),
                     editor.cursorRect().size());
    // Asked to open right over the word, it moves below it.
    Dialog.SetEditor(&editor);
    // The requested point lies 40 to the left of the cursor's rectangle and 20 above it, so a
    // dialog placed there would cover that rectangle. It is expected below instead, at the
    // requested x.
    Dialog.SetPosition(word.topLeft() - QPoint(40, 20));
    Open();
    EXPECT_FALSE(Dialog.frameGeometry().intersects(word))
        << Dialog.frameGeometry().top() << " " << word.bottom();
    EXPECT_GT(Dialog.frameGeometry().top(), word.bottom());
    EXPECT_EQ(Dialog.frameGeometry().left(), word.left() - 40);
}

TEST_F(FormSpellSuggestionsTest, TheDictionaryListSwitchesOnlyForADictionary) {
    Open();
    // "More dictionaries..." opens the page; the dialog stays, on that entry.
    LanguageKey(Qt::Key_End);
    EXPECT_EQ(MorePages, 1);
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(Dialog.cbLanguages->currentIndex(), 4);
    // The empty entry puts the selection back where it was when shown.
    LanguageKey(Qt::Key_Up);
    EXPECT_TRUE(Dialog.isVisible());
    EXPECT_EQ(Dialog.cbLanguages->currentIndex(), 1);
    // A dictionary closes the dialog and names it.
    LanguageKey(Qt::Key_Down);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), saDictionarySwitched);
    EXPECT_EQ(Dialog.ChosenDictionary(), 2);
}

TEST_F(FormSpellSuggestionsTest, MoreDictionariesSaysSoWhenNoProgramOpensThePage) {
    // The scripted questions give each message box the OK answer, and Asked records the texts that
    // were shown.
    TScriptedQuestions questions;
    questions.Buttons = {QMessageBox::Ok};
    PageOpens = false;
    Open();
    LanguageKey(Qt::Key_End);
    EXPECT_EQ(MorePages, 1);
    ASSERT_EQ(questions.Asked.size(), 1);
    // The message holds the page address that Open set.
    EXPECT_TRUE(questions.Asked[0].contains("https://example.org/dictionaries"))
        << questions.Asked[0].toStdString();
    EXPECT_TRUE(Dialog.isVisible());
    // When the page opens, nothing is said.
    PageOpens = true;
    LanguageKey(Qt::Key_Up); // the empty entry: back to the dictionary in use
    // Because the combo is back on index 1, End moves to the page entry again and calls OpenPage a
    // second time. This time it succeeds, so no new message is added.
    LanguageKey(Qt::Key_End);
    EXPECT_EQ(MorePages, 2);
    EXPECT_EQ(questions.Asked.size(), 1);
}

TEST_F(FormSpellSuggestionsTest, AGivenPositionIsKept) {
    Dialog.SetPosition(QPoint(40, 50));
    Open();
    // With no editor set, the dialog stays exactly at the point it was given.
    EXPECT_EQ(Dialog.pos(), QPoint(40, 50));
}

} // namespace
