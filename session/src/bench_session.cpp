// The bench session: loop, settings changes, reconnection, scoring and the plan.
#include "session/bench_session.h"

#include "core/errors.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "measurement/reference_learner.h"
#include "measurers/iv_measurer_virtual.h"
#include "model/ufiv.h"
#include "session/stepwise_search.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace ivora {

namespace {

// What a recorded result names as its measurer: "virtual", or the device
// with its firmware, so that a report tells which unit tested the board.
std::string identity_text(IVMeasurerBase& measurer, const IVMeasurerIdentityInformation& identity) {
    if (dynamic_cast<IVMeasurerVirtual*>(&measurer)) return "virtual";
    if (identity.device_class.empty() && identity.name.empty()) return measurer.name();
    const auto& firmware = identity.firmware_version;
    return identity.device_class + " " + identity.name + ", firmware " + std::to_string(firmware[0]) + "." +
           std::to_string(firmware[1]) + "." + std::to_string(firmware[2]);
}

}  // namespace

BenchSession::BenchSession(std::unique_ptr<MeasurementSystem> msystem, std::unique_ptr<Ivora> product,
                           std::unique_ptr<IVCComparator> comparator, QObject* parent)
    : QObject(parent),
      _msystem(std::move(msystem)),
      _product(std::move(product)),
      _comparator(std::move(comparator)),
      _plan(_fresh_plan()) {
    _rebuild_run();
    _editor.set_plan(_plan.get());
    connect(&_editor, &PlanEditor::about_to_edit, this, &BenchSession::_keep_results);
    connect(&_editor, &PlanEditor::plan_edited, this, &BenchSession::_on_plan_edited);
    connect(&_editor.stack(), &QUndoStack::cleanChanged, this, &BenchSession::file_state_changed);
}

BenchSession::~BenchSession() = default;

std::size_t BenchSession::measurer_count() const {
    return _msystem->measurers().size();
}

QString BenchSession::measurer_name(std::size_t index) const {
    return QString::fromStdString(_msystem->measurers().at(index)->name());
}

QString BenchSession::device_description() {
    QStringList parts;
    for (const auto& measurer : _msystem->measurers()) {
        if (dynamic_cast<IVMeasurerVirtual*>(measurer.get())) {
            parts << QCoreApplication::translate("t", "виртуальный");
            continue;
        }
        QString part = QString::fromStdString(measurer->url);
        _device_calls([&] {
            const IVMeasurerIdentityInformation identity = measurer->get_identity_information();
            const auto& firmware = identity.firmware_version;
            part += ": " + QString::fromStdString(identity.device_name) + ", " +
                    QCoreApplication::translate("t", "прошивка %1.%2.%3")
                        .arg(firmware[0])
                        .arg(firmware[1])
                        .arg(firmware[2]);
        });
        parts << part;
    }
    parts.removeDuplicates();
    return parts.join("; ");
}

void BenchSession::start() {
    // A failing measurer stops the block; the loop reconnects it and the rest.
    _device_calls([&] {
        for (const auto& measurer : _msystem->measurers()) measurer->open_device();
        _read_device_identity();
    });
    _device_calls([&] { emit plot_settings_changed(_msystem->get_settings()); });
    set_work_mode(WorkMode::compare);
    _loop_clock.start();
    QTimer::singleShot(0, this, &BenchSession::_turn);
    _device_calls([&] { _show_options(_product->settings_to_options(_msystem->get_settings())); });
    _device_calls([&] { _msystem->trigger_measurements(); });
}

void BenchSession::_turn() {
    int pause_ms = loop_pause_ms;
    if (connected()) {
        bool waiting = false;
        _device_calls([&] {
            if (_search)
                _search_step();
            else
                waiting = !_read_curves();
        });
        if (waiting && connected()) pause_ms = not_ready_poll_ms;
    } else {
        _reconnect();
        if (!connected()) {
            pause_ms = _reconnect_pause_ms;
            _reconnect_pause_ms = std::min(2 * _reconnect_pause_ms, longest_reconnect_pause_ms);
        }
    }
    _schedule_turn(pause_ms);
}

