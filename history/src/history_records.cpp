// JSON forms of the history records and the board type hash.
#include "history/history_records.h"

#include "core/errors.h"

#include <QCryptographicHash>
#include <QUuid>

namespace ivora::history {

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

QString text_of(const Json& json, const char* key) {
    return QString::fromStdString(require_key(json, key).get<std::string>());
}

}  // namespace

QString stored_time(const QDateTime& time) {
    return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString();
}

QDateTime time_from_stored(const QString& text) {
    return text.isEmpty() ? QDateTime() : QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

Json RunRecord::to_json() const {
    return Json{{"run_key", text(run_key)},
                {"board_name", text(board_name)},
                {"board_hash", text(board_hash)},
                {"serial_number", text(serial_number)},
                {"operator_name", text(operator_name)},
                {"device_identity", text(device_identity)},
                {"firmware", text(firmware)},
                {"started_at", text(stored_time(started_at))},
                {"ended_at", text(stored_time(ended_at))}};
}

RunRecord RunRecord::create_from_json(const Json& json) {
    return RunRecord{text_of(json, "run_key"),
                     text_of(json, "board_name"),
                     text_of(json, "board_hash"),
                     text_of(json, "serial_number"),
                     text_of(json, "operator_name"),
                     text_of(json, "device_identity"),
                     text_of(json, "firmware"),
                     time_from_stored(text_of(json, "started_at")),
                     time_from_stored(text_of(json, "ended_at"))};
}

bool RunRecord::operator==(const RunRecord& other) const {
    return to_json() == other.to_json();
}

Json PinResult::to_json() const {
    Json json{{"pin_index", pin_index},
              {"score", score ? Json(*score) : Json()},
              {"verdict", verdict_key(verdict)},
              {"pass_threshold", pass_threshold},
              {"fail_threshold", fail_threshold},
              {"measurement", measurement ? measurement->to_json() : Json()},
              {"recorded_at", text(stored_time(recorded_at))}};
    // Results queued by an older program have no name; they stay without one.
    if (!pin_name.isEmpty()) json["pin_name"] = text(pin_name);
    if (differs_from_net) json["differs_from_net"] = *differs_from_net;
    return json;
}

PinResult PinResult::create_from_json(const Json& json) {
    PinResult result;
    result.pin_index = require_key(json, "pin_index").get<int>();
    if (!require_key(json, "score").is_null()) result.score = require_number(json, "score");
    const std::optional<Verdict> verdict = verdict_from_key(require_key(json, "verdict").get<std::string>());
    if (!verdict) throw ValueError("unknown verdict in a queued pin result");
    result.verdict = *verdict;
    result.pass_threshold = require_number(json, "pass_threshold");
    result.fail_threshold = require_number(json, "fail_threshold");
    if (!require_key(json, "measurement").is_null())
        result.measurement = Measurement::create_from_json(json["measurement"]);
    result.recorded_at = time_from_stored(text_of(json, "recorded_at"));
    if (json.contains("pin_name")) result.pin_name = text_of(json, "pin_name");
    if (json.contains("differs_from_net") && json["differs_from_net"].is_boolean())
        result.differs_from_net = json["differs_from_net"].get<bool>();
    return result;
}

bool PinResult::operator==(const PinResult& other) const {
    return to_json() == other.to_json();
}

QString make_run_key() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString board_type_hash(const Board& board) {
    // The hash of the plan's compact JSON form, [[pin, ...], ...], fed pin by
    // pin: the whole text of a large board would cost more memory than the
    // board itself. The bytes are those of the whole form, which earlier
    // versions hashed, so stored runs keep their board.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const std::string& text) { hash.addData(text.data(), int(text.size())); };
    add("[");
    for (std::size_t e = 0; e < board.elements.size(); ++e) {
        add(e ? ", [" : "[");
        const std::vector<Pin>& pins = board.elements[e].pins;
        for (std::size_t p = 0; p < pins.size(); ++p) {
            const std::optional<Measurement> reference = pins[p].get_reference_measurement();
            if (p) add(", ");
            add(dump_json(
                Json{{"x", pins[p].x}, {"y", pins[p].y}, {"reference", reference ? reference->to_json() : Json()}},
                -1));
        }
        add("]");
    }
    add("]");
    return QString::fromLatin1(hash.result().toHex());
}

}  // namespace ivora::history
