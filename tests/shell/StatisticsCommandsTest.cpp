// The statistics commands of the main window: info bar, target, partial
// counts, alarm and the statistics window.
#include "CountsPrinter.h"
#include "MainWindowFixture.h"
#include "base/Clock.h"
#include "statistics/FormAlarm.h"
#include "statistics/FormCount.h"
#include "statistics/FormStatistics.h"
#include "statistics/PanelStats.h"
#include "statistics/Statistics.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// Answers a dialog by typing into its number field and pressing a button.
template <typename Dialog>
std::function<int(QDialog&)> Answer(std::function<void(Dialog&)> act) {
    // The reference cast throws std::bad_cast if another dialog opens in this place; the dialog is
    // shown first so that its buttons react to clicks.
    return [act](QDialog& d) {
        auto& dialog = dynamic_cast<Dialog&>(d);
        dialog.show();
        act(dialog);
        return dialog.result();
    };
}
} // namespace

TEST_F(MainWindowTest, InfoBarShowsTheCountsAndToggles) {
    TfrmMain& w = Start();
    Type("one two three");
    // The count is run directly, and UpdateCaption shows it: "one two three" has 11 characters
    // without spaces and 13 with them.
    CountText(TrimForCount(Editor().ReadText()));
    w.UpdateCaption();
    EXPECT_EQ(InfoBar().Statistics(), "Words: 3    Pages: 1    Characters: 11 / 13");
    EXPECT_EQ(InfoBar().FileName(), "No name");
    EXPECT_TRUE(InfoBar().FileModified());

    const int fullHeight = w.screen()->geometry().height();
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(InfoBar().isVisible());
    EXPECT_FALSE(w.Settings().InfoVisible);
    // With the bar hidden, the editor takes the whole screen height; shown again, it loses exactly
    // the bar's height.
    EXPECT_EQ(Editor().height(), fullHeight);
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(InfoBar().isVisible());
    EXPECT_EQ(Editor().height(), fullHeight - InfoBar().BarHeight());
    EXPECT_EQ(Editor().ReadText(), "one two three"); // Ctrl+B types nothing
}

TEST_F(MainWindowTest, ImportantMessageExpiresAfterTenSeconds) {
    Clock::SetNowForTesting(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    TfrmMain& w = Start();
    EXPECT_EQ(InfoBar().Important(), "Press F1 to show help card");
    Clock::AdvanceForTesting(10000);
    w.UpdateCaption();
    // At exactly 10000 ms the message is still there; it is gone only after more time has passed.
    EXPECT_EQ(InfoBar().Important(), "Press F1 to show help card");
    Clock::AdvanceForTesting(1000);
    w.UpdateCaption();
    EXPECT_EQ(InfoBar().Important(), "");
    Clock::SetNowForTesting(QDateTime());
}

TEST_F(MainWindowTest, TargetAndPartialCountsAreKeptPerDocument) {
    WriteBytes(Doc("a.txt"), "one two three four");
    TfrmMain& w = Start({Doc("a.txt")});
    CountText(TrimForCount(Editor().ReadText()));

    // Ctrl+U: a target of 8 words.
    Questions.Dialogs.push_back(Answer<TfrmCount>([](TfrmCount& d) {
        d.edCount->setText("8");
        d.btnOK->click();
    }));
    Key(Qt::Key_U, Qt::ControlModifier);
    // Target and partial counts are stored in the settings of the open document.
    EXPECT_EQ(w.Settings().TargetCount, 8);
    // Ctrl+1 the first time starts the partial count at once, no dialog.
    Key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(w.Settings().BaseCount[0], 4);

    Key(Qt::Key_End);
    Type(" five six");
    CountText(TrimForCount(Editor().ReadText()));
    w.UpdateInfoText();
    // The text has six words: 6 of 8 is 75%, and the partial count is 6 - 4 = 2.
    EXPECT_TRUE(InfoBar().Statistics().endsWith("    Done: 75% of 8 words    Partial 1: 2 words"))
        << InfoBar().Statistics().toStdString();

    // A restart brings them back with the document; another document has none.
    Window.reset();
    WriteBytes(Doc("b.txt"), "other");
    TfrmMain& again = Start({Doc("a.txt")});
    EXPECT_EQ(again.Settings().TargetCount, 8);
    EXPECT_EQ(again.Settings().BaseCount[0], 4);
    again.OpenDocument(Doc("b.txt"));
    // A document opened for the first time starts with no target and no partial count.
    EXPECT_EQ(again.Settings().TargetCount, 0);
    EXPECT_EQ(again.Settings().BaseCount[0], 0);

    // Ctrl+1 again on a running count opens the dialog; Quit ends it.
    again.OpenDocument(Doc("a.txt"));
    Questions.Dialogs.push_back(Answer<TfrmCount>([](TfrmCount& d) { d.btnQuit->click(); }));
    Key(Qt::Key_1, Qt::ControlModifier);
    // "Quit" sets the base back to zero.
    EXPECT_EQ(again.Settings().BaseCount[0], 0);
}

TEST_F(MainWindowTest, AlarmFiresOnceAtItsEnd) {
    const QDateTime start(QDate(2026, 12, 16), QTime(9, 0));
    Clock::SetNowForTesting(start);
    TfrmMain& w = Start();
    // Sounds are switched off so that the alarm makes no noise.
    ChangeSettings([&](TSettings& s) { s.SoundsEnabled = false; });
    Type("one two");
    CountText(TrimForCount(Editor().ReadText()));

    Questions.Dialogs.push_back(Answer<TfrmAlarm>([](TfrmAlarm& d) {
        d.edMinutes->setText("10");
        d.btnSet->click();
    }));
    Key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(InfoBar().Important(), "Alarm set to 10 minutes");
    EXPECT_TRUE(Named<QTimer>("tmrAlarm").isActive());
    // The 600000 ms timer has just been started.
    EXPECT_EQ(Named<QTimer>("tmrAlarm").remainingTime() > 599000, true);

    Type(" three four five");
    CountText(TrimForCount(Editor().ReadText()));
    // Reopened after the end has passed and closed with Esc: it fires at once.
    Clock::AdvanceForTesting(11 * 60 * 1000);
    Questions.Dialogs.push_back(Answer<TfrmAlarm>([](TfrmAlarm& d) {
        EXPECT_TRUE(d.btnStop->isEnabled());
        d.reject();
    }));
    Key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EVENTUALLY(InfoBar().Important() == "Time is over! (3 words in 10 minutes)", 2000);
    EXPECT_FALSE(Named<QTimer>("tmrAlarm").isActive());

    // Opening a document cancels a pending alarm silently.
    Questions.Dialogs.push_back(Answer<TfrmAlarm>([](TfrmAlarm& d) { d.btn30->click(); }));
    Key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_TRUE(Named<QTimer>("tmrAlarm").isActive());
    WriteBytes(Doc("a.txt"), "x");
    // "No" answers the question that comes up because the document is modified.
    Questions.Buttons.push_back(QMessageBox::No);
    w.OpenDocument(Doc("a.txt"));
    EXPECT_FALSE(Named<QTimer>("tmrAlarm").isActive());
    Clock::SetNowForTesting(QDateTime());
}

TEST_F(MainWindowTest, StatisticsWindowCountsTheSelectionThenTheDocument) {
    WriteBytes(Doc("a.txt"), "one two three\nfour");
    Start({Doc("a.txt")});
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Questions.Dialogs.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Selection statistics");
        // Three Shift+Right select "one"; while the dialog is open, the shared counts are those of
        // the selection.
        EXPECT_EQ(CurrentStatistics().Words, 1);
        d.show();
        dynamic_cast<TfrmStatistics&>(d).btnClipboard->click();
        return d.result();
    });
    Key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Words: 1\nPages: 1\nLines: 1\n"));
    // The copied text ends with an empty line.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith("\n\n"));
    EXPECT_EQ(CurrentStatistics().Words, 4); // the document again
    EXPECT_TRUE(InfoBar().Statistics().startsWith("Words: 4"));
}

