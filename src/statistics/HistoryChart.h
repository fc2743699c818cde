#pragma once

#include "settings/Settings.h"

#include <QList>
#include <QString>
#include <QWidget>

// A small bar chart of the words written per day or per week, with the goal
// drawn across it as a line. A few dozen bars need no chart library: the
// widget paints them itself. Hovering a bar tells its label and value.
class THistoryChart : public QWidget {
    Q_OBJECT
public:
    struct TBar {
        QString Label; // the day or week, as the tooltip and the axis show it
        qint64 Value = 0;
    };

    explicit THistoryChart(QWidget* parent = nullptr);

    const QList<TBar>& Bars() const { return FBars; }
    void SetBars(const QList<TBar>& bars);
    // The goal line's value; 0: no line.
    qint64 GoalLine() const { return FGoalLine; }
    void SetGoalLine(qint64 value);
    // The format of the numbers on the scale and in the tooltips.
    void SetNumberFormat(const TFormatSettings& format);
    // The bar under a point of the widget; -1 when none.
    int BarAt(const QPoint& point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Where the bars go, inside the axis labels.
    QRect PlotRect() const;
    // The value range shown: from at most 0 to at least the largest value.
    qint64 Low() const;
    qint64 High() const;
    int YOf(qint64 value, const QRect& plot) const;

    QList<TBar> FBars;
    qint64 FGoalLine = 0;
    TFormatSettings FFormat;
};
