// The paragraph heights' tree against plain running sums.
#include "editor/ColumnLayout.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Heights in quarters of a pixel: sums of them are exact in a double, so the
// tree and the running sums must agree to the last bit.
double RandomHeight(QRandomGenerator& random) {
    // Now and then an empty paragraph's zero.
    return random.bounded(10) == 0 ? 0.0 : random.bounded(1, 400) / 4.0;
}

std::vector<double> RandomHeights(QRandomGenerator& random, int count) {
    std::vector<double> heights;
    for (int i = 0; i < count; ++i)
        heights.push_back(RandomHeight(random));
    return heights;
}

// The index whose span [sum before it, sum through it) holds y: how many
// paragraphs end at or above y; 0 for y <= 0, the last one past the end.
int PlainIndexAt(const std::vector<double>& heights, double y) {
    if (heights.empty() || y <= 0)
        return 0;
    int index = 0;
    double end = 0;
    for (const double height : heights) {
        end += height;
        if (end > y)
            break;
        ++index;
    }
    return std::min(index, int(heights.size()) - 1);
}

void ExpectSameAsRunningSums(const TBlockHeights& tree, const std::vector<double>& heights,
                             const std::vector<bool>& exact) {
    ASSERT_EQ(tree.Count(), int(heights.size()));
    double sum = 0;
    for (int i = 0; i < tree.Count(); ++i) {
        ASSERT_EQ(tree.Before(i), sum) << "before " << i;
        ASSERT_EQ(tree.At(i), heights[size_t(i)]) << "at " << i;
        ASSERT_EQ(tree.Exact(i), exact[size_t(i)]) << "exact " << i;
        sum += heights[size_t(i)];
    }
    ASSERT_EQ(tree.Before(tree.Count()), sum);
    ASSERT_EQ(tree.Total(), sum);
    // Every boundary, a point inside each span, and both ends beyond.
    std::vector<double> ys = {-1, 0, sum, sum + 1};
    double top = 0;
    for (const double height : heights) {
        ys.push_back(top);
        ys.push_back(top + height / 2);
        top += height;
    }
    for (const double y : ys)
        ASSERT_EQ(tree.IndexAt(y), PlainIndexAt(heights, y)) << "y " << y;
}

} // namespace

TEST(BlockHeights, Table) {
    struct Case {
        std::vector<double> Heights;
        double Y;
        int Index;
    };
    const std::vector<Case> cases = {
        {{}, 5, 0},
        {{10}, -3, 0},
        {{10}, 0, 0},
        {{10}, 9.75, 0},
        {{10}, 10, 0}, // past the end: the last one
        {{10, 20, 30}, 10, 1},
        {{10, 20, 30}, 29.75, 1},
        {{10, 20, 30}, 30, 2},
        {{10, 20, 30}, 1000, 2},
        {{10, 0, 0, 5}, 10, 3}, // empty paragraphs hold no y
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 44.5, 8},
    };
    for (const Case& c : cases) {
        TBlockHeights tree;
        tree.Assign(c.Heights);
        EXPECT_EQ(tree.IndexAt(c.Y), c.Index) << "y " << c.Y << " in " << c.Heights.size();
        ExpectSameAsRunningSums(tree, c.Heights, std::vector<bool>(c.Heights.size(), false));
    }
}

TEST(BlockHeights, RandomEditsAgreeWithRunningSums) {
    QRandomGenerator random(20261217);
    for (int round = 0; round < 40; ++round) {
        std::vector<double> heights = RandomHeights(random, random.bounded(0, 70));
        std::vector<bool> exact(heights.size(), false);
        TBlockHeights tree;
        tree.Assign(heights);
        ExpectSameAsRunningSums(tree, heights, exact);
        for (int step = 0; step < 60; ++step) {
            const int count = int(heights.size());
            const int kind = random.bounded(4);
            if (kind < 2 && count > 0) {
                // One height changes, measured or estimated.
                const int index = random.bounded(count);
                const double height = RandomHeight(random);
                if (kind == 0) {
                    tree.SetExact(index, height);
                    exact[size_t(index)] = true;
                } else {
                    tree.Set(index, height);
                }
                heights[size_t(index)] = height;
            } else {
                // A run of paragraphs is replaced by as many, fewer or more.
                const int first = random.bounded(count + 1);
                const int removed = random.bounded(count - first + 1);
                const int added = kind == 2 ? removed : random.bounded(0, 6);
                const bool laidOut = random.bounded(2) == 1;
                const std::vector<double> replacement = RandomHeights(random, added);
                tree.Splice(first, removed, replacement, laidOut);
                heights.erase(heights.begin() + first, heights.begin() + first + removed);
                heights.insert(heights.begin() + first, replacement.begin(), replacement.end());
                exact.erase(exact.begin() + first, exact.begin() + first + removed);
                exact.insert(exact.begin() + first, replacement.size(), laidOut);
            }
            ExpectSameAsRunningSums(tree, heights, exact);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}
