#include "model/board_picture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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
double marker_radius_for(const QSize& picture) {
    return std::max(6.0, std::max(picture.width(), picture.height()) / 100.0);
}

void draw_marker(QPainter& painter, const PinMarker& marker, double radius) {
    painter.setPen(QPen(Qt::black, std::max(1.0, radius / 5)));
    painter.setBrush(marker.colour);
    painter.drawEllipse(marker.position, radius, radius);
}

QRectF marker_box(const PinMarker& marker, double radius) {
    return QRectF(marker.position - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
}

// The boxes taken so far, filed by the cells of a grid over the picture that
// they cover, so that a new box is checked against its neighbours only: with
// thousands of markers a check against every box takes most of the drawing.
class TakenBoxes {
public:
    TakenBoxes(const QRectF& area, double cell)
        : _area(area),
          _cell(std::max(cell, 1.0)),
          _columns(std::max(1, static_cast<int>(std::ceil(area.width() / _cell)))),
          _rows(std::max(1, static_cast<int>(std::ceil(area.height() / _cell)))),
          _cells(static_cast<std::size_t>(_columns) * static_cast<std::size_t>(_rows)) {}

    void add(const QRectF& box) {
        const std::size_t index = _boxes.size();
        _boxes.push_back(box);
        const Range range = _range(box);
        for (int row = range.top; row <= range.bottom; ++row)
            for (int column = range.left; column <= range.right; ++column)
                _cells[_cell_index(row, column)].push_back(index);
    }

    bool overlaps(const QRectF& box) const {
        const Range range = _range(box);
        for (int row = range.top; row <= range.bottom; ++row)
            for (int column = range.left; column <= range.right; ++column)
                for (const std::size_t index : _cells[_cell_index(row, column)])
                    if (_boxes[index].intersects(box)) return true;
        return false;
    }

private:
    struct Range {
        int left, right, top, bottom;
    };
    // The cells under the box; boxes beyond the area fall into its edge cells.
    Range _range(const QRectF& box) const {
        const auto clamp = [](double value, int last) {
            return static_cast<int>(std::clamp(std::floor(value), 0.0, static_cast<double>(last)));
        };
        return {clamp((box.left() - _area.left()) / _cell, _columns - 1),
                clamp((box.right() - _area.left()) / _cell, _columns - 1),
                clamp((box.top() - _area.top()) / _cell, _rows - 1),
                clamp((box.bottom() - _area.top()) / _cell, _rows - 1)};
    }
    std::size_t _cell_index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(_columns) + static_cast<std::size_t>(column);
    }

    QRectF _area;
    double _cell;
    int _columns, _rows;
    std::vector<std::vector<std::size_t>> _cells;
    std::vector<QRectF> _boxes;
};

// The label's box at the first corner of its marker where it fits, or nothing.
std::optional<QRectF> label_place(const QSizeF& size, const PinMarker& marker, double radius, const QRectF& picture,
                                  const TakenBoxes& taken) {
    const double gap = radius * 1.3;
    const QPointF corners[] = {{gap, -gap - size.height()},
                               {gap, gap},
                               {-gap - size.width(), -gap - size.height()},
                               {-gap - size.width(), gap}};
    for (const QPointF& corner : corners) {
        const QRectF box(marker.position + corner, size);
        if (picture.contains(box) && !taken.overlaps(box)) return box;
    }
    return std::nullopt;
}

QFont marker_font(double radius) {
    QFont font;
    font.setPixelSize(static_cast<int>(std::round(radius * 2)));
    font.setBold(true);
    return font;
}

std::vector<std::optional<QRectF>> place_labels(const std::vector<PinMarker>& markers, double radius,
                                                const QRectF& picture, const QFont& font) {
    TakenBoxes taken(picture, 4 * radius);
    for (const PinMarker& marker : markers) taken.add(marker_box(marker, radius));
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < markers.size(); ++index)
        if (!markers[index].label.isEmpty()) order.push_back(index);
    std::stable_sort(order.begin(), order.end(), [&markers](std::size_t a, std::size_t b) {
        return markers[a].label_priority > markers[b].label_priority;
    });
    const QFontMetricsF metrics(font);
    std::vector<std::optional<QRectF>> boxes(markers.size());
    for (std::size_t index : order) {
        const PinMarker& marker = markers[index];
        const QSizeF size(metrics.horizontalAdvance(marker.label) + 4, metrics.height() + 2);
        boxes[index] = label_place(size, marker, radius, picture, taken);
        if (boxes[index]) taken.add(*boxes[index]);
    }
    return boxes;
}

}  // namespace

QImage draw_pin_markers(const QImage& photo, const std::vector<PinMarker>& markers) {
    QImage picture = photo.isNull() ? blank_canvas_for(markers) : photo.convertToFormat(QImage::Format_RGB32);
    const QPointF offset = photo.isNull() ? QPointF(blank_canvas_margin, blank_canvas_margin) : QPointF();
    std::vector<PinMarker> placed = markers;
    for (PinMarker& marker : placed) marker.position += offset;
    const double radius = marker_radius_for(picture.size());
    const QFont font = marker_font(radius);
    const std::vector<std::optional<QRectF>> boxes = place_labels(placed, radius, QRectF(picture.rect()), font);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    for (const PinMarker& marker : placed) draw_marker(painter, marker, radius);
    for (std::size_t index = 0; index < placed.size(); ++index) {
        if (!boxes[index]) continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        painter.drawRect(*boxes[index]);
        painter.setPen(Qt::black);
        painter.drawText(boxes[index]->adjusted(2, 1, -2, -1), Qt::AlignCenter, placed[index].label);
    }
    painter.end();
    return picture;
}

std::vector<std::optional<QRectF>> pin_label_boxes(const QSize& size, const std::vector<PinMarker>& markers) {
    const double radius = marker_radius_for(size);
    return place_labels(markers, radius, QRectF(QPointF(), QSizeF(size)), marker_font(radius));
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
