/*
 * Paints a bar chart of FBars on a vertical scale from Low() to High(). Both bounds are recomputed
 * from the bars and the goal line on every paint, hit test and layout. PlotRect takes the plot
 * area from the font and the width of the top scale label, and YOf maps values to pixels. BarAt
 * repeats paintEvent's column layout so that tooltips match the painted bars. Each setter stores
 * its value and calls update to schedule a repaint.
 */
#include "statistics/HistoryChart.h"

#include "statistics/InfoText.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

THistoryChart::THistoryChart(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole rectangle with the Base colour, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void THistoryChart::SetBars(const QList<TBar>& bars) {
    FBars = bars;
    update();
}

void THistoryChart::SetNumberFormat(const TFormatSettings& format) {
    FFormat = format;
    update();
}

void THistoryChart::SetGoalLine(qint64 value) {
    // A negative value is clamped to 0, which means no line.
    FGoalLine = std::max<qint64>(0, value);
    update();
}

QSize THistoryChart::sizeHint() const {
    return {480, 200};
}

QSize THistoryChart::minimumSizeHint() const {
    return {200, 100};
}

qint64 THistoryChart::Low() const {
    // Keeping Low at 0 or below keeps the zero axis inside the range.
    qint64 low = 0; // a day of more words removed than added goes below the axis
    for (const TBar& bar : FBars)
        low = std::min(low, bar.Value);
    return low;
}

qint64 THistoryChart::High() const {
    qint64 high = FGoalLine;
    for (const TBar& bar : FBars)
        high = std::max(high, bar.Value);
    // Some room above the highest bar; an empty chart still has a scale.
    return std::max<qint64>(high + high / 10, 10);
}

QRect THistoryChart::PlotRect() const {
    const QFontMetrics metrics(font());
    // The scale is as wide as the High label plus 8 pixels. The top margin is half a line so the
    // top label is not clipped, and the bottom margin leaves room for the date labels.
    const int scaleWidth = metrics.horizontalAdvance(FormatNumber(double(High()), FFormat)) + 8;
    return rect().adjusted(scaleWidth, metrics.height() / 2 + 2, -6, -(metrics.height() + 6));
}

int THistoryChart::YOf(qint64 value, const QRect& plot) const {
    const double span = double(High() - Low());
    // A linear map from Low at plot.bottom() up to High. For example, with Low 0, High 110 and a
    // height of 220, the value 55 lands 110 pixels above the bottom.
    return plot.bottom() - int((double(value - Low()) / span) * plot.height());
}

int THistoryChart::BarAt(const QPoint& point) const {
    const QRect plot = PlotRect();
    if (FBars.isEmpty() || point.x() < plot.left() || point.x() > plot.right())
        return -1;
    // The columns as paintEvent lays them.
    const double step = double(plot.width()) / FBars.size();
    for (qsizetype i = 0; i < FBars.size(); ++i)
        if (point.x() < plot.left() + int((i + 1) * step))
            return int(i);
    return int(FBars.size()) - 1;
}

void THistoryChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    const QRect plot = PlotRect();
    const QFontMetrics metrics(font());
    const QColor text = colours.color(QPalette::Text);

    // The scale: zero and the top of the range.
    const int zero = YOf(0, plot);
    painter.setPen(text);
    for (qint64 value : {qint64(0), High()}) {
        const QString label = FormatNumber(double(value), FFormat);
        const int y = YOf(value, plot);
        painter.drawText(QRect(0, y - metrics.height() / 2, plot.left() - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter.drawLine(plot.left(), zero, plot.right(), zero);

    if (!FBars.isEmpty()) {
        const double step = double(plot.width()) / FBars.size();
        // The gap is one fifth of the column, at least 1 pixel, when a column is 6 pixels or
        // wider; a 16-pixel column gets a gap of 3. Narrower columns get no gap.
        const int gap = step >= 6 ? std::max(1, int(step / 5)) : 0;
        const QColor barColour = colours.color(QPalette::Highlight);
        for (qsizetype i = 0; i < FBars.size(); ++i) {
            const int left = plot.left() + int(i * step);
            const int right = plot.left() + int((i + 1) * step) - gap;
            const int y = YOf(FBars[i].Value, plot);
            // A bar with no height is skipped. Otherwise the rectangle runs between the bar's y
            // and the zero line, so a negative bar hangs below the axis.
            if (y == zero)
                continue;
            // right - 1 is kept at or beyond left, so even a 1-pixel column paints.
            painter.fillRect(QRect(QPoint(left, std::min(y, zero)),
                                   QPoint(std::max(left, right - 1), std::max(y, zero) - 1)),
                             barColour);
        }
        // The first and the last label under the axis.
        const int labelTop = plot.bottom() + 4;
        painter.setPen(text);
        painter.drawText(QRect(plot.left(), labelTop, plot.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop, FBars.first().Label);
        painter.drawText(QRect(plot.left(), labelTop, plot.width(), metrics.height()),
                         Qt::AlignRight | Qt::AlignTop, FBars.last().Label);
    }

    if (FGoalLine > 0) {
        QPen pen(QColor(220, 40, 40), 2, Qt::DashLine);
        painter.setPen(pen);
        // The line's label is drawn at its own height on the scale, in the line's colour.
        const int y = YOf(FGoalLine, plot);
        painter.drawLine(plot.left(), y, plot.right(), y);
        // Its value on the scale, in its colour.
        painter.drawText(QRect(0, y - metrics.height() / 2, plot.left() - 4, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter,
                         FormatNumber(double(FGoalLine), FFormat));
    }
}

bool THistoryChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int bar = BarAt(help->pos());
        // A tooltip is shown for the bar under the pointer and hidden anywhere else; the event is
        // consumed in both cases.
        if (bar >= 0)
            QToolTip::showText(help->globalPos(),
                               FBars[bar].Label + QStringLiteral(": ") +
                                   FormatNumber(double(FBars[bar].Value), FFormat),
                               this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
