// The suggestions dialog driven the way the writer drives it.
#include "aids/FormSpellSuggestions.h"

#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "aids/SpellCheck.h"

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
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Tab); // into the list
    ASSERT_TRUE(Dialog.lbSuggestions->hasFocus());
    QTest::keyClick(Dialog.lbSuggestions, Qt::Key_Down);
    QTest::keyClick(Dialog.lbSuggestions, Qt::Key_Down);
    EXPECT_EQ(Dialog.edWrongWord->text(), Dialog.lbSuggestions->currentItem()->text());
    const QString chosen = Dialog.edWrongWord->text();
    EXPECT_NE(chosen, "speling");
    EXPECT_FALSE(ThreeEnabled());
    QTest::keyClick(Dialog.lbSuggestions, Qt::Key_Up);
    EXPECT_EQ(Dialog.edWrongWord->text(), Dialog.lbSuggestions->currentItem()->text());
    EXPECT_NE(Dialog.edWrongWord->text(), chosen);
    const QString last = Dialog.edWrongWord->text();
    QTest::keyClick(Dialog.lbSuggestions, Qt::Key_Return);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), saChange);
    EXPECT_EQ(Dialog.edWrongWord->text(), last);

    // Filling the list is not a choice: the word stays as it was.
    Open();
    Dialog.SetSuggestions({"spell", "spelt"});
    EXPECT_EQ(Dialog.edWrongWord->text(), "speling");
    EXPECT_TRUE(ThreeEnabled());
    QTest::keyClick(Dialog.edWrongWord, Qt::Key_Return);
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
