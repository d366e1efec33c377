// The upper records of the board model: pins with their measurements, elements
// (components) with their pins, and the board with its elements and picture.
// Pin positions are in pixels of the board picture.
#pragma once

#include "model/measurement.h"

#include <QByteArray>
#include <QImage>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ivora {

using Point = std::pair<double, double>;  // (x, y)

class Pin : public JsonConvertible {
public:
    Pin(double x, double y, std::vector<Measurement> measurements = {},
        std::optional<std::string> comment = std::nullopt);

    double x;
    double y;
    std::vector<Measurement> measurements;  // in the order they were added
    std::optional<std::string> comment;
    // The pin's own pass threshold (a score fraction, key "pass_threshold"),
    // used in test runs instead of the operator's; other readers ignore it.
    std::optional<double> pass_threshold;
    // The pin's name on its element ("8" of "U1.8", key "name"), given by the
    // operator; other readers ignore it.
    std::optional<std::string> name;
    // The net the pin's pad lies on in the board's design ("GND", key "net"),
    // set when the plan was imported from design files; other readers ignore it.
    std::optional<std::string> net;
    // Whether the pin's recorded curve differed from its net's when the board
    // was saved (key "differs_from_net", written only when it did): a note for
    // readers that do not score curves. The program judges the curves again
    // on open, as it does verdicts, and writes the flag anew on saving.
    bool differs_from_net = false;

    // The first measurement marked as reference, or nothing. More than two
    // references raise ValueError "Too many reference curves; can't choose".
    std::optional<Measurement> get_reference_measurement() const;

    // Removes every reference and appends `measurement`, which must itself be
    // marked as reference (ValueError otherwise; the pin is left unchanged then).
    void set_reference_measurement(Measurement measurement);

    Json to_json() const override;
    static Pin create_from_json(const Json& json);

    bool operator==(const Pin& other) const;
    bool operator!=(const Pin& other) const { return !(*this == other); }
};

class Element : public JsonConvertible {
public:
    explicit Element(std::vector<Pin> pins = {}, std::optional<std::string> name = std::nullopt,
                     std::optional<std::string> package = std::nullopt, std::optional<Point> center = std::nullopt,
                     std::optional<std::vector<Point>> bounding_zone = std::nullopt,
                     std::optional<double> rotation = std::nullopt, std::optional<double> width = std::nullopt,
                     std::optional<double> height = std::nullopt);

    std::vector<Pin> pins;
    // Carried through files unchanged; the program never interprets them.
    std::optional<std::string> name;
    std::optional<std::string> package;
    std::optional<Point> center;
    std::optional<std::vector<Point>> bounding_zone;
    std::optional<double> rotation;
    std::optional<double> width;
    std::optional<double> height;
    // The board side the element is mounted on, "top" or "bottom" (key
    // "side"), set by design imports; other readers ignore it.
    std::optional<std::string> side;

    Json to_json() const override;
    static Element create_from_json(const Json& json);

    bool operator==(const Element& other) const;
    bool operator!=(const Element& other) const { return !(*this == other); }
};

class Board : public JsonConvertible {
public:
    // The version of the board document this program writes and expects.
    static constexpr const char* version = "1.1.1";

    explicit Board(std::vector<Element> elements = {}, std::optional<QImage> image = std::nullopt);

    std::vector<Element> elements;
    std::optional<QImage> image;
    // Pixels of the picture per millimetre of the board's design (key
    // "pixels_per_mm"), set by design imports and kept by moves onto another
    // photo, so that a fit can be told in millimetres; other readers ignore it.
    std::optional<double> pixels_per_mm;

    // Makes the picture decoded from `bytes` (PNG, JPEG or BMP) the board's
    // image and remembers the bytes, so that saving stores the file unchanged
    // instead of re-encoding it. ValueError when the bytes are no picture; the
    // board keeps its previous image then.
    void set_image_from_file_bytes(const QByteArray& bytes);

    // The bytes the current image was decoded from, or empty when the image
    // was set otherwise (it is then stored as PNG).
    QByteArray image_file_bytes() const;

    // The board form; the image is not part of it.
    Json to_json() const override;
    // A board without image. A "version" other than ours only warns.
    static Board create_from_json(const Json& json);

    // Elements equal and the same image pixels (or both without image).
    bool operator==(const Board& other) const;
    bool operator!=(const Board& other) const { return !(*this == other); }

private:
    QByteArray _image_file_bytes;
    // QImage's cache key changes whenever the picture is replaced or altered,
    // which tells whether `image` still is the one decoded from the bytes.
    qint64 _image_file_key = 0;
};

// The number of pins of all elements.
std::size_t pin_count(const Board& board);

}  // namespace ivora
