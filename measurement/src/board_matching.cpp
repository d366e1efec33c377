// Pairing the pins of two boards and reading the curve measured on a pin.
#include "measurement/board_matching.h"

#include "core/number_format.h"
#include "model/test_results.h"

#include <vector>

namespace ivora {

namespace {

std::string position_text(const Pin& pin) {
    return "(" + format_number(pin.x) + ", " + format_number(pin.y) + ")";
}

}  // namespace

void check_same_plan(const Board& first, const std::string& first_name, const Board& second,
                     const std::string& second_name) {
    const std::vector<PinLocation> ours = pin_locations(first), theirs = pin_locations(second);
    if (ours.size() != theirs.size())
        throw PlanMismatch(first_name + " has " + std::to_string(ours.size()) + " pins, " + second_name + " " +
                           std::to_string(theirs.size()));
    for (std::size_t index = 0; index < ours.size(); ++index) {
        const Pin& expected = first.elements[ours[index].element].pins[ours[index].pin];
        const Pin& found = second.elements[theirs[index].element].pins[theirs[index].pin];
        if (expected.x != found.x || expected.y != found.y)
            throw PlanMismatch("pin " + std::to_string(index) + " is at " + position_text(expected) + " in " +
                               first_name + " and at " + position_text(found) + " in " + second_name);
    }
}

std::optional<Measurement> measured_curve(const Pin& pin) {
    if (const Measurement* recorded = test_result(pin)) return *recorded;
    std::optional<Measurement> curve = pin.get_reference_measurement();
    if (!curve) return std::nullopt;
    curve->is_reference = false;
    curve->recorded_at = curve->recorded_at.value_or("");
    return curve;
}

}  // namespace ivora
