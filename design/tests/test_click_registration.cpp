// Registration by clicks: a plan found on a retaken photo (turned, scaled and
// shifted) by clicks where its pins lie, with the residual in px and mm;
// clicks without a chosen pin or off the photo place nothing.
#include "design/click_registration.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ivora;
using namespace ivora::design;

namespace {

// Four pins 100 px apart on the old picture, which shows 10 px per mm.
Board plan() {
    Board board({Element({Pin(100, 100), Pin(300, 100), Pin(300, 250)}, std::string("U1")),
                 Element({Pin(120, 260)}, std::string("R1"))});
    board.pixels_per_mm = 10;
    return board;
}

// The retaken photo: turned by 30 degrees, 1.5 times larger, shifted.
Point retaken(const Pin& pin) {
    const double turn = 3.14159265358979 / 6, scale = 1.5;
    return {scale * (std::cos(turn) * pin.x - std::sin(turn) * pin.y) + 400,
            scale * (std::sin(turn) * pin.x + std::cos(turn) * pin.y) + 50};
}

}  // namespace

TEST(ClickRegistration, PinsClickedOnTheRetakenPhotoFitItsTransform) {
    const Board board = plan();
    ClickRegistration registration(board, QSize(1000, 900));
    EXPECT_EQ(registration.pin_name(3), "R1.1");
    EXPECT_TRUE(registration.status_text().startsWith("Точек на фото: 0"));

    EXPECT_FALSE(registration.click({10, 10})) << "no pin chosen";
    registration.choose(0);
    EXPECT_FALSE(registration.click({-1, 10})) << "left of the photo";
    EXPECT_FALSE(registration.click({500, 900})) << "below it";
    EXPECT_EQ(registration.chosen(), 0u) << "a click off the photo keeps the choice";
    // Pin 0 first clicked a little off, then again where it is.
    ASSERT_TRUE(registration.click({405, 300}));
    EXPECT_FALSE(registration.chosen());
    registration.choose(0);
    ASSERT_TRUE(registration.click(retaken(board.elements[0].pins[0])));
    EXPECT_EQ(registration.points().size(), 1u);
    EXPECT_FALSE(registration.fit());

    registration.choose(1);
    ASSERT_TRUE(registration.click(retaken(board.elements[0].pins[1])));
    ASSERT_TRUE(registration.fit());
    EXPECT_NEAR(registration.fit()->transform.scale(), 1.5, 1e-9);
    EXPECT_NEAR(registration.fit()->residual_px, 0, 1e-9);
    EXPECT_NEAR(registration.fit()->residual_mm, 0, 1e-9);
    EXPECT_TRUE(registration.status_text().contains("сдвиг, поворот, масштаб"))
        << registration.status_text().toStdString();

    // A third pin: an affine fit; a fourth clicked 3 px off, told in px and
    // in mm of the new photo (15 px per mm).
    registration.choose(2);
    ASSERT_TRUE(registration.click(retaken(board.elements[0].pins[2])));
    EXPECT_NEAR(registration.fit()->residual_px, 0, 1e-9);
    EXPECT_TRUE(registration.status_text().contains("аффинное"));
    registration.choose(3);
    Point off = retaken(board.elements[1].pins[0]);
    off.first += 3;
    ASSERT_TRUE(registration.click(off));
    ASSERT_TRUE(registration.fit());
    EXPECT_GT(registration.fit()->residual_px, 0.5);
    EXPECT_NEAR(registration.fit()->residual_mm, registration.fit()->residual_px / 15, 0.001);
    EXPECT_TRUE(registration.status_text().contains("мм")) << registration.status_text().toStdString();

    registration.undo_point();
    EXPECT_EQ(registration.points().size(), 3u);
    EXPECT_NEAR(registration.fit()->residual_px, 0, 1e-9);
    registration.undo_point();
    registration.undo_point();
    EXPECT_FALSE(registration.fit());
    EXPECT_THROW(registration.choose(4), LookupError);
}

TEST(ClickRegistration, PointsOnOneSpotFitNothingAndAnUnscaledPlanHasNoMillimetres) {
    Board board = plan();
    board.pixels_per_mm.reset();
    ClickRegistration registration(board, QSize(1000, 900));
    for (std::size_t pin : {0, 1}) {
        registration.choose(pin);
        registration.click({200, 200});
    }
    EXPECT_FALSE(registration.fit());
    EXPECT_TRUE(registration.status_text().contains("близко")) << registration.status_text().toStdString();
    registration.undo_point();
    registration.choose(1);
    registration.click({400, 200});
    ASSERT_TRUE(registration.fit());
    EXPECT_TRUE(std::isnan(registration.fit()->residual_mm));
    EXPECT_FALSE(registration.status_text().contains("мм"));
}