TEST_F(MainWindowTest, SelectingAllCountsLikeTheWholeDocument) {
    // Note lines are recognised after a line feed: the selection must be counted
    // with the paragraph ends of the document's own text.
    const char* texts[] = {
        "..a note first\nalpha beta",
        "alpha\n..a note between\nbeta gamma",
        "alpha\n\n..a note after an empty paragraph\n\nbeta",
        "alpha\n\n\n  \t..indented note\nbeta",
        "alpha\n..one\n..two\nbeta",
        "alpha beta\n..a note last",
        "\n\n..a note after leading empty paragraphs\nalpha",
        "alpha—beta well-known\n\n   \n",
    };
    TfrmMain& w = Start();
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Editor().SetText(QString::fromUtf8(text));
        TTextStatistics selected;
        Questions.Dialogs.push_back([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Selection statistics");
            selected = CurrentStatistics();
            return int(QDialog::Rejected);
        });
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_K, Qt::ControlModifier);
        ASSERT_TRUE(Questions.Dialogs.empty());
        // After the dialog the document's own counts are back.
        const TTextStatistics document = CurrentStatistics();
        // Select all counts exactly like the whole document, and recounting gives the same result
        // again.
        EXPECT_EQ(selected, document);
        CountText(TrimForCount(Editor().ReadText()));
        EXPECT_EQ(CurrentStatistics(), document);
        w.UpdateCaption();
    }
}

TEST_F(MainWindowTest, BackgroundCountsFollowTypingAndStopWithTheBar) {
    WriteBytes(Doc("a.txt"), "alpha beta\n\n..a note here\ngamma");
    TfrmMain& w = Start({Doc("a.txt")});
    ASSERT_TRUE(w.BackgroundCounting());
    // The note line is not counted: three words, not six.
    EXPECT_EVENTUALLY(InfoBar().Statistics().startsWith("Words: 3    "), 3000);
    Key(Qt::Key_End);
    Type(" delta epsilon");
    EXPECT_EVENTUALLY(InfoBar().Statistics().startsWith("Words: 5    "), 3000);

    // Hidden, the bar gets no background counts; shown again, it counts at once.
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(w.BackgroundCounting());
    Type(" zeta");
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(w.BackgroundCounting());
    // Shown again, the bar has the new total at once, without waiting for a background count.
    EXPECT_TRUE(InfoBar().Statistics().startsWith("Words: 6    "));
}
