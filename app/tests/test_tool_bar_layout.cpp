// The tool bars' placement on a table of widths.
#include "app/tool_bar_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace ivora {
namespace {

// One letter per bar: "T" texts beside the icons, "i" icons only; "|" before
// a bar that starts a new row.
std::string placement_text(const std::vector<ToolBarPlacement>& placements) {
    std::string text;
    for (const ToolBarPlacement& placement : placements) {
        if (placement.new_row) text += '|';
        text += placement.texts ? 'T' : 'i';
    }
    return text;
}

TEST(ToolBarLayout, TextsGoBesideIconsInOrderWhileTheRowFitsAndBarsWrapOnlyWhenIconsDoNot) {
    // Icons only 100 + 50 + 80 = 230; with texts 180, 120 and 90.
    const std::vector<ToolBarWidths> bars = {{100, 180}, {50, 120}, {80, 90}};
    struct Case {
        int width;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {2000, "TTT"},   // everything with texts
        {390, "TTT"},    // exactly the width with all texts
        {389, "TTi"},    // the last bar's texts no longer fit
        {380, "TTi"},    // 180 + 120 + 80
        {379, "Tii"},    // then the second's
        {310, "Tii"},    // 180 + 50 + 80
        {309, "iii"},    // then none
        {230, "iii"},    // exactly the icons: one row, no texts
        {229, "ii|i"},   // the third bar wraps
        {150, "ii|i"},   // 100 + 50 still in the first row
        {149, "i|ii"},   // the second bar starts a row, the third still fits beside it
        {129, "i|i|i"},  // 50 + 80 no longer
        {60, "i|i|i"},   // a bar wider than the window keeps a row of its own
        {0, "i|i|i"},    // no room at all
    };
    for (const Case& c : cases) EXPECT_EQ(placement_text(place_tool_bars(c.width, bars)), c.expected) << c.width;
}

TEST(ToolBarLayout, AWideBarStopsTheTextsOfTheBarsAfterIt) {
    // The second bar's texts do not fit; the third's would, but texts go in order.
    const std::vector<ToolBarWidths> bars = {{50, 60}, {50, 500}, {50, 60}};
    EXPECT_EQ(placement_text(place_tool_bars(200, bars)), "Tii");
}

}  // namespace
}  // namespace ivora