void BenchSession::_schedule_turn(int pause_ms) {
    // Counted from the last turn's due time, not from now: the turn's own work
    // and the event loop's rounding up to whole milliseconds would otherwise
    // add to every pause. A turn that ran late starts the count afresh.
    const qint64 now = _loop_clock.nsecsElapsed();
    const qint64 pause_ns = qint64{pause_ms} * 1000000;
    _turn_due_ns += pause_ns;
    if (_turn_due_ns <= now) _turn_due_ns = now + pause_ns;
    const int wait_ms = static_cast<int>((_turn_due_ns - now) / 1000000);
    QTimer::singleShot(wait_ms, Qt::PreciseTimer, this, &BenchSession::_turn);
}

bool BenchSession::_read_curves() {
    if (!_msystem->measurements_are_ready()) return false;
    const auto& measurers = _msystem->measurers();
    CurveUpdate curves;
    curves.test = measurers[0]->get_last_cached_iv_curve();
    if (_work_mode == WorkMode::compare && measurers.size() > 1) curves.ref = measurers[1]->get_last_cached_iv_curve();
    // The devices measure the next pair while this one is scored and drawn.
    _msystem->trigger_measurements();
    if (_skip_curve) {
        // Taken, perhaps, under the settings before the change.
        _skip_curve = false;
    } else {
        _take_curves(curves, measurers[0]->get_settings());
        if (_settings_for_next_curve) {
            emit plot_settings_changed(*_settings_for_next_curve);
            _settings_for_next_curve.reset();
        }
    }
    return true;
}

void BenchSession::_read_device_identity() {
    IVMeasurerBase& measurer = *_msystem->measurers()[0];
    _device_information = measurer.get_identity_information();
    _test_measurer_identity = identity_text(measurer, _device_information);
}

void BenchSession::_reconnect() {
    if (!_msystem->reconnect()) return;
    _device.reset_error();
    _reconnect_pause_ms = first_reconnect_pause_ms;
    emit connection_changed(true);
    // Reopening resets a device's settings: the operator's options hold again.
    _device_calls([&] {
        _read_device_identity();
        _apply_checked_options();
        _msystem->trigger_measurements();
    });
}

void BenchSession::_device_calls(const std::function<void()>& block) {
    const bool was_connected = connected();
    _device.run(block);
    if (was_connected && !connected()) _on_device_lost();
}

void BenchSession::_device_command(const std::function<void()>& command) {
    if (!connected()) {
        throw RuntimeError(QCoreApplication::translate("t", "Нет подключения к устройству").toStdString() + ": " +
                           _device.last_error());
    }
    _device_calls(command);
    if (!connected()) throw RuntimeError(_device.last_error());
}

void BenchSession::_on_device_lost() {
    // Reconnection applies the operator's options again, so there is nothing to restore.
    if (_search) {
        _search.reset();
        emit search_finished(false);
    }
    _test_curve.reset();
    _test_curve_settings.reset();
    if (_work_mode == WorkMode::compare) _reference_curve.reset();
    _score.reset();
    _reconnect_pause_ms = first_reconnect_pause_ms;
    emit connection_changed(false);
}

void BenchSession::_set_settings(const MeasurementSettings& settings) {
    _msystem->set_settings(settings);
    _skip_curve = true;
    _settings_for_next_curve = settings;
}

void BenchSession::_apply_checked_options() {
    MeasurementSettings settings = _msystem->measurers()[0]->get_settings();
    _product->options_to_settings(_checked_options, settings);
    _set_settings(settings);
}

void BenchSession::_show_options(const Options& options) {
    // Like the option buttons: a parameter without a matching option keeps its choice.
    for (const auto& [parameter, name] : options) _checked_options[parameter] = name;
    emit options_changed(options);
}

