// The bench session: the plan and its edits, the test run, board files and the work mode over the loop.
#include "session/bench_session.h"

#include "core/errors.h"
#include "design/net_check.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "measurement/reference_learner.h"
#include "model/ufiv.h"
#include "session/pin_writer.h"
#include "session/reference_sights.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

namespace ivora {

BenchSession::BenchSession(std::unique_ptr<MeasurementSystem> msystem, std::unique_ptr<Ivora> product,
                           std::unique_ptr<IVCComparator> comparator, QObject* parent)
    : QObject(parent),
      _loop(std::make_unique<BenchLoop>(std::move(msystem), std::move(product), std::move(comparator))),
      _plan(_fresh_plan()) {
    _rebuild_run();
    _sights = std::make_unique<ReferenceSights>(*this);
    _editor.set_plan(_plan.get());
    _writer = new PinWriter(*this);
    connect(&_editor, &PlanEditor::about_to_edit, this, &BenchSession::_keep_results);
    connect(&_editor, &PlanEditor::plan_edited, this, &BenchSession::_on_plan_edited);
    connect(&_editor.stack(), &QUndoStack::cleanChanged, this, &BenchSession::file_state_changed);
}

BenchSession::~BenchSession() = default;

void BenchSession::start() {
    _loop->start();
    set_work_mode(WorkMode::compare);
}

void BenchSession::set_work_mode(WorkMode mode) {
    if (_work_mode == mode) return;
    if (mode == WorkMode::compare) _loop->show_second_probe();
    _work_mode = mode;
    emit work_mode_changed(mode);
    _show_current_pin();
}

std::string BenchSession::current_element_name() const {
    if (_plan->pin_count() == 0) return {};
    return _plan->elements[_plan->place_of(_plan->get_current_index()).element].name.value_or("");
}

std::string BenchSession::current_pin_name() const {
    if (_plan->pin_count() == 0) return {};
    return _plan->get_current_pin().name.value_or("");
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

void BenchSession::_show_current_pin() {
    emit current_pin_changed();
    if (_work_mode == WorkMode::compare) return;
    // A loaded board may hold no pins at all; it then shows no reference.
    if (_plan->pin_count() == 0) {
        _loop->show_reference(std::nullopt);
        return;
    }
    // A pin tested without reference is measured as the rest of its net, so
    // that the net check compares alike curves.
    const std::optional<MeasurementSettings> net =
        _work_mode == WorkMode::test ? design::net_settings(*_run, static_cast<std::size_t>(_plan->get_current_index()))
                                     : std::nullopt;
    _loop->show_reference(_plan->get_current_pin().get_reference_measurement(), net);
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
    // A move onto another photo, or its undo, brings another picture.
    if (_plan_picture_key() != _picture_key) {
        _picture_key = _plan_picture_key();
        emit board_changed();
    }
    emit pins_changed();
    _show_current_pin();
}

void BenchSession::save_current_pin(const std::string& comment) {
    if (_plan->pin_count() == 0) return;  // a new board has none until the operator adds one
    std::optional<Measurement> reference;
    _loop->device_command([&] { reference = _plan->last_measurement_as_reference(_loop->test_measurer_identity()); });
    _editor.save_reference(_plan->get_current_index(), std::move(*reference), comment);
}

void BenchSession::save_current_pin_curve(const std::string& comment, const IVCurve& curve,
                                          const MeasurementSettings& settings) {
    if (_plan->pin_count() == 0) return;
    _editor.save_reference(_plan->get_current_index(),
                           MeasurementPlan::make_reference(curve, settings, _loop->test_measurer_identity()), comment);
}

std::unique_ptr<MeasurementPlan> BenchSession::_fresh_plan() const {
    return std::make_unique<MeasurementPlan>(Board(), &_loop->test_measurer());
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
    _unsaved_results = false;
    emit file_state_changed();
    _picture_key = _plan_picture_key();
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
    _install_plan(std::make_unique<MeasurementPlan>(std::move(board), &_loop->test_measurer()), path);
}

void BenchSession::save_board(const QString& path) {
    _run->save_into(*_plan);
    // For readers that do not score curves; on open the curves are judged again.
    design::store_net_flags(design::run_net_check(*_run).check(), *_plan);
    _file_path = QString::fromStdString(save_board_to_ufiv(path.toStdString(), *_plan));
    _modified = false;
    _unsaved_results = false;
    _editor.stack().setClean();
    emit file_state_changed();
}

QString BenchSession::save_copy(const QString& path) {
    Board walked = *_plan;
    _run->save_into(walked);
    const QString written = QString::fromStdString(save_board_to_ufiv(path.toStdString(), walked));
    _set_unsaved_results(false);
    return written;
}

void BenchSession::start_next_unit() {
    bool file_held_results = false;
    for (Element& element : _plan->elements) {
        for (Pin& pin : element.pins) {
            if (!test_result(pin)) continue;
            set_test_result(pin, std::nullopt);
            file_held_results = true;
        }
    }
    _run = _new_run(*_plan);
    emit test_run_changed();
    if (file_held_results) _modified = true;
    _unsaved_results = false;
    emit file_state_changed();
    if (_plan->pin_count() > 0) _plan->go_pin(0);
    _show_current_pin();
}

void BenchSession::add_board_image(const QString& path) {
    add_image_to_ufiv(path.toStdString(), *_plan);
    _set_modified(true);
    _picture_key = _plan_picture_key();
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
    LearnedReferences learned =
        learn_references(boards, names, comparator_scorer(_loop->comparator(), _loop->product()),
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
        throw OperatorError(
            QCoreApplication::translate("t", "Результат точки записывается только в режиме тестирования")
                .toStdString());
    if (_plan->pin_count() == 0)
        throw OperatorError(QCoreApplication::translate("t", "На плате нет точек").toStdString());
    const std::optional<IVCurve>& live = _loop->test_curve();
    if (!live)
        throw OperatorError(
            QCoreApplication::translate("t", "Нет измеренной кривой: дождитесь измерения").toStdString());
    const int number = _plan->get_current_index();
    if (!_plan->get_current_pin().get_reference_measurement() && !_plan->get_current_pin().net)
        throw OperatorError(
            QCoreApplication::translate("t", "У точки %1 нет эталона: сначала сохраните его в режиме записи")
                .arg(number)
                .toStdString());
    _run->record(static_cast<std::size_t>(number), *live, *_loop->test_curve_settings(),
                 QDateTime::currentDateTimeUtc(), _loop->test_measurer_identity());
    _set_unsaved_results(true);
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
    return std::make_unique<TestRun>(board, comparator_scorer(_loop->comparator(), _loop->product()),
                                     _verdict_thresholds());
}

qint64 BenchSession::_plan_picture_key() const {
    return _plan->image ? _plan->image->cacheKey() : 0;
}

void BenchSession::_set_modified(bool modified) {
    if (_modified == modified) return;
    _modified = modified;
    emit file_state_changed();
}

void BenchSession::_set_unsaved_results(bool unsaved) {
    if (_unsaved_results == unsaved) return;
    _unsaved_results = unsaved;
    emit file_state_changed();
}

}  // namespace ivora
