/*
 * Renders the status bar widget to images and finds text by its colour to check the layout. The
 * statistics start at the left margin and the file name, with its modified mark, sits at the
 * right. The clock at the far right pushes the name left, an important message replaces the name
 * in the alert colour, and a goal box follows the statistics. TFixedClock pins the program clock
 * before the bar is built, so the clock text is known in advance. The setter test counts paint
 * events to show that setting an unchanged value causes no repaint.
 */
#include "statistics/PanelStats.h"
#include "TestUtils.h"
#include "base/Clock.h"

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Colours far apart from each other, so IsWhite and IsRed can tell normal text, alert text and
// background apart.
const QColor Background(0, 0, 64);
const QColor Normal(255, 255, 255);
const QColor Alert(255, 0, 0);

// Counts the paint events a widget receives.
class TPaintCounter : public QObject {
public:
    int Paints = 0;
    // Counts paint events and returns false, so the widget still handles every event and painting
    // is not changed by counting.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

// Where text of one colour lies in a rendering of the bar.
struct TInk {
    // Bounding box of matching pixels, left at -1 until the first match; Pixels counts the
    // matches.
    int Left = -1, Right = -1, Top = -1, Bottom = -1;
    int Pixels = 0;
    bool Found() const { return Pixels > 0; }
};

bool IsWhite(QRgb p) {
    // Thresholds instead of exact colours, since anti-aliased glyph edges blend into the dark
    // background.
    return qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) > 150;
}
bool IsRed(QRgb p) {
    return qRed(p) > 150 && qGreen(p) < 80 && qBlue(p) < 110;
}

// Scans columns from fromX up to but not including toX; a negative toX means the full width. Left
// and Top are set on the first match and only lowered after that, while Right and Bottom are only
// raised.
TInk FindInk(const QImage& image, const std::function<bool(QRgb)>& is, int fromX = 0,
             int toX = -1) {
    if (toX < 0)
        toX = image.width();
    TInk ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < toX; ++x)
            if (is(image.pixel(x, y))) {
                if (!ink.Found() || x < ink.Left)
                    ink.Left = x;
                if (!ink.Found() || y < ink.Top)
                    ink.Top = y;
                ink.Right = std::max(ink.Right, x);
                ink.Bottom = std::max(ink.Bottom, y);
                ++ink.Pixels;
            }
    return ink;
}

// The program's clock stands still while a test runs (from before the bar is made).
struct TFixedClock {
    // Pins the clock at 13:45:07 so that Clock() reads a known time; the destructor sets a null
    // QDateTime when the test ends.
    TFixedClock() { Clock::SetNowForTesting(QDateTime(QDate(2024, 3, 5), QTime(13, 45, 7))); }
    ~TFixedClock() { Clock::SetNowForTesting(QDateTime()); }
};

class PanelStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A named font at a fixed size keeps glyph widths and the bar height predictable.
        Bar.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        Bar.SetBackgroundColor(Background);
        Bar.SetNormalColor(Normal);
        Bar.SetImportantColor(Alert);
        // The height comes from BarHeight, so the whole bar is rendered at its own height; the
        // 600-pixel width leaves room for text in both halves.
        Bar.resize(600, Bar.BarHeight());
    }

    QImage Render() { return Bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Declared before Bar, so the clock is pinned before the bar is built and released only after
    // the bar is destroyed.
    TFixedClock FixedClock;
    TPanelStats Bar;
};

TEST_F(PanelStatsTest, StartsWithMarginTenClockShownAndTheTimeOfTheClock) {
    EXPECT_EQ(Bar.Margin(), 10);
    EXPECT_TRUE(Bar.ClockVisible());
    EXPECT_EQ(Bar.Clock(), "13:45:07"); // the default long time format
    EXPECT_TRUE(Bar.testAttribute(Qt::WA_OpaquePaintEvent));
}

TEST_F(PanelStatsTest, HeightFollowsTheFont) {
    // The bar height is the font's line height plus 13 pixels, and it is worked out again when the
    // font changes.
    const int small = QFontMetrics(Bar.font()).height() + 13;
    EXPECT_EQ(Bar.BarHeight(), small);
    EXPECT_EQ(Bar.height(), small);

    Bar.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
    const int large = QFontMetrics(Bar.font()).height() + 13;
    // Makes sure the larger font really changes the height, so a stale value cannot pass.
    EXPECT_GT(large, small + 10);
    EXPECT_EQ(Bar.BarHeight(), large);
    EXPECT_EQ(Bar.height(), large);
    EXPECT_EQ(Bar.sizeHint().height(), large);
}

