// CSV cells and rows of the ivora-board exports.
#pragma once

#include <string>
#include <vector>

namespace ivora::board_tool {

// Spreadsheets run cells that start like formulas; text from board files is
// exported with a leading apostrophe there so that opening a CSV runs nothing.
inline std::string csv_text(const std::string& text) {
    std::string cell = text;
    if (!cell.empty() && std::string("=+-@\t\r").find(cell.front()) != std::string::npos) cell.insert(0, "'");
    if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

inline std::string csv_row(const std::vector<std::string>& cells) {
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? "," : "") + cells[i];
    return row + "\n";
}

}  // namespace ivora::board_tool
