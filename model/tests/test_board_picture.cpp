#include "model/board_picture.h"

#include <gtest/gtest.h>

namespace ivora {

TEST(BoardPicture, MarkersAreDrawnInTheirColoursAndThePhotoIsKept) {
    QImage photo(400, 300, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    const QImage picture = draw_pin_markers(photo, {{QPointF(100, 100), "1", verdict_colour(Verdict::fail)},
                                                    {QPointF(300, 200), "", verdict_colour(Verdict::pass)}});
    ASSERT_EQ(picture.size(), photo.size());
    EXPECT_EQ(picture.pixelColor(100, 100), verdict_colour(Verdict::fail));
    EXPECT_EQ(picture.pixelColor(300, 200), verdict_colour(Verdict::pass));
    EXPECT_EQ(picture.pixelColor(10, 290), QColor(Qt::blue));
    EXPECT_EQ(photo.pixelColor(100, 100), QColor(Qt::blue)) << "the photo itself is not drawn on";
}

TEST(BoardPicture, WithoutPhotoTheCanvasSpansEveryMarker) {
    const QImage picture = draw_pin_markers(QImage(), {{QPointF(0, 0), "1", verdict_colour(Verdict::suspect)},
                                                       {QPointF(500, 80), "2", verdict_colour(Verdict::untested)}});
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(picture.width(), 500);
    EXPECT_GT(picture.height(), 80);
    EXPECT_EQ(picture.pixelColor(40, 40), verdict_colour(Verdict::suspect));
    EXPECT_EQ(picture.pixelColor(540, 120), verdict_colour(Verdict::untested));
}

}  // namespace ivora