TEST_F(PanelStatsTest, PaintsStatisticsLeftAndNameRightOnTheBackground) {
    Bar.SetClockVisible(false);
    Bar.SetStatistics(QStringLiteral("Words: 1,234"));
    Bar.SetFileName(QStringLiteral("story.txt"));
    const QImage image = Render();

    // The background everywhere but the text.
    EXPECT_EQ(QColor(image.pixel(0, 0)), Background);
    EXPECT_EQ(QColor(image.pixel(image.width() - 1, image.height() - 1)), Background);
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, image.height() / 2)), Background);

    // Splitting at the middle separates the left-aligned statistics from the right-aligned name.
    const int mid = image.width() / 2;
    const TInk left = FindInk(image, IsWhite, 0, mid);
    const TInk right = FindInk(image, IsWhite, mid);
    ASSERT_TRUE(left.Found());
    ASSERT_TRUE(right.Found());
    // The statistics begin at the margin, the name ends at the right margin.
    EXPECT_NEAR(left.Left, 10, 3);
    EXPECT_NEAR(right.Right, image.width() - 10, 3);
    // Vertically centred.
    EXPECT_NEAR(left.Top, image.height() - 1 - left.Bottom, 4);
    EXPECT_FALSE(FindInk(image, IsRed).Found());
}

TEST_F(PanelStatsTest, ModifiedMarkWidensTheNameToTheLeft) {
    Bar.SetClockVisible(false);
    Bar.SetFileName(QStringLiteral("story.txt"));
    const TInk plain = FindInk(Render(), IsWhite);
    Bar.SetFileModified(true);
    const TInk marked = FindInk(Render(), IsWhite);
    ASSERT_TRUE(plain.Found());
    // The mark goes in front of the name, so the right edge stays put and the left edge moves by
    // the width of one "*".
    EXPECT_EQ(marked.Right, plain.Right);
    const int starWidth = QFontMetrics(Bar.font()).horizontalAdvance(QStringLiteral("*"));
    EXPECT_NEAR(plain.Left - marked.Left, starWidth, 2);
}

TEST_F(PanelStatsTest, ClockAtTheRightEdgeMovesTheNameLeft) {
    Bar.SetFileName(QStringLiteral("story.txt"));
    Bar.SetClockVisible(false);
    const TInk withoutClock = FindInk(Render(), IsWhite);
    Bar.SetClockVisible(true);
    const QImage image = Render();
    const TInk all = FindInk(image, IsWhite);
    ASSERT_TRUE(all.Found());
    EXPECT_NEAR(all.Right, image.width() - 10, 3); // the clock now ends at the margin

    const QFontMetrics metrics(Bar.font());
    const int clockWidth = metrics.horizontalAdvance(Bar.Clock());
    // The name ends a margin before the clock.
    const TInk name = FindInk(image, IsWhite, 0, image.width() - 10 - clockWidth);
    ASSERT_TRUE(name.Found());
    // The name moves left by the clock's width plus one margin.
    EXPECT_NEAR(name.Right, withoutClock.Right - clockWidth - 10, 3);
}

TEST_F(PanelStatsTest, ImportantMessageHidesTheNameInItsOwnColour) {
    Bar.SetClockVisible(false);
    Bar.SetFileName(QStringLiteral("story.txt"));
    Bar.SetFileModified(true);
    Bar.SetImportant(QStringLiteral("Alarm stopped"));
    QImage image = Render();
    const TInk alert = FindInk(image, IsRed);
    ASSERT_TRUE(alert.Found());
    EXPECT_NEAR(alert.Right, image.width() - 10, 3);
    // The message takes the name's place, and the modified mark is not drawn either.
    EXPECT_FALSE(FindInk(image, IsWhite).Found()); // neither name nor mark

    // An empty message brings the name back in the normal colour.
    Bar.SetImportant(QString());
    image = Render();
    EXPECT_FALSE(FindInk(image, IsRed).Found());
    EXPECT_TRUE(FindInk(image, IsWhite).Found());
}

TEST_F(PanelStatsTest, ClockFollowsTheTimeFormatAndTheTimer) {
    TFormatSettings format;
    format.LongTimeFormat = QStringLiteral("h:mm AP");
    format.Locale = QLocale(QLocale::English, QLocale::UnitedStates);
    Bar.SetTimeFormat(format);
    // A new format changes the clock text right away, not on the next tick.
    EXPECT_EQ(Bar.Clock(), "1:45 PM"); // at once

    format.LongTimeFormat = QStringLiteral("HH.mm.ss");
    Bar.SetTimeFormat(format);
    EXPECT_EQ(Bar.Clock(), "13.45.07");
    // Moves the pinned time two seconds on; the bar's timer must show it within three seconds.
    Clock::AdvanceForTesting(2000);
    EXPECT_EVENTUALLY(Bar.Clock() == "13.45.09", 3000);
}

