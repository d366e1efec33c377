// A picture of a design for a plan without a photo: the board edge and every
// pad as a small shape, drawn at a scale that fits the board into a picture.
#pragma once

#include "design/design.h"
#include "design/registration.h"

#include <QImage>

#include <optional>

namespace ivora::design {

struct DesignPicture {
    QImage image;
    Transform to_picture;  // design mm -> picture px
};

// Draws the side as seen from that side (the bottom mirrored), both sides'
// pads when `side` is nothing, at `pixels_per_mm` or less so that the
// longer edge stays within `max_edge` pixels.
DesignPicture draw_design(const Design& design, std::optional<Side> side, double pixels_per_mm = 20,
                          int max_edge = 4000);

}  // namespace ivora::design
