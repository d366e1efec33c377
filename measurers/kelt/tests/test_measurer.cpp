// The Kelt hardware measurer against the simulator: settings, frames,
// post-processing and the close-on-error rule.
#include "core/errors.h"
#include "kelt/iv_measurer_kelt10.h"
#include "kelt/port_access.h"
#include "kelt/safe_open.h"
#include "kelt_simulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

using namespace ivora;
using ivora::test_support::KeltSimulator;

namespace {

const QString config_text = "[Global]\nName = KeltSim10\n[01.00.00]\nsim = 1.0-2.0\n";

// A simulator with an open measurer on it.
struct Bench {
    explicit Bench(const QStringList& options = {"--noise", "0"})
        : simulator(options), measurer(simulator.url(), "test", simulator.write_config(config_text)) {}

    QStringList frame_requests() const { return simulator.requests().filter("get_measurement"); }

    KeltSimulator simulator;
    IVMeasurerKelt10 measurer;
};

std::string value_error_of(IVMeasurerKelt10& measurer, const MeasurementSettings& settings) {
    try {
        measurer.set_settings(settings);
    } catch (const ValueError& error) {
        return error.what();
    }
    return "accepted";
}

double max_abs(const std::vector<double>& values) {
    double result = 0;
    for (double value : values) result = std::max(result, std::fabs(value));
    return result;
}

}  // namespace

TEST(KeltMeasurer, InvalidSettingsAreRefusedWithTheirTextsAndChangeNothing) {
    Bench bench;
    const std::string frequency_text =
        "Should be in [1, 100000]                             and also should be much less than sampling rate.";
    const std::vector<std::pair<MeasurementSettings, std::string>> cases{
        {{99.9, 475, 5, 10}, "Invalid value for sampling rate: 99. Should be in [100, 2000000]"},
        {{2000001, 475, 5, 100}, "Invalid value for sampling rate: 2000001. Should be in [100, 2000000]"},
        {{10000, 475, 5, 2001}, "Invalid value for probe signal frequency: 2001.0. " + frequency_text},
        {{2000000, 475, 5, 200000}, "Invalid value for probe signal frequency: 200000.0. " + frequency_text},
        {{10000, 475, 5, 0}, "Invalid value for probe signal frequency: 0.0. " + frequency_text},
        {{10000, 100, 5, 2001}, "Invalid value for probe signal frequency: 2001.0. " + frequency_text},
        {{10000, 100, 5, 100},
         "Corvane Kelt measurer has only three internal resistances:                    475 Ohm, 4750 Ohm and "
         "47500 Ohm. Got internal resistance 100.0 Ohm."},
    };
    const MeasurementSettings before = bench.measurer.get_settings();
    for (const auto& [settings, text] : cases) EXPECT_EQ(value_error_of(bench.measurer, settings), text);
    // A fifth of the sampling rate passes the measurer's check; the device then
    // refuses the 5 points per period with its own value error.
    EXPECT_EQ(value_error_of(bench.measurer, {10000, 475, 5, 2000}),
              "set_measurement_settings failed: -3 (value refused)");
    EXPECT_EQ(bench.measurer.get_settings(), before);
    EXPECT_TRUE(bench.measurer.device_is_open());
}

TEST(KeltMeasurer, SettingsRoundTripThroughTheDeviceRecord) {
    Bench bench;
    bench.measurer.set_settings({10000, 475.9, 1.2, 1000});
    MeasurementSettings read = bench.measurer.get_settings();
    EXPECT_EQ(read.internal_resistance, 475.0);
    EXPECT_EQ(read.probe_signal_frequency, 1000);
    EXPECT_NE(read.max_voltage, 1.2);
    EXPECT_NEAR(read.max_voltage, 1.2, 1e-6) << "the voltage keeps its 32-bit value";

    const std::vector<std::pair<double, std::optional<double>>> delays{{0.5, std::nullopt}, {2.0, 2.0}};
    for (const auto& [delay, expected] : delays) {
        bench.measurer.set_settings({10000, 47500, 5, 100, delay});
        read = bench.measurer.get_settings();
        EXPECT_EQ(read.precharge_delay, expected) << delay;
        EXPECT_EQ(read.internal_resistance, 47500.0);
    }
}

