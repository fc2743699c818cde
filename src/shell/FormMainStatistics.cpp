// The statistics commands of the main window: info bar, counts of the
// selection, target, partial counts and the countdown alarm.
#include "shell/FormMain.h"

#include "base/Clock.h"
#include "desktop/Questions.h"
#include "editor/SuperRichEdit.h"
#include "sound/SoundPlayer.h"
#include "statistics/Alarm.h"
#include "statistics/DocumentCounts.h"
#include "statistics/FormAlarm.h"
#include "statistics/FormCount.h"
#include "statistics/FormStatistics.h"
#include "statistics/HistoryFigures.h"
#include "statistics/InfoText.h"
#include "statistics/PanelStats.h"
#include "statistics/Statistics.h"
#include "statistics/StatisticsThread.h"
#include "statistics/WritingHistory.h"

#include <QTimer>

void TfrmMain::UpdateInfoText() {
    pnlStats->SetStatistics(InfoStatisticsText(CurrentStatistics(), AppSettings));
    pnlStats->SetGoal(History ? GoalInfoFor(History->Today(), AppSettings) : TGoalInfo{});
}

void TfrmMain::ShowStatistics() {
    // No background count may replace the selection's counts meanwhile.
    const bool counting = StatisticsThread != nullptr;
    StopStatistics();
    TfrmStatistics dialog(this);
    const bool selection = rchMain->SelLength() > 0;
    dialog.setWindowTitle(TfrmStatistics::Caption(selection));
    // The selection with the paragraph ends of the read text, so that it is
    // counted by the same rules as the whole document (note lines follow LF).
    if (selection)
        CountText(TrimForCount(rchMain->SelectedReadText()));
    else
        CountDocument();
    dialog.Fill(CurrentStatistics(), AppSettings.FormatSettings);
    if (History)
        dialog.SetHistory(
            {History->Days({}, {}), History->Today(), History->Session(), DailyGoalOf(AppSettings)},
            AppSettings.FormatSettings);
    Questions().Exec(dialog);
    // The info bar shows the document's counts again.
    CountDocument();
    UpdateCaption();
    if (counting)
        StartStatistics();
}

void TfrmMain::EditTarget() {
    TSettings& s = AppSettings;
    TfrmCount dialog(TfrmCount::cmTarget, s.TargetCount, s.TargetCountUnits, CurrentStatistics(),
                     this);
    dialog.setWindowTitle(TargetCountCaption());
    if (Questions().Exec(dialog) == QDialog::Accepted) {
        s.TargetCount = dialog.Count();
        s.TargetCountUnits = dialog.Units();
    }
    // Remembered for the document whatever the answer.
    StoreCurrentFileEntry(s);
    SaveSettings();
}

void TfrmMain::EditPartialBase(int n) {
    TSettings& s = AppSettings;
    const int i = n - 1;
    if (s.BaseCount[i] == 0) {
        // Off: the partial count starts now, without a question.
        s.BaseCount[i] = CountForBase(CurrentStatistics(), s.BaseCountUnits[i]);
    } else {
        TfrmCount dialog(TfrmCount::cmPartial, s.BaseCount[i], s.BaseCountUnits[i],
                         CurrentStatistics(), this);
        dialog.setWindowTitle(PartialCountCaption(n, s.BaseCountName[i]));
        if (Questions().Exec(dialog) == QDialog::Accepted) {
            s.BaseCount[i] = dialog.Count();
            s.BaseCountUnits[i] = dialog.Units();
        }
    }
    StoreCurrentFileEntry(s);
    SaveSettings();
}

void TfrmMain::EditAlarm() {
    // The countdown's timer waits while the dialog is open; its end stays.
    const bool pending = Alarm->Pending();
    Alarm->Pause();
    LastImportantTime = Clock::Now().addDays(-1);
    UpdateCaption();

    TfrmAlarm dialog(Alarm->Minutes(), pending, Alarm->StartTime(), this);
    switch (Questions().Exec(dialog)) {
    case TfrmAlarm::arStop:
        ShowImportant(Alarm->Stop());
        break;
    case TfrmAlarm::arSet:
        if (const QString set =
                Alarm->Set(dialog.Minutes(), CurrentStatistics().Words, AppSettings.FormatSettings);
            !set.isEmpty())
            ShowImportant(set);
        break;
    default:
        break;
    }
    Alarm->Resume();
}

void TfrmMain::AlarmExpired() {
    ShowImportant(Alarm->TimeIsOver(CurrentStatistics().Words, AppSettings.FormatSettings));
    if (AppSettings.SoundsEnabled)
        PlayAlarmSound();
}

void TfrmMain::ShowImportant(const QString& text) {
    // A message shown over the start hint is not the hint the first key
    // takes away.
    StartHintShown = false;
    pnlStats->SetImportant(text);
    LastImportantTime = Clock::Now();
}

void TfrmMain::CountDocument() {
    rchMain->FinishLoading();
    const TTextCounts counts = DocumentCounts->Totals();
    PublishCounts(counts);
    if (History)
        History->WordsCounted(counts.Words);
}

void TfrmMain::StartStatistics() {
    StopStatistics();
    StatisticsThread = std::make_unique<TStatisticsThread>(TStatisticsThread::TSteps{
        .Fetch = [this]() -> TStatisticsThread::TCountStep {
            // A document still loading is counted once it is all in (OnLoaded).
            if (rchMain->Loading())
                return nullptr;
            return DocumentCounts->FetchStep();
        },
        .Publish =
            [this] {
                UpdateInfoText();
                History->WordsCounted(CurrentStatistics().Words);
            },
        .StepQueued = {},
    });
    CountSoon();
    UpdateCaption();
}

void TfrmMain::CountSoon() {
    // Counted at once when the counts are at hand; a document still being
    // read (just loaded) is counted by the thread as soon as it is.
    if (DocumentCounts->UpToDate() && !rchMain->Loading())
        CountDocument();
    else
        RecountRequested = true;
}

void TfrmMain::StopStatistics() {
    if (StatisticsThread) {
        StatisticsThread->Stop();
        StatisticsThread.reset();
    }
}

void TfrmMain::ToggleInfoBar() {
    StopStatistics();
    if (pnlStats->isVisible()) {
        pnlStats->hide();
    } else {
        CountDocument();
        UpdateCaption();
        RecountRequested = true;
        pnlStats->show();
        StartStatistics();
    }
    AppSettings.InfoVisible = !AppSettings.InfoVisible;
    SaveSettings();
    LayoutEditor();
}
