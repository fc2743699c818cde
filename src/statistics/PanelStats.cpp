/*
 * Paints the one-line info bar itself: the statistics and goal from the left edge, the clock and
 * the file name or important message from the right edge, all in the widget's font on a filled
 * background. Setters store a value and ask for a repaint only when it differs. A one-second timer
 * refreshes the clock through SetClock, so a repaint follows only when the formatted time changes.
 * The height is fixed from the font's metrics and worked out again on every font change.
 */
#include "statistics/PanelStats.h"

#include "base/Clock.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

TPanelStats::TPanelStats(QWidget* parent) : QWidget(parent) {
    // The whole bar is painted every time: no background erase before it, so
    // the once-a-second repaint does not flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FBackgroundColor);
    setPalette(palette);

    tmrClock = new QTimer(this);
    tmrClock->setInterval(1000);
    connect(tmrClock, &QTimer::timeout, this, &TPanelStats::UpdateClock);
    tmrClock->start();
    // Called at once so the first paint shows the time and not an empty string until the first
    // timeout.
    UpdateClock();
    UpdateHeight();
}

template <typename T>
void TPanelStats::Change(T& field, const T& value) {
    if (field == value)
        return;
    field = value;
    update();
}

void TPanelStats::SetStatistics(const QString& value) {
    Change(FStatistics, value);
}
void TPanelStats::SetGoal(const TGoalInfo& value) {
    // Only Text and Met decide; when both match, the new value is not even stored.
    if (FGoal.Text == value.Text && FGoal.Met == value.Met)
        return;
    FGoal = value;
    update();
}
void TPanelStats::SetClock(const QString& value) {
    Change(FClock, value);
}
void TPanelStats::SetFileName(const QString& value) {
    Change(FFileName, value);
}
void TPanelStats::SetFileModified(bool value) {
    Change(FFileModified, value);
}
void TPanelStats::SetImportant(const QString& value) {
    Change(FImportant, value);
}
void TPanelStats::SetNormalColor(const QColor& value) {
    Change(FNormalColor, value);
}
void TPanelStats::SetImportantColor(const QColor& value) {
    Change(FImportantColor, value);
}
void TPanelStats::SetMargin(int value) {
    Change(FMargin, value);
}
void TPanelStats::SetClockVisible(bool value) {
    Change(FClockVisible, value);
}

void TPanelStats::SetBackgroundColor(const QColor& value) {
    if (FBackgroundColor == value)
        return;
    FBackgroundColor = value;
    // The palette too, for anything that asks the widget for its colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, value);
    setPalette(palette);
    update();
}

void TPanelStats::SetTimeFormat(const TFormatSettings& value) {
    // Assigned without comparison; the repaint happens only if the reformatted clock string
    // differs.
    FTimeFormat = value;
    UpdateClock();
}

void TPanelStats::UpdateClock() {
    SetClock(FTimeFormat.Locale.toString(::Clock::Now().time(), FTimeFormat.LongTimeFormat));
}

int TPanelStats::BarHeight() const {
    // For example, a font 16 pixels high gives a bar 29 pixels high.
    return QFontMetrics(font()).height() + 13;
}

void TPanelStats::UpdateHeight() {
    setFixedHeight(BarHeight());
}

QSize TPanelStats::sizeHint() const {
    return QSize(QWidget::sizeHint().width(), BarHeight());
}

QSize TPanelStats::minimumSizeHint() const {
    return QSize(0, BarHeight());
}

void TPanelStats::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateHeight();
        update();
    }
}

void TPanelStats::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FBackgroundColor);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    // Vertically centred; the text is drawn from its baseline.
    const int top = (height() - metrics.height()) / 2;
    const int baseline = top + metrics.ascent();

    painter.setPen(FNormalColor);
    painter.drawText(QPoint(FMargin, baseline), FStatistics);
    if (!FGoal.Text.isEmpty()) {
        // Four spaces apart, as the items of the statistics line are.
        int x = FMargin;
        if (!FStatistics.isEmpty())
            x += metrics.horizontalAdvance(FStatistics + QStringLiteral("    "));
        painter.setPen(FGoal.Met ? FImportantColor : FNormalColor);
        painter.drawText(QPoint(x, baseline), FGoal.Text);
        painter.setPen(FNormalColor);
    }

    // Right-hand texts are laid from the right edge leftwards. Nothing is
    // clipped: a long statistics line runs under them.
    int right = width() - FMargin;
    if (FClockVisible) {
        const int clockWidth = metrics.horizontalAdvance(FClock);
        painter.drawText(QPoint(right - clockWidth, baseline), FClock);
        // The clock's width plus the margin is reserved, so the name ends FMargin pixels to the
        // left of the clock.
        right -= clockWidth + FMargin;
    }
    QString name;
    if (!FImportant.isEmpty()) {
        name = FImportant;
        painter.setPen(FImportantColor);
    } else {
        // The "*" appears only with the file name; an important message replaces both, drawn last
        // in FImportantColor.
        name = FFileModified ? QStringLiteral("*") + FFileName : FFileName;
    }
    painter.drawText(QPoint(right - metrics.horizontalAdvance(name), baseline), name);
}
