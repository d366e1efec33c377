// A test plan built from a design: one element per designator, one pin per
// pad that can be probed, placed on the picture and ordered for the walk.
#pragma once

#include "design/design.h"
#include "design/registration.h"
#include "model/board.h"

#include <optional>
#include <set>
#include <string>

namespace ivora::design {

struct PlanOptions {
    // Only the elements of this side, and the through-hole pins of the other
    // side's elements, which come through the board; both sides when nothing.
    std::optional<Side> side;
    // One pin per net instead of every pad (the nets in `full_nets` keep all
    // their pins): enough to test every node once.
    bool one_pin_per_net = false;
    std::set<std::string> full_nets;
    // Walk the pins element by element (the elements in a short tour) rather
    // than keeping the design's order.
    bool short_walk = true;
};

// The pads a plan probes: numbered, plated and on a net.
bool is_probed(const Pad& pad);

// Pins named by their pad numbers ("14"; a number repeated in one footprint
// "14#2"), with their nets; elements named by designator with their side and
// package, centred on the footprint. Footprints without any pads (a placement
// list) become elements without pins; footprints whose pads are all left out
// are dropped. The walk is ordered in design coordinates, then every position
// mapped by `to_picture`.
Board build_plan(const Design& design, const PlanOptions& options, const Transform& to_picture);

// The walk length of a plan's pins in their order, in the plan's units.
double walk_length(const Board& board);

}  // namespace ivora::design
