// The records the history keeps: a test run of one board and the result of one
// pin in it. Both are plain values; their JSON forms carry them through the
// local queue unchanged.
#pragma once

#include "model/board.h"
#include "model/measurement.h"
#include "model/verdict.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ivora::history {

// A run is identified by a key made once when it starts (a UUID), so that a
// result sent twice lands on the same row.
struct RunRecord {
    QString run_key;
    QString board_name;  // the plan's file name
    QString board_hash;  // board_type_hash() of the plan
    QString serial_number;
    QString operator_name;
    QString device_identity;
    QString firmware;
    QDateTime started_at;
    QDateTime ended_at;  // invalid while the run goes on

    Json to_json() const;
    static RunRecord create_from_json(const Json& json);
    bool operator==(const RunRecord& other) const;
};

struct PinResult {
    int pin_index = 0;            // the pin's place in the board, counted from 0 over all elements
    QString pin_name;             // pin_display_name() when recorded ("U1.1"); empty in older rows
    std::optional<double> score;  // nothing when no score could be computed
    Verdict verdict = Verdict::untested;
    double pass_threshold = 0.0;
    double fail_threshold = 0.0;
    std::optional<Measurement> measurement;  // the recorded curve with its settings
    QDateTime recorded_at;
    // The net check when recorded: the curve differs from the other pins of
    // its net; nothing for a pin on no net (and in older rows).
    std::optional<bool> differs_from_net;

    Json to_json() const;
    static PinResult create_from_json(const Json& json);
    bool operator==(const PinResult& other) const;
};

// A new run key.
QString make_run_key();

// Names one type of board whatever file it was saved in: the SHA-256 (hex) of
// the pin positions and reference curves, element by element.
QString board_type_hash(const Board& board);

// The text form of times in the database: UTC, milliseconds, sortable as text.
QString stored_time(const QDateTime& time);
QDateTime time_from_stored(const QString& text);

}  // namespace ivora::history
