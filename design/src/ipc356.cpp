// IPC-D-356 netlists: fixed-column test records read into footprints and pads.
#include "design/importers.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace ivora::design {

namespace {

struct Units {
    double mm_per_unit = 0.00254;  // 0.0001 inch, the standard's default
};

[[noreturn]] void fail(std::size_t line, const std::string& what) {
    throw DesignError("IPC-D-356 line " + std::to_string(line) + ": " + what);
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Columns `first` to `last`, counted from 1, of a record; blank past its end.
std::string columns(const std::string& record, std::size_t first, std::size_t last) {
    if (record.size() < first) return std::string(last - first + 1, ' ');
    std::string text = record.substr(first - 1, last - first + 1);
    text.resize(last - first + 1, ' ');
    return text;
}

// A coordinate field: the axis letter, an optional sign and up to six digits.
double coordinate(const std::string& record, std::size_t column, char axis, std::size_t line, const Units& units) {
    const std::string field = columns(record, column, column + 7);
    if (field[0] != axis)
        fail(line, std::string("column ") + std::to_string(column) + ": '" + axis +
                       "' and a coordinate expected, found \"" + trimmed(field) + "\"");
    std::size_t at = 1;
    double sign = 1;
    if (field[at] == '+' || field[at] == '-') sign = field[at++] == '-' ? -1 : 1;
    long value = 0;
    std::size_t digits = 0;
    for (; at < field.size() && field[at] >= '0' && field[at] <= '9'; ++at, ++digits)
        value = value * 10 + (field[at] - '0');
    if (digits == 0 || trimmed(field.substr(at)).size() > 0)
        fail(line, std::string("column ") + std::to_string(column) + ": the " + axis + " coordinate \"" +
                       trimmed(field) + "\" is not a number");
    return sign * double(value) * units.mm_per_unit;
}

void read_units(const std::string& value, std::size_t line, Units& units) {
    if (value == "CUST 0" || value == "CUST 2" || value == "CUST")
        units.mm_per_unit = 0.00254;
    else if (value == "CUST 1" || value == "SI")
        units.mm_per_unit = 0.001;
    else
        fail(line, "unknown units \"" + value + "\"");
}

// Overlays the continuation's columns where the record has blanks.
void continue_record(std::string& record, const std::string& continuation) {
    if (record.size() < continuation.size()) record.resize(continuation.size(), ' ');
    for (std::size_t i = 3; i < continuation.size(); ++i)
        if (record[i] == ' ') record[i] = continuation[i];
}

struct Record {
    std::string text;
    std::size_t line;
};

}  // namespace

Design read_ipc356(std::string_view text) {
    Units units;
    std::map<std::string, std::string> long_names;  // "NNAME1" -> the net's full name
    std::vector<Record> records;
    std::size_t line_number = 0;
    std::size_t start = 0;
    bool ended = false;
    while (start < text.size() && !ended) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        ++line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == 'C') continue;
        if (line.find('\0') != std::string::npos) fail(line_number, "not a text file");
        if (line[0] == 'P') {
            const std::string body = trimmed(line.substr(1));
            const std::size_t space = body.find(' ');
            const std::string keyword = body.substr(0, space);
            const std::string value = space == std::string::npos ? std::string() : trimmed(body.substr(space));
            if (keyword == "UNITS") read_units(value, line_number, units);
            if (keyword.rfind("NNAME", 0) == 0) long_names[keyword] = value;
            continue;
        }
        if (line.rfind("999", 0) == 0) {
            ended = true;
            continue;
        }
        if (line[0] == '0' && line.size() >= 3) {
            if (records.empty()) fail(line_number, "a continuation record without a record before it");
            continue_record(records.back().text, line);
            continue;
        }
        if (line[0] == '3') {
            records.push_back({line, line_number});
            continue;
        }
        fail(line_number, "unknown record type \"" + line.substr(0, 3) + "\"");
    }
    if (records.empty()) throw DesignError("IPC-D-356: no test records");

    Design design;
    std::map<std::string, std::size_t> footprint_of;
    for (const Record& record : records) {
        const std::string code = record.text.substr(0, 3);
        if (code != "317" && code != "327" && code != "367") fail(record.line, "unknown test record \"" + code + "\"");
        const std::string designator = trimmed(columns(record.text, 21, 26));
        // Vias and bare test points have no element to put a pin on.
        if (designator.empty() || designator == "VIA") continue;
        Pad pad;
        pad.number = trimmed(columns(record.text, 28, 31));
        std::string net = trimmed(columns(record.text, 4, 17));
        if (const auto it = long_names.find(net); it != long_names.end()) net = it->second;
        if (net != "N/C") pad.net = net;
        const std::string drill = columns(record.text, 33, 38);
        if (code == "327")
            pad.kind = PadKind::smd;
        else if (code == "367" || drill[5] == 'U')
            pad.kind = PadKind::unplated_hole;
        const std::string access = columns(record.text, 39, 41);
        if (access[0] != 'A' || !std::isdigit(static_cast<unsigned char>(access[1])) ||
            !std::isdigit(static_cast<unsigned char>(access[2])))
            fail(record.line, "column 39: an access code \"Ann\" expected, found \"" + trimmed(access) + "\"");
        const int level = (access[1] - '0') * 10 + (access[2] - '0');
        // The standard's Y axis points up; designs here have it down.
        pad.position = {coordinate(record.text, 42, 'X', record.line, units),
                        -coordinate(record.text, 50, 'Y', record.line, units)};
        auto [it, added] = footprint_of.emplace(designator, design.footprints.size());
        if (added) {
            Footprint footprint;
            footprint.designator = designator;
            design.footprints.push_back(std::move(footprint));
        }
        Footprint& footprint = design.footprints[it->second];
        // A surface record names its side; a hole reaches both, so its element's side comes from other records.
        if (code == "327" && level > 1) footprint.side = Side::bottom;
        footprint.pads.push_back(std::move(pad));
    }
    for (Footprint& footprint : design.footprints) {
        DesignPoint sum;
        for (const Pad& pad : footprint.pads) {
            sum.x += pad.position.x;
            sum.y += pad.position.y;
        }
        footprint.position = {sum.x / double(footprint.pads.size()), sum.y / double(footprint.pads.size())};
    }
    return design;
}

}  // namespace ivora::design
