// Design imports: the largest KiCad demo board read by our importer and by
// KiCad's own Python module in the same run (time and peak memory of each, in
// child processes); registration and walk order of 1000 pins; and the walk
// length of imported plans against the design's order on the demo boards.
// Needs Debian's kicad and kicad-demos (scripts/install-deps.sh).
#include "design/importers.h"
#include "design/plan.h"
#include "design/tour.h"

#include <QCoreApplication>
#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace ivora;
using namespace ivora::design;
using Clock = std::chrono::steady_clock;

const std::string demos = "/usr/share/kicad/demos/";
const std::string largest = demos + "video/video.kicad_pcb";

long status_kb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return -1;
}

// Child process mode: one import, then its time in ms and peak memory above the start in kB.
int measure_import(const char* path) {
    const long before = status_kb("VmRSS:");
    const auto start = Clock::now();
    const Design design = read_design_file(path);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    std::printf("%.2f %ld %zu\n", ms, status_kb("VmHWM:") - before, pad_count(design));
    return 0;
}

const char* const pcbnew_load =
    "import sys, time\n"
    "import pcbnew\n"
    "def kb(field):\n"
    "    with open('/proc/self/status') as status:\n"
    "        return next(int(line.split()[1]) for line in status if line.startswith(field))\n"
    "before = kb('VmRSS:')\n"
    "start = time.perf_counter()\n"
    "board = pcbnew.LoadBoard(sys.argv[1])\n"
    "ms = (time.perf_counter() - start) * 1000\n"
    "print('%.2f %d %d' % (ms, kb('VmHWM:') - before, sum(len(f.Pads()) for f in board.GetFootprints())))\n";

struct Run {
    double ms = -1;
    double kb = -1;
    double pads = -1;
};

Run child(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(-1);
    std::istringstream out(process.readAllStandardOutput().toStdString());
    Run run;
    out >> run.ms >> run.kb >> run.pads;
    return run;
}

template <typename Work>
double median_ms(int repeats, Work work) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// 1000 pads as on a dense board: 125 eight-pin parts on a 200 x 150 mm board.
Design thousand_pads() {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(5, 195), y(5, 145);
    Design design;
    for (int f = 0; f < 125; ++f) {
        Footprint footprint;
        footprint.designator = "U" + std::to_string(f + 1);
        footprint.position = {x(random), y(random)};
        for (int p = 0; p < 8; ++p)
            footprint.pads.push_back(
                {std::to_string(p + 1),
                 {footprint.position.x + (p < 4 ? -3.8 : 3.8), footprint.position.y + 1.27 * (p % 4)},
                 PadKind::smd,
                 "N" + std::to_string(random() % 400)});
        design.footprints.push_back(std::move(footprint));
    }
    return design;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--import") == 0) return measure_import(argv[2]);

    std::printf("import of %s (median of 5 child runs)\n", largest.c_str());
    std::vector<Run> ours, theirs;
    for (int i = 0; i < 5; ++i) {
        ours.push_back(child(QCoreApplication::applicationFilePath(), {"--import", QString::fromStdString(largest)}));
        theirs.push_back(child("/usr/bin/python3", {"-c", pcbnew_load, QString::fromStdString(largest)}));
    }
    auto by_time = [](const Run& a, const Run& b) { return a.ms < b.ms; };
    std::sort(ours.begin(), ours.end(), by_time);
    std::sort(theirs.begin(), theirs.end(), by_time);
    std::printf("  %-8s %9s %12s %6s\n", "reader", "time ms", "peak MB", "pads");
    std::printf("  %-8s %9.1f %12.1f %6.0f\n", "ivora", ours[2].ms, ours[2].kb / 1024, ours[2].pads);
    std::printf("  %-8s %9.1f %12.1f %6.0f\n", "pcbnew", theirs[2].ms, theirs[2].kb / 1024, theirs[2].pads);

    const Design design = thousand_pads();
    const std::vector<Correspondence> pairs = {
        {{10, 10}, {130, 95}}, {{190, 12}, {2410, 140}}, {{15, 140}, {170, 1720}}, {{180, 130}, {2300, 1610}}};
    Board plan = build_plan(design, {}, {});
    const double register_ms = median_ms(21, [&] {
        Board placed = plan;
        move_plan(placed, fit_transform(pairs, FitKind::affine, false).transform);
    });
    std::vector<Point> points;
    for (const Footprint& footprint : design.footprints)
        for (const Pad& pad : footprint.pads) points.push_back({pad.position.x, pad.position.y});
    std::vector<std::size_t> order;
    const double tour_ms = median_ms(21, [&] { order = walk_order(points); });
    const double plan_ms = median_ms(21, [&] { plan = build_plan(design, {}, {}); });
    std::printf("\n1000 pins (median of 21)\n");
    std::printf("  registration (4-pad affine fit, 1000 pins placed)  %7.2f ms\n", register_ms);
    std::printf("  tour (nearest neighbour + 2-opt over all pins)      %7.2f ms\n", tour_ms);
    std::printf("  plan built with its walk (per element)              %7.2f ms\n", plan_ms);

    std::printf("\nwalk length of imported plans (every probed pad, both sides)\n");
    std::printf("  %-34s %6s %12s %12s %7s %14s\n", "board", "pins", "design mm", "walk mm", "ratio", "one tour mm");
    for (const char* board :
         {"video/video.kicad_pcb", "kit-dev-coldfire-xilinx_5213/kit-dev-coldfire-xilinx_5213.kicad_pcb",
          "stickhub/StickHub.kicad_pcb", "pic_programmer/pic_programmer.kicad_pcb", "interf_u/interf_u.kicad_pcb",
          "complex_hierarchy/complex_hierarchy.kicad_pcb", "ecc83/ecc83-pp.kicad_pcb",
          "sonde xilinx/sonde xilinx.kicad_pcb"}) {
        const Design demo = read_design_file(demos + board);
        PlanOptions design_order;
        design_order.short_walk = false;
        const Board walked = build_plan(demo, {}, {});
        const double given = walk_length(build_plan(demo, design_order, {}));
        const double short_walk = walk_length(walked);
        // One tour over every pin regardless of elements, for comparison.
        std::vector<Point> pins;
        for (const Element& element : walked.elements)
            for (const Pin& pin : element.pins) pins.push_back({pin.x, pin.y});
        const double one_tour = path_length(pins, walk_order(pins));
        const std::string name = std::string(board).substr(0, std::string(board).find('/'));
        std::printf("  %-34s %6zu %12.0f %12.0f %7.2f %14.0f\n", name.c_str(), pin_count(walked), given, short_walk,
                    short_walk / given, one_tour);
    }
    return 0;
}