void BenchSession::_take_curves(const CurveUpdate& curves, const MeasurementSettings& settings) {
    if (curves.test) {
        _test_curve = curves.test;
        _test_curve_settings = settings;
    }
    if (curves.ref) _reference_curve = curves.ref;
    _score.reset();
    if (_test_curve && _reference_curve) {
        const auto [voltage_amplitude, current_amplitude] = _product->adjust_noise_amplitude(settings);
        _comparator->set_min_ivc(voltage_amplitude, current_amplitude);
        _score = _comparator->compare_ivc(*_reference_curve, *_test_curve);
        emit score_updated(*_score);
    }
    emit curves_changed(settings);
    if (curves.test) emit curve_measured(*curves.test, settings);
}

void BenchSession::set_work_mode(WorkMode mode) {
    if (_work_mode == mode) return;
    if (mode == WorkMode::compare && measurer_count() < 2) _reference_curve.reset();
    _work_mode = mode;
    emit work_mode_changed(mode);
    _show_current_pin();
}

void BenchSession::apply_options(const Options& options) {
    _checked_options = options;
    _device_calls([&] { _apply_checked_options(); });
}

void BenchSession::apply_settings(const MeasurementSettings& settings) {
    _device_command([&] {
        _set_settings(settings);
        _show_options(_product->settings_to_options(settings));
    });
}

MeasurementSettings BenchSession::device_settings() {
    std::optional<MeasurementSettings> settings;
    _device_command([&] { settings = _msystem->get_settings(); });
    return *settings;
}

void BenchSession::freeze(std::size_t measurer_index, bool frozen) {
    if (measurer_index >= measurer_count()) return;
    IVMeasurerBase& measurer = *_msystem->measurers()[measurer_index];
    if (frozen) {
        measurer.freeze();
    } else {
        measurer.unfreeze();
    }
}

void BenchSession::calibrate() {
    _device_command([&] { _msystem->calibrate(); });
}

void BenchSession::start_optimal_search() {
    if (_search) return;
    _device_command([&] { _search = std::make_unique<StepwiseSearch>(*_msystem->measurers()[0], _product->mparams); });
    emit search_progress(0, StepwiseSearch::trial_count);
}

void BenchSession::cancel_optimal_search() {
    if (!_search) return;
    const MeasurementSettings initial = _search->initial_settings();
    _search.reset();
    _device_calls([&] {
        _set_settings(initial);
        _msystem->trigger_measurements();
    });
    emit search_finished(false);
}

void BenchSession::_search_step() {
    const int done = _search->trials_done();
    const std::optional<MeasurementSettings> chosen = _search->step();
    if (_search->trials_done() != done) emit search_progress(_search->trials_done(), StepwiseSearch::trial_count);
    if (!chosen) return;
    _search.reset();
    _set_settings(*chosen);
    _show_options(_product->settings_to_options(*chosen));
    _msystem->trigger_measurements();
    emit search_finished(true);
}

void BenchSession::set_threshold(double threshold) {
    _threshold = std::clamp(threshold, 0.0, 1.0);
    _run->set_thresholds(_verdict_thresholds());
    emit threshold_changed(_threshold);
}

double BenchSession::fail_threshold() const {
    return _fail_threshold.value_or(default_fail_threshold(_threshold));
}

void BenchSession::set_fail_threshold(std::optional<double> threshold) {
    if (threshold) threshold = std::clamp(*threshold, 0.0, 1.0);
    _fail_threshold = threshold;
    _run->set_thresholds(_verdict_thresholds());
    emit fail_threshold_changed(fail_threshold());
}

VerdictThresholds BenchSession::_verdict_thresholds() const {
    return {_threshold, fail_threshold()};
}

void BenchSession::set_sound_enabled(bool enabled) {
    _sound_enabled = enabled;
    emit sound_enabled_changed(enabled);
}

