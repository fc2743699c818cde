/*
 * Tests the statistics dialog. Fill writes a TTextStatistics into the counts page using the
 * thousand separator of a TFormatSettings. The copy button puts the current page's text on the
 * clipboard and closes the dialog, and a set of keys closes it whatever has focus. SetHistory adds
 * a second page built from a THistoryView of stored days, today's live figures, a session and a
 * daily goal. The history tests check the chart bars, streaks, labels, the per-day clipboard
 * table, page switching and a German catalogue. Most tests show the form and wait for it to be
 * exposed before sending input, because they check visibility and focus.
 */
#include "statistics/FormStatistics.h"
#include "TestUtils.h"
#include "settings/ApplyLanguage.h"
#include "statistics/HistoryChart.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

TTextStatistics Example() {
    TTextStatistics s;
    s.Words = 1234;
    // Pages is 4.2, so the dialog shows 5 after rounding up.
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
    // With '.' as the separator, 1234 shows as "1.234". The default settings use ',', as the copy
    // test shows.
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
    // Pre-filled so that the check below proves the copy replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    TfrmStatistics form;
    form.Fill(Example(), TFormatSettings{});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QSignalSpy finished(&form, &QDialog::finished);
    QTest::mouseClick(form.btnClipboard, Qt::LeftButton);
    // Exactly one finished signal, meaning the click closed the dialog once.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(form.isVisible());
    // Line feeds, so that the lines stay lines when pasted into a terminal.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              "Words: 1,234\nPages: 5\nLines: 98\nParagraphs: 40\n"
              "Characters: 6,012\nNon spaces: 5,000\n\n");
}

// On the copy button Space would normally press it. Here every closing key rejects the dialog
// instead, and nothing is copied.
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
    // An ordinary letter key must leave the dialog open.
    QTest::keyClick(&form, Qt::Key_A);
    EXPECT_TRUE(form.isVisible());
    QTest::mouseClick(form.btnClose, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

// A writer with a goal of 500 words: met the three days up to yesterday, a gap
// before them, four days met before the gap; 120 words today so far.
THistoryView ExampleHistory() {
    const QDate today(2026, 12, 17);
    THistoryView view;
    for (int ago : {1, 2, 3, 5, 6, 7, 8})
        view.Days.append({today.addDays(-ago), 600, 50, 30});
    view.Days.append({today.addDays(-200), 1200, 0, 61}); // outside the 30 days
    // This earlier entry for today is neither a bar nor a table row. The live Today figures take
    // its place.
    view.Days.append({today, 80, 0, 4}); // stored earlier today: the live figures win
    // Today gives 130 − 10 = 120 on the chart, which falls short of the 500 goal.
    view.Today = {today, 130, 10, 9};
    // The third figure is a rate, and 14.44 shows as "14 words per minute".
    view.Session = {130, 9, 14.44};
    view.Goal = {500, guWords};
    return view;
}

TEST(FormStatistics, WithoutHistoryTheWindowHasItsCountsAlone) {
    TfrmStatistics form;
    EXPECT_EQ(form.pgStatistics->count(), 1);
    EXPECT_EQ(form.tsHistory, nullptr);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_FALSE(form.pgStatistics->tabBar()->isVisible());
}

TEST(FormStatistics, HistoryPageShowsBarsStreaksAndFigures) {
    TfrmStatistics form;
    form.SetHistory(ExampleHistory(), TFormatSettings{});
    ASSERT_NE(form.tsHistory, nullptr);
    EXPECT_EQ(form.pgStatistics->count(), 2);
    EXPECT_EQ(form.pgStatistics->tabText(1), "&History");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.pgStatistics->tabBar()->isVisible());

    // Thirty days, the last today's with its live figures, the goal across them.
    const auto& bars = form.chtHistory->Bars();
    // The last bar is today, the one before it is yesterday, and size − 5 is four days ago, the
    // gap.
    ASSERT_EQ(bars.size(), 30);
    EXPECT_EQ(bars.last().Value, 120);
    EXPECT_EQ(bars[bars.size() - 2].Value, 550);
    EXPECT_EQ(bars[bars.size() - 5].Value, 0); // the gap
    EXPECT_EQ(form.chtHistory->GoalLine(), 500);
    // The current streak is the three met days before today, since today's 120 is short of the
    // goal. The longest is the four days from five to eight days back.
    EXPECT_EQ(form.lblCurrentStreak->text(), "3 days");
    EXPECT_EQ(form.lblLongestStreak->text(), "4 days");
    EXPECT_EQ(form.lblToday->text(), "120 words, 9 minutes");
    EXPECT_EQ(form.lblSession->text(), "130 words, 9 minutes, 14 words per minute");
    EXPECT_EQ(form.lblDailyGoal->text(), "500 words");

    // By week: a year of weeks, the goal seven days' worth.
    QTest::mouseClick(form.rbHistoryWeeks, Qt::LeftButton);
    EXPECT_EQ(form.chtHistory->Bars().size(), TfrmStatistics::ChartWeeks);
    // The weekly goal is 7 × 500 = 3500.
    EXPECT_EQ(form.chtHistory->GoalLine(), 3500);
    qint64 year = 0;
    for (const auto& bar : form.chtHistory->Bars())
        year += bar.Value;
    // Seven stored days at 550, the day 200 back at 1200 and today's 120 give 5170. The earlier
    // stored entry for today adds nothing.
    EXPECT_EQ(year, 7 * 550 + 1200 + 120);
    EXPECT_TRUE(form.isVisible());
}

