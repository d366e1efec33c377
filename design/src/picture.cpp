// Drawing a design's edge and pads into a board picture.
#include "design/picture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ivora::design {

namespace {

constexpr double margin_mm = 3;
constexpr double pad_mm = 1.2;

}  // namespace

DesignPicture draw_design(const Design& design, std::optional<Side> side, double pixels_per_mm, int max_edge) {
    double min_x = std::numeric_limits<double>::infinity(), min_y = min_x;
    double max_x = -min_x, max_y = -min_x;
    auto extend = [&](const DesignPoint& point) {
        min_x = std::min(min_x, point.x);
        min_y = std::min(min_y, point.y);
        max_x = std::max(max_x, point.x);
        max_y = std::max(max_y, point.y);
    };
    for (const Segment& segment : design.outline) {
        extend(segment.start);
        extend(segment.end);
    }
    for (const Footprint& footprint : design.footprints) {
        extend(footprint.position);
        for (const Pad& pad : footprint.pads) extend(pad.position);
    }
    if (!std::isfinite(min_x)) min_x = min_y = max_x = max_y = 0;
    const double width_mm = max_x - min_x + 2 * margin_mm;
    const double height_mm = max_y - min_y + 2 * margin_mm;
    const double scale = std::min(pixels_per_mm, double(max_edge) / std::max(width_mm, height_mm));
    const bool mirrored = side == Side::bottom;

    DesignPicture picture;
    Transform& t = picture.to_picture;
    t.a = mirrored ? -scale : scale;
    t.d = scale;
    t.tx = mirrored ? (max_x + margin_mm) * scale : (margin_mm - min_x) * scale;
    t.ty = (margin_mm - min_y) * scale;
    picture.image = QImage(std::max(1, int(std::ceil(width_mm * scale))),
                           std::max(1, int(std::ceil(height_mm * scale))), QImage::Format_RGB32);
    picture.image.fill(QColor(22, 66, 44));
    QPainter painter(&picture.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(230, 200, 60), std::max(1.0, 0.3 * scale)));
    for (const Segment& segment : design.outline) {
        const Point a = t.apply({segment.start.x, segment.start.y});
        const Point b = t.apply({segment.end.x, segment.end.y});
        painter.drawLine(QPointF(a.first, a.second), QPointF(b.first, b.second));
    }
    painter.setPen(Qt::NoPen);
    const double size = std::max(2.0, pad_mm * scale);
    for (const Footprint& footprint : design.footprints) {
        const bool near_side = !side || footprint.side == *side;
        for (const Pad& pad : footprint.pads) {
            if (!near_side && pad.kind != PadKind::through_hole) continue;
            const Point at = t.apply({pad.position.x, pad.position.y});
            const QRectF shape(at.first - size / 2, at.second - size / 2, size, size);
            if (pad.kind == PadKind::unplated_hole) {
                painter.setBrush(QColor(10, 10, 10));
                painter.drawEllipse(shape);
            } else if (pad.kind == PadKind::through_hole) {
                painter.setBrush(QColor(200, 170, 110));
                painter.drawEllipse(shape);
            } else {
                painter.setBrush(QColor(210, 210, 200));
                painter.drawRect(shape);
            }
        }
    }
    return picture;
}

}  // namespace ivora::design
