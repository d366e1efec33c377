// Reading a UFIV document pin by pin: the text is split as it is read into
// the text of each pin and the rest of the document; each pin is parsed on
// its own (simdjson), checked and made a Pin, and the rest, small once its
// pin arrays are empty, is parsed last.
#include "model/board_stream.h"

#include "core/json_schema.h"
#include "model/ufiv.h"

#include <simdjson.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ivora {

namespace {

// Splits the text of a document as it comes, block by block. The values of
// the array at "elements"[i]."pins" go to the pin handler one by one; every
// other character goes to the rest, where those arrays stay empty ("[]").
// Only the structure is followed here (nesting, strings, the two keys); the
// parsers of the pins and of the rest check the text itself. Text that cannot
// be split safely (a pin that is not an object, a key given twice where pins
// are collected, too deep nesting) stops the split.
class PinTextSplitter {
public:
    // Gets the element's index and the pin's text; false stops the split.
    using PinHandler = std::function<bool(std::size_t element, std::string& pin_text)>;

    explicit PinTextSplitter(PinHandler on_pin) : _on_pin(std::move(on_pin)) {}

    // False when the text cannot be split; then nothing more may be fed.
    bool feed(const char* data, std::size_t size);
    // The document without its pins, once the whole text has been fed; nothing
    // when the text ended inside a string, a pin or an open array or object.
    std::optional<std::string> rest();

private:
    enum class PinsArray { none, item_or_end, item, comma_or_end };

    bool _feed_structure(char c);
    bool _feed_pins_array(char c);
    bool _feed_pin(char c);
    bool _end_key();
    // Directly in the root object; directly in an object of its "elements".
    bool _in_root() const { return _open == "{"; }
    bool _in_element() const { return _in_elements && _open == "{[{"; }

    PinHandler _on_pin;
    std::string _rest;
    std::string _open;  // '{' or '[' per open level outside pins
    JsonStringTracker _strings;
    bool _expect_key = false;
    bool _reading_key = false;
    std::string _key;
    std::string _root_key;     // the root object's current key
    std::string _element_key;  // the current element object's key
    bool _elements_key_seen = false;
    bool _pins_key_seen = false;
    bool _in_elements = false;  // inside the root's "elements" array
    std::size_t _elements_opened = 0;
    PinsArray _pins = PinsArray::none;
    std::string _pin;    // the text of the pin being read
    int _pin_depth = 0;  // levels open inside it; 0 when no pin is being read
};

bool PinTextSplitter::feed(const char* data, std::size_t size) {
    for (std::size_t at = 0; at < size; ++at) {
        const char c = data[at];
        if (_pin_depth > 0) {
            if (!_feed_pin(c)) return false;
        } else if (_pins != PinsArray::none) {
            if (!_feed_pins_array(c)) return false;
        } else {
            _rest += c;
            if (!_feed_structure(c)) return false;
        }
    }
    return true;
}

// Inside a pin: only strings and nesting matter, to find where it ends.
bool PinTextSplitter::_feed_pin(char c) {
    _pin += c;
    if (_strings.take(c)) return true;
    if (c == '{' || c == '[') {
        if (_open.size() + static_cast<std::size_t>(++_pin_depth) > static_cast<std::size_t>(max_json_depth))
            return false;
    } else if ((c == '}' || c == ']') && --_pin_depth == 0) {
        _pins = PinsArray::comma_or_end;
        const bool accepted = _on_pin(_elements_opened - 1, _pin);
        _pin.clear();
        return accepted;
    }
    return true;
}

// Between the pins of a pins array: objects separated by commas.
bool PinTextSplitter::_feed_pins_array(char c) {
    switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '\r':
            return true;
        case '{':
            if (_pins == PinsArray::comma_or_end) return false;
            _pin = c;
            _pin_depth = 1;
            return _open.size() + 1 <= static_cast<std::size_t>(max_json_depth);
        case ',':
            if (_pins != PinsArray::comma_or_end) return false;
            _pins = PinsArray::item;
            return true;
        case ']':
            if (_pins == PinsArray::item) return false;
            _pins = PinsArray::none;
            _open.pop_back();  // the '[' that _feed_structure opened
            _rest += c;
            return true;
        default:
            return false;  // a pin that is not an object
    }
}

bool PinTextSplitter::_feed_structure(char c) {
    const bool was_in_string = _strings.in_string();
    if (_strings.take(c)) {
        if (!was_in_string) {  // the opening quote
            _reading_key = _expect_key;
            _expect_key = false;
            _key.clear();
        } else if (!_strings.in_string()) {  // the closing quote
            return !_reading_key || _end_key();
        } else if (_reading_key) {
            _key += c;
        }
        return true;
    }
    switch (c) {
        case '{':
            _open += c;
            _expect_key = true;
            if (_in_element()) {  // a new element
                ++_elements_opened;
                _element_key.clear();
                _pins_key_seen = false;
            }
            return _open.size() <= static_cast<std::size_t>(max_json_depth);
        case '[':
            _open += c;
            if (_open == "{[" && _root_key == "elements") _in_elements = true;
            // An element's "pins" array: its items go to _feed_pins_array, which also closes it.
            if (_in_elements && _open == "{[{[" && _element_key == "pins") _pins = PinsArray::item_or_end;
            return _open.size() <= static_cast<std::size_t>(max_json_depth);
        case '}':
        case ']':
            if (_open.empty()) return false;
            _open.pop_back();
            if (_open.size() == 1) _in_elements = false;
            return true;
        case ',':
            _expect_key = !_open.empty() && _open.back() == '{';
            return true;
        default:
            return true;
    }
}

