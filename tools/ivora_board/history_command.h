// ivora-board history: the runs kept in a history database, listed, exported
// to CSV or drawn as the failure map of a board type.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ivora::board_tool {

extern const char* const history_help;

// `arguments` as given after the command word, paths not yet made absolute.
// 0 on success, 1 when the database, the board or an output fails, 2 on a
// usage error.
int history(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors);

}  // namespace ivora::board_tool
