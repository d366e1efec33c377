// Widget-free arithmetic of the IV-curve plot.
#include "views/plot_math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ivora {
namespace {

TEST(ClosedLoopPoints, RepeatsFirstPointAndDrawsMilliamperes) {
    const QVector<QPointF> points = closed_loop_points({-1.0, 0.0, 1.0}, {-0.002, 0.0, 0.002});
    ASSERT_EQ(points.size(), 4);
    EXPECT_EQ(points.back(), points.front());
    EXPECT_DOUBLE_EQ(points[2].x(), 1.0);
    EXPECT_DOUBLE_EQ(points[2].y(), 2.0);
    EXPECT_DOUBLE_EQ(points[0].y(), -2.0);
}

TEST(ClosedLoopPoints, EmptyAndUnequalSequences) {
    EXPECT_TRUE(closed_loop_points({}, {}).isEmpty());
    EXPECT_TRUE(closed_loop_points({1.0, 2.0}, {}).isEmpty());
    // Samples without a partner are left out rather than read past the end.
    EXPECT_EQ(closed_loop_points({1.0, 2.0, 3.0}, {0.001, 0.002}).size(), 3);
}

TEST(MinorStepFromTicks, SmallestRoundedGap) {
    struct Case {
        QList<double> ticks;
        double step;
    };
    const Case cases[] = {
        {{0.1, 0.2, 0.3, 0.4, 0.6, 0.7}, 0.1},  // the major tick 0.5 is missing from the list
        {{0.7, 0.1, 0.3, 0.2}, 0.1},            // order does not matter
        {{0.05, 0.1, 0.15000000001}, 0.05},     // gaps rounded to hundredths
        {{0.0, 0.004, 0.008}, 0.0},             // spacing below 0.005
        {{0.3}, 0.0},                           // fewer than two ticks
        {{}, 0.0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(minor_step_from_ticks(c.ticks), c.step) << c.ticks.size();
}

TEST(FindNearCursor, StrictWindowAndLastWins) {
    const std::pair<double, double> steps{0.1, 0.25};  // window 0.02 V by 0.05 mA
    const std::vector<QPointF> cursors{{0.0, 0.0}, {0.01, 0.0}, {1.0, 1.0}};
    EXPECT_EQ(find_near_cursor(cursors, {0.005, 0.0}, steps, 0.2), 1u);  // both near: the later one
    EXPECT_EQ(find_near_cursor(cursors, {-0.015, 0.0}, steps, 0.2), 0u);
    EXPECT_EQ(find_near_cursor(cursors, {1.0, 1.0}, steps, 0.2), 2u);
    EXPECT_FALSE(find_near_cursor(cursors, {0.0, 0.05}, steps, 0.2));  // on the window edge
    EXPECT_FALSE(find_near_cursor(cursors, {0.5, 0.5}, steps, 0.2));
    EXPECT_FALSE(find_near_cursor({}, {0.0, 0.0}, steps, 0.2));
    EXPECT_FALSE(find_near_cursor(cursors, {0.0, 0.0}, {0.0, 0.05}, 0.2));  // zero step finds nothing
}

TEST(CursorLabel, ShortestTextWithDecimalPoint) {
    EXPECT_EQ(cursor_label(1.5, -0.25), "1.5 В, -0.25 мА");
    EXPECT_EQ(cursor_label(0.0, 2.0), "0.0 В, 2.0 мА");
    EXPECT_EQ(cursor_label(round_to_hundredths(5.2249), round_to_hundredths(3.849)), "5.22 В, 3.85 мА");
}

}  // namespace
}  // namespace ivora
