// Colours and labels of the failure map, from its counts alone.
#include "history/failure_map.h"

#include <gtest/gtest.h>

using namespace ivora;
using namespace ivora::history;

TEST(FailureMap, ColourGrowsFromAmberToRedWithTheShareOfFailures) {
    EXPECT_EQ(failure_colour({0, 0, 0}), verdict_colour(Verdict::untested));
    EXPECT_EQ(failure_colour({0, 3, 5}), verdict_colour(Verdict::pass));  // suspect alone is no failure
    EXPECT_EQ(failure_colour({5, 0, 5}), verdict_colour(Verdict::fail));
    EXPECT_EQ(failure_colour({9, 0, 5}), verdict_colour(Verdict::fail));  // never beyond red
    const QColor rare = failure_colour({1, 0, 10}), often = failure_colour({7, 0, 10});
    EXPECT_NE(rare, verdict_colour(Verdict::pass));
    EXPECT_GT(rare.green(), often.green());
    EXPECT_GT(often.green(), verdict_colour(Verdict::fail).green());
}

TEST(FailureMap, OneMarkerPerPinLabelledWhenItFailed) {
    const Board board({Element({Pin(1, 2), Pin(3, 4)}), Element({Pin(5, 6)})});
    const std::vector<PinMarker> markers = failure_markers(board, {{2, {3, 1, 4}}, {0, {0, 1, 4}}, {7, {1, 0, 1}}});
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[2].position, QPointF(5, 6));
    EXPECT_EQ(markers[2].label, "2: 3/4");
    EXPECT_EQ(markers[2].colour, failure_colour({3, 1, 4}));
    EXPECT_TRUE(markers[0].label.isEmpty());
    EXPECT_EQ(markers[1].colour, verdict_colour(Verdict::untested));
}
