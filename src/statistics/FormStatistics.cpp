/*
 * Builds the statistics dialog as a tab widget. The counts page is made in the constructor; the
 * History page is made on the first SetHistory and refilled by FillHistory on every later call and
 * on each switch between days and weeks. TranslateForm sets all the texts and runs again on a
 * language change, which also refills the History values because they are composed translated
 * phrases. Key presses from the dialog itself and from every child widget pass through CloseKey,
 * so the closing keys and the page-turning keys work wherever the focus is. What ClipboardText
 * returns depends on the current page.
 */
#include "statistics/FormStatistics.h"

#include "settings/ApplyLanguage.h"
#include "statistics/HistoryChart.h"
#include "statistics/InfoText.h"

#include <QButtonGroup>
#include <QClipboard>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

TfrmStatistics::TfrmStatistics(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setModal(true);

    pgStatistics = new QTabWidget(this);
    pgStatistics->setDocumentMode(true);
    pgStatistics->setTabBarAutoHide(true); // one page: no tabs, as ever
    tsCounts = new QWidget(pgStatistics);
    auto* rows = new QGridLayout(tsCounts);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setVerticalSpacing(2);
    rows->setHorizontalSpacing(8);
    // Each call appends a row at the grid's current rowCount, so the order of the calls below is
    // the order on screen. The name is bold and right-aligned, and the value starts as "0" and
    // cannot be selected.
    auto addRow = [&](QLabel*& nameLabel, QLabel*& valueLabel) {
        nameLabel = new QLabel(tsCounts);
        QFont bold = nameLabel->font();
        bold.setBold(true);
        nameLabel->setFont(bold);
        nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valueLabel = new QLabel(QStringLiteral("0"), tsCounts);
        valueLabel->setTextInteractionFlags(Qt::NoTextInteraction);
        const int row = rows->rowCount();
        rows->addWidget(nameLabel, row, 0);
        rows->addWidget(valueLabel, row, 1);
    };
    addRow(lblLabelWords, lblWords);
    addRow(lblLabelPages, lblPages);
    addRow(lblLabelLines, lblLines);
    addRow(lblLabelParagraphs, lblParagraphs);
    addRow(lblLabelCharacters, lblCharacters);
    addRow(lblLabelNonSpaces, lblNonSpace);
    // Column 1 takes any extra width, and a stretching empty row below the last one keeps the rows
    // packed at the top.
    rows->setColumnStretch(1, 1);
    rows->setRowStretch(rows->rowCount(), 1);
    pgStatistics->addTab(tsCounts, QString());

    btnClipboard = new QPushButton(this);
    btnClose = new QPushButton(this);
    // This must run after both buttons exist because it sets their texts; tsHistory is still null
    // here, so only the counts page is labelled.
    TranslateForm();
    connect(btnClipboard, &QPushButton::clicked, this, &TfrmStatistics::btnClipboardClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClipboard);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pgStatistics, 1);
    layout->addLayout(buttons);

    // The dialog sees the closing keys before any of its controls: Space on a
    // focused button closes it rather than pressing the button.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // The starting size for the counts alone; CreateHistoryPage enlarges it.
    resize(247, 154);
}

void TfrmStatistics::TranslateForm() {
    lblLabelWords->setText(tr("Words"));
    lblLabelPages->setText(tr("Pages"));
    lblLabelLines->setText(tr("Lines"));
    lblLabelParagraphs->setText(tr("Paragraphs"));
    lblLabelCharacters->setText(tr("Characters"));
    lblLabelNonSpaces->setText(tr("Non spaces"));
    btnClipboard->setText(tr("&Copy to clipboard"));
    btnClose->setText(tr("Close"));
    pgStatistics->setTabText(pgStatistics->indexOf(tsCounts), tr("C&ounts"));
    // The History texts are set only once that page exists. FillHistory runs again because its
    // values are phrases built in the current language, such as "3 days".
    if (tsHistory) {
        pgStatistics->setTabText(pgStatistics->indexOf(tsHistory), tr("&History"));
        // ChartDays both picks the plural form and fills %1, e.g. "Last 30 days".
        rbHistoryDays->setText(
            TranslatePlural("Last %1 day", "Last %1 days", ChartDays).arg(ChartDays));
        rbHistoryWeeks->setText(tr("Last year, by week"));
        lblLabelToday->setText(tr("Today"));
        lblLabelSession->setText(tr("This session"));
        lblLabelCurrentStreak->setText(tr("Current streak"));
        lblLabelLongestStreak->setText(tr("Longest streak"));
        lblLabelDailyGoal->setText(tr("Daily goal"));
        FillHistory();
    }
}

// Keeps copies of the view and the format. The first call builds the page, and TranslateForm then
// labels and fills it; later calls only refill it.
void TfrmStatistics::SetHistory(const THistoryView& view, const TFormatSettings& format) {
    FHistory = view;
    FHistoryFormat = format;
    if (!tsHistory) {
        CreateHistoryPage();
        TranslateForm(); // fills the page too
    } else {
        FillHistory();
    }
}