void BenchSession::_show_current_pin() {
    emit current_pin_changed();
    if (_work_mode == WorkMode::compare) return;
    // A loaded board may hold no pins at all; it then shows no reference.
    const std::optional<Measurement> reference =
        _plan->pin_count() > 0 ? _plan->get_current_pin().get_reference_measurement() : std::nullopt;
    if (!reference) _reference_curve.reset();
    _device_calls([&] {
        CurveUpdate curves;
        if (reference) {
            _set_settings(reference->settings);
            _show_options(_product->settings_to_options(reference->settings));
            curves.ref = reference->ivc;
        }
        _take_curves(curves, _msystem->measurers()[0]->get_settings());
    });
}

void BenchSession::go_next_pin() {
    _plan->go_next_pin();
    _show_current_pin();
}

void BenchSession::go_prev_pin() {
    _plan->go_prev_pin();
    _show_current_pin();
}

void BenchSession::go_pin(int number) {
    _plan->go_pin(number);
    _show_current_pin();
}

std::optional<QString> BenchSession::go_pin_typed(const QString& text) {
    bool is_number = false;
    const int number = text.trimmed().toInt(&is_number, 10);
    if (!is_number)
        return QCoreApplication::translate("t", "Номер точки должен быть целым числом. Введите номер ещё раз.");
    const int count = _plan->pin_count();
    if (number < 0 || number >= count)
        return QCoreApplication::translate("t", "Точки с номером %1 на этой плате нет. Введите номер от 0 до %2.")
            .arg(number)
            .arg(count - 1);
    go_pin(number);
    return std::nullopt;
}

void BenchSession::_keep_results() {
    // The run knows pins by number, which an edit may change; the pins keep their results.
    if (_run) _run->save_into(*_plan);
}

void BenchSession::_on_plan_edited() {
    _run.reset();  // its results are in the pins already
    _rebuild_run();
    emit pins_changed();
    _show_current_pin();
}

void BenchSession::save_current_pin(const std::string& comment) {
    if (_plan->pin_count() == 0) return;  // a new board has none until the operator adds one
    _device_command([&] { _plan->save_last_measurement_as_reference(); });
    _plan->get_current_pin().comment = comment;
    _rebuild_run();  // the pin's result is scored against its new reference
    _set_modified(true);
    _show_current_pin();
}

void BenchSession::set_comment(const std::string& comment) {
    if (_plan->pin_count() == 0) return;
    Pin& pin = _plan->get_current_pin();
    if (pin.comment.value_or("") == comment) return;
    pin.comment = comment;
    _set_modified(true);
}

std::unique_ptr<MeasurementPlan> BenchSession::_fresh_plan() const {
    return std::make_unique<MeasurementPlan>(Board(), _msystem->measurers()[0].get());
}

void BenchSession::_install_plan(std::unique_ptr<MeasurementPlan> plan, const QString& path) {
    // Scored before anything changes: a board whose results cannot be scored
    // leaves the open one as it was. The old run, which refers to the old board, is
    // replaced before that board goes.
    _run = _new_run(*plan);
    _plan = std::move(plan);
    _editor.set_plan(_plan.get());
    emit test_run_changed();
    _file_path = path;
    _modified = false;
    emit file_state_changed();
    emit board_changed();
    _show_current_pin();
}

void BenchSession::new_board(const QString& path) {
    auto plan = _fresh_plan();
    const std::string saved = save_board_to_ufiv(path.toStdString(), *plan);
    _install_plan(std::move(plan), QString::fromStdString(saved));
}

void BenchSession::open_board(const QString& path) {
    Board board = load_board_from_ufiv(path.toStdString(), true, true);
    _install_plan(std::make_unique<MeasurementPlan>(std::move(board), _msystem->measurers()[0].get()), path);
}

void BenchSession::save_board(const QString& path) {
    _run->save_into(*_plan);
    _file_path = QString::fromStdString(save_board_to_ufiv(path.toStdString(), *_plan));
    _modified = false;
    _editor.stack().setClean();
    emit file_state_changed();
}

