// Ten benches recording into one PostgreSQL history while a reader draws the
// failure map every second: first straight writes (results per second, the
// slowest write, every result there once), then through the recorders with
// the server stopped for ten seconds in the middle (nothing lost or doubled,
// and how long handing a result over kept the caller). A plain program, not a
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
constexpr auto pin_pace = std::chrono::milliseconds(18);  // recording spans about 18 s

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
        std::printf("  reader: %d failure maps drawn, slowest %.1f ms, %d while the server was away\n", _draws,
                    _slowest, _failures);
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

bool through_an_outage(ScratchPostgres& server, const HistoryLocation& location, const Board& board) {
    std::printf("Ten benches recording through the recorder, server stopped for %lld s after %lld s:\n",
                (long long)outage_length.count(), (long long)outage_start.count());
    const QString hash = board_type_hash(board);
    QTemporaryDir queues;
    std::vector<std::unique_ptr<HistoryRecorder>> recorders;
    for (int bench = 0; bench < benches; ++bench)
        recorders.push_back(
            std::make_unique<HistoryRecorder>(location, queues.filePath(QString("queue_%1.sqlite").arg(bench)), 500));
    std::mutex figures;
    std::vector<double> hand_overs;
    const Clock::time_point start = Clock::now();
    Clock::time_point back;
    int most_waiting = 0;
    {
        MapReader reader(location, board);
        std::vector<std::thread> threads;
        for (int bench = 0; bench < benches; ++bench)
            threads.emplace_back([&, bench] {
                const RunRecord run = bench_run(hash, bench, "outage");
                std::vector<double> own;
                for (int pin = 0; pin < pins_per_bench; ++pin) {
                    const PinResult result = bench_pin(pin);
                    const Clock::time_point before = Clock::now();
                    recorders[bench]->record_pin(run, result);
                    own.push_back(milliseconds(Clock::now() - before));
                    std::this_thread::sleep_until(start + pin_pace * (pin + 1));
                }
                std::lock_guard<std::mutex> lock(figures);
                hand_overs.insert(hand_overs.end(), own.begin(), own.end());
            });
        std::this_thread::sleep_until(start + outage_start);
        server.stop();
        std::printf("  server stopped at %.1f s\n", milliseconds(Clock::now() - start) / 1000.0);
        while (Clock::now() < start + outage_start + outage_length) {
            int waiting = 0;
            for (const auto& recorder : recorders) waiting += recorder->waiting();
            most_waiting = std::max(most_waiting, waiting);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        server.start();
        back = Clock::now();
        std::printf("  server back at %.1f s, %d results were waiting at most\n", milliseconds(back - start) / 1000.0,
                    most_waiting);
        for (std::thread& thread : threads) thread.join();
        const auto all_sent = [&] {
            for (const auto& recorder : recorders)
                if (recorder->waiting() > 0) return false;
            return true;
        };
        while (!all_sent()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::printf("  all sent %.1f s after the server came back (recording ended at %.1f s)\n",
                    milliseconds(Clock::now() - back) / 1000.0, milliseconds(pin_pace * pins_per_bench) / 1000.0);
    }
    std::sort(hand_overs.begin(), hand_overs.end());
    std::printf("  handing a result to a recorder: median %.3f ms, 99th %.3f ms, slowest %.3f ms\n",
                hand_overs[hand_overs.size() / 2], hand_overs[hand_overs.size() * 99 / 100], hand_overs.back());
    recorders.clear();
    HistoryStore store(location);
    return every_result_once(store, hash, "outage");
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
        const bool outage = through_an_outage(server, location, board);
        return straight && outage ? 0 : 1;
    } catch (const Error& error) {
        std::fprintf(stderr, "bench_history: %s\n", error.what());
        return 1;
    }
}
