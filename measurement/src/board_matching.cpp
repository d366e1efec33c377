// Pairing the pins of two boards and reading the curve measured on a pin.
#include "measurement/board_matching.h"

#include "core/number_format.h"
#include "model/test_results.h"

#include <algorithm>
#include <vector>

namespace ivora {

namespace {

std::string position_text(const Pin& pin) {
    return "(" + format_number(pin.x) + ", " + format_number(pin.y) + ")";
}

std::optional<Measurement> measured_curve(const Pin& pin, bool walked) {
    if (const Measurement* recorded = test_result(pin)) return *recorded;
    // On a walked board the reference is the plan's copy, not this unit's curve.
    if (walked) return std::nullopt;
    std::optional<Measurement> curve = pin.get_reference_measurement();
    if (!curve) return std::nullopt;
    curve->is_reference = false;
    curve->recorded_at = curve->recorded_at.value_or("");
    return curve;
}

}  // namespace

void check_same_plan(const Board& first, const std::string& first_name, const Board& second,
                     const std::string& second_name) {
    const std::vector<PinLocation> ours = pin_locations(first), theirs = pin_locations(second);
    const std::string counts = ours.size() == theirs.size()
                                   ? std::string()
                                   : "; " + first_name + " has " + std::to_string(ours.size()) + " pins, " +
                                         second_name + " " + std::to_string(theirs.size());
    // A pin removed from the middle shifts the ones after it: the first pin
    // whose position differs is the one to look for.
    for (std::size_t index = 0; index < std::min(ours.size(), theirs.size()); ++index) {
        const Pin& expected = first.elements[ours[index].element].pins[ours[index].pin];
        const Pin& found = second.elements[theirs[index].element].pins[theirs[index].pin];
        if (expected.x != found.x || expected.y != found.y)
            throw PlanMismatch("pin " + std::to_string(index) + " is at " + position_text(expected) + " in " +
                               first_name + " and at " + position_text(found) + " in " + second_name + counts);
    }
    if (ours.size() == theirs.size()) return;
    const bool first_longer = ours.size() > theirs.size();
    const Board& longer = first_longer ? first : second;
    const PinLocation& extra = (first_longer ? ours : theirs)[std::min(ours.size(), theirs.size())];
    throw PlanMismatch("pin " + std::to_string(std::min(ours.size(), theirs.size())) + " at " +
                       position_text(longer.elements[extra.element].pins[extra.pin]) + " is only in " +
                       (first_longer ? first_name : second_name) + counts);
}

std::vector<std::optional<Measurement>> measured_curves(const Board& board) {
    bool walked = false;
    for (const Element& element : board.elements)
        for (const Pin& pin : element.pins) walked = walked || test_result(pin) != nullptr;
    std::vector<std::optional<Measurement>> curves;
    for (const Element& element : board.elements)
        for (const Pin& pin : element.pins) curves.push_back(measured_curve(pin, walked));
    return curves;
}

}  // namespace ivora
