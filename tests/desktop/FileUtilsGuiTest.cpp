/*
 * Checks that the file choosers and the general error report go through the questions object. A
 * TScriptedQuestions answers from its queues (SaveFiles, OpenFiles, Buttons) and records the
 * names, filters and message texts it was given. Each test fills the queues, calls AskSaveFileName
 * or AskOpenFile or throws from a queued timer, then compares what was recorded. One test uses the
 * toolkit's own chooser instead, found and closed by a polling timer, to read one of its options.
 */
#include "desktop/FileUtilsGui.h"
#include "ScriptedQuestions.h"
#include "TestUtils.h"
#include "base/Errors.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

TEST(FileUtils, ChoosersGoThroughQuestions) {
    TScriptedQuestions q;
    TProgramFolder dir;
    q.SaveFiles.push_back({true, dir.Path("story")});
    q.SaveFiles.push_back({true, dir.Path("story.md")});
    // The third save answer is a cancel, so its empty name is never used.
    q.SaveFiles.push_back({false, {}});
    q.OpenFiles.push_back({true, dir.Path("novel.txt")});

    QString name = "start.txt";
    // The name passed in is what the chooser offers first, as the check on FileNamesOffered shows.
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

TEST(FileUtils, SaveChooserAsksBeforeReplacingTheFinalName) {
    const QString replace = "The file \"%1\" already exists. Do you want to replace it?";
    const struct {
        const char* name;
        QStringList typed;                                // the chooser's answers; "" cancels
        std::vector<QMessageBox::StandardButton> answers; // to the replace questions
        QStringList asked;                                // files the questions name
        const char* result;                               // nullptr: cancelled
    } cases[] = {
        {"new name: no question", {"new"}, {}, {}, "new.txt"},
        {"extension added, then asked: Yes",
         {"story"},
         {QMessageBox::Yes},
         {"story.txt"},
         "story.txt"},
        {"typed with its extension: Yes",
         {"story.txt"},
         {QMessageBox::Yes},
         {"story.txt"},
         "story.txt"},
        {"No goes back to the chooser",
         {"story", "other"},
         {QMessageBox::No},
         {"story.txt"},
         "other.txt"},
        {"No, then No again, then a new name",
         {"story", "story.txt", "other"},
         {QMessageBox::No, QMessageBox::No},
         {"story.txt", "story.txt"},
         "other.txt"},
        {"No, then the chooser is cancelled",
         {"story", ""},
         {QMessageBox::No},
         {"story.txt"},
         nullptr},
        {"a folder of that name is not a file to replace", {"notes"}, {}, {}, "notes.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProgramFolder dir;
        WriteBytes(dir.Path("story.txt"), "the old story");
        // A folder named notes.txt lets the last case show that only an existing file, not a
        // folder, brings up the replace question.
        QDir().mkdir(dir.Path("notes.txt"));
        TScriptedQuestions q;
        for (const QString& typed : c.typed)
            q.SaveFiles.push_back({!typed.isEmpty(), typed.isEmpty() ? typed : dir.Path(typed)});
        q.Buttons.assign(c.answers.begin(), c.answers.end());

        QString name = "start.txt";
        // The call returns true only when a name was finally accepted; on cancel the name must
        // stay "start.txt".
        EXPECT_EQ(AskSaveFileName("Save as", name), c.result != nullptr);
        EXPECT_EQ(name, c.result ? dir.Path(c.result) : QString("start.txt"));
        QStringList asked;
        for (const QString& file : c.asked)
            asked << replace.arg(dir.Path(file));
        EXPECT_EQ(q.Asked, asked);
        // Empty queues mean every scripted chooser answer and button was used.
        EXPECT_TRUE(q.SaveFiles.empty());
        EXPECT_TRUE(q.Buttons.empty());
        // After No the chooser starts again with the final name.
        for (int i = 1; i < q.FileNamesOffered.size(); ++i)
            EXPECT_EQ(q.FileNamesOffered[i], dir.Path("story.txt"));
        // Whatever the answers, the old file keeps its bytes, so choosing a name never writes to
        // the file.
        EXPECT_EQ(ReadBytes(dir.Path("story.txt")), "the old story");
    }
}

TEST(FileUtils, TheSaveChooserLeavesTheReplaceQuestionToTheProgram) {
    // The toolkit's own chooser, not a scripted one: it must not ask itself
    // (the default extension may be added after its question).
    TProgramFolder dir;
    bool seen = false;
    // This starts true, so a chooser that was never inspected cannot pass the check at the end.
    bool confirmsOverwrite = true;
    QTimer poll;
    // Every 10 ms the timer looks for a modal QFileDialog. Once it finds one, it records whether
    // overwrite confirmation is on and rejects the chooser, so AskSaveFileName returns false.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            seen = true;
            confirmsOverwrite = !chooser->testOption(QFileDialog::DontConfirmOverwrite);
            chooser->reject();
        }
    });
    poll.start(10);
    QString name = dir.Path("story.txt");
    EXPECT_FALSE(AskSaveFileName("Save as", name));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(confirmsOverwrite);
    EXPECT_EQ(name, dir.Path("story.txt"));
}

TEST(GeneralErrorReport, AnExceptionInAnEventHandlerIsShownAndTheProgramGoesOn) {
    TScriptedQuestions q;
    // One Ok is queued per exception, because each error is shown as a message box answered from
    // this queue.
    q.Buttons = {QMessageBox::Ok, QMessageBox::Ok};
    QTimer::singleShot(0, [] { throw EDralError("Cannot create file \"x\". Disk full"); });
    QTimer::singleShot(0, [] { throw std::runtime_error("plain failure"); });
    bool after = false;
    // This is queued after both throwing timers, so it runs only if the event loop goes on past
    // both exceptions.
    QTimer::singleShot(0, [&] { after = true; });
    EXPECT_EVENTUALLY(after, 2000);
    // The shown text is each exception's message, in the order they were thrown.
    EXPECT_EQ(q.Asked, QStringList({"Cannot create file \"x\". Disk full", "plain failure"}));
}
