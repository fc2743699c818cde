// The one-line input box, driven the way the writer drives it.
#include "settings/FormInputBox.h"

#include "ScriptedQuestions.h"
#include "TestUtils.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(FormInputBox, OkGivesTheTextAndCancelRejects) {
    TScriptedQuestions questions;
    const auto typeAndPress = [](const char* text, bool ok) {
        return [text, ok](QDialog& d) {
            auto& box = dynamic_cast<TfrmInputBox&>(d);
            box.show();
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
    EXPECT_FALSE(box.isVisible());
}

TEST(FormInputBox, OnlyTheWidthChanges) {
    TfrmInputBox box;
    box.show();
    EXPECT_EQ(box.size(), QSize(301, 102));
    EXPECT_EQ(box.minimumWidth(), 204);
    EXPECT_EQ(box.minimumHeight(), 102);
    EXPECT_EQ(box.maximumHeight(), 102);
    EXPECT_EQ(box.btnOK->text(), "OK");
    EXPECT_EQ(box.btnCancel->text(), "Cancel");
}
