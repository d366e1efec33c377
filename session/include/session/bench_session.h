// The bench session: everything the operator's bench does between the
// measurers and the window, without a widget. It owns the measurement system,
// the product, the comparator and the plan with its current pin; it runs the
// measurement loop on single-shot timers of the GUI thread, applies new
// settings (dropping the one measurement that may have been taken under the
// old ones), notices a lost device and reconnects it with a growing pause,
// scores the curves and keeps what the sound follows. It reports through
// signals; a window draws them and forwards the operator's actions.
#pragma once

#include "core/shell_types.h"
#include "measurement/measurement_plan.h"
#include "measurement/test_run.h"
#include "model/measurement.h"
#include "product/ivora.h"
#include "session/plan_editor.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ivora {

class IVCComparator;
class MeasurementSystem;
class StepwiseSearch;

// What learning references from good boards gave, for the operator.
struct LearnSummary {
    QString file_name;  // of the reference board written
    std::size_t pins = 0;
    // Pins without a good curve, or whose good curves lie too far apart.
    std::size_t pins_to_look_at = 0;

    // "Эталоны 12 точек записаны в reference.uzf; проверить точек: 2"
    QString text() const;
};

class BenchSession : public QObject {
    Q_OBJECT

public:
    using Options = Ivora::Options;

    // Time from the start of one loop turn to the start of the next. A turn
    // that finds the measurements not yet complete asks again after the short
    // poll, so a measurement just longer than a whole number of pauses is not
    // kept waiting for one more.
    static constexpr int loop_pause_ms = 10;
    static constexpr int not_ready_poll_ms = 1;
    // While disconnected the reconnection is tried after this pause, doubled
    // after every failure up to the longest one.
    static constexpr int first_reconnect_pause_ms = 200;
    static constexpr int longest_reconnect_pause_ms = 2000;

    // `msystem` holds at least one measurer; the plan starts as a board without pins.
    BenchSession(std::unique_ptr<MeasurementSystem> msystem, std::unique_ptr<Ivora> product,
                 std::unique_ptr<IVCComparator> comparator, QObject* parent = nullptr);
    ~BenchSession() override;

    // Opens the devices, reports their settings, switches to compare mode and
    // starts the loop, whose first turn runs as soon as the event loop does.
    void start();

    const Ivora& product() const { return *_product; }
    std::size_t measurer_count() const;
    QString measurer_name(std::size_t index) const;
    MeasurementPlan& plan() const { return *_plan; }
    std::optional<WorkMode> work_mode() const { return _work_mode; }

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

    // The curves on screen: "test" (curve A) and "ref" (curve B), and their
    // score when both are there.
    const std::optional<IVCurve>& test_curve() const { return _test_curve; }
    const std::optional<IVCurve>& reference_curve() const { return _reference_curve; }
    std::optional<double> score() const { return _score; }

    // Work mode, settings and sound. Commands that reach the device fail with
    // the device's message; the device then counts as lost.
    void set_work_mode(WorkMode mode);
    // The operator's choice of options, applied over the present settings.
    void apply_options(const Options& options);
    void apply_settings(const MeasurementSettings& settings);
    MeasurementSettings device_settings();
    void freeze(std::size_t measurer_index, bool frozen);
    void calibrate();
    // The optimal-settings search runs one step per loop turn in place of
    // reading curves; it reports progress and ends with search_finished.
    // RuntimeError without a device. Cancelling gives the measurers their
    // settings from before the search.
    void start_optimal_search();
    void cancel_optimal_search();
    bool searching() const { return _search != nullptr; }
    double threshold() const { return _threshold; }
    void set_threshold(double threshold);  // clamped to [0, 1]
    // The score at which a recorded pin fails; until set, halfway between the
    // pass threshold and 100 %. Nothing returns to that default.
    double fail_threshold() const;
    // The fail threshold as set; nothing while it follows the pass threshold.
    std::optional<double> fail_threshold_setting() const { return _fail_threshold; }
    void set_fail_threshold(std::optional<double> threshold);  // clamped to [0, 1]
    bool sound_enabled() const { return _sound_enabled; }
    void set_sound_enabled(bool enabled);

    // Pins of the plan.
    void go_next_pin();
    void go_prev_pin();
    // ValueError for a number outside the plan; the current pin stays then.
    void go_pin(int number);
    // Goes to the pin whose number the operator typed; when the text names no
    // pin of the plan, the current pin stays and the refusal comes back in
    // operator words.
    std::optional<QString> go_pin_typed(const QString& text);
    // Plan edits go through the editor, which the operator can undo.
    PlanEditor& plan_editor() { return _editor; }
    void move_pin(int number, double x, double y) { _editor.move_pin(number, x, y); }
    void append_pin(double x, double y) { _editor.append_pin(x, y); }
    // Stores the last curve of the test measurer as the current pin's
    // reference together with the comment; nothing on a plan without pins.
    void save_current_pin(const std::string& comment);
    void set_comment(const std::string& comment);

