// The bench session: the board work over the bench loop, without a widget.
// It owns the loop (session/bench_loop.h: measurers, curves, settings,
// connection, scoring) and the plan with its current pin, the plan's
// undoable edits, the test run with its thresholds and results, the board
// files and the work mode. The loop learns of the board only the current
// pin's reference (show_reference) or that the second probe is curve B. It
// reports through signals; a window draws them and forwards the operator's
// actions.
#pragma once

#include "core/shell_types.h"
#include "measurement/measurement_plan.h"
#include "measurement/test_run.h"
#include "model/measurement.h"
#include "product/ivora.h"
#include "session/bench_loop.h"
#include "session/plan_editor.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ivora {

class IVCComparator;
class MeasurementSystem;
class PinWriter;
class ReferenceSights;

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
    // `msystem` holds at least one measurer; the plan starts as a board without pins.
    BenchSession(std::unique_ptr<MeasurementSystem> msystem, std::unique_ptr<Ivora> product,
                 std::unique_ptr<IVCComparator> comparator, QObject* parent = nullptr);
    ~BenchSession() override;

    // Starts the loop and switches to compare mode.
    void start();

    BenchLoop& loop() const { return *_loop; }
    const MeasurementPlan& plan() const { return *_plan; }
    std::optional<WorkMode> work_mode() const { return _work_mode; }
    void set_work_mode(WorkMode mode);

    // What the window names of the current pin: its element's own name and
    // its own name, empty when unnamed or on a plan without pins.
    std::string current_element_name() const;
    std::string current_pin_name() const;

    double threshold() const { return _threshold; }
    void set_threshold(double threshold);  // clamped to [0, 1]
    // The score at which a recorded pin fails; until set, halfway between the
    // pass threshold and 100 %. Nothing returns to that default.
    double fail_threshold() const;
    // The fail threshold as set; nothing while it follows the pass threshold.
    std::optional<double> fail_threshold_setting() const { return _fail_threshold; }
    void set_fail_threshold(std::optional<double> threshold);  // clamped to [0, 1]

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
    // reference together with the comment, an edit the operator can undo;
    // nothing on a plan without pins. Fails with the device's message.
    void save_current_pin(const std::string& comment);
    // The same with a curve measured under `settings` rather than the measurer's last.
    void save_current_pin_curve(const std::string& comment, const IVCurve& curve, const MeasurementSettings& settings);
    // Writes references by key or hands-free: at once or after the pin's settings search.
    PinWriter& pin_writer() const { return *_writer; }

    // The test run over the open board, rebuilt whenever the plan changes.
    const TestRun& test_run() const { return *_run; }
    // What the run's references can see, each estimated once.
    ReferenceSights& sights() const { return *_sights; }
    // Test mode: stores the live curve with its settings as the current
    // pin's result, replacing an earlier one. ValueError in operator language
    // outside test mode, without a live curve or when the pin has no reference.
    void record_current_pin();
    // The pin's own pass threshold, or the run's again for nothing.
    void set_pin_pass_threshold(int number, std::optional<double> threshold);

    // Board files. Every failure passes on and leaves the plan as it was.
    const std::optional<QString>& file_path() const { return _file_path; }
    // Changed since opened or saved, by a change that cannot be undone, by
    // edits that have not all been undone or by results not saved.
    bool modified() const { return _modified || _unsaved_results || !_editor.stack().isClean(); }
    // Pins were recorded since the board was opened or saved (a copy too) or
    // the unit on the bench last changed.
    bool holds_unsaved_results() const { return _unsaved_results; }
    // A fresh board without pins, written to `path` at once.
    void new_board(const QString& path);
    void open_board(const QString& path);
    void save_board(const QString& path);
    // Writes the board with its results to `path` (".uzf" appended when
    // missing) and returns the path written; the open file stays the board's
    // file: the walked unit is kept apart from the plan.
    QString save_copy(const QString& path);
    // Another unit on the bench: every result goes, from the run and from the
    // board, and the walk starts again at the first pin. The board counts as
    // changed when its file held results.
    void start_next_unit();
    void add_board_image(const QString& path);
    // Learns a reference board from boards measured on good units (each pin's
    // recorded curve, else its reference) under the present thresholds and
    // writes it to `out_path`. Every failure passes on; the open board is not
    // touched.
    LearnSummary learn_references_from(const QStringList& good_paths, const QString& out_path) const;
    // Numbers of the pins without a saved measurement; the board can be saved all the same.
    std::vector<int> pins_without_measurements() const;

signals:
    void work_mode_changed(WorkMode mode);
    void current_pin_changed();
    // Pins were added, deleted, moved or renamed (or such an edit undone).
    void pins_changed();
    void board_changed();
    // The file name or the modified mark changed.
    void file_state_changed();
    void threshold_changed(double threshold);
    void fail_threshold_changed(double threshold);
    // The current pin got a new result.
    void pin_recorded(int pin);
    // The pin's own threshold changed, and with it perhaps its verdict.
    void pin_threshold_changed(int pin);
    // The test run was built anew (another board, a changed plan): every
    // result and verdict may differ.
    void test_run_changed();

private:
    void _show_current_pin();
    std::unique_ptr<MeasurementPlan> _fresh_plan() const;
    void _install_plan(std::unique_ptr<MeasurementPlan> plan, const QString& path);
    void _set_modified(bool modified);
    void _set_unsaved_results(bool unsaved);
    qint64 _plan_picture_key() const;
    void _keep_results();
    void _on_plan_edited();
    VerdictThresholds _verdict_thresholds() const;
    void _rebuild_run();
    std::unique_ptr<TestRun> _new_run(const Board& board) const;

    std::unique_ptr<BenchLoop> _loop;
    std::unique_ptr<MeasurementPlan> _plan;
    PlanEditor _editor;
    PinWriter* _writer = nullptr;  // a child, made once the loop is there
    std::optional<WorkMode> _work_mode;
    double _threshold = 0.5;
    std::optional<double> _fail_threshold;
    std::unique_ptr<TestRun> _run;
    std::unique_ptr<ReferenceSights> _sights;
    std::optional<QString> _file_path;
    bool _modified = false;
    bool _unsaved_results = false;
    qint64 _picture_key = 0;  // of the plan's picture as last shown
};

}  // namespace ivora
