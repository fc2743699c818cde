#pragma once

#include "settings/Settings.h"
#include "statistics/HistoryFigures.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QTimer;

// The info bar: one line with the statistics at the left and, at the right, the
// clock and before it the document's name (or an important message in its
// place). It only draws what it is given; the main window composes the texts
// and places the bar at the top or bottom of the screen.
//
// Every setter repaints only when the value really changes, so the bar can be
// fed after every keystroke and every count without flicker or wasted paints.
// The font is the widget's own (setFont); the height follows it.
class TPanelStats : public QWidget {
    Q_OBJECT
public:
    explicit TPanelStats(QWidget* parent = nullptr);

    // Drawn at the left.
    const QString& Statistics() const { return FStatistics; }
    void SetStatistics(const QString& value);
    // Today's progress towards the daily goal, drawn after the statistics
    // line, in ImportantColor once the goal is met; nothing with an empty text.
    const TGoalInfo& Goal() const { return FGoal; }
    void SetGoal(const TGoalInfo& value);
    // Drawn at the right end; set by the bar's own timer every second.
    const QString& Clock() const { return FClock; }
    void SetClock(const QString& value);
    // Drawn right-aligned before the clock, "*" in front while modified.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value);
    bool FileModified() const { return FFileModified; }
    void SetFileModified(bool value);
    // Drawn in ImportantColor instead of the file name while not empty.
    const QString& Important() const { return FImportant; }
    void SetImportant(const QString& value);

    const QColor& BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(const QColor& value);
    // The statistics line, the clock and the file name.
    const QColor& NormalColor() const { return FNormalColor; }
    void SetNormalColor(const QColor& value);
    const QColor& ImportantColor() const { return FImportantColor; }
    void SetImportantColor(const QColor& value);

    // The clock shows the present time in the long time format of this
    // record, in its locale; setting it updates the clock at once.
    const TFormatSettings& TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const TFormatSettings& value);

    // Gap at both ends and between the clock and the name, in pixels.
    int Margin() const { return FMargin; }
    void SetMargin(int value);
    bool ClockVisible() const { return FClockVisible; }
    void SetClockVisible(bool value);

    // The height the bar needs for its font: the height of the text "X" (the
    // font's line height) plus 13 pixels.
    int BarHeight() const;
    // Fixes the widget's height to BarHeight(); runs by itself whenever the font
    // changes. The main window places the bar again afterwards.
    void UpdateHeight();
    // Sets the clock to the present time (Clock::Now) in TimeFormat.
    void UpdateClock();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Stores value and asks for a repaint when it differs.
    template <typename T>
    void Change(T& field, const T& value);

    QString FStatistics;
    TGoalInfo FGoal;
    QString FClock;
    QString FFileName;
    QString FImportant;
    QColor FBackgroundColor = Qt::black;
    QColor FNormalColor = Qt::white;
    QColor FImportantColor = Qt::red;
    TFormatSettings FTimeFormat;
    bool FFileModified = false;
    int FMargin = 10;
    bool FClockVisible = true;
    QTimer* tmrClock;
};
