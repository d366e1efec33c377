// The measurement system over scripted measurers: visiting order, frozen
// measurers, settings agreement, reconnection and failures part way.
#include "core/errors.h"
#include "measurement/measurement_system.h"
#include "measurers/iv_measurer_virtual.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace ivora;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::StrictMock;

namespace {

class MockMeasurer : public IVMeasurerBase {
public:
    explicit MockMeasurer(std::string name = "") : IVMeasurerBase("", std::move(name), true) {}
    MOCK_METHOD(void, open_device, (), (override));
    MOCK_METHOD(bool, reconnect, (), (override));
    MOCK_METHOD(void, set_settings, (const MeasurementSettings&), (override));
    MOCK_METHOD(MeasurementSettings, get_settings, (), (override));
    MOCK_METHOD(IVMeasurerIdentityInformation, get_identity_information, (), (override));
    MOCK_METHOD(void, trigger_measurement, (), (override));
    MOCK_METHOD(bool, measurement_is_ready, (), (override));
    MOCK_METHOD(void, calibrate, (), (override));
    MOCK_METHOD(IVCurve, get_last_iv_curve, (), (override));
};

using Mock = StrictMock<MockMeasurer>;

struct Pair {
    std::shared_ptr<Mock> test = std::make_shared<Mock>("test");
    std::shared_ptr<Mock> ref = std::make_shared<Mock>("ref");
    MeasurementSystem system{{test, ref}};
};

const MeasurementSettings settings(10000, 475.0, 5.0, 100);

template <typename Call>
void expect_value_error(Call call, const char* message) {
    try {
        call();
        FAIL() << "no error";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), message);
    }
}

}  // namespace

TEST(MeasurementSystem, ReadinessAsksEveryUnfrozenMeasurerWithoutEarlyStop) {
    Pair pair;
    EXPECT_CALL(*pair.test, measurement_is_ready()).WillOnce(Return(false)).WillOnce(Return(true));
    EXPECT_CALL(*pair.ref, measurement_is_ready()).WillOnce(Return(true)).WillOnce(Return(true));
    EXPECT_FALSE(pair.system.measurements_are_ready());
    EXPECT_TRUE(pair.system.measurements_are_ready());

    // A frozen "ref" is never asked and never holds "test" back.
    pair.ref->freeze();
    EXPECT_CALL(*pair.test, measurement_is_ready()).WillOnce(Return(false));
    EXPECT_FALSE(pair.system.measurements_are_ready());

    pair.test->freeze();
    EXPECT_TRUE(pair.system.measurements_are_ready());
    pair.system.unfreeze();
    EXPECT_FALSE(pair.test->is_freezed());
    EXPECT_FALSE(pair.ref->is_freezed());
}

TEST(MeasurementSystem, AllFrozenMeasureReturnsAtOnceWithEveryCurve) {
    Pair pair;
    pair.test->freeze();
    pair.ref->freeze();
    const IVCurve a({1, 2}, {3, 4}), b({5, 6}, {7, 8});
    {
        InSequence order;
        EXPECT_CALL(*pair.test, trigger_measurement());
        EXPECT_CALL(*pair.ref, trigger_measurement());
        EXPECT_CALL(*pair.test, get_last_iv_curve()).WillOnce(Return(a));
        EXPECT_CALL(*pair.ref, get_last_iv_curve()).WillOnce(Return(b));
    }
    EXPECT_EQ(pair.system.measure_iv_curves(), (std::vector<IVCurve>{a, b}));
}

TEST(MeasurementSystem, MeasureWaitsForRealVirtualMeasurers) {
    // Without noise a measurer's curve follows from its load alone, so a twin tells the expected one.
    const auto quiet = [](double nominal) {
        auto measurer = std::make_shared<IVMeasurerVirtual>();
        measurer->noise_factor = 0;
        measurer->nominal = nominal;
        return measurer;
    };
    auto first = quiet(1000), second = quiet(100);
    MeasurementSystem system({first, second});
    const std::vector<IVCurve> curves = system.measure_iv_curves();
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].voltages.size(), 100u);
    EXPECT_EQ(curves[0], quiet(1000)->measure_iv_curve());
    EXPECT_EQ(curves[1], quiet(100)->measure_iv_curve());
    EXPECT_NE(curves[0], curves[1]);

    first->nominal = 2000;  // a new load: a new measurement, not the cached curve
    EXPECT_EQ(system.measure_iv_curves()[0], quiet(2000)->measure_iv_curve());
}

