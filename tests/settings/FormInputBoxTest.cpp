// The one-line input box, driven the way the writer drives it.
#include "settings/FormInputBox.h"

#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "statistics/FormCount.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

// Two answers are queued for the two Exec calls below, and the test expects them to be used in the
// order pushed: the first accepts and the second rejects. The same box serves both calls.
TEST(FormInputBox, OkGivesTheTextAndCancelRejects) {
    TScriptedQuestions questions;
    // Builds one scripted answer. It shows the box, replaces the whole content of the edit with
    // the given text, presses Return or Escape, and hands back box.result(). Exec therefore gets
    // the outcome the keys actually produced, not a value the script chose.
    const auto typeAndPress = [](const char* text, bool ok) {
        return [text, ok](QDialog& d) {
            auto& box = dynamic_cast<TfrmInputBox&>(d);
            box.show();
            // Selecting everything before typing makes the typed text replace the content. Without
            // it, the second answer would append to the "Dear Sir" left over from the first Exec.
            box.edContent->selectAll();
            QTest::keyClicks(box.edContent, text);
            if (ok)
                QTest::keyClick(box.edContent, Qt::Key_Return); // OK is the default button
            else
                QTest::keyClick(box.edContent, Qt::Key_Escape);
            return box.result();
        };
    };
    questions.Dialogs.push_back(typeAndPress("Dear Sir", true));
    questions.Dialogs.push_back(typeAndPress("thrown away", false));

    TfrmInputBox box;
    box.setWindowTitle("New quick text");
    EXPECT_EQ(Questions().Exec(box), QDialog::Accepted);
    EXPECT_EQ(box.edContent->text(), "Dear Sir");
    EXPECT_EQ(Questions().Exec(box), QDialog::Rejected);
    // Escape must hide the box as well as set the rejected result.
    EXPECT_FALSE(box.isVisible());
}

TEST(FormInputBox, OnlyTheWidthChanges) {
    TfrmInputBox box;
    box.show();
    // These are the box's design sizes. Minimum and maximum height are both 102, so the height is
    // pinned, while the width can shrink down to 204.
    EXPECT_EQ(box.size(), QSize(301, 102));
    EXPECT_EQ(box.minimumWidth(), 204);
    EXPECT_EQ(box.minimumHeight(), 102);
    EXPECT_EQ(box.maximumHeight(), 102);
    EXPECT_EQ(box.btnOK->text(), "OK");
    EXPECT_EQ(box.btnCancel->text(), "Cancel");
}

TEST(FormInputBox, TitlesAreNotCutShort) {
    // Desktops draw titles bold and at least at 11 points, beside a close
    // button and paddings of their own.
    const auto needed = [](const QString& title) {
        QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
        font.setBold(true);
        font.setPointSizeF(std::max(font.pointSizeF(), 11.0));
        // For example, a title 300 pixels wide in the bold title font needs a dialog at least 364
        // pixels wide. The 64 stands for the close button and the desktop's paddings.
        return QFontMetrics(font).horizontalAdvance(title) + 64;
    };
    TfrmInputBox box;
    TfrmCount target(TfrmCount::cmTarget, 0, cuWords, {});
    TfrmCount partial(TfrmCount::cmPartial, 1500, cuWords, {});
    const std::pair<QDialog*, QString> cases[] = {
        {&box, "Neuen Schnelltext hinzufügen und sortieren"},
        {&target, "Target count"},
        {&partial, "Partial count base number 1"},
        {&partial, "Base del recuento parcial número 1"},
    };
    for (const auto& [dialog, title] : cases) {
        SCOPED_TRACE(title.toStdString());
        dialog->setWindowTitle(title);
        dialog->show();
        EXPECT_GE(dialog->width(), needed(title));
        dialog->hide();
    }
    // A title longer than the screen: the box stays on it.
    box.setWindowTitle(QString(400, u'x'));
    box.show();
    // A 400-character title needs more width than the screen has, so this checks that the frame is
    // capped at the available width instead of growing with the title.
    EXPECT_LE(box.frameGeometry().width(), box.screen()->availableGeometry().width());
}
