// The suggestions dialog driven the way the writer drives it.
#include "aids/FormSpellSuggestions.h"

#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "aids/SpellCheck.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FormSpellSuggestionsTest : public ::testing::Test {
protected:
    // A dialog as the run shows it, for the word "speling".
    void Open() {
        Dialog.WrongWord = "speling";
        Dialog.SetDictionaries({"de-DE", "en-US", "fr-FR"}, 1);
        Dialog.SetSuggestions({"spelling", "spieling", "spewing"});
        Dialog.OnMoreDictionaries = [this] { ++MorePages; };
        Dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog));
    }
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
        Dialog.cbLanguages->setFocus();
        QTest::keyClick(Dialog.cbLanguages, key);
    }
    bool ThreeEnabled() const {
        const bool on = Dialog.btnOmitOnce->isEnabled();
        EXPECT_EQ(Dialog.btnOmitAll->isEnabled(), on);
        EXPECT_EQ(Dialog.btnAddToDictionary->isEnabled(), on);
        return on;
    }

    TfrmSpellSuggestions Dialog;
    int MorePages = 0;
};

TEST_F(FormSpellSuggestionsTest, OpensWithTheWordSelectedAndTheListsFilled) {
    Open();
    EXPECT_EQ(Dialog.windowTitle(), "Spell check");
    EXPECT_EQ(Dialog.size(), QSize(379, 232));
    EXPECT_EQ(Dialog.edWrongWord->text(), "speling");
    EXPECT_EQ(Dialog.edWrongWord->selectedText(), "speling");
    EXPECT_TRUE(Dialog.edWrongWord->hasFocus());
    EXPECT_EQ(Dialog.lbSuggestions->count(), 3);
    EXPECT_EQ(Dialog.lbSuggestions->item(0)->text(), "spelling");
    QStringList entries;
    for (int i = 0; i < Dialog.cbLanguages->count(); ++i)
        entries << Dialog.cbLanguages->itemText(i);
    EXPECT_EQ(entries, QStringList({"de-DE", "en-US", "fr-FR", "", "More dictionaries..."}));
    EXPECT_EQ(Dialog.cbLanguages->currentIndex(), 1);
    EXPECT_EQ(Dialog.LastLanguageIndex, 1);
    EXPECT_TRUE(Dialog.isVisible()); // the initial selection chose nothing
    EXPECT_TRUE(ThreeEnabled());
    // Centred on the screen.
    const QPoint centre = Dialog.screen()->geometry().center();
    EXPECT_LE((Dialog.frameGeometry().center() - centre).manhattanLength(), 2);
}

TEST_F(FormSpellSuggestionsTest, EditingTheWordDisablesLeavingAndAddingIt) {
    Open();
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_End);
    QTest::keyClicks(Dialog.edWrongWord, "x");
    EXPECT_FALSE(ThreeEnabled());
    EXPECT_TRUE(Dialog.bch->isEnabled());
    EXPECT_TRUE(Dialog.btnChangeAll->isEnabled());
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Backspace);
    EXPECT_TRUE(ThreeEnabled()); // typed back exactly as it was
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Home);
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Delete);
    QTest::keyClicks(Dialog.edWrongWord, "S");
    EXPECT_FALSE(ThreeEnabled()); // letter case counts

    ClickItem(2);
    EXPECT_EQ(Dialog.edWrongWord->text(), "spewing");
    EXPECT_FALSE(ThreeEnabled());
    EXPECT_TRUE(Dialog.isVisible());
}

TEST_F(FormSpellSuggestionsTest, EveryButtonClosesWithItsResult) {
    const std::pair<QPushButton * TfrmSpellSuggestions::*, int> buttons[] = {
        {&TfrmSpellSuggestions::bch, saChange},
        {&TfrmSpellSuggestions::btnChangeAll, saChangeAll},
        {&TfrmSpellSuggestions::btnOmitOnce, saOmitOnce},
        {&TfrmSpellSuggestions::btnOmitAll, saOmitAll},
        {&TfrmSpellSuggestions::btnAddToDictionary, saAddToDictionary},
        {&TfrmSpellSuggestions::btnCancel, saCancel},
    };
    for (const auto& [button, result] : buttons) {
        Open();
        QTest::mouseClick(Dialog.*button, Qt::LeftButton);
        EXPECT_FALSE(Dialog.isVisible());
        EXPECT_EQ(Dialog.result(), result) << (Dialog.*button)->text().toStdString();
    }
    EXPECT_EQ(MorePages, 0);
}

TEST_F(FormSpellSuggestionsTest, EnterAndADoubleClickChangeEscapeCancels) {
    Open();
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Return);
    EXPECT_EQ(Dialog.result(), saChange);
    EXPECT_EQ(Dialog.edWrongWord->text(), "speling");

    Open();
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
    // Passing through the list with Tab leaves the word as it is, so that the
    // buttons after the list can still leave or add it.
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Tab);
    ASSERT_TRUE(Dialog.lbSuggestions->hasFocus());
    EXPECT_EQ(Dialog.edWrongWord->text(), "speling");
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
        QTest::keyClick(Dialog.lbSuggestions, move.Key);
        EXPECT_EQ(Dialog.edWrongWord->text(), move.Word);
    }
    EXPECT_FALSE(ThreeEnabled());
    QTest::keyClick(Dialog.lbSuggestions, Qt::Key_Down);
    QTest::keyClick(Dialog.lbSuggestions, Qt::Key_Return);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), saChange);
    EXPECT_EQ(Dialog.edWrongWord->text(), "spieling");

    // Enter right after Tab takes the suggestion the list marks.
    Open();
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Tab);
    QTest::keyClick(Dialog.lbSuggestions, Qt::Key_Enter);
    EXPECT_EQ(Dialog.result(), saChange);
    EXPECT_EQ(Dialog.edWrongWord->text(), "spelling");

    // Tab on through the list reaches "Add to dictionary" enabled.
    Open();
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), Dialog.btnAddToDictionary);
    EXPECT_TRUE(Dialog.btnAddToDictionary->isEnabled());
    QTest::keyClick(Dialog.btnAddToDictionary, Qt::Key_Space);
    EXPECT_EQ(Dialog.result(), saAddToDictionary);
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

TEST_F(FormSpellSuggestionsTest, AGivenPositionIsKept) {
    Dialog.SetPosition(QPoint(40, 50));
    Open();
    EXPECT_EQ(Dialog.pos(), QPoint(40, 50));
}

} // namespace