TEST(MeasurementSystem, SettingsAreSharedAndReturnedAsACopy) {
    auto first = std::make_shared<IVMeasurerVirtual>();
    auto second = std::make_shared<IVMeasurerVirtual>();
    MeasurementSystem system({first, second});
    const MeasurementSettings chosen(100000, 4750.0, 3.3, 1000);
    system.set_settings(chosen);
    EXPECT_EQ(first->get_settings(), chosen);
    EXPECT_EQ(second->get_settings(), chosen);

    MeasurementSettings copy = system.get_settings();
    copy.max_voltage = 12.0;
    EXPECT_EQ(system.get_settings(), chosen);
    EXPECT_EQ(first->get_settings(), chosen);
}

TEST(MeasurementSystem, SettingsDifferingOnlyInPrechargeDelayAreDifferent) {
    Pair pair;
    MeasurementSettings delayed = settings;
    delayed.precharge_delay = 0.5;
    EXPECT_CALL(*pair.test, get_settings()).WillOnce(Return(settings));
    EXPECT_CALL(*pair.ref, get_settings()).WillOnce(Return(delayed));
    expect_value_error([&] { pair.system.get_settings(); }, "Settings are different for measurers");
}

TEST(MeasurementSystem, ReconnectGivesEveryMeasurerItsChance) {
    Pair pair;
    EXPECT_CALL(*pair.test, reconnect()).WillOnce(Return(false));
    EXPECT_CALL(*pair.ref, reconnect()).WillOnce(Return(true));
    EXPECT_FALSE(pair.system.reconnect());
    EXPECT_CALL(*pair.test, reconnect()).WillOnce(Return(true));
    EXPECT_CALL(*pair.ref, reconnect()).WillOnce(Return(true));
    EXPECT_TRUE(pair.system.reconnect());
}

TEST(MeasurementSystem, AFailingMeasurerStopsTheVisitThere) {
    Pair pair;
    EXPECT_CALL(*pair.test, trigger_measurement()).WillOnce([] { throw RuntimeError("lost"); });
    EXPECT_THROW(pair.system.trigger_measurements(), RuntimeError);

    EXPECT_CALL(*pair.test, set_settings(settings)).WillOnce([](const MeasurementSettings&) { throw OsError("port"); });
    EXPECT_THROW(pair.system.set_settings(settings), OsError);

    EXPECT_CALL(*pair.test, calibrate());
    EXPECT_CALL(*pair.ref, calibrate()).WillOnce([] { throw RuntimeError("busy"); });
    EXPECT_THROW(pair.system.calibrate(), RuntimeError);
}

TEST(MeasurementSystem, EmptySystem) {
    MeasurementSystem system;
    expect_value_error([&] { system.get_settings(); }, "No ivc measurers");
    system.trigger_measurements();
    system.set_settings(settings);
    system.unfreeze();
    system.calibrate();
    EXPECT_TRUE(system.measurements_are_ready());
    EXPECT_TRUE(system.reconnect());
    EXPECT_TRUE(system.measure_iv_curves().empty());
}

TEST(MeasurementSystem, NameMapKeepsTheLastOfANameAndSkipsUnnamed) {
    auto first = std::make_shared<Mock>("test");
    auto second = std::make_shared<Mock>("test");
    auto unnamed = std::make_shared<Mock>("");
    MeasurementSystem system({first, unnamed, second});
    ASSERT_EQ(system.measurers_map().size(), 1u);
    EXPECT_EQ(system.measurers_map().at("test"), second);
    EXPECT_EQ(system.measurers().size(), 3u);
    EXPECT_EQ(system.measurers()[1], unnamed);

    // Built once: renaming afterwards does not change the map.
    unnamed->set_name("ref");
    EXPECT_EQ(system.measurers_map().count("ref"), 0u);
}
