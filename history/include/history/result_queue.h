// Results the shared server has not taken yet, kept in a local SQLite file in
// the order they were recorded, so that they survive an outage and a restart.
#pragma once

#include "history/history_records.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ivora::history {

class SqlConnection;

// A run alone (its start or end) or a pin result with the run it belongs to.
struct QueuedResult {
    qint64 id = 0;
    RunRecord run;
    std::optional<PinResult> pin;
};

class ResultQueue {
public:
    // HistoryError when the file cannot be opened or created.
    explicit ResultQueue(const QString& path);
    ~ResultQueue();
    ResultQueue(const ResultQueue&) = delete;
    ResultQueue& operator=(const ResultQueue&) = delete;

    void push(const RunRecord& run, const std::optional<PinResult>& pin);
    // The oldest entries first.
    std::vector<QueuedResult> oldest(int count);
    // Removes every entry up to and including `id`.
    void remove_up_to(qint64 id);
    int size();

private:
    std::unique_ptr<SqlConnection> _connection;
};

}  // namespace ivora::history
