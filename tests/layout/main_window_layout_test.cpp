// SPDX-License-Identifier: MIT
#include "core/ui/main_window_layout.h"

#include <gtest/gtest.h>

namespace chromaset {
namespace {

MainWindowGeometry designSized(float width, float height) {
    MainWindowGeometry g = kMainWindowDesign;
    g.windowWidth = width;
    g.windowHeight = height;
    return g;
}

struct LayoutCase {
    const char* name;
    float width, height;          // the outer size the window has
    float laidWidth, laidHeight;  // after the rule
    float treeWidth, treeHeight;
    float rowTop;
    float nextLeft, cancelLeft, resetLeft;
};

void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, PlacesTreeAndBottomRow) {
    const LayoutCase& c = GetParam();
    const MainWindowGeometry g = layoutMainWindow(designSized(c.width, c.height));

    EXPECT_FLOAT_EQ(g.windowWidth, c.laidWidth);
    EXPECT_FLOAT_EQ(g.windowHeight, c.laidHeight);
    EXPECT_EQ(g.tree, (TwipsRect{120, 2040, c.treeWidth, c.treeHeight}));
    EXPECT_EQ(g.next, (TwipsRect{c.nextLeft, c.rowTop, 1200, 340}));
    EXPECT_EQ(g.cancel, (TwipsRect{c.cancelLeft, c.rowTop, 1200, 340}));
    EXPECT_EQ(g.reset, (TwipsRect{c.resetLeft, c.rowTop, 1200, 340}));
    EXPECT_EQ(g.sizeLabel, (TwipsRect{120, c.rowTop, 2655, 375}));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LayoutTable,
    ::testing::Values(
        // The design size: the width grows to its minimum, the height stays.
        LayoutCase{"DesignSize", 6255, 8310, 7000, 8310, 6730, 5025, 7290, 5650, 4330, 3010},
        // Each minimum on its own.
        LayoutCase{"MinimumHeight", 9000, 5000, 9000, 5000, 8730, 1715, 3980, 7650, 6330, 5010},
        LayoutCase{"HeightBelowMinimum", 9000, 1200, 9000, 5000, 8730, 1715, 3980, 7650, 6330,
                   5010},
        LayoutCase{"WidthBelowMinimum", 3000, 9000, 7000, 9000, 6730, 5715, 7980, 5650, 4330, 3010},
        LayoutCase{"BothBelowMinimum", 0, 0, 7000, 5000, 6730, 1715, 3980, 5650, 4330, 3010},
        // A wider window moves the row right by the same amount.
        LayoutCase{"Wider", 10000, 8310, 10000, 8310, 9730, 5025, 7290, 8650, 7330, 6010},
        LayoutCase{"Exact", 7000, 5000, 7000, 5000, 6730, 1715, 3980, 5650, 4330, 3010}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(MainWindowLayout, KeepsGapsOfTheDesignAcrossLayouts) {
    MainWindowGeometry g = designSized(6255, 8310);
    for (float width : {7000.f, 12345.f, 8000.f, 7000.f, 20000.f}) {
        g.windowWidth = width;
        g = layoutMainWindow(g);
        EXPECT_FLOAT_EQ(g.next.left - (g.cancel.left + g.cancel.width), 120) << width;
        EXPECT_FLOAT_EQ(g.cancel.left - (g.reset.left + g.reset.width), 120) << width;
        EXPECT_FLOAT_EQ(g.next.left + g.next.width, g.tree.left + g.tree.width) << width;
    }
}

TEST(MainWindowLayout, RoundsTheMeasuredGapToAWholeNumber) {
    struct Case {
        float nextLeft;
        float cancelLeft, resetLeft;  // Next ends up at 5650 in a 7000-wide window
    };
    // Cancel's right edge is at 4680 in the design, so the gap measured is Next's left less
    // 4680, rounded half to even: 120.4 and 120.5 give 120, 121.5 gives 122, 119.6 gives 120.
    for (const Case& c :
         {Case{4800.4f, 4330, 3010}, Case{4800.5f, 4330, 3010}, Case{4801.5f, 4328, 3006},
          Case{4799.6f, 4330, 3010}, Case{4680, 4450, 3250}}) {
        MainWindowGeometry g = designSized(7000, 8310);
        g.next.left = c.nextLeft;
        const MainWindowGeometry laid = layoutMainWindow(g);
        EXPECT_FLOAT_EQ(laid.next.left, 5650) << c.nextLeft;
        EXPECT_FLOAT_EQ(laid.cancel.left, c.cancelLeft) << c.nextLeft;
        EXPECT_FLOAT_EQ(laid.reset.left, c.resetLeft) << c.nextLeft;
    }
}

TEST(MainWindowLayout, MovesOnlyTheTreeAndTheBottomRow) {
    MainWindowGeometry g = designSized(9000, 9000);
    g.tree.left = 300;  // a tree placed elsewhere keeps its left and top
    g.tree.top = 1000;
    g.next.width = 1500;  // and buttons keep their widths
    const MainWindowGeometry laid = layoutMainWindow(g);
    EXPECT_EQ(laid.tree, (TwipsRect{300, 1000, 8370, 6755}));
    EXPECT_EQ(laid.next, (TwipsRect{7170, 7980, 1500, 340}));
    EXPECT_EQ(laid.sizeLabel, (TwipsRect{300, 7980, 2655, 375}));
}

TEST(MainWindowLayout, LayingOutTwiceChangesNothing) {
    const MainWindowGeometry once = layoutMainWindow(kMainWindowDesign);
    EXPECT_EQ(layoutMainWindow(once), once);
}

}  // namespace
}  // namespace chromaset
