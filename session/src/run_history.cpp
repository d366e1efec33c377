// The test run's results mapped to the history's runs and pin results.
#include "session/run_history.h"

#include "design/net_check.h"
#include "history/history_recorder.h"
#include "measurement/test_run.h"
#include "model/pin_names.h"
#include "session/bench_session.h"

#include <QFileInfo>
#include <QStringList>

#include <cmath>

namespace ivora {

BenchIdentity bench_identity(const IVMeasurerIdentityInformation& information) {
    QStringList names;
    for (const std::string& part : {information.manufacturer, information.device_name}) {
        if (!part.empty()) names.append(QString::fromStdString(part));
    }
    if (names.isEmpty()) names.append(QString::fromStdString(information.name));
    const auto& version = information.firmware_version;
    return {names.join(' '), QString("%1.%2.%3").arg(version[0]).arg(version[1]).arg(version[2])};
}

RunHistory::RunHistory(history::HistoryRecorder& recorder, Clock clock)
    : _recorder(recorder), _clock(std::move(clock)) {}

RunHistory::~RunHistory() {
    end_run();
}

void RunHistory::set_operator_name(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed == _operator_name) return;
    // One run, one operator: whoever takes over starts a run of their own.
    end_run();
    _operator_name = trimmed;
}

void RunHistory::set_serial_number(const QString& serial_number) {
    const QString trimmed = serial_number.trimmed();
    if (trimmed == _serial_number) return;
    end_run();
    _serial_number = trimmed;
}

void RunHistory::set_board(const Board& board, const QString& file_path) {
    const QString hash = history::board_type_hash(board);
    const QString name = QFileInfo(file_path).fileName();
    if (hash == _board_hash && name == _board_name) return;
    end_run();
    _board_hash = hash;
    _board_name = name;
}

void RunHistory::follow(const BenchSession& session) {
    const auto show_board = [this, &session] { set_board(session.plan(), session.file_path().value_or(QString())); };
    // A saved plan under a new name, or a plan changed by edits, is another board type.
    QObject::connect(&session, &BenchSession::board_changed, &_connections, show_board);
    QObject::connect(&session, &BenchSession::file_state_changed, &_connections, show_board);
    // The device as it is when a run starts: it may be replaced or open late.
    _bench_source = [&session] { return session.loop().device_information(); };
    // A new run, or a new threshold, judges the nets afresh.
    const auto forget_nets = [this] { _nets.reset(); };
    QObject::connect(&session, &BenchSession::test_run_changed, &_connections, forget_nets);
    QObject::connect(&session, &BenchSession::threshold_changed, &_connections, forget_nets);
    QObject::connect(&session, &BenchSession::pin_recorded, &_connections,
                     [this, &session](int pin) { record_pin(session.test_run(), std::size_t(pin)); });
    show_board();
}

history::RunRecord& RunHistory::_run_going_on() {
    if (!_run) {
        if (_bench_source) {
            const IVMeasurerIdentityInformation information = _bench_source();
            if (!information.name.empty() || !information.device_name.empty()) _bench = bench_identity(information);
        }
        history::RunRecord run;
        run.run_key = history::make_run_key();
        run.board_name = _board_name;
        run.board_hash = _board_hash;
        run.serial_number = _serial_number;
        run.operator_name = _operator_name;
        run.device_identity = _bench.device;
        run.firmware = _bench.firmware;
        run.started_at = _clock();
        _run = run;
    }
    return *_run;
}

void RunHistory::record_pin(const TestRun& run, std::size_t index) {
    if (!run.result(index)) return;
    const std::vector<std::size_t> changed = _check_net(run, index);
    _send(run, index);
    for (const std::size_t other : changed)
        if (other != index && run.result(other)) _send(run, other);
}

std::vector<std::size_t> RunHistory::_check_net(const TestRun& run, std::size_t index) {
    const std::optional<std::string>& net = run.pin(index).net;
    if (!net) return {};
    if (!_nets || _checked_run != &run) {
        _nets = std::make_unique<design::NetChecker>(design::run_net_check(run));
        _checked_run = &run;
        return {};
    }
    std::vector<std::size_t> same_net;
    for (std::size_t i = 0; i < run.pin_count(); ++i)
        if (run.pin(i).net == net) same_net.push_back(i);
    std::vector<bool> before;
    for (const std::size_t pin : same_net) before.push_back(_nets->differs(pin));
    _nets->set_curve(index, run.result(index)->recorded);
    std::vector<std::size_t> changed;
    for (std::size_t k = 0; k < same_net.size(); ++k)
        if (_nets->differs(same_net[k]) != before[k]) changed.push_back(same_net[k]);
    return changed;
}

void RunHistory::_send(const TestRun& run, std::size_t index) {
    const std::optional<PinResult>& result = run.result(index);
    history::PinResult pin;
    pin.pin_index = static_cast<int>(index);
    pin.pin_name = QString::fromStdString(pin_display_name(run.board(), run.location(index)));
    if (!std::isnan(result->score)) pin.score = result->score;
    pin.verdict = run.verdict(index);
    const VerdictThresholds thresholds = run.thresholds_of(index);
    pin.pass_threshold = thresholds.pass;
    pin.fail_threshold = thresholds.fail;
    pin.measurement = result->recorded;
    pin.recorded_at = result->time;
    if (run.pin(index).net) pin.differs_from_net = _nets->differs(index);
    _recorder.record_pin(_run_going_on(), pin);
}

void RunHistory::end_run() {
    if (!_run) return;
    _run->ended_at = _clock();
    _recorder.record_run(*_run);
    _run.reset();
}

}  // namespace ivora
