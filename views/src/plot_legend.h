// The legend inside the IV-curve plot ("A: test", "B: эталон"), drawn once
// into a picture and copied from it on every live repaint: laying out its
// texts anew took about a third of painting the canvas.
#pragma once

#include <qwt_plot_legenditem.h>
#include <QImage>
#include <QRect>

namespace ivora {

class PlotLegend : public QwtPlotLegendItem {
public:
    void draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
              const QRectF& canvas_rect) const override;
    // Titles and curves listed change only through here.
    void updateLegend(const QwtPlotItem* item, const QList<QwtLegendData>& data) override;

private:
    // Drawing only fills the cache: the item's look stays the same.
    mutable QImage _picture;
    mutable QRect _picture_rect;  // canvas coordinates; empty when the picture is out of date
};

}  // namespace ivora
