#pragma once

#include "settings/Settings.h"
#include "statistics/HistoryFigures.h"
#include "statistics/Statistics.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class THistoryChart;

// The six counts of the document or of the selection, which can be copied to
// the clipboard as text. The caller counts, fills it (Fill), sets the caption
// (Caption) and shows it. Enter, Esc and Space close it, whichever control has
// the focus. Given the writing history (SetHistory), it gains a second page,
// "History", whose copy is the per-day table.
class TfrmStatistics : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStatistics(QWidget* parent = nullptr);

    // The values in the writer's number format, pages rounded up.
    void Fill(const TTextStatistics& statistics, const TFormatSettings& format);
    // The History page, filled from the view; without it the window has the
    // counts alone.
    void SetHistory(const THistoryView& view, const TFormatSettings& format);
    // On the first page the six rows as "name: value", each ended by a line
    // feed, the last by two; on the History page the per-day table
    // (HistoryTableText): the text the clipboard button copies.
    QString ClipboardText() const;
    // How many days the chart shows in days, and how many weeks by week.
    static constexpr int ChartDays = 30;
    static constexpr int ChartWeeks = 53;
    // "Selection statistics" or "Statistics", translated.
    static QString Caption(bool selection);

    QLabel* lblLabelWords;
    QLabel* lblLabelPages;
    QLabel* lblLabelLines;
    QLabel* lblLabelParagraphs;
    QLabel* lblLabelCharacters;
    QLabel* lblLabelNonSpaces;
    QLabel* lblWords;
    QLabel* lblPages;
    QLabel* lblLines;
    QLabel* lblParagraphs;
    QLabel* lblCharacters;
    QLabel* lblNonSpace;
    QPushButton* btnClipboard;
    QPushButton* btnClose;
    // The pages; their tabs show only once there is a History page.
    QTabWidget* pgStatistics;
    QWidget* tsCounts;
    // The History page and its parts; null until SetHistory.
    QWidget* tsHistory = nullptr;
    QRadioButton* rbHistoryDays = nullptr;
    QRadioButton* rbHistoryWeeks = nullptr;
    THistoryChart* chtHistory = nullptr;
    QLabel* lblLabelToday = nullptr;
    QLabel* lblToday = nullptr;
    QLabel* lblLabelSession = nullptr;
    QLabel* lblSession = nullptr;
    QLabel* lblLabelCurrentStreak = nullptr;
    QLabel* lblCurrentStreak = nullptr;
    QLabel* lblLabelLongestStreak = nullptr;
    QLabel* lblLongestStreak = nullptr;
    QLabel* lblLabelDailyGoal = nullptr;
    QLabel* lblDailyGoal = nullptr;

    // Copies ClipboardText() as plain text and closes the dialog.
    void btnClipboardClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Sets the dialog's texts in the current language.
    void TranslateForm();
    void CreateHistoryPage();
    // The History page's values and chart from FHistory, in the current language.
    void FillHistory();
    // True (and the dialog closed) for the keys that close it.
    bool CloseKey(const QKeyEvent* event);

    THistoryView FHistory;
    TFormatSettings FHistoryFormat;
};
