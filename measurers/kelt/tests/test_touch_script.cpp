// Scripted touches of the simulator measured through the device library and
// the hardware measurer, as the program would see them.
#include "kelt/iv_measurer_kelt10.h"
#include "kelt_simulator.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace ivora;
using ivora::test_support::KeltSimulator;

namespace {

// What one curve shows: no current, or the ratio of the peaks of voltage and current.
std::string label_of(const IVCurve& curve) {
    double volts = 0, amperes = 0;
    for (double v : curve.voltages) volts = std::max(volts, std::fabs(v));
    for (double i : curve.currents) amperes = std::max(amperes, std::fabs(i));
    if (amperes < 1e-5) return "open";
    const double ohms = volts / amperes;
    if (ohms < 50) return "short";
    if (std::fabs(ohms - 1000) < 100) return "resistor";
    if (std::fabs(ohms - 565) < 40) return "diode";  // 0.8 V forward, 5 V reverse
    return "partial";
}

// The labels of the touches, split where the probe is lifted for several curves
// (a bounce opens the contact for three curves at most).
std::vector<std::vector<std::string>> touches_of(const std::vector<std::string>& labels) {
    std::vector<std::vector<std::string>> touches;
    std::vector<std::string> current;
    const auto close_touch = [&] {
        while (!current.empty() && current.back() == "open") current.pop_back();
        if (!current.empty()) touches.push_back(current);
        current.clear();
    };
    int open_run = 0;
    for (const std::string& label : labels) {
        open_run = label == "open" ? open_run + 1 : 0;
        if (open_run == 4) close_touch();
        if (open_run < 4 && (label != "open" || !current.empty())) current.push_back(label);
    }
    close_touch();
    return touches;
}

}  // namespace

TEST(KeltTouchScript, TouchesPlayInOrderAndEachStartsWithABounce) {
    QTemporaryDir folder;
    const QString script = folder.filePath("touches.txt");
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# three touches\nlift 0.3\nshort 0.7\nlift 0.4\nresistor 1000 0.7\nlift 0.4\ndiode 0.7\n");
    file.close();
    KeltSimulator simulator({"--noise", "0", "--script", script});
    IVMeasurerKelt10 measurer(simulator.url(), "test",
                              simulator.write_config("[Global]\nName=KeltSim10\n[01.00.00]\nfw=1.2.7\n"));

    std::vector<std::string> labels;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
    while (std::chrono::steady_clock::now() < end) labels.push_back(label_of(measurer.measure_iv_curve()));

    EXPECT_EQ(labels.front(), "open") << "the script starts lifted";
    EXPECT_EQ(labels.back(), "open") << "the probe stays lifted after the last step";
    const auto touches = touches_of(labels);
    ASSERT_EQ(touches.size(), 3u);
    const std::vector<std::string> loads{"short", "resistor", "diode"};
    for (std::size_t k = 0; k < loads.size(); ++k) {
        SCOPED_TRACE(loads[k]);
        EXPECT_NE(touches[k].front(), loads[k]) << "a touch starts in partial contact";
        // Steady contact after the bounce, until the probe is lifted.
        const auto steady = std::find(touches[k].begin(), touches[k].end(), loads[k]);
        ASSERT_NE(steady, touches[k].end());
        EXPECT_GE(std::count(steady, touches[k].end(), loads[k]), 5);
        EXPECT_TRUE(std::all_of(steady, touches[k].end(), [&](const std::string& l) { return l == loads[k]; }));
        EXPECT_LE(steady - touches[k].begin(), 4) << "a bounce lasts four curves at most";
    }
}

TEST(KeltTouchScript, ScriptThatDoesNotParseStopsTheSimulatorNamingTheLine) {
    QTemporaryDir folder;
    const std::vector<std::pair<QByteArray, QString>> cases{
        {"lift 0.5\nresistor 1000 soon\n", "line 2: bad duration soon"},
        {"# fine\ndiode 5 1\n", "line 2: diode takes no value"},
        {"coil 1\n", "line 1: unknown load coil"},
        {"lift -1\n", "line 1: bad duration -1"},
        {"capacitor 0 1\n", "line 1: bad value 0"},
        {"lift\n", "line 1: expected"},
    };
    for (const auto& [text, message] : cases) {
        QFile file(folder.filePath("touches.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        QProcess simulator;
        simulator.start(QDir::current().filePath("kelt-sim"),
                        {"--link", folder.filePath("ttyKELT"), "--script", file.fileName()});
        ASSERT_TRUE(simulator.waitForFinished(5000));
        EXPECT_EQ(simulator.exitCode(), 2) << text.constData();
        EXPECT_TRUE(QString::fromUtf8(simulator.readAllStandardError()).contains(message)) << text.constData();
    }
}
