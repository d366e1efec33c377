// The plot's legend painted from a picture kept between repaints.
#include "plot_legend.h"

#include <qwt_plot.h>
#include <QPainter>

namespace ivora {

void PlotLegend::updateLegend(const QwtPlotItem* item, const QList<QwtLegendData>& data) {
    _picture_rect = QRect();
    QwtPlotLegendItem::updateLegend(item, data);
}

void PlotLegend::draw(QPainter* painter, const QwtScaleMap& x_map, const QwtScaleMap& y_map,
                      const QRectF& canvas_rect) const {
    // As the backdrop: the picture is for the screen at plain pixels; printing
    // and exports draw the legend itself.
    if (!plot() || painter->device() != plot()->canvas() || painter->device()->devicePixelRatioF() != 1.0) {
        QwtPlotLegendItem::draw(painter, x_map, y_map, canvas_rect);
        return;
    }
    // A pixel around it for the antialiased border.
    const QRect where = geometry(canvas_rect).adjusted(-1, -1, 1, 1);
    if (where.width() <= 2 || where.height() <= 2) return;
    if (where != _picture_rect) {
        _picture = QImage(where.size(), QImage::Format_ARGB32_Premultiplied);
        _picture.fill(Qt::transparent);
        QPainter picture_painter(&_picture);
        picture_painter.setRenderHints(painter->renderHints());
        picture_painter.setFont(painter->font());
        picture_painter.translate(-QPointF(where.topLeft()));
        QwtPlotLegendItem::draw(&picture_painter, x_map, y_map, canvas_rect);
        _picture_rect = where;
    }
    painter->drawImage(where.topLeft(), _picture);
}

}  // namespace ivora