void TfrmStatistics::CreateHistoryPage() {
    tsHistory = new QWidget(pgStatistics);
    rbHistoryDays = new QRadioButton(tsHistory);
    rbHistoryWeeks = new QRadioButton(tsHistory);
    // Days is the default span, and the button group makes the two choices exclusive. Either
    // choice toggles rbHistoryDays, so this one connection refills the page on both switches.
    rbHistoryDays->setChecked(true);
    auto* span = new QButtonGroup(tsHistory);
    span->addButton(rbHistoryDays);
    span->addButton(rbHistoryWeeks);
    connect(rbHistoryDays, &QRadioButton::toggled, this, &TfrmStatistics::FillHistory);
    chtHistory = new THistoryChart(tsHistory);

    auto* rows = new QGridLayout;
    rows->setVerticalSpacing(2);
    rows->setHorizontalSpacing(8);
    // The same row builder as on the counts page, except that the values start empty until
    // FillHistory sets them.
    auto addRow = [&](QLabel*& nameLabel, QLabel*& valueLabel) {
        nameLabel = new QLabel(tsHistory);
        QFont bold = nameLabel->font();
        bold.setBold(true);
        nameLabel->setFont(bold);
        nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        valueLabel = new QLabel(tsHistory);
        const int row = rows->rowCount();
        rows->addWidget(nameLabel, row, 0);
        rows->addWidget(valueLabel, row, 1);
    };
    addRow(lblLabelToday, lblToday);
    addRow(lblLabelSession, lblSession);
    addRow(lblLabelCurrentStreak, lblCurrentStreak);
    addRow(lblLabelLongestStreak, lblLongestStreak);
    addRow(lblLabelDailyGoal, lblDailyGoal);
    rows->setColumnStretch(1, 1);

    auto* switches = new QHBoxLayout;
    switches->addWidget(rbHistoryDays);
    switches->addWidget(rbHistoryWeeks);
    switches->addStretch(1);
    auto* layout = new QVBoxLayout(tsHistory);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addLayout(switches);
    layout->addWidget(chtHistory, 1);
    layout->addLayout(rows);
    pgStatistics->addTab(tsHistory, QString());

    tsHistory->setObjectName(QStringLiteral("tsHistory"));
    rbHistoryDays->setObjectName(QStringLiteral("rbHistoryDays"));
    rbHistoryWeeks->setObjectName(QStringLiteral("rbHistoryWeeks"));
    chtHistory->setObjectName(QStringLiteral("chtHistory"));
    // The closing keys reach the dialog first on this page too.
    for (QWidget* child : tsHistory->findChildren<QWidget*>())
        child->installEventFilter(this);
    // Room for the chart.
    resize(std::max(width(), 520), std::max(height(), 400));
}

void TfrmStatistics::FillHistory() {
    // FillHistory is also reached through the toggled signal, so it does nothing until the page
    // exists.
    if (!tsHistory)
        return;
    const TFormatSettings& format = FHistoryFormat;
    // Counts use the writer's number format, and the plural form is chosen by the count itself.
    const auto words = [&](qint64 n) { return UnitCountText(cuWords, double(n), format); };
    const auto minutes = [&](qint64 n) {
        return TranslatePlural("%1 minute", "%1 minutes", n).arg(FormatNumber(double(n), format));
    };
    const auto days = [&](qint64 n) {
        return TranslatePlural("%1 day", "%1 days", n).arg(FormatNumber(double(n), format));
    };
    const TWritingDay& today = FHistory.Today;
    const TSessionFigures& session = FHistory.Session;
    lblToday->setText(tr("%1, %2").arg(words(today.Words()), minutes(today.Minutes)));
    // The rate is rounded only to choose the singular or plural wording; the number shown is the
    // unrounded rate.
    const qint64 perMinute = qint64(std::llround(session.WordsPerMinute));
    lblSession->setText(
        tr("%1, %2, %3")
            .arg(words(session.Words), minutes(session.Minutes),
                 TranslatePlural("%1 word per minute", "%1 words per minute", perMinute)
                     .arg(FormatNumber(session.WordsPerMinute, format))));

    const TDailyGoal& goal = FHistory.Goal;
    // A stored row dated today is replaced by the live Today figures, so today is counted once.
    // For example, a stored row of 300 words for today gives way to a live Today of 450.
    QList<TWritingDay> rows = FHistory.Days;
    rows.removeIf([&](const TWritingDay& row) { return row.Day == today.Day; });
    rows.append(today);
    if (goal.IsSet()) {
        const TStreaks streaks = Streaks(rows, goal, today.Day);
        lblCurrentStreak->setText(days(streaks.Current));
        lblLongestStreak->setText(days(streaks.Longest));
        // The goal is shown in its own unit, either minutes or words.
        lblDailyGoal->setText(goal.Units == guMinutes ? minutes(goal.Amount) : words(goal.Amount));
    } else {
        lblCurrentStreak->setText(tr("no daily goal"));
        lblLongestStreak->setText(tr("no daily goal"));
        lblDailyGoal->setText(tr("none (set one in the settings, on the Info bar page)"));
    }

    // The bars are words; a goal in words is drawn across them (seven days'
    // worth on the weekly chart).
    const bool byWeek = rbHistoryWeeks->isChecked();
    // Weeks start on the first day of the week in the locale; each total's Day is the first day of
    // its bucket.
    const QList<TWritingDay> totals =
        byWeek ? WeeklyTotals(rows, today.Day, ChartWeeks, format.Locale.firstDayOfWeek())
               : DailyTotals(rows, today.Day, ChartDays);
    QList<THistoryChart::TBar> bars;
    bars.reserve(totals.size());
    // Each bar is labelled with its bucket's first day in the locale's short date format.
    for (const TWritingDay& total : totals)
        bars.append({format.Locale.toString(total.Day, QLocale::ShortFormat), total.Words()});
    chtHistory->SetNumberFormat(format);
    chtHistory->SetBars(bars);
    // Only a goal in words draws a line, and a goal in minutes gives 0, which means no line. On
    // the weekly chart a goal of 500 words is drawn at 3500.
    const qint64 line = goal.IsSet() && goal.Units == guWords ? goal.Amount : 0;
    chtHistory->SetGoalLine(byWeek ? line * 7 : line);
}

