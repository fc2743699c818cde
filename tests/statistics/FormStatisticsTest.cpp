#include "statistics/FormStatistics.h"
#include "TestUtils.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

TTextStatistics Example() {
    TTextStatistics s;
    s.Words = 1234;
    s.Pages = 4.2;
    s.Lines = 98;
    s.Paragraphs = 40;
    s.Characters = 6012;
    s.NonSpaces = 5000;
    return s;
}

TEST(FormStatistics, FillsTheRowsInTheNumberFormat) {
    TfrmStatistics form;
    TFormatSettings format;
    format.ThousandSeparator = u'.';
    form.Fill(Example(), format);
    EXPECT_EQ(form.lblWords->text(), "1.234");
    EXPECT_EQ(form.lblPages->text(), "5"); // rounded up
    EXPECT_EQ(form.lblLines->text(), "98");
    EXPECT_EQ(form.lblParagraphs->text(), "40");
    EXPECT_EQ(form.lblCharacters->text(), "6.012");
    EXPECT_EQ(form.lblNonSpace->text(), "5.000");
    EXPECT_TRUE(form.lblLabelWords->font().bold());
    EXPECT_TRUE(form.lblLabelNonSpaces->alignment() & Qt::AlignRight);
}

TEST(FormStatistics, CopyPutsSixLinesEndedByLineFeedsAndCloses) {
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    TfrmStatistics form;
    form.Fill(Example(), TFormatSettings{});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QSignalSpy finished(&form, &QDialog::finished);
    QTest::mouseClick(form.btnClipboard, Qt::LeftButton);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(form.isVisible());
    // Line feeds, so that the lines stay lines when pasted into a terminal.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Words: 1,234\nPages: 5\nLines: 98\nParagraphs: 40\n"
              "Characters: 6,012\nNon spaces: 5,000\n\n");
}

TEST(FormStatistics, EnterEscAndSpaceCloseItWhateverHasTheFocus) {
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        for (bool onCopyButton : {false, true}) {
            TfrmStatistics form;
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            QWidget* target = &form;
            if (onCopyButton) {
                form.btnClipboard->setFocus();
                target = form.btnClipboard;
            }
            QTest::keyClick(target, key);
            EXPECT_FALSE(form.isVisible()) << key << " " << onCopyButton;
            EXPECT_EQ(form.result(), QDialog::Rejected) << key << " " << onCopyButton;
        }
    }
    // A closing key on the copy button closes without copying.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "untouched");
}

TEST(FormStatistics, CloseButtonClosesAndOtherKeysDoNot) {
    TfrmStatistics form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_A);
    EXPECT_TRUE(form.isVisible());
    QTest::mouseClick(form.btnClose, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
