// JSON reader and writer with non-finite number tokens.
#include "core/json_io.h"

#include "core/errors.h"
#include "core/number_format.h"

#include <QFile>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

namespace ivora {

namespace {

struct NonFiniteToken {
    const char* text;
    double value;
};
const NonFiniteToken non_finite_tokens[] = {
    {"-Infinity", -std::numeric_limits<double>::infinity()},
    {"Infinity", std::numeric_limits<double>::infinity()},
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
};

// A string that the document does not contain; bare non-finite tokens are
// replaced by it (plus the token) so that the standard parser accepts the text.
std::string make_marker(const std::string& text) {
    std::mt19937_64 engine(std::random_device{}());
    for (;;) {
        std::string marker = "@ivora-nonfinite-" + std::to_string(engine()) + ":";
        if (text.find(marker) == std::string::npos) return marker;
    }
}

// Rewrites bare tokens in value positions into marker strings and checks the
// nesting depth. Returns true when any token was replaced.
bool rewrite_non_finite(const std::string& text, const std::string& marker, std::string& out) {
    bool replaced = false;
    std::string containers;  // '[' or '{' per open level
    char previous = 0;       // last significant character outside strings
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            const std::size_t start = i;
            for (++i; i < text.size() && text[i] != '"'; ++i) {
                if (text[i] == '\\') ++i;
            }
            out.append(text, start, std::min(i, text.size() - 1) - start + 1);
            previous = '"';
            continue;
        }
        if (c == '[' || c == '{') {
            containers += c;
            if (containers.size() > static_cast<std::size_t>(max_json_depth))
                throw ValueError("JSON document is nested deeper than " + std::to_string(max_json_depth) + " levels");
        } else if ((c == ']' || c == '}') && !containers.empty()) {
            containers.pop_back();
        }
        const bool in_array = !containers.empty() && containers.back() == '[';
        const bool value_position =
            previous == ':' || previous == 0 || (in_array && (previous == '[' || previous == ','));
        bool matched = false;
        if (value_position) {
            for (const auto& token : non_finite_tokens) {
                const std::size_t length = std::char_traits<char>::length(token.text);
                if (text.compare(i, length, token.text) == 0) {
                    out += "\"" + marker + token.text + "\"";
                    i += length - 1;
                    matched = replaced = true;
                    previous = 'N';
                    break;
                }
            }
        }
        if (matched) continue;
        out += c;
        if (!std::isspace(static_cast<unsigned char>(c))) previous = c;
    }
    return replaced;
}

// One quick pass over the text outside strings, in as many pieces as it
// comes in: refuses nesting deeper than max_json_depth and tells whether a
// bare token may be present (plain JSON has no 'N' or 'I' outside strings),
// so that documents without one are parsed as they are, without the
// rewriting copy.
class TextScan {
public:
    void feed(const char* p, const char* const end) {
        for (; p < end; ++p) {
            const char c = *p;
            if (_strings.take(c)) continue;
            switch (c) {
                case '[':
                case '{':
                    if (++_depth > max_json_depth)
                        throw ValueError("JSON document is nested deeper than " + std::to_string(max_json_depth) +
                                         " levels");
                    break;
                case ']':
                case '}':
                    --_depth;
                    break;
                case 'N':
                case 'I':
                    _may_hold_non_finite = true;
                    break;
                default:
                    break;
            }
        }
    }
    bool may_hold_non_finite() const { return _may_hold_non_finite; }

private:
    JsonStringTracker _strings;
    bool _may_hold_non_finite = false;
    int _depth = 0;
};

bool may_hold_non_finite(const std::string& text) {
    TextScan scan;
    scan.feed(text.data(), text.data() + text.size());
    return scan.may_hold_non_finite();
}

// The characters of an open device, read a block at a time, as the input
// iterator the parser takes: the document text is never held whole.
class DeviceCharacters {
public:
    explicit DeviceCharacters(QIODevice& device) : _device(device), _block(1 << 16) { _next_block(); }

    class Iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = char;
        using difference_type = std::ptrdiff_t;
        using pointer = const char*;
        using reference = const char&;

        explicit Iterator(DeviceCharacters* source = nullptr) : _source(source) {}
        reference operator*() const { return _source->_block[_source->_at]; }
        Iterator& operator++() {
            _source->_advance();
            return *this;
        }
        bool operator==(const Iterator& other) const { return _at_end() == other._at_end(); }
        bool operator!=(const Iterator& other) const { return !(*this == other); }

    private:
        bool _at_end() const { return !_source || _source->_at >= _source->_filled; }
        DeviceCharacters* _source;
    };

    Iterator begin() { return Iterator(this); }
    Iterator end() { return Iterator(); }
    bool failed() const { return _failed; }

private:
    void _advance() {
        if (++_at >= _filled) _next_block();
    }
    void _next_block() {
        const qint64 count = _device.read(_block.data(), static_cast<qint64>(_block.size()));
        _failed = _failed || count < 0;
        _filled = count > 0 ? static_cast<std::size_t>(count) : 0;
        _at = 0;
    }

    QIODevice& _device;
    std::vector<char> _block;
    std::size_t _at = 0;
    std::size_t _filled = 0;
    bool _failed = false;
};

