// Pins, elements and boards with their JSON forms and reference rules.
#include "model/board.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <tuple>

namespace ivora {

namespace {

// Pictures larger than this are refused before decoding, so that a hostile
// header cannot make the reader allocate gigabytes.
constexpr qint64 max_image_pixels = qint64(1) << 27;

template <typename T>
Json optional_json(const std::optional<T>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Pin positions that hold whole values are written without a fraction, so a
// new board's pin reads "x": 0 as technicians know the document.
Json position_json(double value) {
    constexpr double exact_integer_limit = 9007199254740992.0;  // 2^53
    if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < exact_integer_limit)
        return static_cast<std::int64_t>(value);
    return value;
}

Json point_to_json(const Point& point) {
    return Json::array({point.first, point.second});
}

Point point_from_json(const Json& value, const std::string& what) {
    const std::vector<double> numbers = numbers_from_json(value, what);
    if (numbers.size() != 2) throw ValueError("'" + what + "' should be a pair of numbers [x, y]");
    return {numbers[0], numbers[1]};
}

Json optional_point_json(const std::optional<Point>& point) {
    return point ? point_to_json(*point) : Json(nullptr);
}

Json optional_zone_json(const std::optional<std::vector<Point>>& zone) {
    if (!zone) return nullptr;
    Json array = Json::array();
    for (const Point& point : *zone) array.push_back(point_to_json(point));
    return array;
}

const Json* optional_value(const Json& object, const std::string& key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<std::string> optional_string(const Json& object, const std::string& key) {
    const Json* value = optional_value(object, key);
    if (!value) return std::nullopt;
    if (!value->is_string()) throw ValueError("'" + key + "' should be a string, got " + value->dump());
    return value->get<std::string>();
}

std::optional<double> optional_number(const Json& object, const std::string& key) {
    const Json* value = optional_value(object, key);
    if (!value) return std::nullopt;
    if (!value->is_number()) throw ValueError("'" + key + "' should be a number, got " + value->dump());
    return value->get<double>();
}

std::optional<bool> optional_bool(const Json& object, const std::string& key) {
    const Json* value = optional_value(object, key);
    if (!value) return std::nullopt;
    if (!value->is_boolean()) throw ValueError("'" + key + "' should be true or false, got " + value->dump());
    return value->get<bool>();
}

const Json& require_array(const Json& object, const std::string& key) {
    const Json& value = require_key(object, key);
    if (!value.is_array()) throw ValueError("'" + key + "' should be an array");
    return value;
}

template <typename Record>
std::vector<Record> records_from_json(const Json& object, const std::string& key) {
    const Json& array = require_array(object, key);
    std::vector<Record> records;
    records.reserve(array.size());
    for (const Json& item : array) records.push_back(Record::create_from_json(item));
    return records;
}

const auto is_reference = std::mem_fn(&Measurement::counts_as_reference);

template <typename Record>
Json records_to_json(const std::vector<Record>& records) {
    Json array = Json::array();
    for (const Record& record : records) array.push_back(record.to_json());
    return array;
}

}  // namespace

Pin::Pin(double x_, double y_, std::vector<Measurement> measurements_, std::optional<std::string> comment_)
    : x(x_), y(y_), measurements(std::move(measurements_)), comment(std::move(comment_)) {}

std::optional<Measurement> Pin::get_reference_measurement() const {
    if (std::count_if(measurements.begin(), measurements.end(), is_reference) > 2)
        throw ValueError("Too many reference curves; can't choose");
    const auto it = std::find_if(measurements.begin(), measurements.end(), is_reference);
    if (it == measurements.end()) return std::nullopt;
    return *it;
}

void Pin::set_reference_measurement(Measurement measurement) {
    if (!measurement.counts_as_reference()) throw ValueError("It must be reference measurement");
    measurements.erase(std::remove_if(measurements.begin(), measurements.end(), is_reference), measurements.end());
    measurements.push_back(std::move(measurement));
}

Json Pin::to_json() const {
    Json json = {{"comment", optional_json(comment)},
                 {"x", position_json(x)},
                 {"y", position_json(y)},
                 {"iv_curves", records_to_json(measurements)},
                 {"pass_threshold", optional_json(pass_threshold)},
                 {"name", optional_json(name)},
                 {"net", optional_json(net)},
                 {"differs_from_net", differs_from_net ? Json(true) : Json(nullptr)}};
    return remove_unused(json);
}

Pin Pin::create_from_json(const Json& json) {
    Pin pin(require_number(json, "x"), require_number(json, "y"), records_from_json<Measurement>(json, "iv_curves"),
            optional_string(json, "comment"));
    pin.pass_threshold = optional_number(json, "pass_threshold");
    pin.name = optional_string(json, "name");
    pin.net = optional_string(json, "net");
    pin.differs_from_net = optional_bool(json, "differs_from_net").value_or(false);
    return pin;
}

bool Pin::operator==(const Pin& other) const {
    return std::tie(x, y, measurements, comment, pass_threshold, name, net, differs_from_net) ==
           std::tie(other.x, other.y, other.measurements, other.comment, other.pass_threshold, other.name, other.net,
                    other.differs_from_net);
}

Element::Element(std::vector<Pin> pins_, std::optional<std::string> name_, std::optional<std::string> package_,
                 std::optional<Point> center_, std::optional<std::vector<Point>> bounding_zone_,
                 std::optional<double> rotation_, std::optional<double> width_, std::optional<double> height_)
    : pins(std::move(pins_)),
      name(std::move(name_)),
      package(std::move(package_)),
      center(center_),
      bounding_zone(std::move(bounding_zone_)),
      rotation(rotation_),
      width(width_),
      height(height_) {}

Json Element::to_json() const {
    Json json = {{"name", optional_json(name)},
                 {"pins", records_to_json(pins)},
                 {"package", optional_json(package)},
                 {"center", optional_point_json(center)},
                 {"bounding_zone", optional_zone_json(bounding_zone)},
                 {"rotation", optional_json(rotation)},
                 {"width", optional_json(width)},
                 {"height", optional_json(height)},
                 {"side", optional_json(side)}};
    return remove_unused(json);
}

Element Element::create_from_json(const Json& json) {
    std::optional<Point> center;
    if (const Json* value = optional_value(json, "center")) center = point_from_json(*value, "center");
    std::optional<std::vector<Point>> zone;
    if (const Json* value = optional_value(json, "bounding_zone")) {
        if (!value->is_array()) throw ValueError("'bounding_zone' should be an array of [x, y] pairs");
        zone.emplace();
        for (const Json& point : *value) zone->push_back(point_from_json(point, "bounding_zone"));
    }
    Element element(records_from_json<Pin>(json, "pins"), optional_string(json, "name"),
                    optional_string(json, "package"), center, std::move(zone), optional_number(json, "rotation"),
                    optional_number(json, "width"), optional_number(json, "height"));
    element.side = optional_string(json, "side");
    if (element.side && *element.side != "top" && *element.side != "bottom")
        throw ValueError("'side' should be \"top\" or \"bottom\", got \"" + *element.side + "\"");
    return element;
}

bool Element::operator==(const Element& other) const {
    return std::tie(pins, name, package, center, bounding_zone, rotation, width, height, side) ==
           std::tie(other.pins, other.name, other.package, other.center, other.bounding_zone, other.rotation,
                    other.width, other.height, other.side);
}

Board::Board(std::vector<Element> elements_, std::optional<QImage> image_)
    : elements(std::move(elements_)), image(std::move(image_)) {}

void Board::set_image_from_file_bytes(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > max_image_pixels)
        throw ValueError("The board image is too large: " + std::to_string(size.width()) + " x " +
                         std::to_string(size.height()) + " pixels");
    QImage decoded = reader.read();
    if (decoded.isNull()) throw ValueError("Cannot read the board image: " + reader.errorString().toStdString());
    image = std::move(decoded);
    _image_file_bytes = bytes;
    _image_file_key = image->cacheKey();
}

QByteArray Board::image_file_bytes() const {
    if (!image || image->cacheKey() != _image_file_key) return {};
    return _image_file_bytes;
}

Json Board::to_json() const {
    Json json = {
        {"elements", records_to_json(elements)}, {"version", version}, {"pixels_per_mm", optional_json(pixels_per_mm)}};
    return remove_unused(json);
}

Board Board::create_from_json(const Json& json) {
    const Json& file_version = require_key(json, "version");
    const std::string version_text = file_version.is_string() ? file_version.get<std::string>() : file_version.dump();
    if (version_text != version)
        qCWarning(ivoraLog, "Module version %s does not match version of file %s", version, version_text.c_str());
    Board board(records_from_json<Element>(json, "elements"));
    board.pixels_per_mm = optional_number(json, "pixels_per_mm");
    return board;
}

bool Board::operator==(const Board& other) const {
    if (elements != other.elements || pixels_per_mm != other.pixels_per_mm ||
        image.has_value() != other.image.has_value())
        return false;
    return !image || *image == *other.image;
}

std::size_t pin_count(const Board& board) {
    std::size_t count = 0;
    for (const Element& element : board.elements) count += element.pins.size();
    return count;
}

}  // namespace ivora
