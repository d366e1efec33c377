// Readers of the design files a shop has: KiCad boards, IPC-D-356 netlists
// and pick-and-place (centroid) lists. Each takes the file's text and throws
// DesignError for malformed input; fields a reader does not know are ignored.
#pragma once

#include "design/design.h"

#include <string>
#include <string_view>

namespace ivora::design {

// A KiCad board (".kicad_pcb"), the S-expression form of KiCad 5 and later.
// Pads are placed with their footprint's position, rotation and side. Files
// of an older format are refused with a message naming their version.
Design read_kicad_board(std::string_view text);

// An IPC-D-356 or -356A netlist: every test record (through-hole, surface
// and tooling) as a pad of the footprint named by its designator, with its
// net, position and access side. A record continued on the following line
// ("0" in the first column) takes the continuation's columns where its own
// are blank; long net names come from the "NNAME" parameter records.
Design read_ipc356(std::string_view text);

// A pick-and-place list: KiCad's ".pos" (space-separated, "#" comments) or a
// CSV with the common column names (designator, x, y, rotation, side). Only
// footprints without pads: elements to mark, not pins.
Design read_placement(std::string_view text);

// Reads the file at `path` by its ending (.kicad_pcb; .ipc, .d356, .356;
// .pos, .csv) or, for other endings, by its first bytes. DesignError for a
// file that cannot be read, naming it.
Design read_design_file(const std::string& path);

// Gives the pads of `design` the nets of the pads with the same designator and
// number in `netlist`, for boards whose own file carries no nets or older
// ones. Returns the number of pads given a net.
std::size_t apply_netlist(Design& design, const Design& netlist);

}  // namespace ivora::design
