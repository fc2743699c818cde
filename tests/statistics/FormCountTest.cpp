// The target / partial-count dialog driven the way the writer drives it, its
// captions, and the remembering of the current document's values.
#include "statistics/FormCount.h"

#include "ScriptedQuestions.h"
#include "TestUtils.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// 1,500 words, 3.02 pages (4 rounded up), 40 paragraphs, 90 lines,
// 9,000 characters of which 7,500 are not spaces.
TTextStatistics Counts() {
    TTextStatistics s;
    s.Words = 1500;
    s.Pages = 3.02;
    s.Paragraphs = 40;
    s.Lines = 90;
    s.Characters = 9000;
    s.NonSpaces = 7500;
    return s;
}

void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST(FormCountTest, ShowsTheNumberAndUnitGivenInEitherMode) {
    for (const auto mode : {TfrmCount::cmTarget, TfrmCount::cmPartial}) {
        TfrmCount dialog(mode, 2000, cuPages, Counts());
        EXPECT_EQ(dialog.edCount->text(), "2000");
        EXPECT_EQ(dialog.Units(), cuPages);
        EXPECT_EQ(dialog.cbUnits->currentText(), "Pages");
        EXPECT_FALSE(dialog.cbUnits->isEditable());
    }
    TfrmCount dialog(TfrmCount::cmTarget, 0, cuWords, Counts());
    QStringList items;
    for (int i = 0; i < dialog.cbUnits->count(); ++i)
        items << dialog.cbUnits->itemText(i);
    EXPECT_EQ(items,
              QStringList({"Words", "Pages", "Paragraphs", "Lines", "Characters", "Non spaces"}));
    EXPECT_TRUE(dialog.btnOK->isDefault());
    EXPECT_EQ(dialog.btnOK->text(), "Set");
    // A unit the configuration file cannot have meant reads as words.
    TfrmCount odd(TfrmCount::cmTarget, 5, TCountUnits(9), Counts());
    EXPECT_EQ(odd.Units(), cuWords);
}

TEST(FormCountTest, TheNumberFieldTakesDigitsOnly) {
    TfrmCount dialog(TfrmCount::cmTarget, 0, cuWords, Counts());
    dialog.show();
    dialog.edCount->clear();
    QTest::keyClicks(dialog.edCount, "1a2-3 .4e5+");
    EXPECT_EQ(dialog.edCount->text(), "12345");
    QTest::keyClick(dialog.edCount, Qt::Key_Backspace);
    EXPECT_EQ(dialog.edCount->text(), "1234");
    QTest::keyClicks(dialog.edCount, "56789");
    EXPECT_EQ(dialog.edCount->text(), "1234567"); // seven digits at most

    // Pasted text is held to digits as well.
    dialog.edCount->clear();
    QApplication::clipboard()->setText("12x4");
    dialog.edCount->paste();
    EXPECT_EQ(dialog.edCount->text(), "");
    QApplication::clipboard()->setText(QString::fromUtf8("\u0661\u0662")); // Arabic-Indic digits
    dialog.edCount->paste();
    EXPECT_EQ(dialog.edCount->text(), "");
    QApplication::clipboard()->setText("42");
    dialog.edCount->paste();
    EXPECT_EQ(dialog.edCount->text(), "42");
    EXPECT_EQ(dialog.Count(), 42);
}

