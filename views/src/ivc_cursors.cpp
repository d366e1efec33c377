// Cursors of the IV-curve plot: their lines, labels and crosses, and the set
// that tracks which one is current.
#include "views/ivc_viewer.h"

#include "views/plot_math.h"

#include <qwt_plot_marker.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>
#include <QFont>
#include <QPen>

namespace ivora {

namespace {

std::unique_ptr<QwtPlotCurve> make_cursor_curve() {
    auto curve = std::make_unique<QwtPlotCurve>();
    curve->setPen(QPen(Qt::white, 2));
    curve->setItemAttribute(QwtPlotItem::Legend, false);
    return curve;
}

// Plot values CROSS_SIZE pixels to either side of `value` on one axis.
std::pair<double, double> cross_arm(const QwtScaleMap& map, double value) {
    const double pixel = map.transform(value);
    return {map.invTransform(pixel - IvcCursor::CROSS_SIZE), map.invTransform(pixel + IvcCursor::CROSS_SIZE)};
}

}  // namespace

// --- IvcCursor ----------------------------------------------------------------

IvcCursor::IvcCursor(QPointF point, IvcViewer* plot)
    : _x(point.x()),
      _y(point.y()),
      _plot(plot),
      _vertical_line(make_cursor_curve()),
      _horizontal_line(make_cursor_curve()),
      _label(std::make_unique<QwtPlotMarker>()),
      _cross_horizontal(make_cursor_curve()),
      _cross_vertical(make_cursor_curve()) {
    _label->setSpacing(10);
    _label->setLabelAlignment(Qt::AlignTop | Qt::AlignRight);
    _place_lines();
}

IvcCursor::~IvcCursor() = default;

QString IvcCursor::label_text() const {
    return QString::fromStdString(cursor_label(_x, _y));
}

void IvcCursor::move(QPointF point) {
    _x = point.x();
    _y = point.y();
    _place_lines();
    QwtText text = _label->label();
    text.setText(label_text());
    _label->setLabel(text);
    _update_cross();
}

void IvcCursor::_place_lines() {
    const double extent = IvcViewer::line_extent;
    _vertical_line->setSamples(QVector<QPointF>{{_x, -extent}, {_x, extent}});
    _horizontal_line->setSamples(QVector<QPointF>{{-extent, _y}, {extent, _y}});
    _label->setValue(_x, _y);
}

void IvcCursor::paint(const QColor& color) {
    _color = color;
    const QPen line_pen(color, 2, Qt::DotLine);
    _vertical_line->setPen(line_pen);
    _horizontal_line->setPen(line_pen);
    QwtText text(label_text());
    QFont font;
    font.setPointSize(8);
    text.setFont(font);
    text.setRenderFlags(Qt::AlignLeft);
    text.setColor(color);
    _label->setLabel(text);
    _update_cross();
}

void IvcCursor::_update_cross() {
    const auto [x1, x2] = cross_arm(_plot->canvasMap(QwtPlot::xBottom), _x);
    const auto [y1, y2] = cross_arm(_plot->canvasMap(QwtPlot::yLeft), _y);
    _cross_horizontal->setSamples(QVector<QPointF>{{x1, _y}, {x2, _y}});
    _cross_vertical->setSamples(QVector<QPointF>{{_x, y1}, {_x, y2}});
}

void IvcCursor::attach() {
    _vertical_line->attach(_plot);
    _horizontal_line->attach(_plot);
    _label->attach(_plot);
    _cross_horizontal->attach(_plot);
    _cross_vertical->attach(_plot);
}

void IvcCursor::detach() {
    _vertical_line->detach();
    _horizontal_line->detach();
    _label->detach();
    _cross_horizontal->detach();
    _cross_vertical->detach();
}

// --- IvcCursors ---------------------------------------------------------------

void IvcCursors::add_cursor(QPointF point) {
    for (auto& cursor : _cursors) cursor->paint(last_color);
    _cursors.push_back(std::make_unique<IvcCursor>(point, _plot));
    _cursors.back()->paint(current_color);
    _cursors.back()->attach();
    _current_index = _cursors.size() - 1;
}

void IvcCursors::set_current_cursor(QPointF point) {
    std::vector<QPointF> positions;
    positions.reserve(_cursors.size());
    for (const auto& cursor : _cursors) positions.emplace_back(cursor->x(), cursor->y());
    if (auto near = find_near_cursor(positions, point, _plot->get_minor_axis_step(), k_radius)) _current_index = near;
    paint_cursors();
}

void IvcCursors::move_current_cursor(QPointF point) {
    if (_current_index) _cursors[*_current_index]->move(point);
}

void IvcCursors::remove_current_cursor() {
    if (!_current_index) return;
    // Destroying the cursor takes its items off the plot.
    _cursors.erase(_cursors.begin() + static_cast<std::ptrdiff_t>(*_current_index));
    _current_index.reset();
}

void IvcCursors::attach() {
    for (auto& cursor : _cursors) cursor->attach();
}

void IvcCursors::detach() {
    for (auto& cursor : _cursors) cursor->detach();
}

void IvcCursors::paint_cursors() {
    for (std::size_t i = 0; i < _cursors.size(); ++i)
        _cursors[i]->paint(_current_index == i ? current_color : last_color);
}

}  // namespace ivora
