// The one JSON reader and writer of the program. Documents keep their key order
// (IndexedOrderedMap, linear to read). The writer produces the board-file text form: indent of one
// space, ASCII only (\uXXXX escapes with surrogate pairs), shortest round-trip
// numbers, bare NaN / Infinity / -Infinity tokens and no final line break. The
// reader accepts those tokens too.
#pragma once

#include "core/indexed_ordered_map.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>

namespace ivora {

using Json = nlohmann::basic_json<IndexedOrderedMap>;

// Nesting deeper than this is refused by the reader, so hostile files cannot
// exhaust the stack of anything that walks the document.
constexpr int max_json_depth = 256;

// Parses a document; malformed text raises ValueError with the parser's message.
Json parse_json(const std::string& text);

// Reads a UTF-8 file and parses it; a file that cannot be read raises OsError.
// A file larger than `size_limit` bytes is refused with ValueError before
// anything is read, so that a huge document cannot exhaust the memory.
Json read_json_file(const std::string& path, std::uint64_t size_limit = std::numeric_limits<std::uint64_t>::max());

// Follows the strings of a JSON text a character at a time, for scanners
// that look at the structure outside strings without parsing.
class JsonStringTracker {
public:
    // Takes the next character; true when it belongs to a string, its quotes included.
    bool take(char c) {
        if (!_in_string) return _in_string = c == '"';
        if (_escaped)
            _escaped = false;
        else if (c == '\\')
            _escaped = true;
        else if (c == '"')
            _in_string = false;
        return true;
    }
    bool in_string() const { return _in_string; }

private:
    bool _in_string = false;
    bool _escaped = false;
};

// "512 MB": sizes for messages, in binary megabytes.
std::string megabytes_text(std::uint64_t bytes);

// Writes the text form; indent < 0 gives the compact form on one line.
std::string dump_json(const Json& document, int indent = 1);

// The value under `key`; a missing key raises KeyError naming it.
const Json& require_key(const Json& object, const std::string& key);

}  // namespace ivora

namespace ivora {

// The number under `key`; KeyError when missing, ValueError when not a number.
double require_number(const Json& object, const std::string& key);

}  // namespace ivora
