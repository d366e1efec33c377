// Pins, elements and boards: reference rules and JSON forms.
#include "core/errors.h"
#include "model/board.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace ivora;

namespace {

Measurement make_measurement(double value, std::optional<bool> reference = std::nullopt) {
    return Measurement(MeasurementSettings(10000, 475.0, 5.0, 100), IVCurve({value, value}, {1, 2}), std::nullopt,
                       std::nullopt, reference);
}

}  // namespace

TEST(Pin, ReferenceMeasurementLookup) {
    EXPECT_FALSE(Pin(0, 0).get_reference_measurement());
    EXPECT_FALSE(Pin(0, 0, {make_measurement(1, false), make_measurement(2)}).get_reference_measurement());

    const Pin two(0, 0, {make_measurement(1), make_measurement(2, true), make_measurement(3, true)});
    EXPECT_EQ(two.get_reference_measurement(), make_measurement(2, true));

    Pin three = two;
    three.measurements.push_back(make_measurement(4, true));
    try {
        three.get_reference_measurement();
        FAIL();
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "Too many reference curves; can't choose");
    }
}

TEST(Pin, SetReferenceReplacesEveryReferenceAndAppends) {
    Pin pin(0, 0, {make_measurement(1), make_measurement(2, true), make_measurement(3)});
    pin.set_reference_measurement(make_measurement(4, true));
    EXPECT_EQ(pin.measurements,
              (std::vector<Measurement>{make_measurement(1), make_measurement(3), make_measurement(4, true)}));

    try {
        pin.set_reference_measurement(make_measurement(5, false));
        FAIL();
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "It must be reference measurement");
    }
    EXPECT_EQ(pin.measurements.back(), make_measurement(4, true));
}

TEST(Board, JsonFormsOmitAbsentFields) {
    EXPECT_EQ(dump_json(Pin(1.5, 2).to_json(), -1), R"({"x": 1.5, "y": 2, "iv_curves": []})");
    EXPECT_EQ(dump_json(Element({}, std::string("R1")).to_json(), -1), R"({"name": "R1", "pins": []})");
    EXPECT_EQ(dump_json(Board().to_json(), -1), R"({"elements": [], "version": "1.1.1"})");

    const Board empty = Board::create_from_json(Board().to_json());
    EXPECT_TRUE(empty.elements.empty());
    EXPECT_FALSE(empty.image);
}

TEST(Board, RoundTripKeepsEveryField) {
    Element element({Pin(1, 2, {make_measurement(1, true)}, std::string("\u0432\u0445\u043e\u0434"))},
                    std::string("U1"), std::string("SOIC-8"), Point{5, 6}, std::vector<Point>{{0, 0}, {1, 1}}, 90.0,
                    3.0, 4.0);
    const Board board({element, Element()});
    const Json json = board.to_json();
    const std::string prefix = R"({"name": "U1", "pins": [{"comment": "\u0432\u0445\u043e\u0434", "x": 1)";
    EXPECT_EQ(dump_json(json["elements"][0], -1).substr(0, prefix.size()), prefix);
    EXPECT_EQ(Board::create_from_json(json), board);
}

TEST(Board, ReadingRefusesBadContent) {
    // Missing keys name the key; a bad curve anywhere fails the whole board.
    EXPECT_THROW(Board::create_from_json(parse_json(R"({"version": "1.1.1"})")), KeyError);
    EXPECT_THROW(Board::create_from_json(parse_json(R"({"elements": [{"pins": [{"x": 1, "iv_curves": []}]}],
                                                        "version": "1.1.1"})")),
                 KeyError);
    EXPECT_THROW(Board::create_from_json(parse_json(R"({"elements": [{"pins": [], "center": [1]}],
                                                        "version": "1.1.1"})")),
                 ValueError);
    Json bad_curve = Board({Element({Pin(0, 0, {make_measurement(1)})})}).to_json();
    bad_curve["elements"][0]["pins"][0]["iv_curves"][0]["voltages"] = Json::array({1.0});
    EXPECT_THROW(Board::create_from_json(bad_curve), ValueError);
}

TEST(Board, OtherVersionOnlyWarns) {
    testing::internal::CaptureStderr();
    const Board board = Board::create_from_json(parse_json(R"({"elements": [{"pins": []}], "version": "1.1.0"})"));
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_EQ(board.elements.size(), 1u);
    EXPECT_NE(warnings.find("Module version 1.1.1 does not match version of file 1.1.0"), std::string::npos)
        << warnings;
}

TEST(Board, ImageFileBytesFollowTheImage) {
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bmp;
    {
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(picture.save(&buffer, "BMP"));
    }
    Board board;
    board.set_image_from_file_bytes(bmp);
    EXPECT_EQ(board.image->size(), QSize(4, 3));
    EXPECT_EQ(board.image_file_bytes(), bmp);
    const Board copy = board;
    EXPECT_EQ(copy.image_file_bytes(), bmp);

    board.image->setPixel(0, 0, qRgb(0, 0, 255));  // an edited picture is no longer the file's
    EXPECT_TRUE(board.image_file_bytes().isEmpty());

    EXPECT_THROW(board.set_image_from_file_bytes("not a picture"), ValueError);
    EXPECT_EQ(board.image->pixel(0, 0), qRgb(0, 0, 255));
}
