// Test runs on a 1000-pin board whose curves have 1000 points: recording one
// pin (scored with the comparison library), opening the board with a result
// per pin against the same board without results (the results rescored on
// opening), the same recording through the session with the window's results
// dock and board markers following it, and the PDF report with 50 failed pins
// plotted.
//
// Run from the staging folder (./scripts/bench.sh bench_test_run).
#include "app/results_dock.h"
#include "measurement/ivc_comparator.h"
#include "measurement/measurement_system.h"
#include "measurement/test_run.h"
#include "measurers/iv_measurer_virtual.h"
#include "model/ufiv.h"
#include "product/ivora.h"
#include "report/test_report.h"
#include "resistor_curve.h"
#include "session/bench_session.h"
#include "views/board_view.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int pins = 1000;
constexpr int points = 1000;
constexpr int failed_every = pins / 50;

const ivora::MeasurementSettings settings(100000, 475.0, 5.0, 100);

ivora::IVCurve resistor(double ohms, double phase) {
    return ivora::bench::resistor_curve(ohms, phase, points);
}

ivora::Board plan_board() {
    std::vector<ivora::Pin> pin_list;
    for (int p = 0; p < pins; ++p) {
        pin_list.emplace_back((p % 40) * 25.0 + 10, (p / 40) * 25.0 + 10,
                              std::vector<ivora::Measurement>{ivora::Measurement(settings, resistor(100, p * 0.001),
                                                                                 std::nullopt, std::nullopt, true)});
    }
    ivora::Board board({ivora::Element(std::move(pin_list), std::string("U1"))});
    QImage photo(1020, 650, QImage::Format_RGB32);
    photo.fill(QColor(20, 100, 50));
    board.image = photo;
    return board;
}

struct Fixture {
    Fixture() {
        ivora::TestRun run(plan, scorer, {0.5, 0.75});
        for (int p = 0; p < pins; ++p) {
            const double ohms = p % failed_every == 0 ? 1e7 : 100;
            run.record(p, resistor(ohms, p * 0.001), settings, QDateTime::currentDateTimeUtc(), "virtual");
        }
        tested = plan;
        run.save_into(tested);
        plan_path = ivora::save_board_to_ufiv(dir.filePath("plan").toStdString(), plan);
        tested_path = ivora::save_board_to_ufiv(dir.filePath("tested").toStdString(), tested);
    }

    QTemporaryDir dir;
    ivora::IVCComparator comparator;
    ivora::Ivora product;
    ivora::CurveScorer scorer = ivora::comparator_scorer(comparator, product);
    ivora::Board plan = plan_board();
    ivora::Board tested;
    std::string plan_path;
    std::string tested_path;
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_RecordOnePin(benchmark::State& state) {
    Fixture& f = fixture();
    ivora::TestRun run(f.tested, f.scorer, {0.5, 0.75});
    const ivora::IVCurve live = resistor(120, 0.5);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::size_t pin = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.record(pin, live, settings, now, "virtual"));
        benchmark::DoNotOptimize(run.verdict(pin));
        pin = (pin + 1) % pins;
    }
}

// One pin recorded again and again on the opened 1000-pin board: the run,
// one row of the table behind a filter, and one marker.
void BM_RecordOnePinInTheWindow(benchmark::State& state) {
    std::vector<std::shared_ptr<ivora::IVMeasurerBase>> measurers{std::make_shared<ivora::IVMeasurerVirtual>()};
    ivora::BenchSession session(std::make_unique<ivora::MeasurementSystem>(measurers), std::make_unique<ivora::Ivora>(),
                                std::make_unique<ivora::IVCComparator>());
    // As in the window: the board first, so that the dock colours its markers.
    ivora::BoardWidget board;
    board.set_board(session.plan());
    QObject::connect(&session, &ivora::BenchSession::board_changed, [&] { board.set_board(session.plan()); });
    ivora::ResultsDock dock(session, board, nullptr);
    session.start();
    session.open_board(QString::fromStdString(fixture().tested_path));
    session.set_work_mode(ivora::WorkMode::test);
    session.go_pin(pins / 2);
    while (!session.loop().test_curve()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    dock.filter_box()->setCurrentIndex(1);  // failed and suspect
    dock.show();
    for (auto _ : state) {
        session.record_current_pin();
        QCoreApplication::processEvents();  // the view's queued updates
    }
}

// Opening as the program does: the board file, then its test run.
void open_board(benchmark::State& state, const std::string& path) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const ivora::Board board = ivora::load_board_from_ufiv(path);
        const ivora::TestRun run(board, f.scorer, {0.5, 0.75});
        benchmark::DoNotOptimize(run.counts());
    }
}

void BM_OpenBoardWithoutResults(benchmark::State& state) {
    open_board(state, fixture().plan_path);
}

void BM_OpenBoardWithResults(benchmark::State& state) {
    open_board(state, fixture().tested_path);
}

void BM_PdfReport(benchmark::State& state) {
    Fixture& f = fixture();
    const ivora::TestRun run(f.tested, f.scorer, {0.5, 0.75});
    if (run.counts()[std::size_t(ivora::Verdict::fail)] != pins / failed_every)
        state.SkipWithError("the fixture does not fail 50 pins");
    for (auto _ : state) {
        const ivora::TestReport report(f.tested_path, f.tested, run, QDateTime::currentDateTimeUtc());
        benchmark::DoNotOptimize(report.pdf());
    }
}

}  // namespace

BENCHMARK(BM_RecordOnePin)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordOnePinInTheWindow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenBoardWithoutResults)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenBoardWithResults)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PdfReport)->Unit(benchmark::kMillisecond)->Iterations(3);
