// The history database through Qt SQL. Every statement is fixed text with
// bound values; the only text built at run time is a list of placeholders.
#include "history/history_store.h"

#include "core/logging.h"
#include "sql_connection.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <cmath>
#include <set>

namespace ivora::history {

namespace {

// Each entry brings a database from the version before it to its own number.
const std::vector<std::vector<const char*>> migrations = {
    {
        "CREATE TABLE schema_version (version INTEGER NOT NULL)",
        "CREATE TABLE runs ("
        " run_key VARCHAR(64) PRIMARY KEY,"
        " board_name TEXT NOT NULL,"
        " board_hash VARCHAR(64) NOT NULL,"
        " serial_number TEXT NOT NULL,"
        " operator_name TEXT NOT NULL,"
        " device_identity TEXT NOT NULL,"
        " firmware TEXT NOT NULL,"
        " started_at VARCHAR(32) NOT NULL,"
        " ended_at VARCHAR(32))",
        "CREATE TABLE pin_results ("
        " run_key VARCHAR(64) NOT NULL REFERENCES runs (run_key),"
        " pin_index INTEGER NOT NULL,"
        " score DOUBLE PRECISION,"
        " verdict VARCHAR(16) NOT NULL,"
        " pass_threshold DOUBLE PRECISION NOT NULL,"
        " fail_threshold DOUBLE PRECISION NOT NULL,"
        " measurement TEXT,"
        " recorded_at VARCHAR(32) NOT NULL,"
        " PRIMARY KEY (run_key, pin_index))",
    },
    {
        // Recent runs of a board type, runs of a serial number, and the
        // failure map, which counts verdicts per pin.
        "CREATE INDEX runs_by_board ON runs (board_hash, started_at)",
        "CREATE INDEX runs_by_serial ON runs (serial_number, started_at)",
        "CREATE INDEX pin_results_by_verdict ON pin_results (verdict, pin_index)",
    },
    {
        // The pin's name as the window and the report showed it when it was
        // recorded, so that a later edit of the plan does not rename old results.
        "ALTER TABLE pin_results ADD COLUMN pin_name TEXT",
    },
    {
        // The database's own name, made once: results waiting in a bench's
        // journal are bound to it, so that they reach this database and no
        // other, whatever URL or file name it is reached by.
        "CREATE TABLE database_identity (identity VARCHAR(64) NOT NULL)",
    },
    {
        // Whether the pin's curve differed from the other pins of its net
        // (1) or agreed with them (0); NULL for a pin on no net and in older rows.
        "ALTER TABLE pin_results ADD COLUMN differs_from_net INTEGER",
    },
};

constexpr int identity_version = 4;

// Serialises schema changes of several programs starting on one server.
constexpr qint64 migration_lock_key = 0x49564f5241;  // "IVORA"

// Rows of a list query are fetched in chunks of this many run keys, well below
// the bound-value limits of both drivers.
constexpr std::size_t keys_per_query = 500;

QVariant text_or_null(const QString& text) {
    return text.isEmpty() ? QVariant(QVariant::String) : QVariant(text);
}

// Qt binds a null string as NULL; an empty field is stored as empty text.
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QString("")) : QVariant(value);
}

QString placeholders(std::size_t count) {
    QStringList marks;
    for (std::size_t i = 0; i < count; ++i) marks << "?";
    return marks.join(", ");
}

RunRecord run_from_row(const QSqlQuery& row) {
    return RunRecord{row.value(0).toString(),
                     row.value(1).toString(),
                     row.value(2).toString(),
                     row.value(3).toString(),
                     row.value(4).toString(),
                     row.value(5).toString(),
                     row.value(6).toString(),
                     time_from_stored(row.value(7).toString()),
                     time_from_stored(row.value(8).toString())};
}

PinResult pin_from_row(const QSqlQuery& row) {
    PinResult pin;
    pin.pin_index = row.value(0).toInt();
    if (!row.value(1).isNull()) pin.score = row.value(1).toDouble();
    pin.verdict = verdict_from_key(row.value(2).toString().toStdString()).value_or(Verdict::untested);
    pin.pass_threshold = row.value(3).toDouble();
    pin.fail_threshold = row.value(4).toDouble();
    if (!row.value(5).isNull())
        pin.measurement = Measurement::create_from_json(parse_json(row.value(5).toString().toStdString()));
    pin.recorded_at = time_from_stored(row.value(6).toString());
    pin.pin_name = row.value(7).toString();
    if (!row.value(8).isNull()) pin.differs_from_net = row.value(8).toInt() != 0;
    return pin;
}

}  // namespace

