// The memory an open board costs: the window program opens a board of
// references and recorded results with a photo, as a ".json" beside its
// picture and as a ".uzf", and holds it with its board view, results table,
// history, plan editor and live loop; the board tool reads the same files.
// Prints, as medians of interleaved runs, what each holds above the same
// program without a board: steady (resident `--seconds` after the start) and
// peak (the high-water mark), both against the document, which is the JSON
// text plus the picture decoded (4 bytes a pixel).
//
// Linux only (/proc, fork). Run from the staging folder, under a display of
// its own (DISPLAY) or, without one, on the offscreen platform:
//   ./scripts/bench.sh bench_open_board
//   build/bench/bench_open_board [--runs N] [--pins N] [--seconds S] [--keep DIR]
#include "model/ufiv.h"
#include "resistor_curve.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int points = 100;  // a curve as the device gives it
const ivora::MeasurementSettings settings(100000, 475.0, 5.0, 100);

struct Options {
    int runs = 3;
    int pins = 2000;
    double seconds = 10;
    QString keep;  // folder to leave the boards in
};

// A photo-like picture: smooth shading with fine grain, so that it encodes
// to a JPEG of a photo's size.
QByteArray photo_jpeg(int width, int height) {
    QImage photo(width, height, QImage::Format_RGB32);
    std::uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = int(noise >> 27);
            line[x] = qRgb(20 + (x * 60 / width) + grain, 90 + (y * 50 / height) + grain, 50 + grain);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 85);
    return bytes;
}

// Pins on a grid over the photo, each with its reference and a recorded result.
ivora::Board test_board(int pin_count, const QByteArray& photo) {
    std::vector<ivora::Element> elements;
    for (int p = 0; p < pin_count; ++p) {
        if (p % 20 == 0) elements.emplace_back(std::vector<ivora::Pin>{}, "U" + std::to_string(p / 20 + 1));
        ivora::Measurement reference(settings, ivora::bench::resistor_curve(100, p * 0.001, points), std::nullopt,
                                     std::nullopt, true);
        ivora::Measurement recorded(settings, ivora::bench::resistor_curve(p % 20 ? 100 : 1e7, p * 0.002, points),
                                    std::nullopt, std::nullopt, false);
        recorded.recorded_at = "2026-12-25T10:00:00Z";
        recorded.recorded_with = "virtual";
        elements.back().pins.emplace_back((p % 50) * 38.0 + 20, (p / 50) * 30.0 + 20,
                                          std::vector<ivora::Measurement>{reference, recorded});
    }
    ivora::Board board(std::move(elements));
    board.set_image_from_file_bytes(photo);
    return board;
}

struct Boards {
    std::string json;
    std::string archive;
    std::string empty;  // the same program with a board of nothing, for the tool's own memory
    double document_bytes = 0;
};

Boards write_boards(const QString& folder, int pin_count) {
    const QByteArray photo = photo_jpeg(2000, 1500);
    const ivora::Board board = test_board(pin_count, photo);
    const std::string text = ivora::dump_json(board.to_json());
    const QString base = QDir(folder).filePath("board");
    QFile json(base + ".json"), picture(base + ".jpg");
    if (!json.open(QIODevice::WriteOnly) || !picture.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write");
    json.write(text.data(), qint64(text.size()));
    picture.write(photo);
    Boards boards;
    boards.json = json.fileName().toStdString();
    boards.archive = ivora::save_board_to_ufiv((base + ".uzf").toStdString(), board);
    boards.empty = ivora::save_board_to_ufiv(QDir(folder).filePath("empty.uzf").toStdString(), ivora::Board());
    boards.document_bytes = double(text.size()) + 4.0 * board.image->width() * board.image->height();
    return boards;
}

long status_kb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    }
    return -1;
}

pid_t start(const std::vector<std::string>& arguments, const QString& home) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Settings, layout and history of a user of its own, so that none of the
    // operator's settings changes what is measured.
    setenv("HOME", home.toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").toLocal8Bit().constData(), 1);
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::freopen("/dev/null", "w", stdout);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    std::_Exit(127);
}

