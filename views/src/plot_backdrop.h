// The still layer of the IV-curve plot under the curves: the canvas
// background, the grid and the axis lines through the origin, drawn once into
// a picture of the canvas and copied from it on every live repaint. On the
// screen it paints the background itself, so the canvas need not fill it.
#pragma once

#include <qwt_plot_curve.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_item.h>
#include <qwt_scale_map.h>
#include <QBrush>
#include <QImage>
#include <QPen>
#include <QRectF>
#include <QVector>

#include <optional>
#include <utility>

namespace ivora {

class PlotBackdrop : public QwtPlotItem {
public:
    // The axis lines run from -line_extent to +line_extent plot units.
    PlotBackdrop(const QPen& major_grid_pen, const QPen& minor_grid_pen, const QPen& axis_pen, double line_extent);

    // The grid, which holds the scale divisions of the last layout.
    const QwtPlotGrid& grid() const { return _grid; }

    void draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
              const QRectF& canvas_rect) const override;
    void updateScaleDiv(const QwtScaleDiv& x_division, const QwtScaleDiv& y_division) override;

private:
    // What the picture depends on besides the scale divisions.
    struct PictureKey {
        QRectF canvas_rect;
        QwtScaleMap x_map;
        QwtScaleMap y_map;
        QBrush background;

        bool operator==(const PictureKey& other) const;
    };

    void _draw_lines(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                     const QRectF& canvas_rect) const;
    void _render_picture(const PictureKey& key) const;
    void _paint_picture(QPainter* painter) const;

    QwtPlotGrid _grid;
    QwtPlotCurve _horizontal_axis_line;
    QwtPlotCurve _vertical_axis_line;
    // Drawing only fills the cache: the item's look stays the same.
    mutable QImage _picture;
    // The rows that repeat down the picture, tiled, and the runs of rows
    // (first, count) that differ from them.
    mutable QBrush _repeating_rows;
    mutable QVector<std::pair<int, int>> _other_rows;
    mutable std::optional<PictureKey> _picture_key;
};

}  // namespace ivora
