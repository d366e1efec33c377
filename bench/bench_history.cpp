// Ten benches recording at once while a reader draws the failure map every
// second: straight writes into one PostgreSQL history (results per second,
// the slowest write, every result there once); through the recorders into one
// SQLite file; and through the recorders' journals with the server away for
// ten seconds, the program started again on another database of the server
// and then on the first again (every result in its own database exactly once
// and in no other, the slowest hand-over and write). A plain program, not a
// Google Benchmark: the figures are one run of a fixed workload.
#include "history/failure_map.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "model/board_picture.h"
#include "scratch_postgres.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace ivora;
using namespace ivora::history;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int benches = 10;
constexpr int pins_per_bench = 1000;
constexpr auto outage_start = std::chrono::seconds(4);
constexpr auto outage_length = std::chrono::seconds(10);
constexpr auto pin_pace = std::chrono::milliseconds(12);  // recording spans 12 s, into the outage

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

Board bench_board() {
    std::vector<Pin> pins;
    for (int i = 0; i < pins_per_bench; ++i) pins.emplace_back(20 + (i % 40) * 39, 20 + (i / 40) * 38);
    QImage photo(1600, 1000, QImage::Format_RGB32);
    photo.fill(QColor(30, 90, 50));
    return Board({Element(pins, std::string("PCB"))}, photo);
}

RunRecord bench_run(const QString& hash, int bench, const char* phase) {
    return RunRecord{QString("%1-bench-%2").arg(phase).arg(bench),
                     "bench.uzf",
                     hash,
                     QString("SN-%1").arg(bench),
                     "bench",
                     "virtual",
                     "1.0",
                     QDateTime::currentDateTimeUtc(),
                     QDateTime()};
}

PinResult bench_pin(int index) {
    PinResult pin;
    pin.pin_index = index;
    pin.score = (index * 37 % 100) / 100.0;
    pin.verdict = *pin.score < 0.15 ? Verdict::pass : *pin.score >= 0.575 ? Verdict::fail : Verdict::suspect;
    pin.pass_threshold = 0.15;
    pin.fail_threshold = 0.575;
    std::vector<double> voltages, currents;
    for (int i = 0; i < 100; ++i) {
        voltages.push_back(-5.0 + i * 0.1);
        currents.push_back(voltages.back() / 475.0);
    }
    pin.measurement = Measurement(MeasurementSettings(100000, 475.0, 5.0, 100), IVCurve(currents, voltages),
                                  std::nullopt, std::nullopt, false);
    pin.recorded_at = QDateTime::currentDateTimeUtc();
    return pin;
}

// Draws the failure map of the board every second until stopped.
class MapReader {
public:
    MapReader(const HistoryLocation& location, const Board& board)
        : _thread([this, location, &board] {
              std::unique_ptr<HistoryStore> store;
              while (!_stop) {
                  const Clock::time_point start = Clock::now();
                  try {
                      if (!store) store = std::make_unique<HistoryStore>(location);
                      std::vector<QString> keys;
                      for (const RunSummary& run : store->runs({board_type_hash(board), "", 100}))
                          keys.push_back(run.run.run_key);
                      const QImage map =
                          draw_pin_markers(*board.image, failure_markers(board, store->failure_counts(keys)));
                      _slowest = std::max(_slowest, milliseconds(Clock::now() - start));
                      ++_draws;
                  } catch (const HistoryError&) {
                      store.reset();
                      ++_failures;
                  }
                  std::this_thread::sleep_until(start + std::chrono::seconds(1));
              }
          }) {}

    ~MapReader() {
        _stop = true;
        _thread.join();
        std::printf("  reader: %d failure maps drawn, slowest %.1f ms, %d reads failed\n", _draws, _slowest, _failures);
    }

private:
    std::atomic<bool> _stop{false};
    int _draws = 0, _failures = 0;
    double _slowest = 0.0;
    std::thread _thread;
};

// Every run of the phase holds each of its pins exactly once.
bool every_result_once(HistoryStore& store, const QString& hash, const char* phase) {
    int runs = 0, results = 0;
    bool complete = true;
    for (const RunSummary& summary : store.runs({hash, "", 1000})) {
        if (!summary.run.run_key.startsWith(phase)) continue;
        ++runs;
        const std::vector<PinResult> pins = store.pin_results(summary.run.run_key);
        results += int(pins.size());
        for (int i = 0; i < int(pins.size()); ++i) complete = complete && pins[i].pin_index == i;
        complete = complete && pins.size() == std::size_t(pins_per_bench);
    }
    std::printf("  check: %d runs, %d results, each pin once: %s\n", runs, results,
                complete && runs == benches ? "yes" : "NO");
    return complete && runs == benches;
}