void TfrmStatistics::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange)
        TranslateForm();
    QDialog::changeEvent(event);
}

void TfrmStatistics::Fill(const TTextStatistics& s, const TFormatSettings& format) {
    lblWords->setText(FormatNumber(s.Words, format));
    // Pages come from UnitCount, which rounds them up; the other counts are shown as they are.
    lblPages->setText(FormatNumber(UnitCount(s, cuPages), format));
    lblLines->setText(FormatNumber(s.Lines, format));
    lblParagraphs->setText(FormatNumber(s.Paragraphs, format));
    lblCharacters->setText(FormatNumber(s.Characters, format));
    lblNonSpace->setText(FormatNumber(s.NonSpaces, format));
}

QString TfrmStatistics::ClipboardText() const {
    // The History page copies the per-day table built from the stored days together with the live
    // Today figures.
    if (tsHistory && pgStatistics->currentWidget() == tsHistory)
        return HistoryTableText(FHistory.Days, FHistory.Today);
    // The on-screen order, and the names as they are currently displayed, so the copied text
    // follows the current language.
    const std::pair<const QLabel*, const QLabel*> rows[] = {
        {lblLabelWords, lblWords},           {lblLabelPages, lblPages},
        {lblLabelLines, lblLines},           {lblLabelParagraphs, lblParagraphs},
        {lblLabelCharacters, lblCharacters}, {lblLabelNonSpaces, lblNonSpace},
    };
    // Line feeds: a bare carriage return pastes as one line into terminals and
    // most programs of the desktop.
    QString text;
    for (const auto& [name, value] : rows)
        text += name->text() + QStringLiteral(": ") + value->text() + u'\n';
    // The extra line feed ends the text with a blank line.
    return text + u'\n';
}

QString TfrmStatistics::Caption(bool selection) {
    return selection ? tr("Selection statistics") : tr("Statistics");
}

void TfrmStatistics::btnClipboardClick() {
    QGuiApplication::clipboard()->setText(ClipboardText());
    // Copying also closes the dialog, with accept rather than reject.
    accept();
}

bool TfrmStatistics::CloseKey(const QKeyEvent* event) {
    // Ctrl+Tab and Ctrl+Page Down turn the pages wherever the focus is.
    if (event->modifiers() & Qt::ControlModifier) {
        const int pages = pgStatistics->count();
        int step = 0;
        if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_PageDown)
            step = 1;
        else if (event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp)
            step = -1;
        if (step != 0 && pages > 1) {
            // Page turning wraps around: from page 0 of 2 with step -1, (0 - 1 + 2) % 2 = 1. With
            // only one page these keys fall through; Tab is not a closing key, so they are not
            // consumed.
            pgStatistics->setCurrentIndex((pgStatistics->currentIndex() + step + pages) % pages);
            return true;
        }
    }
    // These keys close the dialog with or without modifiers, so Ctrl+Return closes it as well.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
        reject();
        return true;
    default:
        return false;
    }
}

bool TfrmStatistics::eventFilter(QObject* watched, QEvent* event) {
    // Returning true stops the key from reaching the focused child, so Space on a button closes
    // the dialog instead of pressing the button.
    if (event->type() == QEvent::KeyPress && CloseKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TfrmStatistics::keyPressEvent(QKeyEvent* event) {
    // This handles keys sent to the dialog itself; any key that does not close it goes to
    // QDialog's default handling.
    if (!CloseKey(event))
        QDialog::keyPressEvent(event);
}
