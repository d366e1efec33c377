// The IV-curve viewer: a Qwt plot of closed current-voltage loops (volts
// across, milliamperes up) on a fixed symmetric scale, with a grid, axis lines
// through the origin, click-placed cursors, a centre status text that hides the
// rest and a small caption in the lower-left corner.
#pragma once

#include <qwt_plot.h>
#include <qwt_plot_curve.h>
#include <QColor>
#include <QPointF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

class QwtPlotMarker;

namespace ivora {

class IvcViewer;
class PlotBackdrop;
class PlotLegend;

// What the viewer draws: volts and amperes of equal length. Any record with
// `voltages` and `currents` sequences (a measured IVCurve, for one) converts.
struct Curve {
    std::vector<double> voltages;
    std::vector<double> currents;

    Curve() = default;
    Curve(std::vector<double> voltages_, std::vector<double> currents_)
        : voltages(std::move(voltages_)), currents(std::move(currents_)) {}
    template <class Record, class = std::enable_if_t<!std::is_same_v<std::decay_t<Record>, Curve>>,
              class = decltype(std::declval<const Record&>().voltages),
              class = decltype(std::declval<const Record&>().currents)>
    Curve(const Record& record)  // NOLINT: implicit on purpose, the viewer takes any such record
        : voltages(record.voltages.begin(), record.voltages.end()),
          currents(record.currents.begin(), record.currents.end()) {}
};

// One line of the plot.
class PlotCurve : public QwtPlotCurve {
public:
    explicit PlotCurve(IvcViewer* owner);

    // Draws the curve as a closed loop (or nothing when absent) on the owner's
    // scale, applied first if the axes do not show it yet: the axes never
    // follow the data.
    void set_curve(std::optional<Curve> curve);
    void clear_curve();
    const std::optional<Curve>& get_curve() const { return _curve; }
    void set_curve_params(const QColor& color = QColor(0, 0, 0, 200));
    // The curve's entry in the plot's legend; an empty title leaves it out.
    void set_legend_title(const QString& title);
    IvcViewer* owner() const { return _owner; }

private:
    friend class IvcViewer;
    std::optional<Curve> _curve;
    IvcViewer* _owner;
    // Where the last repaint of the canvas drew this curve: new samples
    // repaint only there and where they go, not the whole canvas.
    QRegion _painted;
};

// One cursor: dotted lines through its point, a coordinate label and a small
// white cross whose arms keep CROSS_SIZE pixels at any scale.
class IvcCursor {
public:
    static constexpr int CROSS_SIZE = 10;

    IvcCursor(QPointF point, IvcViewer* plot);
    ~IvcCursor();
    IvcCursor(const IvcCursor&) = delete;
    IvcCursor& operator=(const IvcCursor&) = delete;

    double x() const { return _x; }
    double y() const { return _y; }
    IvcViewer* plot() const { return _plot; }
    QString label_text() const;
    // The colour of the last paint: current_color or last_color of the set.
    QColor color() const { return _color; }

    void move(QPointF point);
    // Colours lines and label and recomputes the cross for the present scale.
    void paint(const QColor& color);
    void attach();
    void detach();

private:
    void _place_lines();
    void _update_cross();

    double _x;
    double _y;
    QColor _color;
    IvcViewer* _plot;
    std::unique_ptr<QwtPlotCurve> _vertical_line;
    std::unique_ptr<QwtPlotCurve> _horizontal_line;
    std::unique_ptr<QwtPlotMarker> _label;
    std::unique_ptr<QwtPlotCurve> _cross_horizontal;
    std::unique_ptr<QwtPlotCurve> _cross_vertical;
};

// The viewer's cursors in the order they were added, one of them current.
class IvcCursors {
public:
    inline static const QColor current_color{255, 0, 0};
    inline static const QColor last_color{255, 0, 255};
    static constexpr double k_radius = 0.2;

    explicit IvcCursors(IvcViewer* plot) : _plot(plot) {}

    void add_cursor(QPointF point);
    // Makes current the last added cursor near the point, if any, and repaints.
    void set_current_cursor(QPointF point);
    void move_current_cursor(QPointF point);
    // Drops the current cursor; afterwards no cursor is current.
    void remove_current_cursor();
    void attach();
    void detach();
    // Every cursor in last_color, the current one in current_color.
    void paint_cursors();