bool straight_writes(const HistoryLocation& location, const Board& board) {
    std::printf("Ten benches writing %d pins each, one transaction per pin:\n", pins_per_bench);
    const QString hash = board_type_hash(board);
    std::mutex figures;
    std::vector<double> writes;
    const Clock::time_point start = Clock::now();
    {
        MapReader reader(location, board);
        std::vector<std::thread> threads;
        for (int bench = 0; bench < benches; ++bench)
            threads.emplace_back([&, bench] {
                HistoryStore store(location);
                const RunRecord run = bench_run(hash, bench, "straight");
                std::vector<double> own;
                for (int pin = 0; pin < pins_per_bench; ++pin) {
                    const PinResult result = bench_pin(pin);
                    const Clock::time_point before = Clock::now();
                    store.write_pin(run, result);
                    own.push_back(milliseconds(Clock::now() - before));
                }
                std::lock_guard<std::mutex> lock(figures);
                writes.insert(writes.end(), own.begin(), own.end());
            });
        for (std::thread& thread : threads) thread.join();
        const double seconds = milliseconds(Clock::now() - start) / 1000.0;
        std::sort(writes.begin(), writes.end());
        std::printf("  %zu results in %.2f s: %.0f results/s; write median %.2f ms, 99th %.2f ms, slowest %.2f ms\n",
                    writes.size(), seconds, writes.size() / seconds, writes[writes.size() / 2],
                    writes[writes.size() * 99 / 100], writes.back());
    }
    HistoryStore store(location);
    return every_result_once(store, hash, "straight");
}

// Benches that hand results to their recorders, `pins` each at `pace`; the
// slowest hand-over is kept.
class RecordingBenches {
public:
    RecordingBenches(const std::vector<std::unique_ptr<HistoryRecorder>>& recorders, const QString& hash,
                     const char* phase, int pins, Clock::duration pace)
        : _start(Clock::now()) {
        for (int bench = 0; bench < int(recorders.size()); ++bench)
            _threads.emplace_back([this, hash, phase, pins, pace, bench, recorder = recorders[bench].get()] {
                const RunRecord run = bench_run(hash, bench, phase);
                double slowest = 0.0;
                for (int pin = 0; pin < pins; ++pin) {
                    const PinResult result = bench_pin(pin);
                    const Clock::time_point before = Clock::now();
                    recorder->record_pin(run, result);
                    slowest = std::max(slowest, milliseconds(Clock::now() - before));
                    std::this_thread::sleep_until(_start + pace * (pin + 1));
                }
                std::lock_guard<std::mutex> lock(_figures);
                _slowest_hand_over = std::max(_slowest_hand_over, slowest);
            });
    }
    ~RecordingBenches() { join(); }

    Clock::time_point start() const { return _start; }
    // Waits until every result was handed over; the slowest hand-over.
    double join() {
        for (std::thread& thread : _threads) thread.join();
        _threads.clear();
        return _slowest_hand_over;
    }

private:
    Clock::time_point _start;
    std::mutex _figures;
    double _slowest_hand_over = 0.0;
    std::vector<std::thread> _threads;
};

std::vector<std::unique_ptr<HistoryRecorder>> recorders_for(const HistoryLocation& location,
                                                            const QTemporaryDir& journals) {
    std::vector<std::unique_ptr<HistoryRecorder>> recorders;
    for (int bench = 0; bench < benches; ++bench)
        recorders.push_back(std::make_unique<HistoryRecorder>(
            location, journals.filePath(QString("journal_%1.sqlite").arg(bench)), 500));
    return recorders;
}

