// The measurement plan: pin series, navigation, appended pins, references
// taken from the measurer, and restoring the board.
#include "core/errors.h"
#include "measurement/measurement_plan.h"
#include "measurers/iv_measurer_virtual.h"

#include <gtest/gtest.h>

using namespace ivora;

namespace {

// E1 (p0, p1) and E2 (p2), told apart by their x.
Board three_pin_board() {
    return Board({Element({Pin(0, 0), Pin(1, 0)}), Element({Pin(2, 0)})});
}

class Plan : public ::testing::Test {
protected:
    void SetUp() override {
        measurer.seed(1);
        measurer.set_settings(MeasurementSettings(100000, 4750.0, 3.3, 1000));
    }
    IVMeasurerVirtual measurer;
    MeasurementPlan plan{three_pin_board(), &measurer};
};

}  // namespace

TEST_F(Plan, SeriesFollowsElementOrderAndWraps) {
    std::vector<double> xs;
    for (const auto& [number, pin] : plan.all_pins_iterator()) {
        EXPECT_EQ(number, static_cast<int>(xs.size()));
        xs.push_back(pin->x);
    }
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(plan.get_current_index(), 0);
    plan.go_prev_pin();
    EXPECT_EQ(plan.get_current_index(), 2);
    EXPECT_EQ(plan.get_current_pin().x, 2);
    plan.go_next_pin();
    EXPECT_EQ(plan.get_current_index(), 0);
}

TEST_F(Plan, GoPinOutsideTheSeriesFails) {
    plan.go_pin(1);
    for (int number : {3, -1}) {
        try {
            plan.go_pin(number);
            ADD_FAILURE() << number;
        } catch (const ValueError& error) {
            EXPECT_EQ(std::string(error.what()), "Pin " + std::to_string(number) + " does not exists");
        }
        EXPECT_EQ(plan.get_current_index(), 1);
    }
}

TEST_F(Plan, AppendPinGoesToTheLastElementAndBecomesCurrent) {
    plan.append_pin(Pin(3, 0));
    EXPECT_EQ(plan.get_current_index(), 3);
    EXPECT_EQ(plan.elements[1].pins.size(), 2u);
    EXPECT_EQ(plan.get_current_pin().x, 3);

    MeasurementPlan empty(Board(), &measurer);
    EXPECT_THROW(empty.get_current_pin(), ValueError);
    empty.go_next_pin();  // nothing to move through
    empty.append_pin(Pin(5, 5));
    ASSERT_EQ(empty.elements.size(), 1u);
    EXPECT_EQ(empty.elements[0], Element({Pin(5, 5)}));
    EXPECT_EQ(empty.get_current_index(), 0);
}

TEST_F(Plan, ReferenceOfTheMeasurersLastCurve) {
    EXPECT_THROW(plan.last_measurement_as_reference(), ValueError);  // "Cache is empty"

    measurer.measure_iv_curve();
    const Measurement reference = plan.last_measurement_as_reference();
    const IVCurve curve = measurer.get_last_cached_iv_curve();
    EXPECT_TRUE(plan.get_current_pin().measurements.empty()) << "storing it is the caller's edit";

    // Settings are copied: later changes of the measurer do not reach the reference.
    measurer.set_settings(MeasurementSettings(100000, 475.0, 5.0, 100));
    EXPECT_EQ(reference,
              Measurement(MeasurementSettings(100000, 4750.0, 3.3, 1000), curve, std::nullopt, std::nullopt, true));
    EXPECT_EQ(reference.recorded_with, std::nullopt);

    // The unit that took a reference is kept with it when the caller names it.
    EXPECT_EQ(plan.last_measurement_as_reference("Kelt K10, serial 5, firmware 1.2.7").recorded_with,
              "Kelt K10, serial 5, firmware 1.2.7");
}

TEST_F(Plan, EditsReachTheSavedBoard) {
    plan.get_current_pin().comment = "проверить";
    EXPECT_EQ(plan.to_json()["elements"][0]["pins"][0]["comment"], "проверить");
}
