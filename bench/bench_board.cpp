// Board files: saving and loading a board of 1000 pins with 1000-point
// references, and load time and peak memory against the document size
// (boards of 1k to 1M pins as ".json" and ".uzf", objects of 10k to 1M keys),
// each compared with Python's json.load of the same text in the same run.
//
// Counters of the size benchmarks: doc_MB (document text), vs_python (our
// load time over Python's), peak_x_doc (the load's peak memory over the
// document size, measured in a child process), py_peak_x_doc (the same for
// Python). Run from build/stage so that the schemas are found.
#include "model/ufiv.h"
#include "model/zip_archive.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <zip.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

namespace {

// --- the board of 1000 pins with long curves ---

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

QTemporaryDir& work_dir() {
    static QTemporaryDir dir;
    return dir;
}

struct Fixture {
    ivora::Board board = large_board();
    std::string archive = ivora::save_board_to_ufiv(work_dir().filePath("large").toStdString(), board);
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
    const std::string target = work_dir().filePath("bare.uzf").toStdString();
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

// --- load time and peak memory against the size ---

// A board of `count` pins, each with a short reference curve, as the text
// the board writer makes; built as text since a million-pin board object
// would itself take more memory than the loads measured.
std::string board_text(int count) {
    const ivora::MeasurementSettings settings(100000, 4750.0, 5.0, 100);
    std::vector<double> voltages, currents;
    for (int i = 0; i < 16; ++i) {
        voltages.push_back(5.0 * std::sin(i * 0.39));
        currents.push_back(0.001 * std::sin(i * 0.39 + 0.3));
    }
    const ivora::Pin pin(
        1.5, 0.75,
        {ivora::Measurement(settings, ivora::IVCurve(currents, voltages), std::nullopt, std::nullopt, true)});
    const std::string pin_text = ivora::dump_json(pin.to_json(), -1);
    const std::string empty_board =
        ivora::dump_json(ivora::Board({ivora::Element({}, std::string("U1"))}).to_json(), -1);  // ... "pins": [] ...
    const std::size_t at = empty_board.find("[]", empty_board.find("\"pins\""));
    std::string text = empty_board.substr(0, at + 1);
    text.reserve(static_cast<std::size_t>(count) * (pin_text.size() + 2) + empty_board.size());
    for (int p = 0; p < count; ++p) {
        if (p) text += ", ";
        text += pin_text;
    }
    return text + empty_board.substr(at + 1);
}

std::string keys_text(int count) {
    std::string text = "{";
    for (int k = 0; k < count; ++k) text += (k ? ", \"key" : "\"key") + std::to_string(k) + "\": " + std::to_string(k);
    return text + "}";
}

void write_bytes(const std::string& path, const char* data, std::size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(data, static_cast<std::streamsize>(size));
}

enum class Kind { json_board, archived_board, keys };

struct SizedFile {
    std::string path;         // what we load
    std::string python_path;  // the same document text, for Python
    double document_bytes;
};

SizedFile sized_file(Kind kind, int count) {
    static std::map<std::pair<Kind, int>, SizedFile> made;
    const auto key = std::make_pair(kind, count);
    if (const auto found = made.find(key); found != made.end()) return found->second;
    const std::string base = work_dir().filePath(QString("doc_%1_%2").arg(int(kind)).arg(count)).toStdString();
    const std::string text = kind == Kind::keys ? keys_text(count) : board_text(count);
    write_bytes(base + ".json", text.data(), text.size());
    SizedFile file{base + ".json", base + ".json", double(text.size())};
    if (kind == Kind::archived_board) {
        const QByteArray archive = ivora::build_stored_archive({{"doc.json", text.data(), text.size()}});
        write_bytes(base + ".uzf", archive.constData(), std::size_t(archive.size()));
        file.path = base + ".uzf";
    }
    return made[key] = file;
}

// Peak resident memory above what the process held before; Linux only.
long peak_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

long resident_kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

void load(Kind kind, const std::string& path) {
    if (kind == Kind::keys)
        benchmark::DoNotOptimize(ivora::read_json_file(path));
    else
        benchmark::DoNotOptimize(ivora::load_board_from_ufiv(path));
}

// Child process mode: one load, then its peak memory above the start in kB.
int measure_peak(Kind kind, const std::string& path) {
    const long before = resident_kb();
    load(kind, path);
    std::printf("%ld\n", peak_kb() - before);
    return 0;
}

double run_for_number(const QString& program, const QStringList& arguments, double& second) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    std::istringstream out(process.readAllStandardOutput().toStdString());
    double first = -1;
    out >> first >> second;
    return first;
}

// Memory from /proc like ours: ru_maxrss would carry over the peak of this
// benchmark process, which starts Python.
const char* const python_load =
    "import json, sys, time\n"
    "def kb(field):\n"
    "    with open('/proc/self/status') as status:\n"
    "        return next(int(line.split()[1]) for line in status if line.startswith(field))\n"
    "before = kb('VmRSS:')\n"
    "start = time.perf_counter()\n"
    "with open(sys.argv[1], 'rb') as f: json.load(f)\n"
    "print(time.perf_counter() - start, kb('VmHWM:') - before)\n";

void BM_LoadBySize(benchmark::State& state, Kind kind) {
    const int count = static_cast<int>(state.range(0));
    const SizedFile file = sized_file(kind, count);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        load(kind, file.path);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double python_peak_kb = 0, unused = 0;
    const double python_seconds =
        run_for_number("python3", {"-c", python_load, QString::fromStdString(file.python_path)}, python_peak_kb);
    const double peak =
        run_for_number(QCoreApplication::applicationFilePath(),
                       {"--peak", QString::number(int(kind)), QString::fromStdString(file.path)}, unused);
    const double megabyte = 1 << 20;
    state.counters["doc_MB"] = file.document_bytes / megabyte;
    state.counters["vs_python"] = seconds / double(state.iterations()) / python_seconds;
    state.counters["peak_x_doc"] = peak * 1024 / file.document_bytes;
    state.counters["py_peak_x_doc"] = python_peak_kb * 1024 / file.document_bytes;
    state.SetBytesProcessed(static_cast<int64_t>(double(state.iterations()) * file.document_bytes));
}

}  // namespace

BENCHMARK(BM_SaveBoard)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareDumpAndZip)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadBoard)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadBoardWithoutValidation)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_CAPTURE(BM_LoadBySize, json_board, Kind::json_board)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LoadBySize, archived_board, Kind::archived_board)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_LoadBySize, keys, Kind::keys)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    ivora::set_max_document_size(std::uint64_t(4) << 30);  // the largest boards measured exceed the default
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) return measure_peak(Kind(std::atoi(argv[2])), argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