TEST(FormStatistics, StreakOfOneDayAndAGoalInMinutes) {
    THistoryView view;
    // With a goal of one minute, today's one minute meets it, so the streak is one day in the
    // singular.
    view.Today = {QDate(2026, 12, 17), 12, 0, 1};
    view.Goal = {1, guMinutes};
    TfrmStatistics form;
    form.SetHistory(view, TFormatSettings{});
    EXPECT_EQ(form.lblCurrentStreak->text(), "1 day");
    EXPECT_EQ(form.lblLongestStreak->text(), "1 day");
    EXPECT_EQ(form.lblDailyGoal->text(), "1 minute");
    EXPECT_EQ(form.chtHistory->GoalLine(), 0); // the bars are words: no line for minutes

    // An empty goal makes the streak label read as having no goal at all.
    view.Goal = {};
    form.SetHistory(view, TFormatSettings{});
    EXPECT_EQ(form.lblCurrentStreak->text(), "no daily goal");
    EXPECT_EQ(form.chtHistory->GoalLine(), 0);
}

TEST(FormStatistics, CopyOnTheHistoryPageGivesThePerDayTable) {
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    TfrmStatistics form;
    form.Fill(Example(), TFormatSettings{});
    form.SetHistory(ExampleHistory(), TFormatSettings{});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.pgStatistics->setCurrentWidget(form.tsHistory);
    QTest::mouseClick(form.btnClipboard, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
    const QStringList lines = QGuiApplication::clipboard()->text().split(u'\n');
    // The rows run from the oldest day, the one 200 days back, to today's live figures. The stored
    // entry for today does not appear.
    ASSERT_EQ(lines.size(), 1 + 8 + 1 + 1); // heading, eight days, today, the final line feed
    EXPECT_EQ(lines.first(), "Date\tWords\tMinutes");
    EXPECT_EQ(lines[1], "2026-05-31\t1200\t61");
    EXPECT_EQ(lines[lines.size() - 2], "2026-12-17\t120\t9");
    EXPECT_TRUE(lines.last().isEmpty());

    // The first page still copies its counts.
    TfrmStatistics counts;
    counts.Fill(Example(), TFormatSettings{});
    counts.SetHistory(ExampleHistory(), TFormatSettings{});
    // ClipboardText follows the current page, and a form not yet switched stays on the counts
    // page.
    EXPECT_TRUE(counts.ClipboardText().startsWith("Words: 1,234\n"));
}

TEST(FormStatistics, CtrlTabAndAltHTurnToTheHistoryPage) {
    TfrmStatistics form;
    form.SetHistory(ExampleHistory(), TFormatSettings{});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.btnClipboard->setFocus(); // outside the pages
    // Ctrl+Tab turns the page even though focus sits on a button outside the tab widget.
    // Ctrl+PageUp turns it back.
    QTest::keyClick(form.btnClipboard, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(form.pgStatistics->currentWidget(), form.tsHistory);
    QTest::keyClick(form.btnClipboard, Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(form.pgStatistics->currentWidget(), form.tsCounts);
    // Alt+H follows the mnemonic in the "&History" tab title.
    QTest::keyClick(&form, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(form.pgStatistics->currentWidget(), form.tsHistory);
    EXPECT_TRUE(form.isVisible());
}

TEST(FormStatistics, ClosingKeysCloseTheHistoryPageToo) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Space}) {
        TfrmStatistics form;
        form.SetHistory(ExampleHistory(), TFormatSettings{});
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.pgStatistics->setCurrentWidget(form.tsHistory);
        form.rbHistoryWeeks->setFocus();
        // Space with focus on the weeks switch closes the dialog rather than checking the switch.
        QTest::keyClick(form.rbHistoryWeeks, key);
        EXPECT_FALSE(form.isVisible()) << key;
        EXPECT_TRUE(form.rbHistoryDays->isChecked()) << key; // Space did not press the switch
    }
}

// The built German catalogue: every text of the page and the goal box in the
// language, the plural forms by the number.
TEST(FormStatistics, HistoryPageAndGoalBoxInGerman) {
    // Asserted first so that no German check runs against a catalogue that failed to load.
    ASSERT_EQ(BindCatalogue(BuiltCatalogue(QStringLiteral("german"))).Status,
              TMoCatalogue::csLoaded);
    struct TUnbind {
        // The destructor unbinds the catalogue even when a later assertion returns early, so other
        // tests see English.
        ~TUnbind() { BindCatalogue(QString()); }
    } unbind;
    TFormatSettings format;
    format.ThousandSeparator = u'.';
    TfrmStatistics form;
    form.SetHistory(ExampleHistory(), format);
    EXPECT_EQ(form.pgStatistics->tabText(1), "&Verlauf");
    EXPECT_EQ(form.lblLabelCurrentStreak->text(), "Aktuelle Serie");
    EXPECT_EQ(form.lblCurrentStreak->text(), "3 Tage");
    EXPECT_EQ(form.lblToday->text(), "120 Wörter, 9 Minuten");
    form.pgStatistics->setCurrentWidget(form.tsHistory);
    EXPECT_TRUE(form.ClipboardText().startsWith("Datum\tWörter\tMinuten\n"));

    THistoryView one;
    one.Today = {QDate(2026, 12, 17), 1, 0, 1};
    one.Goal = {1, guWords};
    form.SetHistory(one, format);
    EXPECT_EQ(form.lblCurrentStreak->text(), "1 Tag");
    // One of each takes the singular, where the earlier view gave the plural "3 Tage".
    EXPECT_EQ(form.lblToday->text(), "1 Wort, 1 Minute");

    TSettings settings;
    settings.FormatSettings = format;
    settings.DailyGoal = 1000;
    // 1500 words against a goal of 1000, written with the '.' separator.
    EXPECT_EQ(GoalInfoFor({QDate(2026, 12, 17), 1500, 0, 3}, settings).Text,
              "Heute: 1.500 / 1.000");
    settings.DailyGoalUnits = guMinutes;
    settings.DailyGoal = 1;
    // In minutes the fourth figure counts, giving 3 against a goal of 1 in the singular.
    EXPECT_EQ(GoalInfoFor({QDate(2026, 12, 17), 0, 0, 3}, settings).Text, "Heute: 3 / 1 Minute");
}

} // namespace