void restore_non_finite(Json& node, const std::string& marker) {
    if (node.is_string()) {
        const auto& text = node.get_ref<const std::string&>();
        if (text.compare(0, marker.size(), marker) != 0) return;
        for (const auto& token : non_finite_tokens) {
            if (text.compare(marker.size(), std::string::npos, token.text) == 0) {
                node = token.value;
                return;
            }
        }
    } else if (node.is_structured()) {
        for (auto& child : node) restore_non_finite(child, marker);
    }
}

void write_string(const std::string& text, std::string& out) {
    // nlohmann's own escaping is ASCII-only with lower-case hex, like ours.
    out += Json(text).dump(-1, ' ', true);
}

void write_number(double value, std::string& out) {
    if (std::isnan(value))
        out += "NaN";
    else if (std::isinf(value))
        out += value > 0 ? "Infinity" : "-Infinity";
    else
        append_number(value, out);
}

void write_node(const Json& node, int indent, int level, std::string& out) {
    const bool pretty = indent >= 0;
    const std::string item_separator = pretty ? "," : ", ";
    auto new_line = [&](int at_level) {
        if (!pretty) return;
        out += '\n';
        out.append(static_cast<std::size_t>(indent * at_level), ' ');
    };
    switch (node.type()) {
        case Json::value_t::object: {
            if (node.empty()) {
                out += "{}";
                return;
            }
            out += '{';
            bool first = true;
            for (auto it = node.begin(); it != node.end(); ++it) {
                if (!first) out += item_separator;
                first = false;
                new_line(level + 1);
                write_string(it.key(), out);
                out += ": ";
                write_node(it.value(), indent, level + 1, out);
            }
            new_line(level);
            out += '}';
            return;
        }
        case Json::value_t::array: {
            if (node.empty()) {
                out += "[]";
                return;
            }
            out += '[';
            bool first = true;
            for (const auto& item : node) {
                if (!first) out += item_separator;
                first = false;
                new_line(level + 1);
                write_node(item, indent, level + 1, out);
            }
            new_line(level);
            out += ']';
            return;
        }
        case Json::value_t::number_float:
            write_number(node.get<double>(), out);
            return;
        case Json::value_t::string:
            write_string(node.get_ref<const std::string&>(), out);
            return;
        default:
            out += node.dump();
            return;
    }
}

}  // namespace

Json parse_json(const std::string& text) {
    if (!may_hold_non_finite(text)) {
        try {
            return Json::parse(text);
        } catch (const nlohmann::json::exception& error) {
            throw ValueError(error.what());
        }
    }
    const std::string marker = make_marker(text);
    std::string rewritten;
    const bool has_non_finite = rewrite_non_finite(text, marker, rewritten);
    Json document;
    try {
        document = Json::parse(rewritten);
    } catch (const nlohmann::json::exception& error) {
        throw ValueError(error.what());
    }
    if (has_non_finite) restore_non_finite(document, marker);
    return document;
}

Json read_json_file(const std::string& path, std::uint64_t size_limit) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw OsError("Cannot open file " + path + ": " + file.errorString().toStdString());
    const auto size = static_cast<std::uint64_t>(file.size());
    if (size > size_limit)
        throw ValueError("The document " + path + " holds " + megabytes_text(size) +
                         " of text, more than the limit of " + megabytes_text(size_limit));
    // A first pass checks the depth and looks for bare non-finite tokens;
    // documents without them (nearly all) are then parsed straight from the
    // file, so that the text is never in memory beside the document.
    TextScan scan;
    std::vector<char> block(1 << 16);
    // Counted as read too: a device or a growing file may hold more than its size said.
    std::uint64_t scanned = 0;
    for (qint64 count; (count = file.read(block.data(), qint64(block.size()))) > 0;) {
        scanned += static_cast<std::uint64_t>(count);
        if (scanned > size_limit)
            throw ValueError("The document " + path + " holds more text than the limit of " +
                             megabytes_text(size_limit));
        scan.feed(block.data(), block.data() + count);
    }
    if (!file.seek(0)) throw OsError("Cannot read file " + path + ": " + file.errorString().toStdString());
    if (scan.may_hold_non_finite()) {
        std::string text(static_cast<std::size_t>(size), '\0');
        if (file.read(text.data(), static_cast<qint64>(size)) != static_cast<qint64>(size))
            throw OsError("Cannot read file " + path + ": " + file.errorString().toStdString());
        return parse_json(text);
    }
    DeviceCharacters characters(file);
    Json document;
    try {
        document = Json::parse(characters.begin(), characters.end());
    } catch (const nlohmann::json::exception& error) {
        if (!characters.failed()) throw ValueError(error.what());
    }
    if (characters.failed()) throw OsError("Cannot read file " + path + ": " + file.errorString().toStdString());
    return document;
}

std::string megabytes_text(std::uint64_t bytes) {
    constexpr std::uint64_t megabyte = 1u << 20;
    return std::to_string((bytes + megabyte - 1) / megabyte) + " MB";
}

std::string dump_json(const Json& document, int indent) {
    std::string out;
    write_node(document, indent, 0, out);
    return out;
}

const Json& require_key(const Json& object, const std::string& key) {
    if (!object.is_object()) throw KeyError("'" + key + "' (not a JSON object)");
    const auto it = object.find(key);
    if (it == object.end()) throw KeyError("'" + key + "'");
    return *it;
}

}  // namespace ivora

namespace ivora {

double require_number(const Json& object, const std::string& key) {
    const Json& value = require_key(object, key);
    if (!value.is_number()) throw ValueError("'" + key + "' should be a number, got " + value.dump());
    return value.get<double>();
}

}  // namespace ivora
