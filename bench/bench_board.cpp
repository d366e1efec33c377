// Saving and loading a large board archive (1000 pins, each with a reference
// of 1000 points), against a bare parse of the same document text and a bare
// dump plus zip write, measured in the same run.
#include "model/ufiv.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <cmath>

namespace {

constexpr int pins = 1000;
constexpr int points = 1000;

ivora::Board large_board() {
    const ivora::MeasurementSettings settings(100000, 4750.0, 5.0, 100);
    std::vector<ivora::Pin> pin_list;
    for (int p = 0; p < pins; ++p) {
        std::vector<double> voltages(points), currents(points);
        for (int i = 0; i < points; ++i) {
            const double phase = 2 * M_PI * i / points + p * 0.001;
            voltages[i] = 5.0 * std::sin(phase);
            currents[i] = 0.001 * std::sin(phase + 0.3) + 1e-6 * p;
        }
        pin_list.emplace_back(p * 1.5, p * 0.75,
                              std::vector<ivora::Measurement>{ivora::Measurement(
                                  settings, ivora::IVCurve(currents, voltages), std::nullopt, std::nullopt, true)});
    }
    return ivora::Board({ivora::Element(std::move(pin_list), std::string("U1"))});
}

struct Fixture {
    QTemporaryDir dir;
    ivora::Board board = large_board();
    std::string archive = ivora::save_board_to_ufiv(dir.filePath("large").toStdString(), board);
    std::string text = ivora::dump_json(board.to_json());
};

Fixture& fixture() {
    static Fixture instance;
    return instance;
}

void BM_SaveBoard(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(ivora::save_board_to_ufiv(f.archive, f.board));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}

void BM_BareDumpAndZip(benchmark::State& state) {
    Fixture& f = fixture();
    const nlohmann::json plain = nlohmann::json::parse(f.text);
    const std::string target = f.dir.filePath("bare.uzf").toStdString();
    for (auto _ : state) {
        const std::string text = plain.dump(1);
        int error = 0;
        zip_t* archive = zip_open(target.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        zip_source_t* source = zip_source_buffer(archive, text.data(), text.size(), 0);
        const zip_int64_t index = zip_file_add(archive, "bare.json", source, ZIP_FL_ENC_UTF_8);
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        if (zip_close(archive) != 0) state.SkipWithError("zip write failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}

void BM_LoadBoard(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(ivora::load_board_from_ufiv(f.archive));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}

void BM_LoadBoardWithoutValidation(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(ivora::load_board_from_ufiv(f.archive, false));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}

void BM_BareParse(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(f.text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.text.size()));
}

}  // namespace

BENCHMARK(BM_SaveBoard)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDumpAndZip)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadBoard)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadBoardWithoutValidation)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