HistoryStore::HistoryStore(const HistoryLocation& location, int schema_version, int busy_timeout_ms)
    : _connection(std::make_unique<SqlConnection>(location, busy_timeout_ms)) {
    _migrate(schema_version);
}

HistoryStore::~HistoryStore() = default;

int HistoryStore::schema_version() {
    if (!_connection->tables().contains("schema_version")) return 0;
    QSqlQuery row = _connection->run("SELECT MAX(version) FROM schema_version", {}, "reading the schema version");
    return row.next() ? row.value(0).toInt() : 0;
}

void HistoryStore::_migrate(int target_version) {
    // A current database is only read, so that opening one takes no write lock.
    if (schema_version() == target_version && target_version <= current_schema_version) return _read_identity();
    SqlConnection::Transaction transaction(*_connection);
    if (_connection->location().is_server())
        _connection->run("SELECT pg_advisory_xact_lock(?)", {migration_lock_key}, "locking the schema");
    const int stored = schema_version();
    if (stored > current_schema_version)
        throw HistoryError("history: the database has schema version " + std::to_string(stored) +
                               ", newer than this program's " + std::to_string(current_schema_version),
                           HistoryFault::schema_newer);
    if (stored >= target_version) return _read_identity();
    for (int version = stored + 1; version <= target_version; ++version)
        for (const char* statement : migrations.at(version - 1)) _connection->run(statement, {}, "updating the schema");
    if (stored < identity_version && target_version >= identity_version)
        _connection->run("INSERT INTO database_identity (identity) VALUES (?)",
                         {QUuid::createUuid().toString(QUuid::WithoutBraces)}, "naming the database");
    _connection->run("DELETE FROM schema_version", {}, "updating the schema");
    _connection->run("INSERT INTO schema_version (version) VALUES (?)", {target_version}, "updating the schema");
    _read_identity();
    transaction.commit();
    qCInfo(ivoraLog) << "history schema of" << _connection->location().shown_form() << "brought from version" << stored
                     << "to" << target_version;
}

void HistoryStore::_read_identity() {
    if (!_connection->tables().contains("database_identity")) return;
    QSqlQuery row = _connection->run("SELECT identity FROM database_identity", {}, "reading the database's name");
    if (row.next()) _identity = row.value(0).toString();
}

void HistoryStore::_upsert_run(const RunRecord& run) {
    // A pin result carries its run as it was then: it never clears an end time.
    _connection->run(
        "INSERT INTO runs (run_key, board_name, board_hash, serial_number, operator_name, device_identity,"
        " firmware, started_at, ended_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (run_key) DO UPDATE SET board_name = excluded.board_name,"
        " board_hash = excluded.board_hash, serial_number = excluded.serial_number,"
        " operator_name = excluded.operator_name, device_identity = excluded.device_identity,"
        " firmware = excluded.firmware, started_at = excluded.started_at,"
        " ended_at = COALESCE(excluded.ended_at, runs.ended_at)",
        {text(run.run_key), text(run.board_name), text(run.board_hash), text(run.serial_number),
         text(run.operator_name), text(run.device_identity), text(run.firmware), text(stored_time(run.started_at)),
         text_or_null(stored_time(run.ended_at))},
        "writing a run");
}

void HistoryStore::write_run(const RunRecord& run) {
    SqlConnection::Transaction transaction(*_connection);
    _upsert_run(run);
    transaction.commit();
}

void HistoryStore::write_pin(const RunRecord& run, const PinResult& pin) {
    SqlConnection::Transaction transaction(*_connection);
    _upsert_run(run);
    const bool has_score = pin.score && !std::isnan(*pin.score);
    _connection->run(
        "INSERT INTO pin_results (run_key, pin_index, score, verdict, pass_threshold, fail_threshold,"
        " measurement, recorded_at, pin_name, differs_from_net) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
        " ON CONFLICT (run_key, pin_index) DO UPDATE SET score = excluded.score, verdict = excluded.verdict,"
        " pass_threshold = excluded.pass_threshold, fail_threshold = excluded.fail_threshold,"
        " measurement = excluded.measurement, recorded_at = excluded.recorded_at, pin_name = excluded.pin_name,"
        " differs_from_net = excluded.differs_from_net",
        {text(run.run_key), pin.pin_index, has_score ? QVariant(*pin.score) : QVariant(QVariant::Double),
         QString::fromStdString(verdict_key(pin.verdict)), pin.pass_threshold, pin.fail_threshold,
         pin.measurement ? QVariant(QString::fromStdString(dump_json(pin.measurement->to_json(), -1)))
                         : QVariant(QVariant::String),
         text(stored_time(pin.recorded_at)), text_or_null(pin.pin_name),
         pin.differs_from_net ? QVariant(*pin.differs_from_net ? 1 : 0) : QVariant(QVariant::Int)},
        "writing a pin result");
    transaction.commit();
}

