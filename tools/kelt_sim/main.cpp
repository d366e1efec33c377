// kelt-sim: plays a Kelt measurer on a pseudo-terminal linked at a given
// path, so that "com://<path>" reaches it through the device library.
// Prints "ready <terminal>" on standard output once the link exists; ends on
// SIGINT or SIGTERM (removing the link) or when a "drop" fault is due.
// SIGUSR1 ends every fault: the device then answers normally again.
#include "simulated_device.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

using namespace ivora::kelt_sim;
namespace wire = ivora::kelt_wire;

volatile sig_atomic_t stop_requested = 0;
volatile sig_atomic_t faults_end_requested = 0;

void request_stop(int) {
    stop_requested = 1;
}

void request_faults_end(int) {
    faults_end_requested = 1;
}

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "kelt-sim: " << message << std::endl;
    std::exit(2);
}

std::vector<int> parse_version(const QString& text, const char* option) {
    const QStringList parts = text.split('.');
    std::vector<int> numbers;
    for (const QString& part : parts) {
        bool ok = false;
        numbers.push_back(part.toInt(&ok));
        if (!ok) fail(std::string("bad version for --") + option + ": " + text.toStdString());
    }
    if (numbers.size() != 3) fail(std::string("--") + option + " needs major.minor.bugfix");
    return numbers;
}

std::vector<TouchStep> read_script(const std::string& path) {
    std::ifstream file(path);
    if (!file) fail("cannot read the script " + path);
    std::ostringstream text;
    text << file.rdbuf();
    try {
        return parse_touch_script(text.str());
    } catch (const std::invalid_argument& error) {
        fail(path + ", " + error.what());
    }
}

struct Terminal {
    int master = -1;
    int slave = -1;  // held open so that the master never sees a hang-up between clients
    std::string slave_path;
};

Terminal open_terminal() {
    Terminal terminal;
    terminal.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal.master < 0 || grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0) {
        fail(std::string("cannot create a pseudo-terminal: ") + std::strerror(errno));
    }
    terminal.slave_path = ptsname(terminal.master);
    terminal.slave = open(terminal.slave_path.c_str(), O_RDWR | O_NOCTTY);
    if (terminal.slave < 0) fail("cannot open " + terminal.slave_path);
    termios settings{};
    tcgetattr(terminal.slave, &settings);
    cfmakeraw(&settings);
    tcsetattr(terminal.slave, TCSANOW, &settings);
    return terminal;
}

// A link left behind by a killed simulator is replaced; anything else at the path is kept.
void make_link(const std::string& target, const std::string& link) {
    struct stat existing {};
    if (lstat(link.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) fail(link + " exists and is not a link");
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) fail("cannot link " + link + ": " + std::strerror(errno));
}

void write_all(int fd, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return;
        written += static_cast<std::size_t>(count);
    }
}

void describe_request(std::ofstream& log, const wire::Frame& request) {
    if (!log.is_open()) return;
    log << wire::command_name(request.command);
    if (request.command == wire::GET_FRAME && request.payload.size() == 2) {
        log << ' ' << (request.payload[0] | (request.payload[1] << 8));
    }
    log << std::endl;
}