    // The test run over the open board, rebuilt whenever the plan changes.
    const TestRun& test_run() const { return *_run; }
    // Test mode: stores the live curve with its settings as the current
    // pin's result, replacing an earlier one. ValueError in operator language
    // outside test mode, without a live curve or when the pin has no reference.
    void record_current_pin();
    // The pin's own pass threshold, or the run's again for nothing.
    void set_pin_pass_threshold(int number, std::optional<double> threshold);

    // Board files. Every failure passes on and leaves the plan as it was.
    const std::optional<QString>& file_path() const { return _file_path; }
    // Changed since opened or saved, by a change that cannot be undone or by
    // edits that have not all been undone.
    bool modified() const { return _modified || !_editor.stack().isClean(); }
    // A fresh board without pins, written to `path` at once.
    void new_board(const QString& path);
    void open_board(const QString& path);
    void save_board(const QString& path);
    void add_board_image(const QString& path);
    // Learns a reference board from boards measured on good units (each pin's
    // recorded curve, else its reference) under the present thresholds and
    // writes it to `out_path`. Every failure passes on; the open board is not
    // touched.
    LearnSummary learn_references_from(const QStringList& good_paths, const QString& out_path) const;
    // Numbers of the pins without a saved measurement; the board can be saved all the same.
    std::vector<int> pins_without_measurements() const;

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
    void work_mode_changed(WorkMode mode);
    void current_pin_changed();
    // Pins were added, deleted, moved or renamed (or such an edit undone).
    void pins_changed();
    void board_changed();
    // The file name or the modified mark changed.
    void file_state_changed();
    void threshold_changed(double threshold);
    void sound_enabled_changed(bool enabled);
    void search_progress(int trials_done, int trial_count);
    // `applied`: the chosen settings hold; otherwise those from before do.
    void search_finished(bool applied);
    void fail_threshold_changed(double threshold);
    // The current pin got a new result.
    void pin_recorded(int pin);
    // The pin's own threshold changed, and with it perhaps its verdict.
    void pin_threshold_changed(int pin);
    // The test run was built anew (another board, a changed plan): every
    // result and verdict may differ.
    void test_run_changed();

private:
    struct CurveUpdate {
        std::optional<IVCurve> test;
        std::optional<IVCurve> ref;
    };

    void _turn();
    // Whether the measurements were complete and read.
    bool _read_curves();
    void _search_step();
    void _schedule_turn(int pause_ms);
    void _reconnect();
    void _read_device_identity();
    void _device_calls(const std::function<void()>& block);
    void _device_command(const std::function<void()>& command);
    void _on_device_lost();
    void _set_settings(const MeasurementSettings& settings);
    void _apply_checked_options();
    void _show_options(const Options& options);
    void _take_curves(const CurveUpdate& curves, const MeasurementSettings& settings);
    void _show_current_pin();
    std::unique_ptr<MeasurementPlan> _fresh_plan() const;
    void _install_plan(std::unique_ptr<MeasurementPlan> plan, const QString& path);
    void _set_modified(bool modified);
    void _keep_results();
    void _on_plan_edited();
    VerdictThresholds _verdict_thresholds() const;
    void _rebuild_run();
    std::unique_ptr<TestRun> _new_run(const Board& board) const;

    std::unique_ptr<MeasurementSystem> _msystem;
    std::unique_ptr<Ivora> _product;
    std::unique_ptr<IVCComparator> _comparator;
    std::unique_ptr<MeasurementPlan> _plan;
    PlanEditor _editor;
    std::unique_ptr<StepwiseSearch> _search;
    DeviceErrorsHandler _device;
    std::optional<WorkMode> _work_mode;
    Options _checked_options;
    std::optional<MeasurementSettings> _settings_for_next_curve;
    bool _skip_curve = false;
    int _reconnect_pause_ms = first_reconnect_pause_ms;
    QElapsedTimer _loop_clock;
    qint64 _turn_due_ns = 0;
    std::optional<IVCurve> _test_curve;
    std::optional<IVCurve> _reference_curve;
    std::optional<double> _score;
    std::optional<MeasurementSettings> _test_curve_settings;
    std::string _test_measurer_identity;  // read whenever the device opens
    IVMeasurerIdentityInformation _device_information;
    double _threshold = 0.5;
    std::optional<double> _fail_threshold;
    std::unique_ptr<TestRun> _run;
    bool _sound_enabled = true;
    std::optional<QString> _file_path;
    bool _modified = false;
};

}  // namespace ivora