std::vector<RunSummary> HistoryStore::runs(const RunFilter& filter) {
    QSqlQuery rows = _connection->run(
        "SELECT r.run_key, r.board_name, r.board_hash, r.serial_number, r.operator_name, r.device_identity,"
        " r.firmware, r.started_at, r.ended_at,"
        " COALESCE(SUM(CASE WHEN p.verdict = 'pass' THEN 1 ELSE 0 END), 0),"
        " COALESCE(SUM(CASE WHEN p.verdict = 'suspect' THEN 1 ELSE 0 END), 0),"
        " COALESCE(SUM(CASE WHEN p.verdict = 'fail' THEN 1 ELSE 0 END), 0),"
        " COALESCE(SUM(CASE WHEN p.verdict = 'untested' THEN 1 ELSE 0 END), 0),"
        " COUNT(p.differs_from_net), COALESCE(SUM(CASE WHEN p.differs_from_net = 1 THEN 1 ELSE 0 END), 0)"
        " FROM runs r LEFT JOIN pin_results p ON p.run_key = r.run_key"
        " WHERE (CAST(? AS TEXT) = '' OR r.board_hash = CAST(? AS TEXT))"
        " AND (CAST(? AS TEXT) = '' OR r.serial_number = CAST(? AS TEXT))"
        " GROUP BY r.run_key, r.board_name, r.board_hash, r.serial_number, r.operator_name, r.device_identity,"
        " r.firmware, r.started_at, r.ended_at"
        " ORDER BY r.started_at DESC, r.run_key LIMIT ?",
        {text(filter.board_hash), text(filter.board_hash), text(filter.serial_number), text(filter.serial_number),
         filter.limit},
        "listing runs");
    std::vector<RunSummary> summaries;
    while (rows.next()) {
        summaries.push_back(RunSummary{run_from_row(rows), rows.value(9).toInt(), rows.value(10).toInt(),
                                       rows.value(11).toInt(), rows.value(12).toInt(), std::nullopt});
        if (rows.value(13).toInt() > 0) summaries.back().differing_from_net = rows.value(14).toInt();
    }
    return summaries;
}

std::vector<PinResult> HistoryStore::pin_results(const QString& run_key) {
    QSqlQuery rows = _connection->run(
        "SELECT pin_index, score, verdict, pass_threshold, fail_threshold, measurement, recorded_at, pin_name,"
        " differs_from_net"
        " FROM pin_results WHERE run_key = ? ORDER BY pin_index",
        {text(run_key)}, "reading a run's results");
    std::vector<PinResult> pins;
    while (rows.next()) pins.push_back(pin_from_row(rows));
    return pins;
}

std::map<int, PinFailures> HistoryStore::failure_counts(const std::vector<QString>& selected_runs) {
    // A run named twice would be counted twice once the keys span statements.
    const std::set<QString> distinct(selected_runs.begin(), selected_runs.end());
    const std::vector<QString> run_keys(distinct.begin(), distinct.end());
    std::map<int, PinFailures> counts;
    for (std::size_t first = 0; first < run_keys.size(); first += keys_per_query) {
        const std::size_t count = std::min(keys_per_query, run_keys.size() - first);
        QVariantList keys;
        for (std::size_t i = first; i < first + count; ++i) keys << run_keys[i];
        QSqlQuery rows = _connection->run(
            "SELECT pin_index,"
            " SUM(CASE WHEN verdict = 'fail' THEN 1 ELSE 0 END),"
            " SUM(CASE WHEN verdict = 'suspect' THEN 1 ELSE 0 END),"
            " SUM(CASE WHEN verdict = 'untested' THEN 0 ELSE 1 END)"
            " FROM pin_results WHERE run_key IN (" +
                placeholders(count) + ") GROUP BY pin_index",
            keys, "counting failures");
        while (rows.next()) {
            PinFailures& pin = counts[rows.value(0).toInt()];
            pin.failed += rows.value(1).toInt();
            pin.suspect += rows.value(2).toInt();
            pin.tested += rows.value(3).toInt();
        }
    }
    return counts;
}

}  // namespace ivora::history