TEST(FormCountTest, QuitPutsZeroAndAccepts) {
    // Through the questions seam, as the main window shows it.
    TScriptedQuestions questions;
    questions.Dialogs.push_back([](QDialog& d) {
        auto& dialog = dynamic_cast<TfrmCount&>(d);
        dialog.show();
        Click(dialog.btnQuit);
        return dialog.result();
    });
    TfrmCount dialog(TfrmCount::cmPartial, 1500, cuWords, Counts());
    EXPECT_EQ(Questions().Exec(dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.edCount->text(), "0");
    EXPECT_EQ(dialog.Count(), 0);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(FormCountTest, CurrentFillsInTheCountOfTheSelectedUnit) {
    TfrmCount dialog(TfrmCount::cmTarget, 10, cuWords, Counts());
    dialog.show();
    EXPECT_TRUE(dialog.btnCurrent->isVisible());
    // In target mode a change of unit leaves the number alone.
    const struct {
        TCountUnits Unit;
        const char* Count;
    } table[] = {{cuPages, "4"},  {cuWords, "1500"},      {cuParagraphs, "40"},
                 {cuLines, "90"}, {cuCharacters, "9000"}, {cuNonSpaces, "7500"}};
    for (const auto& row : table) {
        dialog.edCount->setText("10");
        dialog.cbUnits->setCurrentIndex(row.Unit);
        EXPECT_EQ(dialog.edCount->text(), "10") << row.Unit;
        Click(dialog.btnCurrent);
        EXPECT_EQ(dialog.edCount->text(), row.Count) << row.Unit;
    }
    EXPECT_TRUE(dialog.isVisible()); // Current does not close the dialog

    // A whole number of pages is not rounded up any further.
    TTextStatistics exact = Counts();
    exact.Pages = 2.0;
    TfrmCount pages(TfrmCount::cmTarget, 0, cuPages, exact);
    pages.show();
    Click(pages.btnCurrent);
    EXPECT_EQ(pages.edCount->text(), "2");
}

TEST(FormCountTest, PartialModeFillsInTheCountWhenTheUnitChanges) {
    TfrmCount target(TfrmCount::cmTarget, 1500, cuWords, Counts());
    TfrmCount dialog(TfrmCount::cmPartial, 1500, cuWords, Counts());
    target.show();
    dialog.show();
    EXPECT_FALSE(dialog.btnCurrent->isVisible());
    // The unit list takes the room of the hidden button.
    EXPECT_GT(dialog.cbUnits->width(), target.cbUnits->width());

    EXPECT_EQ(dialog.edCount->text(), "1500"); // opening keeps the base
    dialog.cbUnits->setCurrentIndex(cuPages);
    EXPECT_EQ(dialog.edCount->text(), "4");
    dialog.cbUnits->setCurrentIndex(cuCharacters);
    EXPECT_EQ(dialog.edCount->text(), "9000");
    Click(dialog.btnOK);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Count(), 9000);
    EXPECT_EQ(dialog.Units(), cuCharacters);
}

TEST(FormCountTest, AnEmptyFieldBecomesZeroHoweverTheDialogCloses) {
    {
        TfrmCount dialog(TfrmCount::cmTarget, 2000, cuWords, Counts());
        dialog.show();
        dialog.edCount->setText("  ");
        Click(dialog.btnOK);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.edCount->text(), "0");
        EXPECT_EQ(dialog.Count(), 0);
    }
    {
        TfrmCount dialog(TfrmCount::cmTarget, 2000, cuWords, Counts());
        dialog.show();
        dialog.edCount->clear();
        QTest::keyClick(dialog.edCount, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.edCount->text(), "0");
    }
    {
        TfrmCount dialog(TfrmCount::cmTarget, 2000, cuWords, Counts());
        dialog.show();
        dialog.edCount->clear();
        dialog.close(); // the window's close button
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(dialog.edCount->text(), "0");
    }
}

TEST(FormCountTest, EnterSetsAndCancelDiscards) {
    TfrmCount dialog(TfrmCount::cmTarget, 2000, cuWords, Counts());
    dialog.show();
    QTest::keyClicks(dialog.edCount, "250"); // replaces the number shown
    QTest::keyClick(dialog.edCount, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Count(), 250);

    TfrmCount other(TfrmCount::cmTarget, 2000, cuWords, Counts());
    other.show();
    Click(other.btnCancel);
    EXPECT_EQ(other.result(), QDialog::Rejected);
    EXPECT_FALSE(other.isVisible());
}

