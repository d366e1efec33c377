// Keeps the bench's test runs in the history: every pin the test run records
// is handed to the history recorder as the result of the run of one board,
// told apart by its serial number. A run starts with its first recorded pin
// and ends when the serial number or the board changes, or the bench closes.
#pragma once

#include "history/history_records.h"
#include "measurers/iv_measurer_base.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ivora {

class BenchSession;
class TestRun;

namespace history {
class HistoryRecorder;
}
namespace design {
class NetChecker;
}

// The device a run was measured with, as the history shows it.
struct BenchIdentity {
    QString device;    // "<manufacturer> <device name>", or the measurer's name
    QString firmware;  // "1.2.7"
};

BenchIdentity bench_identity(const IVMeasurerIdentityInformation& information);

class RunHistory {
public:
    using Clock = std::function<QDateTime()>;

    // `recorder` outlives this object; `clock` gives the times of a run's start and end.
    explicit RunHistory(history::HistoryRecorder& recorder, Clock clock = &QDateTime::currentDateTimeUtc);
    // Ends the run that goes on.
    ~RunHistory();
    RunHistory(const RunHistory&) = delete;
    RunHistory& operator=(const RunHistory&) = delete;

    const QString& operator_name() const { return _operator_name; }
    void set_operator_name(const QString& name);
    void set_bench(const BenchIdentity& bench) { _bench = bench; }
    const QString& serial_number() const { return _serial_number; }
    // Another board on the bench: the run of the last one ends.
    void set_serial_number(const QString& serial_number);
    // The open plan: its file name and pins name the board type. The run on
    // the plan before ends.
    void set_board(const Board& board, const QString& file_path);
    const QString& board_hash() const { return _board_hash; }

    // From now on the session's open plan names the board, its device the
    // bench of each new run, and every pin it records is written; until this
    // object is destroyed.
    void follow(const BenchSession& session);

    // Writes the result pin `index` holds in `run`, with its net check when
    // the pin has a net; nothing for an untested pin. Pins of its net whose
    // flag the new curve changes are written again.
    void record_pin(const TestRun& run, std::size_t index);
    // Writes the end of the run that goes on, if any.
    void end_run();
    const std::optional<history::RunRecord>& current_run() const { return _run; }

private:
    history::RunRecord& _run_going_on();
    void _send(const TestRun& run, std::size_t index);
    // The pins of `index`'s net whose flag its new curve changed.
    std::vector<std::size_t> _check_net(const TestRun& run, std::size_t index);

    history::HistoryRecorder& _recorder;
    Clock _clock;
    QString _operator_name;
    BenchIdentity _bench;
    QString _serial_number;
    QString _board_name;
    QString _board_hash;
    std::optional<history::RunRecord> _run;
    std::function<IVMeasurerIdentityInformation()> _bench_source;  // set by follow()
    // The net check of the run last recorded from, kept pin by pin.
    std::unique_ptr<design::NetChecker> _nets;
    const TestRun* _checked_run = nullptr;
    QObject _connections;  // the context of follow()'s connections, which end with it
};

}  // namespace ivora
