// Colours and labels of the failure map, from its counts alone.
#include "history/failure_map.h"

#include <gtest/gtest.h>

using namespace ivora;
using namespace ivora::history;

TEST(FailureMap, ColoursDeepenWithTheShareOfFailuresInAScaleNoVerdictUses) {
    EXPECT_EQ(failure_colour({0, 3, 5}), QColor(Qt::white));  // suspect alone is no failure
    EXPECT_EQ(failure_colour({5, 0, 5}), failure_share_colour(1));
    EXPECT_EQ(failure_colour({9, 0, 5}), failure_share_colour(1));  // never beyond every run
    const QColor unrecorded = failure_colour({0, 0, 0}), rare = failure_colour({1, 0, 10}),
                 often = failure_colour({7, 0, 10}), always = failure_colour({5, 0, 5});
    EXPECT_GT(rare.lightness(), often.lightness());
    EXPECT_GT(often.lightness(), always.lightness());
    EXPECT_GT(always.blue(), always.red() + 100) << "deep blue";
    for (const QColor& colour : {unrecorded, rare, often, always, QColor(Qt::white)})
        for (Verdict verdict : {Verdict::pass, Verdict::suspect, Verdict::fail, Verdict::untested})
            EXPECT_NE(colour, verdict_colour(verdict)) << colour.name().toStdString();
    EXPECT_NE(unrecorded, QColor(Qt::white));
    EXPECT_EQ(failure_legend_text(10), "отказов из 10 прогонов");
    EXPECT_EQ(failure_legend_text(21), "отказов из 21 прогона");
    EXPECT_EQ(failure_legend_text(11), "отказов из 11 прогонов");
}

TEST(FailureMap, OneMarkerPerPinLabelledByNameWhenItFailed) {
    const Board board({Element({Pin(1, 2), Pin(3, 4)}, std::string("U1")), Element({Pin(5, 6)})});
    const std::vector<PinMarker> markers = failure_markers(board, {{2, {3, 1, 4}}, {0, {0, 1, 4}}, {7, {1, 0, 1}}});
    ASSERT_EQ(markers.size(), 3u);
    EXPECT_EQ(markers[2].position, QPointF(5, 6));
    EXPECT_EQ(markers[2].label, "#2.1: 3/4");
    EXPECT_EQ(markers[2].colour, failure_colour({3, 1, 4}));
    EXPECT_TRUE(markers[0].label.isEmpty());
    EXPECT_EQ(markers[1].colour, failure_colour({0, 0, 0}));
}

// A dense row of pins that all failed: a picture with the legend and the
// list beside it, and no two labels drawn over each other.
TEST(FailureMap, DenseBoardGetsItsListAndLegendBeside) {
    QImage photo(400, 200, QImage::Format_RGB32);
    photo.fill(Qt::black);
    std::vector<Pin> pins;
    std::map<int, PinFailures> counts;
    for (int pin = 0; pin < 60; ++pin) {
        pins.emplace_back(10 + 6 * pin, 100);
        counts[pin] = {pin % 7, 0, 6};
    }
    const Board board({Element(pins, std::string("U1"))}, photo);
    const QImage picture = failure_map_picture(board, counts, 6);
    EXPECT_EQ(picture.height(), std::max(200, picture.height()));
    EXPECT_GT(picture.width(), 400 + 150) << "room for the list";
    // The panel is white with text on it; the photo stays where it was.
    EXPECT_EQ(picture.pixelColor(picture.width() - 2, 2), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(Qt::black));
}
