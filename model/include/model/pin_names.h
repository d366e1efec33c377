// The names pins and elements go by wherever a person reads them: the window,
// reports, exports, the history. One function makes them so that the screen
// and the paper never name one pin differently.
#pragma once

#include "model/board.h"
#include "model/test_results.h"

#include <cstddef>
#include <string>

namespace ivora {

// The element's name, or "#N" with N its place among the board's elements
// counted from 1 when it has none (an empty name counts as none).
std::string element_display_name(const Board& board, std::size_t element);

// The pin's name on its element, or its place on the element counted from 1
// as parts number their pins ("1" for the first pin).
std::string pin_name_on_element(const Element& element, std::size_t pin);

// Element and pin name joined by a dot: "U1.1" for the first pin of U1,
// "#3.2" for the second pin of an unnamed third element, "U1.VCC" for a
// named pin.
std::string pin_display_name(const Board& board, const PinLocation& at);

// The same for the pin numbered `number` (from 0 over all elements); out of
// range raises LookupError.
std::string pin_display_name(const Board& board, std::size_t number);

}  // namespace ivora
