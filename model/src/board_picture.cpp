#include "model/board_picture.h"

#include <QFont>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>

namespace ivora {

namespace {

constexpr int blank_canvas_margin = 40;

QImage blank_canvas_for(const std::vector<PinMarker>& markers) {
    double width = 0;
    double height = 0;
    for (const PinMarker& marker : markers) {
        width = std::max(width, marker.position.x());
        height = std::max(height, marker.position.y());
    }
    QImage canvas(static_cast<int>(std::ceil(width)) + 2 * blank_canvas_margin,
                  static_cast<int>(std::ceil(height)) + 2 * blank_canvas_margin, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    return canvas;
}

// About one hundredth of the picture's larger side, and never tiny.
double marker_radius_for(const QImage& picture) {
    return std::max(6.0, std::max(picture.width(), picture.height()) / 100.0);
}

void draw_marker(QPainter& painter, const PinMarker& marker, double radius) {
    painter.setPen(QPen(Qt::black, std::max(1.0, radius / 5)));
    painter.setBrush(marker.colour);
    painter.drawEllipse(marker.position, radius, radius);
    if (marker.label.isEmpty()) {
        return;
    }
    const QPointF text_origin = marker.position + QPointF(radius * 1.3, -radius * 1.3);
    const QRectF text_box = painter.fontMetrics().boundingRect(marker.label).translated(text_origin.toPoint());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.drawRect(text_box.adjusted(-2, -1, 2, 1));
    painter.setPen(Qt::black);
    painter.drawText(text_origin, marker.label);
}

}  // namespace

QImage draw_pin_markers(const QImage& photo, const std::vector<PinMarker>& markers) {
    QImage picture = photo.isNull() ? blank_canvas_for(markers) : photo.convertToFormat(QImage::Format_RGB32);
    const QPointF offset = photo.isNull() ? QPointF(blank_canvas_margin, blank_canvas_margin) : QPointF();
    const double radius = marker_radius_for(picture);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(std::round(radius * 2)));
    font.setBold(true);
    painter.setFont(font);
    for (PinMarker marker : markers) {
        marker.position += offset;
        draw_marker(painter, marker, radius);
    }
    painter.end();
    return picture;
}

QColor verdict_colour(Verdict verdict) {
    switch (verdict) {
        case Verdict::pass:
            return QColor(0x2e, 0xa0, 0x43);
        case Verdict::suspect:
            return QColor(0xf0, 0xa0, 0x20);
        case Verdict::fail:
            return QColor(0xd0, 0x20, 0x20);
        case Verdict::untested:
            break;
    }
    return QColor(0x90, 0x90, 0x90);
}

}  // namespace ivora
