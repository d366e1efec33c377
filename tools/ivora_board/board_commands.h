// The three commands of ivora-board over the program's own board loader.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace ivora::board_tool {

// Each returns the exit status; failures are reported on `errors`.
int info(const std::string& path, std::ostream& out, std::ostream& errors);
int validate(const std::vector<std::string>& paths, std::ostream& out);
int export_csv(const std::string& path, const std::string& directory, std::ostream& out, std::ostream& errors);

}  // namespace ivora::board_tool
