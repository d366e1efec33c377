// The local queue: one table of JSON records with an increasing id.
#include "history/result_queue.h"

#include "sql_connection.h"

namespace ivora::history {

namespace {

HistoryLocation queue_file(const QString& path) {
    HistoryLocation location;
    location.sqlite_path = path;
    return location;
}

}  // namespace

ResultQueue::ResultQueue(const QString& path) : _connection(std::make_unique<SqlConnection>(queue_file(path))) {
    _connection->run(
        "CREATE TABLE IF NOT EXISTS waiting_results (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " run TEXT NOT NULL, pin TEXT)",
        {}, "preparing the local queue");
}

ResultQueue::~ResultQueue() = default;

void ResultQueue::push(const RunRecord& run, const std::optional<PinResult>& pin) {
    _connection->run(
        "INSERT INTO waiting_results (run, pin) VALUES (?, ?)",
        {QString::fromStdString(dump_json(run.to_json(), -1)),
         pin ? QVariant(QString::fromStdString(dump_json(pin->to_json(), -1))) : QVariant(QVariant::String)},
        "queueing a result");
}

std::vector<QueuedResult> ResultQueue::oldest(int count) {
    QSqlQuery rows = _connection->run("SELECT id, run, pin FROM waiting_results ORDER BY id LIMIT ?", {count},
                                      "reading the local queue");
    std::vector<QueuedResult> results;
    while (rows.next()) {
        QueuedResult result{rows.value(0).toLongLong(),
                            RunRecord::create_from_json(parse_json(rows.value(1).toString().toStdString())),
                            std::nullopt};
        if (!rows.value(2).isNull())
            result.pin = PinResult::create_from_json(parse_json(rows.value(2).toString().toStdString()));
        results.push_back(std::move(result));
    }
    return results;
}

void ResultQueue::remove_up_to(qint64 id) {
    _connection->run("DELETE FROM waiting_results WHERE id <= ?", {id}, "clearing the local queue");
}

int ResultQueue::size() {
    QSqlQuery row = _connection->run("SELECT COUNT(*) FROM waiting_results", {}, "counting the local queue");
    return row.next() ? row.value(0).toInt() : 0;
}

}  // namespace ivora::history
