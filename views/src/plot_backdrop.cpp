// PlotBackdrop: background, grid and axis lines, painted from a cached picture
// of the canvas while size, scale and background stay as they were.
#include "plot_backdrop.h"

#include <qwt_plot.h>
#include <QPainter>
#include <QWidget>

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
           pixel_ratio == other.pixel_ratio && background == other.background;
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
    const PictureKey key{canvas_rect, x_map, y_map, painter->device()->devicePixelRatioF(), plot()->canvasBackground()};
    if (!(_picture_key == key)) _render_picture(key);
    painter->drawPixmap(canvas_rect.topLeft(), _picture);
}

void PlotBackdrop::_draw_lines(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                               const QRectF& canvas_rect) const {
    _grid.draw(painter, x_map, y_map, canvas_rect);
    _horizontal_axis_line.draw(painter, x_map, y_map, canvas_rect);
    _vertical_axis_line.draw(painter, x_map, y_map, canvas_rect);
}

void PlotBackdrop::_render_picture(const PictureKey& key) const {
    _picture = QPixmap((key.canvas_rect.size() * key.pixel_ratio).toSize());
    _picture.setDevicePixelRatio(key.pixel_ratio);
    // A picture without alpha paints as a plain copy.
    _picture.fill(key.background.isOpaque() ? Qt::black : Qt::transparent);
    QPainter painter(&_picture);
    // Canvas coordinates, so that lines and brush patterns keep their pixels.
    painter.translate(-key.canvas_rect.topLeft());
    painter.fillRect(key.canvas_rect, key.background);
    _draw_lines(&painter, key.x_map, key.y_map, key.canvas_rect);
    _picture_key = key;
}

}  // namespace ivora