void BenchSession::add_board_image(const QString& path) {
    add_image_to_ufiv(path.toStdString(), *_plan);
    _set_modified(true);
    emit board_changed();
    _show_current_pin();
}

QString LearnSummary::text() const {
    return QCoreApplication::translate("t", "Эталоны %1 точек записаны в %2; проверить точек: %3")
        .arg(pins)
        .arg(file_name)
        .arg(pins_to_look_at);
}

LearnSummary BenchSession::learn_references_from(const QStringList& good_paths, const QString& out_path) const {
    std::vector<Board> boards;
    std::vector<std::string> names;
    for (const QString& path : good_paths) {
        boards.push_back(load_board_from_ufiv(path.toStdString()));
        names.push_back(QFileInfo(path).fileName().toStdString());
    }
    LearnedReferences learned = learn_references(boards, names, comparator_scorer(*_comparator, *_product),
                                                 LearningRule{_threshold, fail_threshold()});
    save_board_to_ufiv(out_path.toStdString(), learned.board);
    const auto to_look_at =
        std::count_if(learned.pins.begin(), learned.pins.end(), [](const LearnedPin& pin) { return pin.needs_a_look; });
    return {QFileInfo(out_path).fileName(), learned.pins.size(), static_cast<std::size_t>(to_look_at)};
}

std::vector<int> BenchSession::pins_without_measurements() const {
    std::vector<int> numbers;
    for (const auto& [number, pin] : _plan->all_pins_iterator()) {
        if (pin->measurements.empty()) numbers.push_back(number);
    }
    return numbers;
}

void BenchSession::record_current_pin() {
    if (_work_mode != WorkMode::test)
        throw ValueError(QCoreApplication::translate("t", "Результат точки записывается только в режиме тестирования")
                             .toStdString());
    if (_plan->pin_count() == 0) throw ValueError(QCoreApplication::translate("t", "На плате нет точек").toStdString());
    if (!_test_curve)
        throw ValueError(QCoreApplication::translate("t", "Нет измеренной кривой: дождитесь измерения").toStdString());
    const int number = _plan->get_current_index();
    if (!_plan->get_current_pin().get_reference_measurement())
        throw ValueError(
            QCoreApplication::translate("t", "У точки %1 нет эталона: сначала сохраните его в режиме записи")
                .arg(number)
                .toStdString());
    _run->record(static_cast<std::size_t>(number), *_test_curve, *_test_curve_settings, QDateTime::currentDateTimeUtc(),
                 _test_measurer_identity);
    _set_modified(true);
    emit pin_recorded(number);
}

void BenchSession::set_pin_pass_threshold(int number, std::optional<double> threshold) {
    if (number < 0 || static_cast<std::size_t>(number) >= _run->pin_count())
        throw ValueError("Pin " + std::to_string(number) + " does not exists");
    const PinLocation& at = _run->location(static_cast<std::size_t>(number));
    Pin& pin = _plan->elements[at.element].pins[at.pin];
    if (threshold) threshold = std::clamp(*threshold, 0.0, 1.0);
    if (pin.pass_threshold == threshold) return;
    pin.pass_threshold = threshold;
    _set_modified(true);
    emit pin_threshold_changed(number);
}

void BenchSession::_rebuild_run() {
    // Results live in the run until saved; the new run takes them from the board.
    if (_run) _run->save_into(*_plan);
    _run = _new_run(*_plan);
    emit test_run_changed();
}

std::unique_ptr<TestRun> BenchSession::_new_run(const Board& board) const {
    return std::make_unique<TestRun>(board, comparator_scorer(*_comparator, *_product), _verdict_thresholds());
}

void BenchSession::_set_modified(bool modified) {
    if (_modified == modified) return;
    _modified = modified;
    emit file_state_changed();
}

}  // namespace ivora
