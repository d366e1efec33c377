// Where a board keeps the results of a test run: a pin's recorded curve is a
// measurement that is not a reference and carries its recording time. Pins
// are numbered from 0 in the order of elements and their pins.
#pragma once

#include "model/board.h"

#include <cstddef>
#include <vector>

namespace ivora {

// The element and pin index of a pin in a board.
struct PinLocation {
    std::size_t element;
    std::size_t pin;
};

std::vector<PinLocation> pin_locations(const Board& board);

bool is_test_result(const Measurement& measurement);

// The pin's recorded curve, or nullptr when it holds none.
const Measurement* test_result(const Pin& pin);

// Replaces the pin's recorded curve, or removes it when `result` is nothing.
// ValueError for a reference or a curve without its recording time.
void set_test_result(Pin& pin, std::optional<Measurement> result);

}  // namespace ivora
