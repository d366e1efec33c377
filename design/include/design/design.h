// A board's design as the importers read it: footprints (elements) with their
// pads, in millimetres of the design with x to the right and y down as seen
// from the top side, and the board's outline.
#pragma once

#include "core/errors.h"

#include <optional>
#include <string>
#include <vector>

namespace ivora::design {

// Design files that cannot be read: the message names the line (or the
// S-expression path) and what is wrong there.
IVORA_ERROR_KIND(DesignError, ValueError);

enum class Side { top, bottom };

// "top" or "bottom", as plan files and the command line spell the sides.
std::string side_key(Side side);
std::optional<Side> side_from_key(const std::string& key);

enum class PadKind { through_hole, smd, edge_connector, unplated_hole };

struct DesignPoint {
    double x = 0;  // mm
    double y = 0;  // mm
};

struct Pad {
    std::string number;  // empty for an unnumbered pad
    DesignPoint position;
    PadKind kind = PadKind::through_hole;
    std::string net;  // empty when the pad is on no net
};

struct Footprint {
    std::string designator;  // "U3"
    std::string value;
    std::string package;
    Side side = Side::top;
    DesignPoint position;
    double rotation = 0;  // degrees, counter-clockwise as seen from the top
    std::vector<Pad> pads;
};

struct Segment {
    DesignPoint start;
    DesignPoint end;
};

struct Design {
    std::vector<Footprint> footprints;
    std::vector<Segment> outline;  // the board edge, arcs as short segments
};

std::size_t pad_count(const Design& design);

}  // namespace ivora::design
