// The IV-curve plot: construction, scale, texts and mouse handling of
// IvcViewer, and the Viewer widget around it.
#include "views/ivc_viewer.h"

#include "views/plot_math.h"

#include "plot_backdrop.h"
#include "plot_legend.h"

#include <qwt_interval.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_marker.h>
#include <qwt_scale_div.h>
#include <qwt_scale_map.h>
#include <qwt_text.h>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ivora {

namespace {

const QColor kDottedGrey(128, 128, 128);

QwtText text_with_font(const QString& text, int point_size) {
    QwtText result(text);
    QFont font;
    font.setPointSize(point_size);
    result.setFont(font);
    return result;
}

std::unique_ptr<QwtPlotMarker> make_text_marker(const QwtText& text, double x, double y) {
    auto marker = std::make_unique<QwtPlotMarker>();
    marker->setLabel(text);
    marker->setValue(x, y);
    return marker;
}

// The canvas with the sunken two-pixel panel of the style, drawn as four
// bands: the style drew the same panel at a quarter of every live repaint.
class SunkenFrameCanvas : public QwtPlotCanvas {
public:
    explicit SunkenFrameCanvas(QwtPlot* plot) : QwtPlotCanvas(plot) {}

protected:
    void drawBorder(QPainter* painter) override {
        const QRect outer = frameRect();
        const int width = lineWidth();
        const QColor shadow = palette().color(QPalette::Dark);
        const QColor light = palette().color(QPalette::Light);
        painter->fillRect(QRect(outer.left(), outer.top(), outer.width(), width), shadow);
        painter->fillRect(QRect(outer.left(), outer.top(), width, outer.height()), shadow);
        painter->fillRect(QRect(outer.left(), outer.bottom() - width + 1, outer.width(), width), light);
        painter->fillRect(QRect(outer.right() - width + 1, outer.top(), width, outer.height()), light);
    }
};

}  // namespace

// --- PlotCurve ---------------------------------------------------------------

PlotCurve::PlotCurve(IvcViewer* owner) : _owner(owner) {
    setRenderHint(QwtPlotItem::RenderAntialiased);
    setItemAttribute(QwtPlotItem::Legend, false);
    set_curve_params(QColor(255, 0, 0, 200));
}

void PlotCurve::set_legend_title(const QString& title) {
    setTitle(title);
    setItemAttribute(QwtPlotItem::Legend, !title.isEmpty());
    setLegendAttribute(QwtPlotCurve::LegendShowLine, true);
    if (plot()) plot()->replot();
}

void PlotCurve::set_curve(std::optional<Curve> curve) {
    _curve = std::move(curve);
    setSamples(_curve ? closed_loop_points(_curve->voltages, _curve->currents) : QVector<QPointF>());
    _owner->_replot_canvas(*this);
}

void PlotCurve::clear_curve() {
    set_curve(std::nullopt);
}

void PlotCurve::set_curve_params(const QColor& color) {
    setPen(QPen(color, 4));
}

// --- IvcViewer -----------------------------------------------------------------

IvcViewer::IvcViewer(Viewer* owner, QWidget* parent, bool solid_axis_enabled, const QColor& grid_color,
                     const QColor& back_color, const QColor& text_color, bool axis_sign_enabled)
    : QwtPlot(parent), _owner(owner), _text_color(text_color), _grid_color(grid_color) {
    // Every plot item is owned by this object, attached or not.
    setAutoDelete(false);
    _setup_canvas_frame();
    _setup_backdrop(solid_axis_enabled);
    setCanvasBackground(QBrush(back_color, Qt::SolidPattern));
    canvas()->setCursor(Qt::ArrowCursor);
    canvas()->installEventFilter(this);
    _setup_legend();
    _setup_axes(axis_sign_enabled);
    setAxisScale(QwtPlot::xBottom, -_min_borders.first, _min_borders.first);
    setAxisScale(QwtPlot::yLeft, -_min_borders.second, _min_borders.second);
}

IvcViewer::~IvcViewer() = default;

void IvcViewer::_setup_canvas_frame() {
    auto* plot_canvas = new SunkenFrameCanvas(this);
    // Every replot draws the whole canvas anew, so a backing store would only add a copy.
    plot_canvas->setPaintAttribute(QwtPlotCanvas::BackingStore, false);
    setCanvas(plot_canvas);
}

void IvcViewer::_setup_backdrop(bool solid_axis_enabled) {
    const QPen major_pen = solid_axis_enabled ? QPen(_grid_color, 0, Qt::SolidLine) : QPen(kDottedGrey, 0, Qt::DotLine);
    _backdrop =
        std::make_unique<PlotBackdrop>(major_pen, QPen(kDottedGrey, 0, Qt::DotLine), QPen(_grid_color, 2), line_extent);
    _show_backdrop(true);
}

