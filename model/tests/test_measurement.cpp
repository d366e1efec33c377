// Measurement records: construction rules, equality and JSON forms.
#include "core/errors.h"
#include "model/measurement.h"

#include <gtest/gtest.h>

using namespace ivora;

TEST(IVCurve, RefusesBadShapesWithTheirMessages) {
    const std::string indent(32, ' ');
    try {
        IVCurve({1, 2, 3}, {1, 2});
        FAIL();
    } catch (const ValueError& error) {
        EXPECT_EQ(std::string(error.what()), "Currents and voltages array lengths should be equal.\n" + indent +
                                                 "Got len(currents) = 3. len(voltages) = 2");
    }
    for (std::size_t n : {0u, 1u}) {
        try {
            IVCurve(std::vector<double>(n), std::vector<double>(n));
            FAIL();
        } catch (const ValueError& error) {
            EXPECT_EQ(std::string(error.what()), "IV curve should contain at lease 2 points\n" + indent +
                                                     "for correct operation, got " + std::to_string(n));
        }
    }
    EXPECT_EQ(IVCurve().currents, (std::vector<double>{0, 0}));
}

TEST(MeasurementSettings, TruncatesWholeNumberFields) {
    EXPECT_EQ(MeasurementSettings(10000.0, 475, 5, 99.9).probe_signal_frequency, 99);
    const Json json = parse_json(
        R"({"sampling_rate": 10000, "internal_resistance": 475, "max_voltage": 5, "probe_signal_frequency": 100.0})");
    const auto settings = MeasurementSettings::create_from_json(json);
    EXPECT_EQ(settings.probe_signal_frequency, 100);
    EXPECT_EQ(settings, MeasurementSettings(10000, 475.0, 5.0, 100));
}

TEST(MeasurementSettings, JsonFormAndPrechargeDelay) {
    MeasurementSettings settings(10000, 475.0, 5.0, 100);
    EXPECT_EQ(
        dump_json(settings.to_json(), -1),
        R"({"sampling_rate": 10000, "internal_resistance": 475.0, "max_voltage": 5.0, "probe_signal_frequency": 100})");
    MeasurementSettings with_delay = settings;
    with_delay.precharge_delay = 0.0;
    EXPECT_EQ(with_delay.to_json().size(), 5u);
    EXPECT_NE(settings, with_delay);
    EXPECT_EQ(MeasurementSettings::create_from_json(with_delay.to_json()), with_delay);
}

TEST(MeasurementSettings, MissingKeyIsAKeyError) {
    const Json json = parse_json(R"({"sampling_rate": 10000, "internal_resistance": 475, "max_voltage": 5})");
    EXPECT_THROW(MeasurementSettings::create_from_json(json), KeyError);
}

TEST(Measurement, JsonFormKeepsFalseFlagsAndEmptyComments) {
    Measurement measurement(MeasurementSettings(10000, 475.0, 5.0, 100), IVCurve({0.1, 0.2}, {1, 2}));
    measurement.is_reference = false;
    Json json = measurement.to_json();
    EXPECT_EQ(
        dump_json(json, -1),
        R"({"measurement_settings": {"sampling_rate": 10000, "internal_resistance": 475.0, "max_voltage": 5.0, )"
        R"("probe_signal_frequency": 100}, "voltages": [1.0, 2.0], "currents": [0.1, 0.2], "is_reference": false})");
    measurement.comment = "";
    json = measurement.to_json();
    EXPECT_EQ(json["comment"], "");
    EXPECT_EQ(Measurement::create_from_json(json), measurement);
}

TEST(Measurement, ReadingChecksTheCurve) {
    const Json json = parse_json(R"({"measurement_settings": {"sampling_rate": 1, "internal_resistance": 1,
        "max_voltage": 1, "probe_signal_frequency": 1}, "voltages": [1, 2, 3], "currents": [1, 2]})");
    EXPECT_THROW(Measurement::create_from_json(json), ValueError);
}

TEST(JsonConvertible, RemoveUnusedDropsOnlyNulls) {
    Json json = {{"a", nullptr}, {"b", false}, {"c", 0}, {"d", ""}, {"e", Json::array()}};
    EXPECT_EQ(dump_json(JsonConvertible::remove_unused(json), -1), R"({"b": false, "c": 0, "d": "", "e": []})");
}
