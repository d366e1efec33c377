// Test results inside pins: recorded curves beside the references.
#include "model/test_results.h"

#include "core/errors.h"

#include <algorithm>

namespace ivora {

std::vector<PinLocation> pin_locations(const Board& board) {
    std::vector<PinLocation> locations;
    locations.reserve(pin_count(board));
    for (std::size_t e = 0; e < board.elements.size(); ++e) {
        for (std::size_t p = 0; p < board.elements[e].pins.size(); ++p) locations.push_back({e, p});
    }
    return locations;
}

bool is_test_result(const Measurement& measurement) {
    return !measurement.counts_as_reference() && measurement.recorded_at.has_value();
}

const Measurement* test_result(const Pin& pin) {
    const auto found = std::find_if(pin.measurements.rbegin(), pin.measurements.rend(), is_test_result);
    return found == pin.measurements.rend() ? nullptr : &*found;
}

void set_test_result(Pin& pin, std::optional<Measurement> result) {
    if (result && !is_test_result(*result))
        throw ValueError("A test result must be a recorded curve with its time, not a reference");
    auto& measurements = pin.measurements;
    measurements.erase(std::remove_if(measurements.begin(), measurements.end(), is_test_result), measurements.end());
    if (result) measurements.push_back(std::move(*result));
}

}  // namespace ivora