// Waits until nothing waits; the seconds that took.
double until_delivered(const std::vector<std::unique_ptr<HistoryRecorder>>& recorders) {
    const Clock::time_point start = Clock::now();
    const auto delivered = [&] {
        for (const auto& recorder : recorders)
            if (recorder->waiting() > 0) return false;
        return true;
    };
    while (!delivered()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return milliseconds(Clock::now() - start) / 1000.0;
}

double slowest_write(const std::vector<std::unique_ptr<HistoryRecorder>>& recorders) {
    double slowest = 0.0;
    for (const auto& recorder : recorders) slowest = std::max(slowest, recorder->slowest_write_ms());
    return slowest;
}

// No run of the phase is in the store at all.
bool none_of(HistoryStore& store, const char* phase, const char* where) {
    int found = 0;
    for (const RunSummary& summary : store.runs({"", "", 1000})) found += summary.run.run_key.startsWith(phase);
    std::printf("  check: %d runs of %s in %s (none belong there): %s\n", found, phase, where, found ? "NO" : "yes");
    return found == 0;
}

bool sqlite_file(const Board& board) {
    std::printf("Ten benches recording %d pins each as fast as they can into one SQLite file:\n", pins_per_bench);
    QTemporaryDir folder;
    const HistoryLocation location = parse_history_location(folder.filePath("history.sqlite"));
    HistoryStore{location};
    const QString hash = board_type_hash(board);
    const std::vector<std::unique_ptr<HistoryRecorder>> recorders = recorders_for(location, folder);
    double seconds = 0.0, hand_over = 0.0;
    {
        MapReader reader(location, board);
        RecordingBenches recording(recorders, hash, "sqlite", pins_per_bench, Clock::duration::zero());
        hand_over = recording.join();
        until_delivered(recorders);
        seconds = milliseconds(Clock::now() - recording.start()) / 1000.0;
    }
    std::printf(
        "  %d results in their history after %.2f s: %.0f results/s; slowest hand-over %.3f ms, "
        "slowest write %.1f ms\n",
        benches * pins_per_bench, seconds, benches * pins_per_bench / seconds, hand_over, slowest_write(recorders));
    HistoryStore store(location);
    return every_result_once(store, hash, "sqlite");
}

// The server away for ten seconds while the benches record into A; the
// program closed with the results waiting and started again on another
// database B of the same server, which records its own; then on A again.
bool journal_across_restarts(ScratchPostgres& server, const Board& board) {
    std::printf("Journal: %d pins a bench into A, server away %lld s; restart on B; restart on A:\n", pins_per_bench,
                (long long)outage_length.count());
    const HistoryLocation first = parse_history_location(server.create_database("journal_a"));
    const HistoryLocation second = parse_history_location(server.create_database("journal_b"));
    const QString hash = board_type_hash(board);
    QTemporaryDir journals;
    double hand_over = 0.0, write = 0.0;
    {
        const std::vector<std::unique_ptr<HistoryRecorder>> recorders = recorders_for(first, journals);
        RecordingBenches recording(recorders, hash, "first", pins_per_bench, pin_pace);
        std::this_thread::sleep_until(recording.start() + outage_start);
        server.stop();
        hand_over = recording.join();
        std::this_thread::sleep_until(recording.start() + outage_start + outage_length);
        int waiting = 0;
        for (const auto& recorder : recorders) waiting += recorder->waiting();
        write = slowest_write(recorders);
        std::printf("  closed after %.1f s of outage with %d results waiting\n",
                    milliseconds(Clock::now() - recording.start() - outage_start) / 1000.0, waiting);
    }
    server.start();
    {
        const std::vector<std::unique_ptr<HistoryRecorder>> recorders = recorders_for(second, journals);
        RecordingBenches recording(recorders, hash, "second", pins_per_bench / 10, Clock::duration::zero());
        hand_over = std::max(hand_over, recording.join());
        until_delivered(recorders);
        write = std::max(write, slowest_write(recorders));
        int elsewhere = 0;
        for (const auto& recorder : recorders) elsewhere += recorder->backlog().elsewhere;
        std::printf("  on B: its own results written, %d results kept for A\n", elsewhere);
    }
    double seconds = 0.0;
    int delivered = 0;
    {
        const Clock::time_point start = Clock::now();
        const std::vector<std::unique_ptr<HistoryRecorder>> recorders = recorders_for(first, journals);
        for (const auto& recorder : recorders) delivered += recorder->waiting();
        until_delivered(recorders);
        seconds = milliseconds(Clock::now() - start) / 1000.0;
        write = std::max(write, slowest_write(recorders));
    }
    std::printf(
        "  on A again: the %d waiting delivered in %.2f s: %.0f results/s; slowest hand-over %.3f ms, slowest "
        "write %.1f ms\n",
        delivered, seconds, delivered / seconds, hand_over, write);
    HistoryStore store_a(first);
    HistoryStore store_b(second);
    const bool a = every_result_once(store_a, hash, "first") && none_of(store_a, "second", "A");
    int in_b = 0;
    for (const RunSummary& summary : store_b.runs({hash, "", 1000}))
        in_b += int(store_b.pin_results(summary.run.run_key).size());
    std::printf("  check: B holds %d results, its own %d\n", in_b, benches * pins_per_bench / 10);
    return a && none_of(store_b, "first", "B") && in_b == benches * pins_per_bench / 10;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (ScratchPostgres::binaries_folder().isEmpty()) {
        std::fprintf(stderr, "bench_history: no PostgreSQL server installed (package 'postgresql')\n");
        return 1;
    }
    try {
        ScratchPostgres server(true);
        const HistoryLocation location = parse_history_location(server.create_database("bench"));
        HistoryStore{location};  // the schema, before the benches race for it
        const Board board = bench_board();
        const bool straight = straight_writes(location, board);
        const bool file = sqlite_file(board);
        const bool journal = journal_across_restarts(server, board);
        return straight && file && journal ? 0 : 1;
    } catch (const Error& error) {
        std::fprintf(stderr, "bench_history: %s\n", error.what());
        return 1;
    }
}
