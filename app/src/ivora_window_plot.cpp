// Main window: the plot with curves A and B, their controls, the legend, the
// connection notice, the score and the parameter panel under the plot.
#include "app/ivora_window.h"

#include "app/curve_controls.h"
#include "app/option_panel.h"
#include "app/score_panel.h"
#include "session/bench_session.h"
#include "session/bench_settings.h"
#include "session/displayed_curves.h"
#include "settings/low_settings_panel.h"
#include "views/ivc_viewer.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <cmath>

namespace ivora {

void IvoraWindow::_create_plot() {
    auto* main_widget = new QWidget(this);
    main_widget->setFocusPolicy(Qt::StrongFocus);
    setCentralWidget(main_widget);
    _viewer = new Viewer(main_widget, false, QColor(255, 255, 255), QColor(0, 0, 0), QColor(255, 0, 0), false);
    _reference_curve = _viewer->plot()->add_curve();
    _reference_curve->set_curve_params(QColor(0, 128, 255, 200));
    _test_curve = _viewer->plot()->add_curve();
    _test_curve->set_curve_params(QColor(255, 0, 0, 200));
    // The live curve while a recorded result is held on screen: faint, so
    // that the curves recorded stand out.
    _live_curve = _viewer->plot()->add_curve();
    _live_curve->set_curve_params(QColor(255, 0, 0, 90));
    _viewer->layout()->setContentsMargins(0, 0, 0, 0);
    _parameter_panel = std::make_unique<LowSettingsPanel>(this);
    auto* plot_and_panel = new QVBoxLayout();
    plot_and_panel->setSpacing(0);
    plot_and_panel->addWidget(_viewer);
    plot_and_panel->addLayout(_parameter_panel->grid_param());
    auto* main_layout = new QHBoxLayout(main_widget);
    main_layout->addLayout(plot_and_panel);
    main_widget->setFocus();
}

void IvoraWindow::_connect_plot() {
    BenchLoop& loop = _session.loop();
    new CurveControls(*_actions, loop, _settings, *_viewer->plot());
    connect(_displayed, &DisplayedCurves::changed, this, &IvoraWindow::_show_curves);
    connect(&loop, &BenchLoop::plot_settings_changed, this, [this](const MeasurementSettings& settings) {
        _adjust_plot_params(settings);
        _viewer->plot()->redraw_cursors();
    });
    connect(&loop, &BenchLoop::connection_changed, this, &IvoraWindow::_show_connection);
    connect(&_session, &BenchSession::work_mode_changed, this, &IvoraWindow::_show_legend);
}

void IvoraWindow::_show_curves(const MeasurementSettings& settings) {
    const auto& test = _displayed->test_curve();
    const auto& reference = _displayed->reference_curve();
    const auto& live = _displayed->live_curve();
    _test_curve->set_curve(_settings.curve_hidden(0) || !test ? std::nullopt : std::optional<Curve>(*test));
    _live_curve->set_curve(_settings.curve_hidden(0) || !live ? std::nullopt : std::optional<Curve>(*live));
    _reference_curve->set_curve(_settings.curve_hidden(1) || !reference ? std::nullopt
                                                                        : std::optional<Curve>(*reference));
    _show_panel_parameters(settings);
}

void IvoraWindow::_show_connection(bool connected) {
    if (connected) {
        _viewer->plot()->clear_center_text();
        return;
    }
    _parameter_panel->set_score(_score->score_text());
    for (PlotCurve* curve : {_test_curve, _reference_curve, _live_curve}) curve->clear_curve();
    QString text = QCoreApplication::translate("t", "НЕТ ПОДКЛЮЧЕНИЯ");
    const QString reason = _session.loop().disconnect_reason();
    if (!reason.isEmpty()) text += "\n" + reason;
    _viewer->plot()->set_center_text(text);
}

void IvoraWindow::_show_legend(WorkMode mode) {
    // Curve B is the second probe only when comparing two; otherwise it is the pin's reference.
    const BenchLoop& loop = _session.loop();
    const bool second_probe = mode == WorkMode::compare && loop.measurer_count() > 1;
    _test_curve->set_legend_title("A: " + loop.measurer_name(0));
    _reference_curve->set_legend_title(
        "B: " + (second_probe ? loop.measurer_name(1) : QCoreApplication::translate("t", "эталон")));
}

void IvoraWindow::_adjust_plot_params(const MeasurementSettings& settings) {
    const Ivora& product = _session.loop().product();
    const auto [voltage_border, current_border] = product.adjust_plot_borders(settings);
    const auto [voltage_scale, current_scale] = product.adjust_plot_scale(settings);
    _viewer->plot()->set_scale(voltage_scale, current_scale);
    _viewer->plot()->set_min_borders(voltage_border, current_border);
}

void IvoraWindow::_show_panel_parameters(const MeasurementSettings& settings) {
    const auto [voltage_step, current_step] = _viewer->plot()->get_minor_axis_step();
    PanelParameters fields;
    fields.voltage = voltage_step;
    fields.current = current_step;
    fields.score = _score->score_text();
    fields.sensity = _options->sensitivity_text(settings);
    fields.max_voltage = std::round(settings.max_voltage * 10.0) / 10.0;
    fields.probe_signal_frequency = settings.probe_signal_frequency;
    _parameter_panel->set_all_parameters(fields);
}

}  // namespace ivora
