// Test results in boards: recorded curves and per-pin thresholds in files.
#include "core/errors.h"
#include "model/test_results.h"
#include "model/ufiv.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ivora;

namespace {

const MeasurementSettings settings(10000, 475.0, 5.0, 100);

Measurement curve(double current, std::optional<bool> reference) {
    return Measurement(settings, IVCurve({current, -current}, {1, -1}), std::nullopt, std::nullopt, reference);
}

Measurement recorded(double current, const char* time) {
    Measurement measurement = curve(current, false);
    measurement.recorded_at = time;
    measurement.recorded_with = "virtual";
    return measurement;
}

// A reference and an older plain curve, as boards hold them without results.
Board plan_board() {
    return Board({Element({Pin(1, 2, {curve(0.5, true), curve(0.25, false)}), Pin(3, 4)}, std::string("R1"))});
}

const char* const plan_document = R"({
 "elements": [
  {
   "name": "R1",
   "pins": [
    {
     "x": 1,
     "y": 2,
     "iv_curves": [
      {
       "measurement_settings": {
        "sampling_rate": 10000,
        "internal_resistance": 475.0,
        "max_voltage": 5.0,
        "probe_signal_frequency": 100
       },
       "voltages": [
        1.0,
        -1.0
       ],
       "currents": [
        0.5,
        -0.5
       ],
       "is_reference": true
      },
      {
       "measurement_settings": {
        "sampling_rate": 10000,
        "internal_resistance": 475.0,
        "max_voltage": 5.0,
        "probe_signal_frequency": 100
       },
       "voltages": [
        1.0,
        -1.0
       ],
       "currents": [
        0.25,
        -0.25
       ],
       "is_reference": false
      }
     ]
    },
    {
     "x": 3,
     "y": 4,
     "iv_curves": []
    }
   ]
  }
 ],
 "version": "1.1.1"
})";

}  // namespace

TEST(TestResults, RecordedCurveIsFoundAndReplaced) {
    Pin pin = plan_board().elements[0].pins[0];
    EXPECT_EQ(test_result(pin), nullptr);  // a plain curve without time is no result

    set_test_result(pin, recorded(0.1, "2026-12-24T10:00:00Z"));
    set_test_result(pin, recorded(0.2, "2026-12-24T10:05:00Z"));
    ASSERT_NE(test_result(pin), nullptr);
    EXPECT_EQ(*test_result(pin), recorded(0.2, "2026-12-24T10:05:00Z"));
    EXPECT_EQ(pin.measurements.size(), 3u);  // reference and plain curve stay

    set_test_result(pin, std::nullopt);
    EXPECT_EQ(pin, plan_board().elements[0].pins[0]);

    EXPECT_THROW(set_test_result(pin, curve(0.1, false)), ValueError);
    Measurement reference = recorded(0.1, "2026-12-24T10:00:00Z");
    reference.is_reference = true;
    EXPECT_THROW(set_test_result(pin, reference), ValueError);
    EXPECT_EQ(pin, plan_board().elements[0].pins[0]);
}

TEST(TestResults, PinLocationsFollowElementsAndPins) {
    const Board board({Element({Pin(0, 0), Pin(1, 1)}), Element(), Element({Pin(2, 2)})});
    const std::vector<PinLocation> locations = pin_locations(board);
    ASSERT_EQ(locations.size(), 3u);
    EXPECT_EQ(locations[1].element, 0u);
    EXPECT_EQ(locations[1].pin, 1u);
    EXPECT_EQ(locations[2].element, 2u);
    EXPECT_EQ(locations[2].pin, 0u);
}

TEST(TestResults, BoardWithoutResultsIsWrittenAsBefore) {
    EXPECT_EQ(dump_json(plan_board().to_json()), plan_document);
}

TEST(TestResults, ResultsAndPinThresholdsSurviveAValidatedRoundTrip) {
    Board board = plan_board();
    Pin& first = board.elements[0].pins[0];
    set_test_result(first, recorded(0.1, "2026-12-24T10:00:00Z"));
    first.pass_threshold = 0.2;
    board.elements[0].pins[1].pass_threshold = 0.0;  // zero is a threshold, not "unset"
    board.elements[0].pins[1].name = "8";

    const Json document = board.to_json();
    EXPECT_FALSE(_validate_json_with_schema(document, read_json_file(path_to_ufiv_schema())).second);

    QTemporaryDir dir;
    const std::string path = save_board_to_ufiv(dir.filePath("run").toStdString(), board);
    const Board loaded = load_board_from_ufiv(path, true);
    EXPECT_EQ(loaded, board);
    EXPECT_EQ(loaded.elements[0].pins[1].pass_threshold, 0.0);

    Json wrong = document;
    wrong["elements"][0]["pins"][0]["pass_threshold"] = "low";
    EXPECT_TRUE(_validate_json_with_schema(wrong, read_json_file(path_to_ufiv_schema())).second);
    EXPECT_THROW(Board::create_from_json(wrong), ValueError);
    Json unnamed = document;
    unnamed["elements"][0]["pins"][1]["name"] = 8;
    EXPECT_TRUE(_validate_json_with_schema(unnamed, read_json_file(path_to_ufiv_schema())).second);
}