TEST_F(PanelStatsTest, SettersRepaintOnlyOnARealChange) {
    Bar.SetStatistics(QStringLiteral("Words: 1"));
    Bar.SetFileName(QStringLiteral("a.txt"));
    Bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar));
    TPaintCounter counter;
    Bar.installEventFilter(&counter);
    // Settled means no paint arrives within 150 ms; it is retried until the paints from the first
    // show are over.
    auto settled = [&] {
        counter.Paints = 0;
        return !QTest::qWaitFor([&] { return counter.Paints > 0; }, 150);
    };
    ASSERT_EVENTUALLY(settled(), 2000);

    // The same values again: no paint. The clock is fixed, so its timer sets
    // the same text too.
    const std::function<void()> same[] = {
        [&] { Bar.SetStatistics(QStringLiteral("Words: 1")); },
        [&] { Bar.SetFileName(QStringLiteral("a.txt")); },
        [&] { Bar.SetImportant(QString()); },
        [&] { Bar.SetFileModified(false); },
        [&] { Bar.SetClockVisible(true); },
        [&] { Bar.SetMargin(10); },
        [&] { Bar.SetBackgroundColor(Background); },
        [&] { Bar.SetNormalColor(Normal); },
        [&] { Bar.SetImportantColor(Alert); },
        [&] { Bar.SetClock(Bar.Clock()); },
        [&] { Bar.UpdateClock(); },
    };
    for (const auto& set : same)
        set();
    // The wait is much longer than the 150 ms settle window, so a late repaint from any of the
    // calls above would still be counted.
    EXPECT_FALSE(QTest::qWaitFor([&] { return counter.Paints > 0; }, 1300))
        << counter.Paints << " paints without a change";

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"Statistics", [&] { Bar.SetStatistics(QStringLiteral("Words: 2")); }},
        {"FileName", [&] { Bar.SetFileName(QStringLiteral("b.txt")); }},
        {"Important", [&] { Bar.SetImportant(QStringLiteral("!")); }},
        {"FileModified", [&] { Bar.SetFileModified(true); }},
        {"ClockVisible", [&] { Bar.SetClockVisible(false); }},
        {"Margin", [&] { Bar.SetMargin(4); }},
        {"BackgroundColor", [&] { Bar.SetBackgroundColor(Qt::darkGreen); }},
        {"NormalColor", [&] { Bar.SetNormalColor(Qt::yellow); }},
        {"ImportantColor", [&] { Bar.SetImportantColor(Qt::magenta); }},
        {"Clock", [&] { Bar.SetClock(QStringLiteral("0:00")); }},
    };
    // Paints are reset before each change so every setter is checked on its own; each change
    // starts from the state the one before it left.
    for (const auto& [name, set] : changes) {
        counter.Paints = 0;
        set();
        EXPECT_EVENTUALLY(counter.Paints > 0, 2000) << name;
    }
}

} // namespace

TEST_F(PanelStatsTest, GoalBoxFollowsTheStatisticsInTheAlertsColourOnceMet) {
    Bar.SetClockVisible(false);
    Bar.SetStatistics(QStringLiteral("Words: 1,234"));
    const QImage plain = Render();
    const TInk statistics = FindInk(plain, IsWhite);
    ASSERT_TRUE(statistics.Found());

    // The goal is given as its text and a met flag. While unmet it is drawn in the normal colour,
    // four spaces after the statistics, so the white ink reaches past them.
    Bar.SetGoal({QStringLiteral("Today: 620 / 1,000"), false});
    QImage image = Render();
    TInk all = FindInk(image, IsWhite);
    const QFontMetrics metrics(Bar.font());
    // Four spaces after the statistics line, in the normal colour while not met.
    EXPECT_NEAR(all.Left, statistics.Left, 1);
    EXPECT_GT(all.Right, statistics.Right + metrics.horizontalAdvance(QStringLiteral("    ")));
    EXPECT_FALSE(FindInk(image, IsRed).Found());

    Bar.SetGoal({QStringLiteral("Today: 1,020 / 1,000"), true});
    image = Render();
    const TInk met = FindInk(image, IsRed);
    ASSERT_TRUE(met.Found());
    // Once met, the goal is drawn in the important colour to the right of the statistics, which
    // stay white.
    EXPECT_GT(met.Left, statistics.Right);
    EXPECT_EQ(FindInk(image, IsWhite).Right, statistics.Right); // the line stays white

    // An empty goal removes the box, leaving only the statistics.
    Bar.SetGoal({});
    image = Render();
    EXPECT_FALSE(FindInk(image, IsRed).Found());
    EXPECT_EQ(FindInk(image, IsWhite).Right, statistics.Right);
}

TEST_F(PanelStatsTest, GoalBoxWithoutStatisticsStartsAtTheMargin) {
    Bar.SetClockVisible(false);
    // With no statistics, the goal box starts at the left margin instead of after a separator.
    Bar.SetGoal({QStringLiteral("Today: 12 / 10"), true});
    const TInk met = FindInk(Render(), IsRed);
    ASSERT_TRUE(met.Found());
    EXPECT_NEAR(met.Left, 10, 3);
}
