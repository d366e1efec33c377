// ivora-board import and nets, run as processes on a KiCad demo board: the
// plan drawn from the design, the same plan registered on a photo, and the
// net check of a walked board.
#include "model/test_results.h"
#include "model/ufiv.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace ivora;

namespace {

const char* const demo = "/usr/share/kicad/demos/pic_programmer/pic_programmer.kicad_pcb";

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

ToolRun ivora_board(const QStringList& arguments) {
    QProcess process;
    process.start(QDir::current().absoluteFilePath("ivora-board"), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

Measurement recorded(double ohms) {
    std::vector<double> voltages, currents;
    for (int k = 0; k < 100; ++k) {
        voltages.push_back(5.0 * std::sin(2 * 3.14159265358979 * k / 100));
        currents.push_back(std::isinf(ohms) ? 0.0 : voltages.back() / ohms);
    }
    Measurement measurement(MeasurementSettings(10000, 475.0, 5.0, 100), IVCurve(currents, voltages));
    measurement.recorded_at = "2026-12-25T10:00:00Z";
    measurement.recorded_with = "virtual";
    return measurement;
}

}  // namespace

TEST(DesignCommands, ImportRegisterAndCheckNets) {
    QTemporaryDir dir;
    const QString drawn = dir.filePath("drawn.uzf");
    ToolRun run = ivora_board({"import", demo, "--out", drawn});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("plan: elements 57, pins 236"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("design order"), std::string::npos) << run.out;
    const Board plan = load_board_from_ufiv(drawn.toStdString());
    ASSERT_TRUE(plan.image);
    EXPECT_EQ(pin_count(plan), 236u);
    for (const Element& element : plan.elements) {
        EXPECT_TRUE(element.side);
        for (const Pin& pin : element.pins) EXPECT_TRUE(pin.net && pin.name);
    }

    // The drawing as the photo: three pads clicked where the drawn plan has them.
    const QString photo = dir.filePath("photo.png");
    ASSERT_TRUE(plan.image->save(photo));
    QStringList arguments{"import", demo, "--picture", photo, "--out", dir.filePath("photo_plan.uzf")};
    for (const std::size_t e : {std::size_t(0), plan.elements.size() / 2, plan.elements.size() - 1}) {
        const Element& element = plan.elements[e];
        arguments << "--align"
                  << QString("%1.%2=%3,%4")
                         .arg(QString::fromStdString(*element.name), QString::fromStdString(*element.pins[0].name))
                         .arg(element.pins[0].x, 0, 'f', 4)
                         .arg(element.pins[0].y, 0, 'f', 4);
    }
    run = ivora_board(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("fit: affine, residual 0.00 px"), std::string::npos) << run.out;
    const Board registered = load_board_from_ufiv(dir.filePath("photo_plan.uzf").toStdString());
    ASSERT_EQ(registered.elements.size(), plan.elements.size());
    ASSERT_TRUE(plan.pixels_per_mm && registered.pixels_per_mm);
    EXPECT_NEAR(*registered.pixels_per_mm, *plan.pixels_per_mm, 1e-6) << "the photo is the drawing";
    for (std::size_t e = 0; e < plan.elements.size(); ++e)
        for (std::size_t p = 0; p < plan.elements[e].pins.size(); ++p) {
            EXPECT_NEAR(registered.elements[e].pins[p].x, plan.elements[e].pins[p].x, 0.01);
            EXPECT_NEAR(registered.elements[e].pins[p].y, plan.elements[e].pins[p].y, 0.01);
        }

    // The drawn plan moved onto the photo by the same three pins keeps its curves.
    Board measured = plan;
    set_test_result(measured.elements[0].pins[0], recorded(100));
    const std::string measured_path = save_board_to_ufiv(dir.filePath("measured").toStdString(), measured);
    arguments.replaceInStrings(QString::fromStdString(demo), QString::fromStdString(measured_path));
    arguments[0] = "register";
    arguments.replaceInStrings("photo_plan.uzf", "moved.uzf");
    run = ivora_board(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("fit: affine, residual 0.00 px (0.000 mm)"), std::string::npos) << run.out;
    const Board moved = load_board_from_ufiv(dir.filePath("moved.uzf").toStdString());
    for (std::size_t e = 0; e < plan.elements.size(); ++e)
        for (std::size_t p = 0; p < plan.elements[e].pins.size(); ++p) {
            EXPECT_NEAR(moved.elements[e].pins[p].x, registered.elements[e].pins[p].x, 0.01);
            EXPECT_EQ(moved.elements[e].pins[p].measurements, measured.elements[e].pins[p].measurements);
        }
    EXPECT_NEAR(*moved.pixels_per_mm, *plan.pixels_per_mm, 1e-6);
    EXPECT_EQ(ivora_board({"register", drawn, "--picture", photo, "--align", "U1.1=1,2", "--out", drawn}).status, 2);

    // Walked: every GND pin alike but one open; every VCC pin open (the net agrees).
    Board walked = plan;
    std::string open_pin;
    std::size_t gnd = 0;
    for (Element& element : walked.elements)
        for (Pin& pin : element.pins) {
            if (pin.net == "GND") {
                const bool open = ++gnd == 3;
                set_test_result(pin, recorded(open ? INFINITY : 200));
                if (open) open_pin = *element.name + "." + *pin.name;
            } else if (pin.net == "VCC") {
                set_test_result(pin, recorded(INFINITY));
            }
        }
    ASSERT_GT(gnd, 5u);
    const std::string walked_path = save_board_to_ufiv(dir.filePath("walked").toStdString(), walked);
    run = ivora_board({"nets", QString::fromStdString(walked_path)});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("differs from its net GND: " + open_pin + "\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("VCC: "), run.out.rfind("VCC: ")) << "VCC is listed, never flagged:\n" << run.out;
    EXPECT_NE(run.out.find("1 nets with pins that differ"), std::string::npos) << run.out;
    EXPECT_EQ(ivora_board({"nets", drawn}).status, 0);
}

TEST(DesignCommands, RefusalsNameTheFault) {
    QTemporaryDir dir;
    const QString broken = dir.filePath("broken.kicad_pcb");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("(kicad_pcb (version 20211014)\n  (footprint \"R\" (layer \"F.Cu\")\n");
    }
    const QString out = dir.filePath("plan.uzf");
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"import", broken, "--out", out},
         "broken.kicad_pcb: KiCad board: line 3: a list opened on line 2 is not closed"},
        {{"import", demo}, "import needs --out"},
        {{"import", demo, "--out", out, "--side", "left"}, "--side takes top or bottom"},
        {{"import", demo, "--out", out, "--align", "U1.1=1,2"}, "--align needs --picture"},
        {{"import", demo, "--out", out, "--picture", broken, "--align", "U1.1=1,2"}, "--picture needs --align for two"},
        {{"import", demo, "--out", out, "--picture", broken, "--align", "U1.1=1,2", "--align", "U1=3"},
         "--align takes \"DESIGNATOR.PAD=x,y\""},
        {{"import", demo, "--out", out, "--picture", broken, "--align", "U1.1=1,2", "--align", "U9.99=3,4"},
         "The design has no pad U9.99"},
        {{"import", demo, "--out", out, "--net", "GND"}, "--net goes with --one-per-net"},
        {{"nets", dir.filePath("missing.uzf")}, "missing.uzf"},
        {{"nets", out, "--threshold", "120"}, "--threshold takes a percentage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = ivora_board(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    EXPECT_FALSE(QFile::exists(out));
}