    const std::vector<std::unique_ptr<IvcCursor>>& cursors() const { return _cursors; }
    std::optional<std::size_t> current_index() const { return _current_index; }

private:
    IvcViewer* _plot;
    std::vector<std::unique_ptr<IvcCursor>> _cursors;
    std::optional<std::size_t> _current_index;
};

class Viewer;

class IvcViewer : public QwtPlot {
    Q_OBJECT

public:
    static constexpr double min_border_voltage = 1.0;
    static constexpr double min_border_current = 0.5;
    // Axis and cursor lines run from -line_extent to +line_extent plot units.
    static constexpr double line_extent = 10000.0;

    IvcViewer(Viewer* owner, QWidget* parent = nullptr, bool solid_axis_enabled = true,
              const QColor& grid_color = QColor(0, 0, 0), const QColor& back_color = QColor(225, 237, 235),
              const QColor& text_color = QColor(255, 0, 0), bool axis_sign_enabled = true);
    ~IvcViewer() override;

    PlotCurve* add_curve();
    const std::vector<std::unique_ptr<PlotCurve>>& curves() const { return _curves; }

    // Axis ranges [-voltage, voltage] V and [-current, current] mA.
    void set_scale(double voltage, double current);
    std::pair<double, double> get_scale() const { return _scale; }
    void set_min_borders(double voltage, double current);
    void clear_min_borders();
    std::pair<double, double> get_min_borders() const { return _min_borders; }
    // (x step, y step) of the minor grid lines at the present scale.
    std::pair<double, double> get_minor_axis_step() const;

    void set_center_text(const QString& text);
    void clear_center_text();
    std::optional<QString> center_text() const { return _center_text; }
    void set_lower_text(const QString& text);
    void clear_lower_text();
    std::optional<QString> lower_text() const { return _lower_text; }

    void set_state_adding_cursor(bool state) { _adding_cursor = state; }
    bool get_state_adding_cursor() const { return _adding_cursor; }
    void set_state_removing_cursor(bool state) { _removing_cursor = state; }
    bool get_state_removing_cursor() const { return _removing_cursor; }
    void redraw_cursors();
    const IvcCursors& cursors() const { return _cursors; }

    QColor text_color() const { return _text_color; }
    QColor grid_color() const { return _grid_color; }
    Viewer* owner() const { return _owner; }

    // Plot coordinates, rounded to hundredths, of a position on the canvas.
    QPointF canvas_to_plot(const QPoint& position) const;

signals:
    void min_borders_changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PlotCurve;
    void _apply_scale();
    // The centre text's size: as large as it was meant, or as fits the canvas.
    void _fit_center_text();
    // Draws the canvas again where `changed` was and is now, or the whole
    // canvas when the axes must follow the scale first.
    void _replot_canvas(const PlotCurve& changed);
    // Where the canvas shows `curve`, in pieces of a few points each.
    QRegion _region_of(const PlotCurve& curve) const;
    void _setup_canvas_frame();
    void _setup_backdrop(bool solid_axis_enabled);
    void _show_backdrop(bool shown);
    void _setup_legend();
    void _setup_axes(bool axis_sign_enabled);
    void _on_press(const QPoint& position, Qt::MouseButton button);
    void _on_move(const QPoint& position);
    void _attach_all();
    void _detach_all();

    Viewer* _owner;
    QColor _text_color;
    QColor _grid_color;
    std::vector<std::unique_ptr<PlotCurve>> _curves;
    // Background, grid and axis lines, painted from a picture kept between repaints.
    std::unique_ptr<PlotBackdrop> _backdrop;
    std::pair<double, double> _min_borders{min_border_voltage, min_border_current};
    std::pair<double, double> _scale{1.5, 0.4};
    IvcCursors _cursors{this};
    bool _adding_cursor = false;
    bool _removing_cursor = false;
    std::optional<QString> _center_text;
    std::unique_ptr<QwtPlotMarker> _center_marker;
    std::optional<QString> _lower_text;
    std::unique_ptr<QwtPlotMarker> _lower_marker;
    std::unique_ptr<PlotLegend> _legend;
};

// The widget the main window embeds: a box layout holding one IvcViewer.
class Viewer : public QWidget {
    Q_OBJECT

public:
    explicit Viewer(QWidget* parent = nullptr, bool solid_axis_enabled = true,
                    const QColor& grid_color = QColor(0, 0, 0), const QColor& back_color = QColor(225, 237, 235),
                    const QColor& text_color = QColor(255, 0, 0), bool axis_sign_enabled = true);

    IvcViewer* plot() const { return _plot; }

private:
    IvcViewer* _plot;
};

}  // namespace ivora
