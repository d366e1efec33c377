// The ivora-board commands over test results: comparing a tested board with
// its reference board, learning a reference board from good ones, and the report of a board's test run.
#pragma once

#include "measurement/channel_context.h"
#include "measurement/verdict_rule.h"

#include <ostream>
#include <string>
#include <vector>

namespace ivora::board_tool {

// Scores every pin of TESTED (its recorded curve; on a board without any
// recorded curve, its reference) against the reference of the same pin in
// REFERENCE and prints a table; a pin of a walked board without a recorded
// curve is untested. Exit status 0 when every pin passes, 1 when any does
// not (untested ones too), 2 when a file cannot be read or the plans differ.
// `channels` says whether a pin's two curves came through one measurer's
// channel or two (automatic: from the measurers their records name).
int compare(const std::string& reference_path, const std::string& tested_path, const VerdictThresholds& thresholds,
            ChannelChoice channels, std::ostream& out, std::ostream& errors);

// Learns a reference board from boards measured on good units (the recorded
// curves of walked boards, the references of the others) and writes it to
// `out_path`, printing what was learned per pin. Exit status 0 when written,
// 1 when written with pins that need a look (no curve on any board, or a good
// curve that would not pass against the learned reference), 2 when a file
// cannot be read or the plans differ, `learn_write_failed` when the result
// cannot be written.
constexpr int learn_write_failed = 3;
int learn(const std::vector<std::string>& good_paths, const std::string& out_path, const VerdictThresholds& thresholds,
          ChannelChoice channels, std::ostream& out, std::ostream& errors);

// Writes the report of the board's test run to `out_path` (.html or .pdf).
int report(const std::string& path, const std::string& out_path, const VerdictThresholds& thresholds, std::ostream& out,
           std::ostream& errors);

}  // namespace ivora::board_tool
