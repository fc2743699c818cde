// The writing history of the main window: made beside the configuration file,
// fed with the document's name, its changes and its counts, and written at
// save and at the end.
#include "shell/FormMain.h"

#include "document/DocumentSession.h"
#include "editor/SuperRichEdit.h"
#include "settings/SuperIniFile.h"
#include "statistics/DocumentCounts.h"
#include "statistics/WritingHistory.h"

#include <QFileInfo>

void TfrmMain::CreateWritingHistory() {
    // Without a configuration file the history is kept for the session only.
    const QString config = ConfigFilePath();
    const QString path = config.isEmpty()
                             ? QString()
                             : QFileInfo(config).absolutePath() + QStringLiteral("/history.sqlite");
    History = new TWritingHistory(path, this);
    History->SetCounter([this]() -> std::optional<qint64> {
        // While the counting thread runs, its counts come in order by
        // themselves; one taken here could pass one of them on the way.
        // A large change still being read is left to the slices.
        if (StatisticsThread || rchMain->Loading() ||
            DocumentCounts->PendingCharacters() > DocumentCounts->SliceSize())
            return std::nullopt;
        return DocumentCounts->Totals().Words;
    });
    connect(History, &TWritingHistory::Problem, this, &TfrmMain::ShowImportant);
    // Today's progress towards the daily goal, in the info bar.
    connect(History, &TWritingHistory::Changed, this, &TfrmMain::UpdateInfoText);
    connect(FSession, &TDocumentSession::Saved, History, [this] {
        History->DocumentRenamed(HistoryDocumentName()); // Save As
        History->Flush();
    });
    History->DocumentEntered(HistoryDocumentName());
}

QString TfrmMain::HistoryDocumentName() const {
    if (FSession->IsUntitled() || AppSettings.EditingFilename.isEmpty())
        return QString();
    return QFileInfo(AppSettings.EditingFilename).absoluteFilePath();
}

void TfrmMain::CloseWritingHistory() {
    if (!History)
        return;
    History->Close(); // waits for the last write
    History->SetCounter({});
}
