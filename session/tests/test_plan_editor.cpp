// Elements in the plan: new pins to the chosen element or a new one, elements
// deleted with their pins, pins moved between elements; every edit undone and
// redone, recorded results going with their pins.
#include "core/errors.h"
#include "measurement/measurement_plan.h"
#include "model/pin_names.h"
#include "model/test_results.h"
#include "session/plan_editor.h"

#include <gtest/gtest.h>

using namespace ivora;

namespace {

// A pin told apart by its x, holding a recorded result of that value.
Pin recorded_pin(double x) {
    Pin pin(x, 0);
    Measurement result(MeasurementSettings(10000, 475.0, 5.0, 100), IVCurve({x, x}, {1, 2}), std::nullopt, std::nullopt,
                       false);
    result.recorded_at = "2026-12-25T10:00:00Z";
    set_test_result(pin, result);
    return pin;
}

class Elements : public ::testing::Test {
protected:
    void SetUp() override { editor.set_plan(&plan); }

    // Every pin's name with the value of its result (or "-"), in plan order.
    std::vector<std::string> pins() const {
        std::vector<std::string> shown;
        for (std::size_t number = 0; number < plan.pin_count(); ++number) {
            const MeasurementPlan::PinPlace at = plan.place_of(int(number));
            const Measurement* result = test_result(plan.elements[at.element].pins[at.index]);
            shown.push_back(pin_display_name(plan, number) + "=" +
                            (result ? std::to_string(int(result->ivc.currents[0])) : "-"));
        }
        return shown;
    }

    // R1 (pins 1, 2) and U1 (pin 3), each pin with its result.
    MeasurementPlan plan{Board({Element({recorded_pin(1), recorded_pin(2)}, std::string("R1")),
                                Element({recorded_pin(3)}, std::string("U1"))}),
                         nullptr};
    PlanEditor editor;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(Elements, ANewPinGoesToTheChosenElement) {
    plan.go_pin(0);
    EXPECT_EQ(editor.default_element(), 0u) << "the current pin's element";
    editor.append_pin(10, 0);
    EXPECT_EQ(pins(), (Names{"R1.1=1", "R1.2=2", "R1.3=-", "U1.1=3"}));
    EXPECT_EQ(plan.get_current_index(), 2) << "the new pin is current";
    EXPECT_EQ(editor.default_element(), 0u);

    editor.append_pin_to(11, 0, 1);
    editor.append_pin_to_new_element(12, 0, "C5");
    editor.append_pin_to_new_element(13, 0, "");
    EXPECT_EQ(pins(), (Names{"R1.1=1", "R1.2=2", "R1.3=-", "U1.1=3", "U1.2=-", "C5.1=-", "#4.1=-"}));
    EXPECT_EQ(plan.get_current_pin().x, 13);
    EXPECT_THROW(editor.append_pin_to(0, 0, 4), ValueError);
    EXPECT_EQ(editor.stack().count(), 4) << "a refused edit is not recorded";

    while (editor.stack().canUndo()) editor.stack().undo();
    EXPECT_EQ(pins(), (Names{"R1.1=1", "R1.2=2", "U1.1=3"}));
    EXPECT_EQ(plan.elements.size(), 2u);
    while (editor.stack().canRedo()) editor.stack().redo();
    EXPECT_EQ(pins().size(), 7u);
}

TEST_F(Elements, RenamingAnElementLeavesTheOthers) {
    editor.rename_element(2, "U7");
    EXPECT_EQ(pins(), (Names{"R1.1=1", "R1.2=2", "U7.1=3"}));
    editor.rename_element(0, "");
    EXPECT_EQ(pins(), (Names{"#1.1=1", "#1.2=2", "U7.1=3"}));
    editor.stack().undo();
    editor.stack().undo();
    EXPECT_EQ(pins(), (Names{"R1.1=1", "R1.2=2", "U1.1=3"}));
}

TEST_F(Elements, DeletingAnElementTakesItsPinsAndUndoBringsThemBack) {
    const Board before = plan;
    plan.go_pin(2);
    editor.delete_element(0);
    EXPECT_EQ(pins(), (Names{"U1.1=3"}));
    EXPECT_EQ(plan.get_current_index(), 0);
    EXPECT_THROW(editor.delete_element(1), ValueError);
    editor.stack().undo();
    EXPECT_EQ(static_cast<const Board&>(plan), before);
    EXPECT_EQ(plan.get_current_index(), 0) << "the first pin put back is current";
    editor.stack().redo();
    editor.delete_element(0);
    EXPECT_TRUE(plan.elements.empty());
    EXPECT_EQ(editor.default_element(), std::nullopt);
    editor.append_pin(5, 5);  // a board without elements: the pin brings one
    EXPECT_EQ(pins(), (Names{"#1.1=-"}));
}

TEST_F(Elements, AMovedPinTakesItsResultAlong) {
    const Board before = plan;
    editor.move_pin_to(0, 1);
    EXPECT_EQ(pins(), (Names{"R1.1=2", "U1.1=3", "U1.2=1"}));
    EXPECT_EQ(plan.get_current_pin().x, 1) << "the moved pin stays current";
    editor.move_pin_to(2, 1);  // to its own element
    EXPECT_EQ(editor.stack().count(), 1);
    editor.move_pin_to_new_element(1, "Q2");
    EXPECT_EQ(pins(), (Names{"R1.1=2", "U1.1=1", "Q2.1=3"}));
    editor.move_pin_to(0, 1);  // R1 is left without pins and keeps its place
    EXPECT_EQ(pins(), (Names{"U1.1=1", "U1.2=2", "Q2.1=3"}));
    EXPECT_EQ(element_display_name(plan, 2), "Q2");

    while (editor.stack().canUndo()) editor.stack().undo();
    EXPECT_EQ(static_cast<const Board&>(plan), before);
    EXPECT_EQ(plan.get_current_pin().x, 1);
}

TEST_F(Elements, ASavedReferenceIsUndoneToTheOneBeforeAndKeepsTheResult) {
    const auto reference = [](double value) {
        return MeasurementPlan::make_reference(IVCurve({value, value}, {1, 2}),
                                               MeasurementSettings(10000, 475.0, 5.0, 100));
    };
    Pin& pin = plan.elements[0].pins[1];
    pin.measurements.insert(pin.measurements.begin(), reference(7));
    pin.comment = "old";
    const Pin before = pin;

    editor.save_reference(1, reference(8), "");
    editor.save_reference(1, reference(9), "new");
    EXPECT_EQ(plan.elements[0].pins[1].get_reference_measurement(), reference(9));
    EXPECT_EQ(plan.elements[0].pins[1].comment, "new");
    EXPECT_EQ(pins(), (Names{"R1.1=1", "R1.2=2", "U1.1=3"})) << "the result stays with its pin";

    editor.stack().undo();
    EXPECT_EQ(plan.elements[0].pins[1].get_reference_measurement(), reference(8));
    EXPECT_EQ(plan.elements[0].pins[1].comment, "") << "an empty comment as saved";
    editor.stack().undo();
    EXPECT_EQ(plan.elements[0].pins[1], before) << "the old reference in its place before the result";
    editor.stack().redo();
    EXPECT_EQ(plan.elements[0].pins[1].get_reference_measurement(), reference(8));
}