// Serves requests until asked to stop; returns when the line is dropped.
void serve(const Terminal& terminal, SimulatedDevice& device, std::ofstream& log) {
    wire::FrameDecoder decoder;
    while (!stop_requested) {
        if (faults_end_requested) {
            device.clear_faults();
            faults_end_requested = 0;
        }
        pollfd waiting{terminal.master, POLLIN, 0};
        if (poll(&waiting, 1, 200) <= 0) continue;
        std::uint8_t chunk[512];
        const ssize_t count = read(terminal.master, chunk, sizeof chunk);
        if (count <= 0) continue;
        decoder.feed(chunk, static_cast<std::size_t>(count));
        while (auto request = decoder.next()) {
            describe_request(log, *request);
            const Reply reply = device.handle(*request);
            if (reply.drop_line) return;
            if (reply.silent) continue;
            const wire::Frame answer{request->sequence,
                                     static_cast<std::uint8_t>(request->command | wire::RESPONSE_FLAG), reply.payload};
            write_all(terminal.master, wire::encode(answer));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated Kelt IV measurer on a pseudo-terminal.\n\n"
        "A touch script (--script) has one step per line:\n"
        "  <load> [<value>] <seconds>   the probe on a load: resistor or capacitor [ohms or farads],\n"
        "                               diode, open or short\n"
        "  lift <seconds>               the probe in the air\n"
        "Lines starting with # are comments. Each touch bounces: its first 2 to 4 measurements\n"
        "see a partial contact (300 Ohm to 100 kOhm in series; always the first) or none, with\n"
        "five times the noise. After the last step the probe stays lifted. Example:\n"
        "  lift 0.5\n  resistor 1000 1.5\n  lift 0.5\n  diode 2");
    parser.addHelpOption();
    const QCommandLineOption link({"l", "link"}, "Path of the link to the terminal (required).", "path");
    const QCommandLineOption load("load", "resistor, capacitor, diode, open or short.", "kind", "resistor");
    const QCommandLineOption value("value", "Ohms of the resistor or farads of the capacitor.", "number");
    const QCommandLineOption noise("noise", "Noise as a fraction of full scale.", "fraction", "0.01");
    const QCommandLineOption seed("seed", "Seed of the noise.", "number", "1");
    const QCommandLineOption controller("controller", "Controller name.", "name", "KeltSim10");
    const QCommandLineOption firmware("firmware", "Firmware version.", "x.y.z", "1.2.7");
    const QCommandLineOption hardware("hardware", "Hardware version.", "x.y.z", "1.0.0");
    const QCommandLineOption manufacturer("manufacturer", "Manufacturer.", "text", "Corvane");
    const QCommandLineOption product("product", "Product name.", "text", "Kelt IV Measurer");
    const QCommandLineOption rank("rank", "Device rank.", "number", "1");
    const QCommandLineOption fault("fail",
                                   "Fault: COMMAND=MODE[@N], MODE refuse, unimplemented, error, silent or drop, "
                                   "due after N answered calls; COMMAND any for all. Repeatable. "
                                   "SIGUSR1 ends all faults.",
                                   "fault");
    const QCommandLineOption log_file("log", "Append the name of every request to this file.", "path");
    const QCommandLineOption script("script",
                                    "Play the touches of this file instead of --load, from the first measurement "
                                    "on (see below).",
                                    "file");
    const QCommandLineOption slow("slow", "Every measurement takes this many seconds longer.", "seconds", "0");
    parser.addOptions({link, load, value, noise, seed, controller, firmware, hardware, manufacturer, product, rank,
                       fault, log_file, script, slow});
    parser.process(application);
    if (!parser.isSet(link)) fail("--link is required");

    const auto kind = load_from_name(parser.value(load).toStdString());
    if (!kind) fail("unknown load " + parser.value(load).toStdString());
    DeviceIdentity identity;
    identity.controller = parser.value(controller).toStdString();
    identity.firmware = parse_version(parser.value(firmware), "firmware");
    identity.hardware = parse_version(parser.value(hardware), "hardware");
    identity.manufacturer = parser.value(manufacturer).toStdString();
    identity.product = parser.value(product).toStdString();
    identity.rank = parser.value(rank).toUInt();
    SimulatedDevice device(identity, *kind, parser.isSet(value) ? parser.value(value).toDouble() : default_value(*kind),
                           parser.value(noise).toDouble(), parser.value(seed).toUInt());
    for (const QString& text : parser.values(fault)) {
        const auto parsed = parse_fault(text.toStdString());
        if (!parsed) fail("bad --fail " + text.toStdString());
        device.add_fault(parsed->first, parsed->second);
    }
    device.set_extra_time(parser.value(slow).toDouble());
    if (parser.isSet(script)) device.set_script(read_script(parser.value(script).toStdString()));
    std::ofstream log;
    if (parser.isSet(log_file)) log.open(parser.value(log_file).toStdString(), std::ios::app);

    signal(SIGINT, request_stop);
    signal(SIGTERM, request_stop);
    signal(SIGUSR1, request_faults_end);
    signal(SIGPIPE, SIG_IGN);
    const Terminal terminal = open_terminal();
    const std::string link_path = QFileInfo(parser.value(link)).absoluteFilePath().toStdString();
    make_link(terminal.slave_path, link_path);
    std::cout << "ready " << terminal.slave_path << std::endl;

    serve(terminal, device, log);
    unlink(link_path.c_str());
    close(terminal.slave);
    close(terminal.master);
    return 0;
}