struct Memory {
    double steady_kb = 0;
    double peak_kb = 0;
};

// The window: resident memory `seconds` after the start, and the peak until then.
Memory window_memory(const std::string& program, const std::string& board, const Options& options,
                     const QString& home) {
    std::vector<std::string> arguments{program, "--history", (home + "/history.sqlite").toStdString(), "virtual"};
    if (!board.empty()) arguments.insert(arguments.end(), {"--open", board});
    const pid_t pid = start(arguments, home);
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    Memory memory{double(status_kb(pid, "VmRSS:")), double(status_kb(pid, "VmHWM:"))};
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (memory.steady_kb < 0) throw std::runtime_error("the window ended before it was measured");
    return memory;
}

// The tool's peak over its whole run, in kB: ru_maxrss of a child. A child
// forked from this process would count this process's own memory from before
// its exec, so the tool is started from a fresh copy of this program
// (`--tool-peak`), which is small.
int tool_peak_child(char** arguments) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        execv(arguments[0], arguments);
        std::_Exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;
    std::printf("%ld\n", usage.ru_maxrss);
    return 0;
}

double tool_peak_kb(const std::string& program, const std::string& board) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {"--tool-peak", QString::fromStdString(program), "info", QString::fromStdString(board)});
    bool read = false;
    const double kb = child.waitForFinished(-1) ? child.readAllStandardOutput().trimmed().toDouble(&read) : 0;
    if (!read || child.exitCode() != 0) throw std::runtime_error("ivora-board info failed on " + board);
    return kb;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double load_average() {
    double load = 0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (name == "--runs") options.runs = std::max(1, std::atoi(argv[i + 1]));
        if (name == "--pins") options.pins = std::max(1, std::atoi(argv[i + 1]));
        if (name == "--seconds") options.seconds = std::atof(argv[i + 1]);
        if (name == "--keep") options.keep = argv[i + 1];
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--tool-peak") == 0) return tool_peak_child(argv + 2);
    QGuiApplication application(argc, argv);
    const Options options = parse(argc, argv);
    QTemporaryDir scratch;
    const QString folder = options.keep.isEmpty() ? scratch.path() : options.keep;
    QDir().mkpath(folder);
    const Boards boards = write_boards(folder, options.pins);
    const std::string window = QDir::current().absoluteFilePath("ivora").toStdString();
    const std::string tool = QDir::current().absoluteFilePath("ivora-board").toStdString();
    const double megabyte = 1024.0;  // kB

    std::map<std::string, std::vector<double>> figures;
    const double load_before = load_average();
    for (int run = 0; run < options.runs; ++run) {
        // Every run in a fresh home: no layout or history left by the one before.
        QTemporaryDir home;
        const Memory bare = window_memory(window, "", options, home.path());
        for (const auto& [kind, path] : {std::pair{"json", boards.json}, std::pair{"uzf", boards.archive}}) {
            const Memory open = window_memory(window, path, options, home.path());
            figures[std::string("window steady ") + kind].push_back(open.steady_kb - bare.steady_kb);
            figures[std::string("window peak ") + kind].push_back(open.peak_kb - bare.peak_kb);
            figures[std::string("tool peak ") + kind].push_back(tool_peak_kb(tool, path) -
                                                                tool_peak_kb(tool, boards.empty));
        }
    }
    std::printf(
        "document %.1f MB (JSON text %.1f MB, picture 2000x1500 decoded 11.4 MB), %d pins, %d runs, "
        "load %.1f -> %.1f\n",
        boards.document_bytes / (1 << 20), (boards.document_bytes - 4.0 * 2000 * 1500) / (1 << 20), options.pins,
        options.runs, load_before, load_average());
    std::printf("%-20s %10s %8s\n", "above no board", "MB", "x doc");
    for (const auto& [name, values] : figures) {
        const double kb = median(values);
        std::printf("%-20s %10.1f %8.2f\n", name.c_str(), kb / megabyte, kb * 1024 / boards.document_bytes);
    }
    return 0;
}