void IvcViewer::_show_backdrop(bool shown) {
    if (shown)
        _backdrop->attach(this);
    else
        _backdrop->detach();
    // The backdrop's picture holds the background too: filling the canvas
    // first would write every pixel twice.
    canvas()->setAutoFillBackground(!shown);
}

void IvcViewer::_setup_legend() {
    // Inside the canvas, so that the curves keep the whole width.
    _legend = std::make_unique<PlotLegend>();
    _legend->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    _legend->setTextPen(QPen(_grid_color));
    _legend->setBorderPen(QPen(_grid_color));
    _legend->setBackgroundBrush(QBrush(canvasBackground().color()));
    _legend->setBorderRadius(4);
    QFont font = _legend->font();
    font.setPointSize(11);
    _legend->setFont(font);
    _legend->attach(this);
}

void IvcViewer::_setup_axes(bool axis_sign_enabled) {
    for (int axis : {QwtPlot::xBottom, QwtPlot::yLeft}) {
        setAxisMaxMajor(axis, 5);
        setAxisMaxMinor(axis, 5);
    }
    setAxisTitle(QwtPlot::xBottom, text_with_font("\n" + QCoreApplication::translate("t", "Напряжение (В)"), 20));
    setAxisTitle(QwtPlot::yLeft, text_with_font(QCoreApplication::translate("t", "Ток (мА)") + "\n", 20));
    const QFont tick_font("Consolas", 20);
    setAxisFont(QwtPlot::xBottom, tick_font);
    setAxisFont(QwtPlot::yLeft, tick_font);
    if (!axis_sign_enabled) {
        enableAxis(QwtPlot::xBottom, false);
        enableAxis(QwtPlot::yLeft, false);
    }
}

PlotCurve* IvcViewer::add_curve() {
    _curves.push_back(std::make_unique<PlotCurve>(this));
    PlotCurve* curve = _curves.back().get();
    curve->attach(this);
    return curve;
}

void IvcViewer::set_scale(double voltage, double current) {
    _scale = {voltage, current};
    _apply_scale();
}

void IvcViewer::_apply_scale() {
    setAxisScale(QwtPlot::xBottom, -_scale.first, _scale.first);
    setAxisScale(QwtPlot::yLeft, -_scale.second, _scale.second);
    if (_lower_marker) _lower_marker->setValue(-_scale.first, -_scale.second);
    // Recomputes the scale divisions at once, so minor steps and cursor
    // crosses read the new scale before the next paint.
    replot();
}

void IvcViewer::_replot_canvas(const PlotCurve& changed) {
    const bool axes_show_scale = axisInterval(QwtPlot::xBottom) == QwtInterval(-_scale.first, _scale.first) &&
                                 axisInterval(QwtPlot::yLeft) == QwtInterval(-_scale.second, _scale.second);
    if (!axes_show_scale) {
        _apply_scale();
        return;
    }
    // New samples change neither axes nor layout: only the canvas is drawn
    // again, and only where the curve was and where it goes. Every other
    // change of the canvas draws it whole (replot).
    canvas()->update(changed._painted + _region_of(changed));
}

