// Boards of one plan side by side: their pins pair up one to one by number
// and position, and each pin holds the curve a board was measured with.
#pragma once

#include "core/errors.h"
#include "model/board.h"

#include <optional>
#include <string>
#include <vector>

namespace ivora {

// Boards whose pins do not pair up one to one.
IVORA_ERROR_KIND(PlanMismatch, ValueError);

// PlanMismatch naming the first pin whose position differs, or the first pin
// only one of the boards holds, and the pin counts when they differ, with
// each board called by its name in the message.
void check_same_plan(const Board& first, const std::string& first_name, const Board& second,
                     const std::string& second_name);

// The curve a board holds for each pin, in the order of pin_locations(). A
// board that holds recorded results (a walked board) gives its recorded
// curves and nothing for a pin without one: that pin is untested, and its
// reference is only the plan's copy. A board without any recorded result (one
// written on the unit under test like a plan) gives its references, as
// curves that are not references. Nothing for a pin that holds neither.
std::vector<std::optional<Measurement>> measured_curves(const Board& board);

}  // namespace ivora