// A key given twice where pins are collected is refused: the pins already
// handed over from the first value cannot be taken back. So is an escaped key
// there, which may spell one of the two keys.
bool PinTextSplitter::_end_key() {
    _reading_key = false;
    if ((_in_root() || _in_element()) && _key.find('\\') != std::string::npos) return false;
    if (_in_root()) {
        _root_key = _key;
        return _key != "elements" || !std::exchange(_elements_key_seen, true);
    }
    if (_in_element()) {
        _element_key = _key;
        return _key != "pins" || !std::exchange(_pins_key_seen, true);
    }
    return true;
}

std::optional<std::string> PinTextSplitter::rest() {
    if (!_open.empty() || _strings.in_string() || _pin_depth > 0) return std::nullopt;
    return std::move(_rest);
}

// The JSON value of a parsed pin, with the types the whole-document reader
// gives: non-negative integers unsigned, members in order, a repeated key's
// last value.
Json json_from(simdjson::dom::element value) {
    using Type = simdjson::dom::element_type;
    switch (value.type()) {
        case Type::OBJECT: {
            Json object = Json::object();
            for (const simdjson::dom::key_value_pair member : simdjson::dom::object(value))
                object[std::string(member.key)] = json_from(member.value);
            return object;
        }
        case Type::ARRAY: {
            const simdjson::dom::array items(value);
            Json array = Json::array();
            Json::array_t& values = array.get_ref<Json::array_t&>();
            values.reserve(items.size());
            for (const simdjson::dom::element item : items) values.push_back(json_from(item));
            return array;
        }
        case Type::INT64: {
            const std::int64_t number(value);
            return number >= 0 ? Json(static_cast<std::uint64_t>(number)) : Json(number);
        }
        case Type::UINT64:
            return Json(std::uint64_t(value));
        case Type::DOUBLE:
            return Json(double(value));
        case Type::STRING:
            return Json(std::string(std::string_view(value)));
        case Type::BOOL:
            return Json(bool(value));
        case Type::NULL_VALUE:
            return Json(nullptr);
    }
    return Json();
}

// Parses, checks and converts the pins as the splitter hands them over.
class PinReader {
public:
    explicit PinReader(bool validate_input)
        : _pin_schema(validate_input ? &schema_definition_from_file(path_to_ufiv_schema(), "pin") : nullptr) {}

    bool read(std::size_t element, std::string& text);
    std::vector<std::vector<Pin>>& pins_by_element() { return _pins_by_element; }

private:
    const CompiledSchema* _pin_schema;
    simdjson::dom::parser _parser;
    std::vector<std::vector<Pin>> _pins_by_element;
};

bool PinReader::read(std::size_t element, std::string& text) {
    const std::size_t length = text.size();
    text.reserve(length + simdjson::SIMDJSON_PADDING);  // the parser reads a little past the end
    simdjson::dom::element parsed;
    if (_parser.parse(text.data(), length, false).get(parsed) != simdjson::SUCCESS) return false;
    try {
        const Json pin = json_from(parsed);
        if (_pin_schema && _pin_schema->validate(pin)) return false;
        if (_pins_by_element.size() <= element) _pins_by_element.resize(element + 1);
        _pins_by_element[element].push_back(Pin::create_from_json(pin));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// The board of the document without its pins and the pins read apart.
std::optional<Board> assemble_board(const std::string& rest, std::vector<std::vector<Pin>>& pins_by_element,
                                    bool validate_input) {
    try {
        const Json document = parse_json(rest);
        if (!document.is_object() || !document.contains("version")) return std::nullopt;  // not a UFIV document
        if (validate_input && schema_from_file(path_to_ufiv_schema()).validate(document)) return std::nullopt;
        Board board = Board::create_from_json(document);
        if (board.elements.size() < pins_by_element.size()) return std::nullopt;
        for (std::size_t element = 0; element < pins_by_element.size(); ++element)
            board.elements[element].pins = std::move(pins_by_element[element]);
        return board;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<Board> read_board_pin_by_pin(QIODevice& input, bool validate_input, std::uint64_t size_limit) {
    PinReader pins(validate_input);
    PinTextSplitter splitter([&pins](std::size_t element, std::string& text) { return pins.read(element, text); });
    std::vector<char> block(1 << 16);
    std::uint64_t total = 0;
    qint64 count;
    while ((count = input.read(block.data(), static_cast<qint64>(block.size()))) > 0) {
        total += static_cast<std::uint64_t>(count);
        if (total > size_limit || !splitter.feed(block.data(), static_cast<std::size_t>(count))) return std::nullopt;
    }
    const std::optional<std::string> rest = splitter.rest();
    if (count < 0 || !rest) return std::nullopt;
    return assemble_board(*rest, pins.pins_by_element(), validate_input);
}

}  // namespace ivora
