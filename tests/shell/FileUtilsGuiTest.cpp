/*
 * Checks the file choosers, the key-state hook and the general error report with
 * TScriptedQuestions, whose queued answers are used in place of real dialogs, one answer per
 * question in the order they were queued. SetKeyStateForTesting forces the modifier state until
 * nullopt releases it. The error test posts throwing timer callbacks and then checks that both
 * messages were asked and that later events still ran.
 */
#include "shell/FileUtilsGui.h"
#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "base/Errors.h"

#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(FileUtils, ChoosersGoThroughQuestions) {
    TScriptedQuestions q;
    TProgramFolder dir;
    // The three save answers go to the three AskSaveFileName calls in order: a bare name, a name
    // with its own extension, then a cancel.
    q.SaveFiles.push_back({true, dir.Path("story")});
    q.SaveFiles.push_back({true, dir.Path("story.md")});
    q.SaveFiles.push_back({false, {}});
    q.OpenFiles.push_back({true, dir.Path("novel.txt")});

    QString name = "start.txt";
    ASSERT_TRUE(AskSaveFileName("Save", name));
    EXPECT_EQ(name, dir.Path("story.txt")); // the default extension is added
    EXPECT_EQ(q.FileNamesOffered.value(0), "start.txt");
    EXPECT_EQ(q.FileFilters.value(0), "Text files (*.txt);;All files (*)");
    ASSERT_TRUE(AskSaveFileName("Save", name));
    EXPECT_EQ(name, dir.Path("story.md"));
    EXPECT_FALSE(AskSaveFileName("Save", name));
    EXPECT_EQ(name, dir.Path("story.md")); // cancelling leaves the name alone

    QString opened;
    ASSERT_TRUE(AskOpenFile("Open", opened));
    EXPECT_EQ(opened, dir.Path("novel.txt"));
}

TEST(FileUtils, KeyStateSeam) {
    SetKeyStateForTesting(Qt::ControlModifier);
    EXPECT_TRUE(IsCtrlDown());
    EXPECT_FALSE(IsShiftDown());
    SetKeyStateForTesting(Qt::ShiftModifier);
    EXPECT_FALSE(IsCtrlDown());
    EXPECT_TRUE(IsShiftDown());
    // Releasing the forced state lets later tests read the real keyboard.
    SetKeyStateForTesting(std::nullopt);
}

TEST(GeneralErrorReport, AnExceptionInAnEventHandlerIsShownAndTheProgramGoesOn) {
    TScriptedQuestions q;
    q.Buttons = {QMessageBox::Ok, QMessageBox::Ok};
    // Zero-delay timers fire in posting order; each of the two throws needs its own Ok in Buttons.
    QTimer::singleShot(0, [] { throw EDralError("Cannot create file \"x\". Disk full"); });
    QTimer::singleShot(0, [] { throw std::runtime_error("plain failure"); });
    bool after = false;
    QTimer::singleShot(0, [&] { after = true; });
    // after only becomes true if the event loop survived both throws.
    EXPECT_EVENTUALLY(after, 2000);
    EXPECT_EQ(q.Asked, QStringList({"Cannot create file \"x\". Disk full", "plain failure"}));
}
