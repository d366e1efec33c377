// Runs and pin results for the history tests.
#pragma once

#include "history/history_records.h"

namespace ivora::history::testing {

inline RunRecord sample_run(const QString& key, const QString& serial = "SN-1", const QString& hash = "hash-a",
                            int minute = 0) {
    return RunRecord{key,        "board.uzf", hash,  serial,
                     "Иванова",  "virtual",   "1.0", QDateTime(QDate(2026, 12, 1), QTime(9, minute), Qt::UTC),
                     QDateTime()};
}

inline PinResult sample_pin(int index, Verdict verdict, std::optional<double> score = 0.25) {
    PinResult pin;
    pin.pin_index = index;
    pin.pin_name = QString("U1.%1").arg(index + 1);
    pin.score = score;
    pin.verdict = verdict;
    pin.pass_threshold = 0.15;
    pin.fail_threshold = 0.575;
    pin.measurement =
        Measurement(MeasurementSettings(100000, 475.0, 3.3, 100), IVCurve({0.001, -0.001, 0.0}, {1.0, -1.0, 0.5}),
                    std::string("2026-12-01 09:00"), std::nullopt, false);
    pin.recorded_at = QDateTime(QDate(2026, 12, 1), QTime(9, 0, 5, 123), Qt::UTC);
    return pin;
}

}  // namespace ivora::history::testing
