#include "statistics/HistoryChart.h"
#include "TestUtils.h"

#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// The columns of a rendering that hold a pixel of this colour.
QList<int> ColumnsOf(const QImage& image, const QColor& colour) {
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (QColor(image.pixel(x, y)) == colour) {
                columns.append(x);
                break;
            }
    return columns;
}

} // namespace

TEST(HistoryChart, BarsGrowWithTheirValuesAndTheGoalRunsAcross) {
    THistoryChart chart;
    chart.resize(400, 200);
    chart.SetBars({{"a", 0}, {"b", 100}, {"c", 50}, {"d", 0}});
    chart.SetGoalLine(75);
    const QColor bar = chart.palette().color(QPalette::Highlight);
    const QImage image = chart.grab().toImage().convertToFormat(QImage::Format_RGB32);

    // Only the second and third quarters of the plot hold bars.
    const QList<int> columns = ColumnsOf(image, bar);
    ASSERT_FALSE(columns.isEmpty());
    const int plotLeft = chart.BarAt(QPoint(columns.first(), 100)) == 1 ? columns.first() : -1;
    EXPECT_GE(plotLeft, 0);
    EXPECT_EQ(chart.BarAt(QPoint(columns.last(), 100)), 2);
    // The taller bar is twice the height of the other.
    auto height = [&](int x) {
        int h = 0;
        for (int y = 0; y < image.height(); ++y)
            h += QColor(image.pixel(x, y)) == bar;
        return h;
    };
    EXPECT_NEAR(double(height(columns.first())) / height(columns.last()), 2.0, 0.1);

    // The goal's dashed line spans the plot, bars and empty days alike.
    const QList<int> line = ColumnsOf(image, QColor(220, 40, 40));
    ASSERT_FALSE(line.isEmpty());
    EXPECT_LT(line.first(), columns.first());
    EXPECT_GT(line.last(), columns.last());

    chart.SetGoalLine(0);
    EXPECT_TRUE(
        ColumnsOf(chart.grab().toImage().convertToFormat(QImage::Format_RGB32), QColor(220, 40, 40))
            .isEmpty());
}

TEST(HistoryChart, NoBarUnderPointsOutsideThePlot) {
    THistoryChart chart;
    chart.resize(400, 200);
    EXPECT_EQ(chart.BarAt(QPoint(200, 100)), -1); // no bars
    chart.SetBars({{"a", 5}});
    EXPECT_EQ(chart.BarAt(QPoint(200, 100)), 0);
    EXPECT_EQ(chart.BarAt(QPoint(0, 100)), -1); // on the scale
}
