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

// Pins 8 pixels apart with long labels: each label that is drawn covers no
// marker and no other label, and stays on the picture; the first in
// priority always finds a place.
TEST(BoardPicture, LabelsOfADenseBoardNeverOverlap) {
    const QSize size(300, 120);
    std::vector<PinMarker> markers;
    for (int pin = 0; pin < 30; ++pin)
        markers.push_back({QPointF(20 + 8 * pin, 60), QString("U12.%1: 3/9").arg(pin + 1), Qt::blue, double(pin % 5)});
    const std::vector<std::optional<QRectF>> boxes = pin_label_boxes(size, markers);
    ASSERT_EQ(boxes.size(), markers.size());
    int drawn = 0;
    for (std::size_t a = 0; a < boxes.size(); ++a) {
        if (!boxes[a]) continue;
        ++drawn;
        EXPECT_TRUE(QRectF(QPointF(), QSizeF(size)).contains(*boxes[a]));
        for (std::size_t b = a + 1; b < boxes.size(); ++b) {
            if (boxes[b]) {
                EXPECT_FALSE(boxes[a]->intersects(*boxes[b])) << a << " and " << b;
            }
        }
        for (const PinMarker& marker : markers) EXPECT_FALSE(boxes[a]->contains(marker.position));
    }
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 30) << "not every label fits";
    EXPECT_TRUE(boxes[4]) << "the first of the highest priority";
    EXPECT_FALSE(pin_label_boxes(size, {{QPointF(5, 5), "", Qt::red}})[0]) << "no label, no box";
}

}  // namespace ivora
