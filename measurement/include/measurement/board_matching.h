// Boards of one plan side by side: their pins pair up one to one by number
// and position, and each pin holds the curve a board was measured with.
#pragma once

#include "core/errors.h"
#include "model/board.h"

#include <optional>
#include <string>

namespace ivora {

// Boards whose pins do not pair up one to one.
IVORA_ERROR_KIND(PlanMismatch, ValueError);

// PlanMismatch naming the pin counts, or the first pin whose position
// differs, with each board called by its name in the message.
void check_same_plan(const Board& first, const std::string& first_name, const Board& second,
                     const std::string& second_name);

// The curve a board holds for the pin: its recorded one, else its reference
// (a board written on the unit under test like a plan), as a curve that is
// not a reference. Nothing when the pin holds neither.
std::optional<Measurement> measured_curve(const Pin& pin);

}  // namespace ivora
