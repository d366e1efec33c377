// The inspecting commands of ivora-board over the program's own board loader.
#pragma once

#include "measurement/verdict_rule.h"

#include <ostream>
#include <string>
#include <vector>

namespace ivora::board_tool {

// Each returns the exit status; failures are reported on `errors`.
// Blind pins are judged at `pass_threshold` where a pin has none of its own.
int info(const std::string& path, double pass_threshold, std::ostream& out, std::ostream& errors);
int validate(const std::vector<std::string>& paths, std::ostream& out);
// Valid files without a blind pin are "ok"; status 1 for any other.
int validate_blind(const std::vector<std::string>& paths, double pass_threshold, std::ostream& out);
// Every row of index.csv ends in the pin's score and verdict under `thresholds`.
int export_csv(const std::string& path, const std::string& directory, const VerdictThresholds& thresholds,
               std::ostream& out, std::ostream& errors);

}  // namespace ivora::board_tool
