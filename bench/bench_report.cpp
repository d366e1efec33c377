// The report of a large test run: 5000 pins with curves of 100 points (as the device gives them), 250
// of them failed (each plotted), written as PDF and as HTML. Prints the time
// of writing each and the memory it took at its peak above what the loaded
// board and its run already held (Linux and glibc: the peak is reset through
// /proc/self/clear_refs before each report).
//
// Run from the staging folder (./scripts/bench.sh bench_report); with a folder
// as argument the reports are kept there to be looked at.
#include "measurement/ivc_comparator.h"
#include "measurement/test_run.h"
#include "model/ufiv.h"
#include "product/ivora.h"
#include "report/test_report.h"
#include "resistor_curve.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

constexpr int pins = 5000;
constexpr int points = 100;
constexpr int failed_every = 20;

const ivora::MeasurementSettings settings(100000, 475.0, 5.0, 100);

ivora::IVCurve resistor(double ohms, double phase) {
    return ivora::bench::resistor_curve(ohms, phase, points);
}

// A memory figure of this process from /proc/self/status, in megabytes.
double status_megabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stod(line.substr(std::string(field).size() + 1)) / 1024.0;
    }
    return 0;
}

// Hands freed memory back first, so that the peak starts from what is in use.
void reset_peak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QTemporaryDir dir;
    ivora::IVCComparator comparator;
    ivora::Ivora product;
    const ivora::CurveScorer scorer = ivora::comparator_scorer(comparator, product);
    std::string tested_path;
    {
        std::vector<ivora::Pin> pin_list;
        for (int p = 0; p < pins; ++p) {
            pin_list.emplace_back((p % 100) * 20.0 + 10, (p / 100) * 20.0 + 10,
                                  std::vector<ivora::Measurement>{ivora::Measurement(
                                      settings, resistor(100, p * 0.001), std::nullopt, std::nullopt, true)});
        }
        ivora::Board board({ivora::Element(std::move(pin_list), std::string("U1"))});
        QImage photo(2000, 1000, QImage::Format_RGB32);
        photo.fill(QColor(20, 100, 50));
        board.image = photo;
        ivora::TestRun run(board, scorer, {0.5, 0.75});
        for (int p = 0; p < pins; ++p) {
            run.record(p, resistor(p % failed_every == 0 ? 1e7 : 100, p * 0.001), settings,
                       QDateTime::currentDateTimeUtc(), "virtual");
        }
        run.save_into(board);
        tested_path = ivora::save_board_to_ufiv(dir.filePath("tested").toStdString(), board);
    }
    const ivora::Board board = ivora::load_board_from_ufiv(tested_path);
    const ivora::TestRun run(board, scorer, {0.5, 0.75});
    std::printf("%d pins, %zu failed\n", pins, run.counts()[std::size_t(ivora::Verdict::fail)]);
    for (const char* kind : {"pdf", "html"}) {
        const QString out =
            QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.path()).filePath(QString("report.") + kind);
        reset_peak();
        const double before = status_megabytes("VmRSS:");
        QElapsedTimer timer;
        timer.start();
        ivora::TestReport(tested_path, board, run, QDateTime::currentDateTimeUtc()).write(out.toStdString());
        const double seconds = static_cast<double>(timer.nsecsElapsed()) * 1e-9;
        std::printf("%-4s %6.2f s, peak %6.1f MB above the loaded board, file %6.1f MB\n", kind, seconds,
                    status_megabytes("VmHWM:") - before, static_cast<double>(QFileInfo(out).size()) / (1 << 20));
    }
    return 0;
}