TEST(FormCountTest, ACountBeyondSevenDigitsIsFilledInWhole) {
    // The field would otherwise keep only the first seven digits of it.
    TTextStatistics big = Counts();
    big.Characters = 12345678;
    big.Pages = 1e12; // a formula with a huge factor: held to 32 bits
    TfrmCount dialog(TfrmCount::cmPartial, 5, cuWords, big);
    dialog.show();
    dialog.cbUnits->setCurrentIndex(cuCharacters);
    EXPECT_EQ(dialog.edCount->text(), "12345678");
    EXPECT_EQ(dialog.Count(), 12345678);
    dialog.cbUnits->setCurrentIndex(cuPages);
    EXPECT_EQ(dialog.Count(), 2147483647);
    // Back to a short number, typing is held to seven digits again.
    dialog.cbUnits->setCurrentIndex(cuWords);
    dialog.edCount->clear();
    QTest::keyClicks(dialog.edCount, "123456789");
    EXPECT_EQ(dialog.edCount->text(), "1234567");

    TTextStatistics broken = Counts();
    broken.Pages = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(CountForBase(broken, cuPages), 0);
    EXPECT_EQ(CountForBase(Counts(), cuPages), 4);
    EXPECT_EQ(CountForBase(Counts(), cuNonSpaces), 7500);
}

// Stands for a language catalogue: answers the few texts given.
class TMapTranslator : public QTranslator {
public:
    explicit TMapTranslator(QHash<QString, QString> texts) : FTexts(std::move(texts)) {}
    QString translate(const char*, const char* source, const char*, int) const override {
        return FTexts.value(QString::fromUtf8(source));
    }
    bool isEmpty() const override { return false; }

private:
    QHash<QString, QString> FTexts;
};

TEST(FormCountTest, Captions) {
    EXPECT_EQ(TargetCountCaption(), "Target count");
    EXPECT_EQ(PartialCountCaption(1, ""), "Partial count base number 1");
    EXPECT_EQ(PartialCountCaption(4, ""), "Partial count base number 4");
    EXPECT_EQ(PartialCountCaption(1, "Chapter"), "Chapter partial count base");
    // A "%" in the name is the name's own text.
    EXPECT_EQ(PartialCountCaption(2, "Day %2"), "Day %2 partial count base");

    // A translation may use the name as it is, in lower case, or both.
    for (const auto& [translation, expected] :
         {std::pair<QString, QString>{"Base (%2)", "Base (chapter)"},
          {"%1 / %2", "Chapter / chapter"},
          {"Base %1", "Base Chapter"}}) {
        TMapTranslator translator({{"%1 partial count base", translation}});
        QCoreApplication::installTranslator(&translator);
        EXPECT_EQ(PartialCountCaption(1, "Chapter"), expected);
        QCoreApplication::removeTranslator(&translator);
    }
}

TEST(FormCountTest, StoresTheCurrentDocumentsValues) {
    TProgramFolder folder;
    TSettings settings;
    settings.EditingFilename = folder.Path("story.txt");
    settings.TargetCount = 2000;
    settings.TargetCountUnits = cuPages;
    settings.BaseCount = {1500, 0, 7, 0};
    settings.BaseCountUnits = {cuWords, cuLines, cuCharacters, cuNonSpaces};
    StoreCurrentFileEntry(settings);
    ASSERT_EQ(settings.FileSettings.size(), 1);
    const TFileSettingsEntry expected{
        2000, cuPages, {1500, 0, 7, 0}, {cuWords, cuLines, cuCharacters, cuNonSpaces}};
    EXPECT_EQ(settings.FileSettings[0].second, expected);

    // Another document, then back: the values come back with the document.
    settings.SelectFileEntry(folder.Path("other.txt"));
    EXPECT_EQ(settings.TargetCount, 0);
    settings.SelectFileEntry(folder.Path("story.txt"));
    EXPECT_EQ(CurrentFileEntry(settings), expected);

    // Stored again after a change: one entry, the new values.
    settings.TargetCount = 0;
    StoreCurrentFileEntry(settings);
    ASSERT_EQ(settings.FileSettings.size(), 1);
    EXPECT_EQ(settings.FileSettings[0].second.TargetCount, 0);

    // An untitled document has no name to be remembered under.
    settings.EditingFilename.clear();
    settings.TargetCount = 99;
    StoreCurrentFileEntry(settings);
    EXPECT_EQ(settings.FileSettings.size(), 1);
}

} // namespace
