// The net check: pins on one net are one electrical node, so their recorded
// curves must agree with each other. A pin whose curve differs from the
// majority of its net is flagged; a net split without a majority (two pins
// that differ, or a tie) has all its measured pins flagged. It needs no
// reference: the board is judged against itself.
#pragma once

#include "measurement/test_run.h"
#include "model/board.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ivora::design {

struct NetResult {
    std::string net;
    std::vector<std::size_t> pins;      // every pin of the net (board pin numbers)
    std::vector<std::size_t> measured;  // those holding a recorded curve
    std::vector<std::size_t> flagged;   // those that differ from their net
    bool split = false;                 // no majority: every measured pin flagged
};

struct NetCheck {
    std::vector<NetResult> nets;  // by net name
    std::vector<bool> differs;    // per board pin: flagged by its net

    // The nets with a flagged pin.
    std::vector<const NetResult*> flagged_nets() const;
};

// Compares the recorded curves of each net's pins pairwise with `scorer`;
// two curves agree when their score is below `threshold` (a NaN score does
// not agree). Pins without a net or a recorded curve are not judged.
NetCheck check_nets(const Board& board, const CurveScorer& scorer, double threshold);

}  // namespace ivora::design
