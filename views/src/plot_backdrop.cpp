// PlotBackdrop: background, grid and axis lines, painted from a cached picture
// of the canvas while size, scale and background stay as they were.
#include "plot_backdrop.h"

#include <qwt_plot.h>
#include <QHash>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cstring>

namespace ivora {

namespace {

void make_line(QwtPlotCurve& line, const QPen& pen, QPointF from, QPointF to) {
    line.setPen(pen);
    line.setItemAttribute(QwtPlotItem::Legend, false);
    line.setSamples(QVector<QPointF>{from, to});
}

bool same_map(const QwtScaleMap& a, const QwtScaleMap& b) {
    return a.s1() == b.s1() && a.s2() == b.s2() && a.p1() == b.p1() && a.p2() == b.p2();
}

// The longest dash pattern of a grid line, in pixels, that the rows are searched for.
constexpr int kLongestRowPeriod = 16;

// Rows of a picture split into a few that repeat with some period (the dots of
// the vertical lines) and runs of the rest (the horizontal lines), chosen so
// that the rest is as small as it can be.
struct RowSplit {
    QImage repeating;                         // the repeating rows, one period tall
    QVector<std::pair<int, int>> other_runs;  // (first row, count)
};

bool same_row(const QImage& picture, int a, int b) {
    return std::memcmp(picture.constScanLine(a), picture.constScanLine(b), picture.bytesPerLine()) == 0;
}

// For each remainder of the period, the row that stands for the rows with that
// remainder: the one whose content is the most frequent among them.
QVector<int> class_rows(const QVector<uint>& hashes, int period) {
    QVector<int> chosen(period);
    for (int remainder = 0; remainder < period; ++remainder) {
        QHash<uint, int> counts;
        int best_count = 0;
        for (int row = remainder; row < hashes.size(); row += period) {
            const int count = ++counts[hashes[row]];
            if (count > best_count) {
                best_count = count;
                chosen[remainder] = row;
            }
        }
    }
    return chosen;
}

RowSplit split_rows(const QImage& picture) {
    const int height = picture.height();
    QVector<uint> hashes(height);
    for (int row = 0; row < height; ++row) hashes[row] = qHashBits(picture.constScanLine(row), picture.bytesPerLine());
    QVector<int> best_rows;
    int fewest_others = height + 1;
    for (int period = 1; period <= std::min(kLongestRowPeriod, height); ++period) {
        const QVector<int> rows = class_rows(hashes, period);
        int others = 0;
        for (int row = 0; row < height; ++row) others += hashes[row] != hashes[rows[row % period]];
        if (others < fewest_others) {
            fewest_others = others;
            best_rows = rows;
        }
    }
    RowSplit split;
    const int period = best_rows.size();
    split.repeating = QImage(picture.width(), period, picture.format());
    for (int remainder = 0; remainder < period; ++remainder)
        std::memcpy(split.repeating.scanLine(remainder), picture.constScanLine(best_rows[remainder]),
                    picture.bytesPerLine());
    // Byte comparison, so that a hash collision cannot lose a row.
    for (int row = 0; row < height; ++row) {
        if (same_row(picture, row, best_rows[row % period])) continue;
        if (!split.other_runs.isEmpty() && split.other_runs.back().first + split.other_runs.back().second == row)
            ++split.other_runs.back().second;
        else
            split.other_runs.push_back({row, 1});
    }
    return split;
}

}  // namespace

PlotBackdrop::PlotBackdrop(const QPen& major_grid_pen, const QPen& minor_grid_pen, const QPen& axis_pen,
                           double line_extent) {
    setZ(_grid.z());
    setItemInterest(QwtPlotItem::ScaleInterest, true);
    _grid.enableXMin(true);
    _grid.enableYMin(true);
    _grid.setMajorPen(major_grid_pen);
    _grid.setMinorPen(minor_grid_pen);
    make_line(_horizontal_axis_line, axis_pen, {-line_extent, 0.0}, {line_extent, 0.0});
    make_line(_vertical_axis_line, axis_pen, {0.0, -line_extent}, {0.0, line_extent});
}

bool PlotBackdrop::PictureKey::operator==(const PictureKey& other) const {
    return canvas_rect == other.canvas_rect && same_map(x_map, other.x_map) && same_map(y_map, other.y_map) &&
           background == other.background;
}

void PlotBackdrop::updateScaleDiv(const QwtScaleDiv& x_division, const QwtScaleDiv& y_division) {
    // The same interval may be divided anew (another tick count), which the maps do not show.
    if (x_division != _grid.xScaleDiv() || y_division != _grid.yScaleDiv()) _picture_key.reset();
    _grid.updateScaleDiv(x_division, y_division);
}

void PlotBackdrop::draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                        const QRectF& canvas_rect) const {
    // Exports and prints get the lines themselves; only the canvas on screen repaints often.
    if (!plot() || painter->device() != plot()->canvas()) {
        _draw_lines(painter, x_map, y_map, canvas_rect);
        return;
    }
    // The picture is kept in pixels of a plain screen; a scaled one is drawn anew.
    if (painter->device()->devicePixelRatioF() != 1.0) {
        painter->fillRect(canvas_rect, plot()->canvasBackground());
        _draw_lines(painter, x_map, y_map, canvas_rect);
        return;
    }
    if (canvas_rect.isEmpty()) return;
    const PictureKey key{canvas_rect, x_map, y_map, plot()->canvasBackground()};
    if (!(_picture_key == key)) _render_picture(key);
    _paint_picture(painter);
}

void PlotBackdrop::_draw_lines(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                               const QRectF& canvas_rect) const {
    _grid.draw(painter, x_map, y_map, canvas_rect);
    _horizontal_axis_line.draw(painter, x_map, y_map, canvas_rect);
    _vertical_axis_line.draw(painter, x_map, y_map, canvas_rect);
}

void PlotBackdrop::_render_picture(const PictureKey& key) const {
    const QRect inside = key.canvas_rect.toAlignedRect();
    // A picture without alpha paints as a plain copy.
    _picture =
        QImage(inside.size(), key.background.isOpaque() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    _picture.fill(Qt::transparent);
    {
        QPainter painter(&_picture);
        // Canvas coordinates, so that lines and brush patterns keep their pixels.
        painter.translate(-QPointF(inside.topLeft()));
        painter.fillRect(key.canvas_rect, key.background);
        _draw_lines(&painter, key.x_map, key.y_map, key.canvas_rect);
    }
    RowSplit split = split_rows(_picture);
    _repeating_rows = QBrush(split.repeating);
    _other_rows = std::move(split.other_runs);
    _picture_key = key;
}

// Copying the whole picture would read it all from memory on every repaint.
// Most of its rows repeat, though: tiled from a few rows that stay in the
// cache, they cost no more than filling the background, and only the rows of
// the horizontal lines are copied from the picture.
void PlotBackdrop::_paint_picture(QPainter* painter) const {
    const QPointF origin = _picture_key->canvas_rect.topLeft();
    painter->setBrushOrigin(origin);
    painter->fillRect(QRectF(origin, _picture.size()), _repeating_rows);
    for (const auto& [first, count] : _other_rows)
        painter->drawImage(origin + QPointF(0, first), _picture, QRect(0, first, _picture.width(), count));
}

}  // namespace ivora
