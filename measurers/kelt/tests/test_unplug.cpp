// Unplugging and replugging a device under a live measurer: the simulator is
// killed and started again at the same path.
#include "core/errors.h"
#include "kelt/iv_measurer_kelt10.h"
#include "kelt_simulator.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <QtGlobal>

#include <chrono>
#include <thread>

using namespace ivora;
using ivora::test_support::KeltSimulator;

namespace {

// Retries as the main window's reconnect loop does, for at most `limit`.
bool reconnect_within(IVMeasurerKelt10& measurer, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (measurer.reconnect()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Collects the program's log messages while it lives.
class LogCapture {
public:
    LogCapture() {
        messages().clear();
        _previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { messages().push_back(text); });
    }
    ~LogCapture() { qInstallMessageHandler(_previous); }
    static QStringList& messages() {
        static QStringList all;
        return all;
    }
    int count(const QString& part) const { return messages().filter(part).size(); }

private:
    QtMessageHandler _previous;
};

}  // namespace

TEST(KeltUnplug, MeasurerFailsClosesAndComesBackAtTheSamePath) {
    KeltSimulator simulator({"--load", "short"});
    IVMeasurerKelt10 measurer(simulator.url(), "test",
                              simulator.write_config("[Global]\nName=KeltSim10\n[01.00.00]\nfw=1.2.7\n"));
    const MeasurementSettings settings(10000, 4750, 3.3, 100);
    measurer.set_settings(settings);
    EXPECT_EQ(measurer.measure_iv_curve().voltages.size(), 100u);

    simulator.kill();
    EXPECT_THROW(measurer.trigger_measurement(), RuntimeError);
    EXPECT_FALSE(measurer.device_is_open()) << "the first error closes the device";
    EXPECT_FALSE(measurer.reconnect()) << "nothing answers while unplugged";
    EXPECT_EQ(simulator.descriptors_held_by_this_process(), 0);

    simulator.start({"--load", "open"});
    ASSERT_TRUE(reconnect_within(measurer, std::chrono::seconds(5)));
    EXPECT_EQ(measurer.get_settings(), MeasurementSettings(10000, 475, 5, 100)) << "reopening restores the defaults";
    measurer.set_settings(settings);
    const IVCurve curve = measurer.measure_iv_curve();
    ASSERT_EQ(curve.voltages.size(), 100u);
    double peak = 0;
    for (double voltage : curve.voltages) peak = std::max(peak, voltage);
    EXPECT_NEAR(peak, 3.3, 0.2) << "the replugged device's open load is measured";
}

TEST(KeltUnplug, DeviceAwayIsLoggedOncePerChangeNotPerAttempt) {
    KeltSimulator simulator;
    IVMeasurerKelt10 measurer(simulator.url(), "test",
                              simulator.write_config("[Global]\nName=KeltSim10\n[01.00.00]\nfw=1.2.7\n"));
    LogCapture log;
    simulator.kill();
    for (int attempt = 0; attempt < 20; ++attempt) EXPECT_FALSE(measurer.reconnect());
    EXPECT_EQ(log.count("cannot open"), 1);
    simulator.start();
    ASSERT_TRUE(measurer.reconnect());
    EXPECT_EQ(log.count("answers again"), 1);
    simulator.kill();
    for (int attempt = 0; attempt < 5; ++attempt) measurer.reconnect();
    EXPECT_EQ(log.count("cannot open"), 2) << "a new absence is logged again";
}