TEST(KeltMeasurer, DefaultCurveComesInFourFramesInAmperesWithoutRereadingWhatIsKnown) {
    Bench bench({"--noise", "0", "--load", "resistor", "--value", "1000"});
    bench.simulator.clear_requests();
    const IVCurve curve = bench.measurer.measure_iv_curve();
    bench.measurer.get_settings();
    // The blocking read polls every 50 ms; the 20 ms measurement is complete at the first question.
    EXPECT_EQ(bench.simulator.requests(),
              (QStringList{"start_measurement", "check_measurement_status", "get_measurement 0", "get_measurement 1",
                           "get_measurement 2", "get_measurement 3"}));
    ASSERT_EQ(curve.currents.size(), 100u);
    // 5 V through 475 Ohm into 1 kOhm, smoothed over five points of a 100-point sine.
    EXPECT_NEAR(max_abs(curve.voltages), 5.0 * 1000 / 1475, 0.05);
    EXPECT_NEAR(max_abs(curve.currents), 5.0 / 1475, 5e-5);
    EXPECT_EQ(bench.measurer.get_last_cached_iv_curve(), curve) << "the read curve is cached";
}

// A loop that asks for readiness far more often than the device can answer
// yes: the status is asked once the measurement can be done, then every 2 ms.
TEST(KeltMeasurer, StatusIsAskedOnlyWhenTheMeasurementCanBeDone) {
    const struct {
        const char* name;
        QStringList options;
        MeasurementSettings settings;
        int fewest, most;  // status questions
    } cases[] = {
        {"100 Hz", {"--noise", "0"}, {10000, 475, 5, 100}, 1, 2},
        {"pre-charge", {"--noise", "0"}, {10000, 475, 5, 100, 0.05}, 1, 2},
        // 30 ms more than the measurer knows of: about one question per 2 ms.
        {"slow device", {"--noise", "0", "--slow", "0.03"}, {10000, 475, 5, 100}, 5, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench(c.options);
        bench.measurer.set_settings(c.settings);
        bench.simulator.clear_requests();
        const auto start = std::chrono::steady_clock::now();
        bench.measurer.trigger_measurement();
        // No question can be yes before the measurement is done: the loop sleeps until then.
        EXPECT_GT(bench.measurer.time_until_ready(), std::chrono::milliseconds(15));
        while (!bench.measurer.measurement_is_ready()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        EXPECT_EQ(bench.measurer.time_until_ready().count(), 0);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int questions = bench.simulator.requests().filter("check_measurement_status").size();
        EXPECT_GE(questions, c.fewest);
        EXPECT_LE(questions, c.most);
        EXPECT_GE(seconds, 0.02 + c.settings.precharge_delay.value_or(0)) << "asked before it could be done";
        EXPECT_EQ(bench.measurer.get_last_iv_curve(true).voltages.size(), 100u);
    }
}

TEST(KeltMeasurer, PartialLastFrameAndResamplingAboveTwentyKilohertz) {
    Bench bench;
    bench.measurer.set_settings({10100, 475, 5, 100});
    bench.simulator.clear_requests();
    EXPECT_EQ(bench.measurer.measure_iv_curve().voltages.size(), 101u);
    EXPECT_EQ(bench.frame_requests().size(), 5) << "five frames";

    bench.measurer.set_settings({2000000, 475, 5, 25000});
    EXPECT_EQ(bench.measurer.measure_iv_curve().voltages.size(), 100u);
    bench.measurer.measure_iv_curve();
    const IVCurve raw = bench.measurer.get_last_iv_curve(true);
    EXPECT_EQ(raw.voltages.size(), 80u) << "raw curves are neither resampled nor smoothed";
}

TEST(KeltMeasurer, SettingsTheDeviceRefusesLeaveItOpen) {
    Bench bench;
    // 2000000 / 1 points are far more than the device holds; only its answer says so.
    EXPECT_THROW(bench.measurer.set_settings({2000000, 475, 5, 1}), ValueError);
    EXPECT_TRUE(bench.measurer.device_is_open());
}

TEST(KeltMeasurer, FrozenMeasurerMakesNoDeviceCalls) {
    Bench bench;
    bench.measurer.measure_iv_curve();
    bench.measurer.freeze();
    bench.simulator.clear_requests();
    bench.measurer.trigger_measurement();
    EXPECT_FALSE(bench.measurer.measurement_is_ready());
    bench.measurer.get_last_cached_iv_curve();
    EXPECT_TRUE(bench.simulator.requests().isEmpty());
}

TEST(KeltMeasurer, EveryFaultWhileMeasuringLosesTheDeviceWithItsReasonUntilTheFaultEnds) {
    const std::vector<std::pair<QString, std::string>> cases{
        {"get_measurement=refuse@4", "Прибор отклонил запрос измерения"},
        {"get_measurement=unimplemented@4", "Прибор не поддерживает нужную команду"},
        {"get_measurement=error@4", "Прибор не отвечает"},
        {"get_measurement=silent@4", "Прибор не отвечает"},
        {"check_measurement_status=silent@1", "Прибор не отвечает"},
        {"start_measurement=error@1", "Прибор не отвечает"},
        {"get_measurement=drop@4", "Прибор не подключён"},
    };
    for (const auto& [fault, reason] : cases) {
        SCOPED_TRACE(fault.toStdString());
        Bench bench({"--fail", fault});
        const IVCurve first = bench.measurer.measure_iv_curve();
        try {
            bench.measurer.measure_iv_curve();
            ADD_FAILURE() << "the fault passed unnoticed";
        } catch (const DeviceLostError& error) {
            EXPECT_EQ(error.reason(), reason);
            EXPECT_NE(std::string(error.what()).find(" failed: -"), std::string::npos) << error.what();
        }
        EXPECT_FALSE(bench.measurer.device_is_open());
        EXPECT_EQ(bench.measurer.lost_reason(), reason);
        bench.simulator.clear_requests();
        try {
            bench.measurer.trigger_measurement();
            ADD_FAILURE() << "a closed device measured";
        } catch (const DeviceLostError& error) {
            EXPECT_EQ(error.reason(), reason) << "the reason of the loss holds while closed";
        }
        EXPECT_TRUE(bench.simulator.requests().isEmpty()) << "a closed device fails at once";
        bench.measurer.freeze();
        EXPECT_EQ(bench.measurer.get_last_cached_iv_curve(), first) << "the failed read kept the cache";
        bench.measurer.unfreeze();

        // A dropped line ends the simulator: it comes back as a device plugged in again.
        if (fault.contains("drop")) {
            bench.simulator.start({"--noise", "0"});
        } else {
            bench.simulator.end_faults();
        }
        ASSERT_TRUE(bench.measurer.reconnect());
        EXPECT_EQ(bench.measurer.lost_reason(), "");
        EXPECT_EQ(bench.measurer.measure_iv_curve().voltages.size(), 100u);
    }
}

TEST(KeltMeasurer, SilentDeviceFailsToReconnectWithItsReasonAndComesBack) {
    Bench bench({"--fail", "any=silent@14"});
    bench.measurer.measure_iv_curve();
    EXPECT_THROW(bench.measurer.measure_iv_curve(), DeviceLostError);
    EXPECT_FALSE(bench.measurer.reconnect());
    EXPECT_EQ(bench.measurer.lost_reason(), "Прибор не отвечает");
    bench.simulator.kill();
    EXPECT_FALSE(bench.measurer.reconnect());
    EXPECT_EQ(bench.measurer.lost_reason(), "Прибор не подключён");
    bench.simulator.start({"--noise", "0"});
    EXPECT_TRUE(bench.measurer.reconnect());
}

TEST(KeltMeasurer, SecondOpenerOfThePortIsToldTheDeviceIsInUse) {
    Bench bench;
    const std::string busy = "Прибор занят другой программой";
    KeltDeviceHandle second(bench.simulator.url(), true);
    EXPECT_THROW(second.open(), RuntimeError);
    EXPECT_EQ(check_port(bench.simulator.url()).state, PortState::busy);
    try {
        open_device_safe(bench.simulator.url(), bench.simulator.write_config(config_text), {});
        ADD_FAILURE() << "a second opener got the port";
    } catch (const OpenDeviceError& error) {
        EXPECT_NE(std::string(error.what()).find(busy), std::string::npos) << error.what();
    }
    EXPECT_EQ(bench.measurer.measure_iv_curve().voltages.size(), 100u) << "the first keeps its working connection";

    bench.measurer.close_device();
    IVMeasurerKelt10 other(bench.simulator.url(), "", bench.simulator.write_config(config_text));
    EXPECT_FALSE(bench.measurer.reconnect());
    EXPECT_EQ(bench.measurer.lost_reason(), busy);
    other.close_device();
    EXPECT_TRUE(bench.measurer.reconnect()) << "a port released is free again";
}

TEST(KeltMeasurer, PortStatesHaveTheirOperatorTexts) {
    EXPECT_EQ(check_port("com:///nonexistent/ttyKELT").state, PortState::absent);
    EXPECT_EQ(describe_port_state({PortState::usable, {}}, "com:///dev/ttyACM0"), std::nullopt);
    EXPECT_EQ(describe_port_state({PortState::no_permission, "plugdev"}, "com:///dev/ttyACM0"),
              "Нет доступа к порту прибора /dev/ttyACM0. Добавьте пользователя в группу plugdev и войдите в систему "
              "заново");
}

TEST(KeltMeasurer, IdentityAndCalibration) {
    Bench bench;
    const IVMeasurerIdentityInformation identity = bench.measurer.get_identity_information();
    EXPECT_EQ(identity, (IVMeasurerIdentityInformation{
                            "Corvane", "Kelt IV Measurer", "KeltSim10", {1, 0, 0}, {1, 2, 7}, "KeltSim10", 1, 1}));
    EXPECT_NO_THROW(bench.measurer.calibrate());
}

// The configuration is read when the measurer is made; the device is checked
// at every opening, so that one plugged in later is refused as safely.
TEST(KeltMeasurer, OpeningRefusesAbsentBusyAndForeignDevicesWithTheirReasons) {
    KeltSimulator simulator({"--controller", "Stranger"});
    const std::string config = simulator.write_config(config_text);
    IVMeasurerKelt10 measurer(simulator.url(), "", config, true);
    EXPECT_FALSE(measurer.device_is_open());
    EXPECT_EQ(simulator.descriptors_held_by_this_process(), 0);
    try {
        measurer.open_device();
        ADD_FAILURE() << "a stranger was opened";
    } catch (const DeviceLostError& error) {
        EXPECT_EQ(error.reason(), "Подключён другой прибор: Stranger");
    }
    EXPECT_FALSE(measurer.device_is_open());
    EXPECT_EQ(simulator.descriptors_held_by_this_process(), 0) << "the refused device is released";

    simulator.kill();
    simulator.start({"--firmware", "3.0.0"});
    EXPECT_FALSE(measurer.reconnect());
    EXPECT_EQ(measurer.lost_reason(), "Прошивка прибора 3.0.0 не подходит для программы (подходят: 1.0-2.0)");

    simulator.kill();
    EXPECT_FALSE(measurer.reconnect());
    EXPECT_EQ(measurer.lost_reason(), "Прибор не подключён");

    simulator.start();
    KeltDeviceHandle other_program(simulator.url(), true);
    other_program.open();
    EXPECT_FALSE(measurer.reconnect());
    EXPECT_EQ(measurer.lost_reason(), "Прибор занят другой программой");
    other_program.close();

    ASSERT_TRUE(measurer.reconnect()) << measurer.lost_reason();
    EXPECT_EQ(measurer.lost_reason(), "");
    EXPECT_EQ(measurer.get_settings(), MeasurementSettings(10000, 475, 5, 100)) << "opening applies the defaults";
}

TEST(KeltMeasurer, WrongConfigurationFailsConstructionWithoutADevice) {
    KeltSimulator simulator;
    const std::string url = "com:///nonexistent/ttyKELT";
    EXPECT_THROW(IVMeasurerKelt10(url, "", simulator.write_config("[Global]\nName = KeltSim10\n"), true), BadConfig);
    EXPECT_THROW(IVMeasurerKelt10(url, "", simulator.write_config("Name KeltSim10\n"), true), BadConfig);
    EXPECT_THROW(IVMeasurerKelt10(url, "", "/nonexistent/cur.ini", true), ConfigNotFound);
    IVMeasurerKelt10 absent(url, "", simulator.write_config(config_text), true);
    EXPECT_FALSE(absent.reconnect());
    EXPECT_EQ(absent.lost_reason(), "Прибор не подключён");
}
