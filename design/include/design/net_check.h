// The net check: pins on one net are one electrical node, so their recorded
// curves must agree with each other. A pin whose curve differs from the
// majority of its net is flagged; a net split without a majority (two pins
// that differ, or a tie) has all its measured pins flagged. It needs no
// reference: the board is judged against itself.
#pragma once

#include "measurement/test_run.h"
#include "model/board.h"

#include <cstddef>
#include <map>
#include <optional>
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

// The net check kept up to date while a board is walked: a pin recorded
// again is compared only with the other pins of its net. Two curves agree
// when their score is below the threshold (a NaN score does not agree).
// Pins without a net or a curve are not judged.
class NetChecker {
public:
    // The pins' nets come from `board`, which need not outlive the checker.
    NetChecker(const Board& board, CurveScorer scorer, double threshold);
    // The net of each pin, numbered as the board's pins; empty for none.
    NetChecker(std::vector<std::string> net_of_pin, CurveScorer scorer, double threshold);

    // The pin's recorded curve, or nothing when it has none (any more).
    void set_curve(std::size_t pin, std::optional<Measurement> curve);
    bool differs(std::size_t pin) const;
    // The check of every net, by net name.
    NetCheck check() const;

private:
    struct Net {
        NetResult result;
        std::vector<std::vector<bool>> agree;  // over `result.measured`
    };
    void _judge(Net& net);

    CurveScorer _scorer;
    double _threshold;
    std::vector<std::string> _net_of;  // per pin; empty for none
    std::vector<std::optional<Measurement>> _curves;
    std::map<std::string, Net> _nets;
};

// The check of a test run's results, with its scorer at its pass threshold.
NetChecker run_net_check(const TestRun& run);

// The check of a board's stored results (walked and saved).
NetCheck check_nets(const Board& board, const CurveScorer& scorer, double threshold);

// The settings to measure a pin without reference at, so that its curve can
// be compared with the rest of its net: those most of the net's references
// were taken at; on a net without references, those most of its recorded
// curves were. Settings that disagree are counted, the most used win and a tie
// goes to the pin first in the plan, as the walk reaches it first. Nothing for
// a pin with a reference or on no net, and for a net with neither (the present
// settings hold then). The recorded curves are the run's.
std::optional<MeasurementSettings> net_settings(const TestRun& run, std::size_t pin);

// Writes the check's flags into the board's pins (`Pin::differs_from_net`),
// every pin's afresh; the check must be of a plan with the board's pins.
void store_net_flags(const NetCheck& check, Board& board);

}  // namespace ivora::design