QRegion IvcViewer::_region_of(const PlotCurve& curve) const {
    if (curve.plot() != this || !curve.isVisible() || curve.dataSize() == 0) return {};
    const QRectF inside = canvas()->contentsRect();
    const QwtScaleMap x_map = canvasMap(QwtPlot::xBottom), y_map = canvasMap(QwtPlot::yLeft);
    // Half the pen, its antialiasing and rounding on each side.
    const double margin = std::ceil(curve.pen().widthF() / 2) + 2;
    // Consecutive pieces share a point, so that every segment lies in one.
    constexpr std::size_t piece_segments = 10;
    const std::size_t count = curve.dataSize();
    QRegion region;
    for (std::size_t first = 0; first < count; first += piece_segments) {
        const std::size_t last = std::min(count - 1, first + piece_segments);
        double left = HUGE_VAL, right = -HUGE_VAL, top = HUGE_VAL, bottom = -HUGE_VAL;
        for (std::size_t k = first; k <= last; ++k) {
            const QPointF sample = curve.sample(k);
            const double x = x_map.transform(sample.x()), y = y_map.transform(sample.y());
            // A point past reckoning (not a number): the whole canvas.
            if (!std::isfinite(x) || !std::isfinite(y)) return QRegion(inside.toAlignedRect());
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        // Cut to the canvas first: a point far off it would overflow the pixel coordinates.
        const QRectF piece = QRectF(QPointF(left, top), QPointF(right, bottom))
                                 .adjusted(-margin, -margin, margin, margin)
                                 .intersected(inside);
        if (!piece.isEmpty()) region += piece.toAlignedRect();
        if (last == count - 1) break;
    }
    return region;
}

void IvcViewer::set_min_borders(double voltage, double current) {
    _min_borders = {std::abs(voltage), std::abs(current)};
    _apply_scale();
    emit min_borders_changed();
}

void IvcViewer::clear_min_borders() {
    set_min_borders(min_border_voltage, min_border_current);
}

namespace {

// Qwt files the middle minor tick of an odd count as a medium tick, yet the
// grid draws it as a minor line: without it the step would come out doubled.
QList<double> minor_grid_ticks(const QwtScaleDiv& division) {
    return division.ticks(QwtScaleDiv::MinorTick) + division.ticks(QwtScaleDiv::MediumTick);
}

}  // namespace

std::pair<double, double> IvcViewer::get_minor_axis_step() const {
    return {minor_step_from_ticks(minor_grid_ticks(_backdrop->grid().xScaleDiv())),
            minor_step_from_ticks(minor_grid_ticks(_backdrop->grid().yScaleDiv()))};
}

void IvcViewer::redraw_cursors() {
    _cursors.paint_cursors();
    replot();
}

QPointF IvcViewer::canvas_to_plot(const QPoint& position) const {
    return {round_to_hundredths(canvasMap(QwtPlot::xBottom).invTransform(position.x())),
            round_to_hundredths(canvasMap(QwtPlot::yLeft).invTransform(position.y()))};
}

// --- Centre and lower texts ----------------------------------------------------

void IvcViewer::set_center_text(const QString& text) {
    if (_center_text == text) return;
    clear_center_text();
    _detach_all();
    _center_text = text;
    _center_marker = make_text_marker(QwtText(), 0.0, 0.0);
    _fit_center_text();
    _center_marker->attach(this);
    replot();
}

void IvcViewer::_fit_center_text() {
    constexpr int full_points = 40;
    constexpr int least_points = 8;
    QwtText label = text_with_font(*_center_text, full_points);
    // A long line (the reason of a lost device) would run off a narrow canvas.
    const double width = label.textSize().width();
    const int room = canvas()->width() * 9 / 10;
    if (room > 0 && width > room) {
        label = text_with_font(*_center_text, std::max(least_points, static_cast<int>(full_points * room / width)));
    }
    label.setColor(_text_color);
    _center_marker->setLabel(label);
}

void IvcViewer::clear_center_text() {
    if (!_center_marker) return;
    _center_marker.reset();
    _center_text.reset();
    _attach_all();
    replot();
}

void IvcViewer::_detach_all() {
    _legend->detach();
    _show_backdrop(false);
    _cursors.detach();
    for (auto& curve : _curves) curve->detach();
}

void IvcViewer::_attach_all() {
    _legend->attach(this);
    _cursors.attach();
    _show_backdrop(true);
    for (auto& curve : _curves) curve->attach(this);
}

void IvcViewer::set_lower_text(const QString& text) {
    if (_lower_text == text) return;
    clear_lower_text();
    QwtText label = text_with_font(text, 10);
    label.setColor(_grid_color);
    label.setRenderFlags(Qt::AlignLeft);
    _lower_marker = make_text_marker(label, -_scale.first, -_scale.second);
    _lower_marker->setSpacing(10);
    _lower_marker->setLabelAlignment(Qt::AlignTop | Qt::AlignRight);
    _lower_marker->attach(this);
    _lower_text = text;
    replot();
}

void IvcViewer::clear_lower_text() {
    _lower_marker.reset();
    _lower_text.reset();
    replot();
}

// --- Mouse -------------------------------------------------------------------------

bool IvcViewer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != canvas()) return QwtPlot::eventFilter(watched, event);
    if (event->type() == QEvent::Resize && _center_marker) _fit_center_text();
    // The curves as this repaint draws them; outside its region the screen
    // already shows them so, or an update for them is still to come.
    if (event->type() == QEvent::Paint) {
        for (const auto& curve : _curves) curve->_painted = _region_of(*curve);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        _on_press(mouse->pos(), mouse->button());
        return true;
    }
    // The canvas does not track the mouse, so moves arrive only with a button held.
    if (event->type() == QEvent::MouseMove) {
        _on_move(static_cast<QMouseEvent*>(event)->pos());
        return true;
    }
    return QwtPlot::eventFilter(watched, event);
}

void IvcViewer::_on_press(const QPoint& position, Qt::MouseButton button) {
    const QPointF point = canvas_to_plot(position);
    _cursors.set_current_cursor(point);
    if (button == Qt::LeftButton) {
        if (_adding_cursor)
            _cursors.add_cursor(point);
        else if (_removing_cursor)
            _cursors.remove_current_cursor();
    }
    replot();
}

void IvcViewer::_on_move(const QPoint& position) {
    _cursors.move_current_cursor(canvas_to_plot(position));
    replot();
}

// --- Viewer ------------------------------------------------------------------------

Viewer::Viewer(QWidget* parent, bool solid_axis_enabled, const QColor& grid_color, const QColor& back_color,
               const QColor& text_color, bool axis_sign_enabled)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    _plot = new IvcViewer(this, this, solid_axis_enabled, grid_color, back_color, text_color, axis_sign_enabled);
    layout->addWidget(_plot);
}

}  // namespace ivora
