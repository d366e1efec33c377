// CSV cells and rows of the ivora-board exports.
#pragma once

#include <string>
#include <vector>

namespace ivora::board_tool {

// Control characters other than line breaks and tabs (a NUL in a comment)
// break the readers of CSV files; they are written as \xHH.
inline std::string escaped_controls(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if ((code < 0x20 && c != '\n' && c != '\r' && c != '\t') || code == 0x7f) {
            out += "\\x";
            out += hex[code >> 4];
            out += hex[code & 0xf];
        } else {
            out += c;
        }
    }
    return out;
}

// Spreadsheets run cells that start like formulas; text from board files is
// exported with a leading apostrophe there so that opening a CSV runs nothing.
inline std::string csv_text(const std::string& text) {
    std::string cell = escaped_controls(text);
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
