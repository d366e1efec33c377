// Loading pin by pin: the board it reads equals the whole-document reader's,
// and every text it cannot vouch for is left to that reader.
#include "core/json_schema.h"
#include "model/board_stream.h"
#include "model/ufiv.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace ivora;

namespace {

std::optional<Board> read_pin_by_pin(const std::string& text, bool validate_input = true) {
    QByteArray bytes = QByteArray::fromStdString(text);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return read_board_pin_by_pin(buffer, validate_input, max_document_size());
}

Board board_with_everything() {
    const MeasurementSettings settings(100000, 4750.0, 5.0, 100, 0.5);
    Measurement reference(settings, IVCurve({0.0, 1e-3, -2.5e-4}, {-5.0, 0.0, 5.0}), std::string("ref"), false, true);
    Measurement result(settings, IVCurve({1e-3, 2e-3}, {1.0, 2.0}));
    result.recorded_at = "2026-12-24T10:00:00Z";
    Pin first(1.5, -2, {reference, result}, std::string("comment with } ] { [ \" \\ and \xd0\xbf\xd0\xb8\xd0\xbd"));
    first.pass_threshold = 0.25;
    first.name = "VCC";
    Pin second(3, 4, {});
    return Board({Element({first, second}, std::string("U1"), std::string("SOIC-8"), Point{1, 2},
                          std::vector<Point>{{0, 0}, {1, 1}}, 90.0, 5.0, 4.0),
                  Element({}, std::string("empty")), Element({second}, std::nullopt)});
}

const std::string pin_text = R"({"x": 1, "y": 2, "iv_curves": []})";

TEST(BoardPinByPin, ReadsWhatTheWholeDocumentReaderReads) {
    const Board board = board_with_everything();
    const struct {
        const char* what;
        std::string text;
    } documents[] = {
        {"the board writer's text", dump_json(board.to_json())},
        {"the compact form", dump_json(board.to_json(), -1)},
        {"version first, spaces between pins",
         R"({"version": "1.1.1", "elements": [{"pins": [ )" + pin_text + " ,\n " + pin_text + R"( ]}]})"},
        {"a pins array elsewhere is not collected",
         R"({"version": "1.1.1", "other": {"pins": [1]}, "elements": [{"name": "U1", "pins": [)" + pin_text + "]}]}"},
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.what);
        const std::optional<Board> read = read_pin_by_pin(document.text);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(*read, Board::create_from_json(parse_json(document.text)));
    }
    EXPECT_EQ(*read_pin_by_pin(dump_json(board.to_json())), board);
}

TEST(BoardPinByPin, LeavesToTheWholeDocumentReaderWhatItCannotVouchFor) {
    const auto with_pins = [](const std::string& pins) {
        return R"({"elements": [{"pins": [)" + pins + R"(]}], "version": "1.1.1"})";
    };
    const struct {
        const char* what;
        std::string text;
    } documents[] = {
        {"a bare NaN in a curve", with_pins(R"({"x": 1, "y": 2, "iv_curves": [{"voltages": [NaN]}]})")},
        {"a pin that is not an object", with_pins("5")},
        {"a pin that fails the schema", with_pins(R"({"y": 2, "iv_curves": []})")},
        {"a pin with a broken text", with_pins(R"({"x": 1, "y": 2, "iv_curves": [}})")},
        {"a missing comma", with_pins(pin_text + " " + pin_text)},
        {"a trailing comma", with_pins(pin_text + ",")},
        {"pins given twice", R"({"elements": [{"pins": [], "pins": [)" + pin_text + R"(]}], "version": "1.1.1"})"},
        {"an escaped key that may spell elements",
         R"({"elements": [{"pins": [)" + pin_text + R"(]}], "el\u0065ments": [{"pins": []}], "version": "1"})"},
        {"an escaped key that may spell pins",
         R"({"elements": [{"pins": [)" + pin_text + R"(], "p\u0069ns": []}], "version": "1"})"},
        {"elements given twice",
         R"({"elements": [{"pins": [)" + pin_text + R"(]}], "elements": [], "version": "1.1.1"})"},
        {"no version (a legacy document)", R"({"elements": [{"pins": []}]})"},
        {"an element that fails the schema", R"({"elements": [{"pins": [], "name": 5}], "version": "1.1.1"})"},
        {"the text cut short", with_pins(pin_text).substr(0, 40)},
        {"nesting beyond the limit", with_pins(R"({"x": )" + std::string(300, '[') + std::string(300, ']') + "}")},
        {"not JSON", "PK\x03\x04"},
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document.what);
        EXPECT_FALSE(read_pin_by_pin(document.text).has_value());
    }
}

TEST(BoardPinByPin, WithoutValidationStillNeedsWellFormedPins) {
    const std::string text = R"({"elements": [{"pins": [{"x": "one", "y": 2, "iv_curves": []}]}], "version": "1"})";
    EXPECT_FALSE(read_pin_by_pin(text, false).has_value());
    EXPECT_FALSE(read_pin_by_pin(text, true).has_value());
}

// Checking each pin against the pin definition and the rest against the
// whole schema is the same as checking the whole document only while the
// schema asks nothing of a pins array beyond its items.
TEST(BoardPinByPin, TheSchemaAsksNothingOfPinArraysButTheirItems) {
    const Json schema = read_json_file(path_to_ufiv_schema());
    EXPECT_EQ(schema["definitions"]["element"]["properties"]["pins"],
              Json({{"type", "array"}, {"items", {{"$ref", "#/definitions/pin"}}}}));
    EXPECT_EQ(schema["properties"]["elements"],
              Json({{"type", "array"}, {"items", {{"$ref", "#/definitions/element"}}}}));
}

}  // namespace
