// The ivora-board commands over design files: a test plan imported from a
// board's design, a plan moved onto a retaken photo, and the nets of a plan
// with the net check of a walked board.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ivora::board_tool {

extern const char* const import_help;
extern const char* const register_help;
extern const char* const nets_help;

// Each takes the arguments after the command name and returns the exit status.
int import_design(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
int register_plan(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);
int nets(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);

}  // namespace ivora::board_tool
