// The bench loop: the measurers and the loop that reads and scores their
// curves, without a widget. It owns the measurement system, the product and
// the comparator; it runs on single-shot timers of the GUI thread, applies
// new settings (dropping the one measurement that may have been taken under
// the old ones), notices a lost device and reconnects it with a growing
// pause, scores the curves and keeps the sound switch. Curve B is the second
// probe or a reference the board work hands in (show_reference); that is all
// the loop knows of the board.
#pragma once

#include "core/shell_types.h"
#include "measurers/iv_measurer_base.h"
#include "model/measurement.h"
#include "product/ivora.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ivora {

class IVCComparator;
class MeasurementSystem;
class StepwiseSearch;
class TrialSearch;

class BenchLoop : public QObject {
    Q_OBJECT

public:
    using Options = Ivora::Options;

    // Time from the start of one loop turn to the start of the next. A turn
    // that finds the measurements not yet complete asks again after the short
    // poll, so a measurement just longer than a whole number of pauses is not
    // kept waiting for one more. Where the measurers can tell that no answer
    // can be yes before a later time, the next turn waits until then (at most
    // the longest wait), so that a long measurement costs no empty turns.
    static constexpr int loop_pause_ms = 10;
    static constexpr int not_ready_poll_ms = 1;
    static constexpr int longest_ready_wait_ms = 100;
    // While disconnected the reconnection is tried after this pause, doubled
    // after every failure up to the longest one.
    static constexpr int first_reconnect_pause_ms = 200;
    static constexpr int longest_reconnect_pause_ms = 2000;

    // `msystem` holds at least one measurer.
    BenchLoop(std::unique_ptr<MeasurementSystem> msystem, std::unique_ptr<Ivora> product,
              std::unique_ptr<IVCComparator> comparator, QObject* parent = nullptr);
    ~BenchLoop() override;

    // Opens the devices, reports their settings and starts the loop, whose
    // first turn runs as soon as the event loop does.
    void start();

    const Ivora& product() const { return *_product; }
    IVCComparator& comparator() const { return *_comparator; }
    std::size_t measurer_count() const;
    QString measurer_name(std::size_t index) const;
    // The measurer whose curve is A; its last measurement becomes a reference.
    IVMeasurerBase& test_measurer() const;

    bool connected() const { return _device.all_ok(); }
    // The test measurer as it named itself when its device last opened;
    // nothing named before it ever opened.
    const IVMeasurerIdentityInformation& device_information() const { return _device_information; }
    // Why the device was lost (the failure's message); empty while connected.
    QString disconnect_reason() const { return QString::fromStdString(_device.last_error()); }
    int reconnect_pause_ms() const { return _reconnect_pause_ms; }
    // For the operator: "virtual", or per measurer its port, product and
    // firmware ("/dev/ttyACM0: IVM-10, firmware 1.2.3"), joined by "; ".
    QString device_description();
    // What a recorded result names as its measurer: "virtual", or the device
    // with its firmware; read whenever the device opens.
    const std::string& test_measurer_identity() const { return _test_measurer_identity; }

    // The curves on screen: "test" (curve A) and "ref" (curve B), and their
    // score when both are there; the settings curve A was measured with.
    const std::optional<IVCurve>& test_curve() const { return _test_curve; }
    const std::optional<MeasurementSettings>& test_curve_settings() const { return _test_curve_settings; }
    const std::optional<IVCurve>& reference_curve() const { return _reference_curve; }
    std::optional<double> score() const { return _score; }

    // Curve B from now on: the second probe (none with a single measurer), or
    // a pin's reference, whose settings then hold (none: no curve B, and the
    // measurers at `settings` when given, as a pin without reference is
    // measured at its net's settings).
    void show_second_probe();
    void show_reference(const std::optional<Measurement>& reference,
                        const std::optional<MeasurementSettings>& settings = std::nullopt);

    // Settings. Commands that reach the device fail with the device's
    // message; the device then counts as lost.
    // The operator's choice of options, applied over the present settings.
    void apply_options(const Options& options);
    void apply_settings(const MeasurementSettings& settings);
    MeasurementSettings device_settings();
    void freeze(std::size_t measurer_index, bool frozen);
    void calibrate();
    // Runs `command` on the devices: RuntimeError without a device or when it fails.
    void device_command(const std::function<void()>& command);
    // The optimal-settings search runs one step per loop turn in place of
    // reading curves; it reports progress and ends with search_finished.
    // RuntimeError without a device. Cancelling gives the measurers their
    // settings from before the search.
    void start_optimal_search();
    // Any other settings search the same way, built by `make_search` (its
    // failures pass on); nothing while a search runs.
    void start_search(const std::function<std::unique_ptr<TrialSearch>()>& make_search);
    void cancel_optimal_search();
    bool searching() const { return _search != nullptr; }
    bool sound_enabled() const { return _sound_enabled; }
    void set_sound_enabled(bool enabled);

signals:
    // The curves or the score changed; `settings` are those they were measured with.
    void curves_changed(const MeasurementSettings& settings);
    // Every live curve of the test measurer as it is read, with its settings.
    void curve_measured(const IVCurve& curve, const MeasurementSettings& settings);
    // Every score computed, for the sound.
    void score_updated(double score);
    // The plot follows new settings.
    void plot_settings_changed(const MeasurementSettings& settings);
    // Options that now hold; parameters without a matching option are left out.
    void options_changed(const Options& options);
    void connection_changed(bool connected);
    void sound_enabled_changed(bool enabled);
    void search_progress(int trials_done, int trial_count);
    // `applied`: the chosen settings hold; otherwise those from before do.
    void search_finished(bool applied);

private:
    struct CurveUpdate {
        std::optional<IVCurve> test;
        std::optional<IVCurve> ref;
    };

    void _turn();
    // Whether the measurements were complete and read.
    bool _read_curves();
    void _search_step();
    // The next turn after `pause_ms`, and not before `ready_in` from now.
    void _schedule_turn(int pause_ms, std::chrono::nanoseconds ready_in = {});
    void _reconnect();
    // The reason shown follows the device while it is away: absent, then busy,
    // then perhaps another device.
    void _follow_lost_reason();
    void _read_device_identity();
    void _device_calls(const std::function<void()>& block);
    void _on_device_lost();
    void _set_settings(const MeasurementSettings& settings);
    void _apply_checked_options();
    void _show_options(const Options& options);
    void _take_curves(const CurveUpdate& curves, const MeasurementSettings& settings);

    std::unique_ptr<MeasurementSystem> _msystem;
    std::unique_ptr<Ivora> _product;
    std::unique_ptr<IVCComparator> _comparator;
    std::unique_ptr<StepwiseSearch> _search;
    DeviceErrorsHandler _device;
    bool _second_probe = false;  // curve B: the second measurer rather than a reference
    Options _checked_options;
    std::optional<MeasurementSettings> _settings_for_next_curve;
    bool _skip_curve = false;
    int _reconnect_pause_ms = first_reconnect_pause_ms;
    QElapsedTimer _loop_clock;
    QTimer _turn_timer;
    qint64 _turn_due_ns = 0;
    std::optional<IVCurve> _test_curve;
    std::optional<IVCurve> _reference_curve;
    std::optional<std::string> _reference_recorded_with;  // the unit that took the shown reference
    std::optional<double> _score;
    std::optional<MeasurementSettings> _test_curve_settings;
    std::string _test_measurer_identity;
    IVMeasurerIdentityInformation _device_information;
    bool _sound_enabled = true;
};

}  // namespace ivora
