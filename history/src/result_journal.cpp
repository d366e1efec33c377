// The journal file: one table of entries in the order they were recorded, and
// the identity last found at each location.
#include "history/result_journal.h"

#include "history/history_store.h"
#include "sql_connection.h"

namespace ivora::history {

namespace {

HistoryLocation journal_file(const QString& path) {
    HistoryLocation location;
    location.sqlite_path = path;
    return location;
}

// Qt binds a null string as NULL; no target part is stored as empty text.
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QString("")) : QVariant(value);
}

QString json_text(const Json& json) {
    return QString::fromStdString(dump_json(json, -1));
}

JournalEntry entry_from_row(const QSqlQuery& row) {
    JournalEntry entry{row.value(0).toLongLong(),
                       {row.value(1).toString(), row.value(2).toString()},
                       RunRecord::create_from_json(parse_json(row.value(3).toString().toStdString())),
                       std::nullopt};
    if (!row.value(4).isNull())
        entry.pin = PinResult::create_from_json(parse_json(row.value(4).toString().toStdString()));
    return entry;
}

std::vector<JournalEntry> entries(QSqlQuery rows) {
    std::vector<JournalEntry> found;
    while (rows.next()) found.push_back(entry_from_row(rows));
    return found;
}

}  // namespace

// The journal is the bench's own: only tools reading it may hold its lock.
ResultJournal::ResultJournal(const QString& path)
    : _connection(std::make_unique<SqlConnection>(journal_file(path), writer_busy_timeout_ms)) {
    SqlConnection::Transaction transaction(*_connection);
    _connection->run(
        "CREATE TABLE IF NOT EXISTS journal (id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " target_identity TEXT NOT NULL, target_location TEXT NOT NULL, run TEXT NOT NULL, pin TEXT)",
        {}, "preparing the journal");
    _connection->run("CREATE TABLE IF NOT EXISTS locations (location TEXT PRIMARY KEY, identity TEXT NOT NULL)", {},
                     "preparing the journal");
    // A queue of an earlier version recorded no target: its results are kept
    // for the operator to send where they belong.
    if (_connection->tables().contains("waiting_results")) {
        _connection->run(
            "INSERT INTO journal (target_identity, target_location, run, pin)"
            " SELECT '', '', run, pin FROM waiting_results ORDER BY id",
            {}, "taking over the earlier queue");
        _connection->run("DROP TABLE waiting_results", {}, "taking over the earlier queue");
    }
    transaction.commit();
}

ResultJournal::~ResultJournal() = default;

void ResultJournal::push(const JournalEntry& entry) {
    _connection->run("INSERT INTO journal (target_identity, target_location, run, pin) VALUES (?, ?, ?, ?)",
                     {text(entry.target.identity), text(entry.target.location), json_text(entry.run.to_json()),
                      entry.pin ? QVariant(json_text(entry.pin->to_json())) : QVariant(QVariant::String)},
                     "journalling a result");
}

std::vector<JournalEntry> ResultJournal::oldest_for(const QString& identity, const QString& location, int count) {
    return entries(_connection->run(
        "SELECT id, target_identity, target_location, run, pin FROM journal"
        " WHERE (target_identity <> '' AND target_identity = ?) OR (target_identity = '' AND target_location = ?)"
        " ORDER BY id LIMIT ?",
        {text(identity), text(location), count}, "reading the journal"));
}

std::vector<JournalEntry> ResultJournal::all() {
    return entries(_connection->run("SELECT id, target_identity, target_location, run, pin FROM journal ORDER BY id",
                                    {}, "reading the journal"));
}

void ResultJournal::remove(qint64 id) {
    _connection->run("DELETE FROM journal WHERE id = ?", {id}, "clearing the journal");
}

void ResultJournal::bind(const QString& location, const QString& identity) {
    SqlConnection::Transaction transaction(*_connection);
    _connection->run("UPDATE journal SET target_identity = ? WHERE target_identity = '' AND target_location = ?",
                     {identity, location}, "binding the journal");
    _connection->run(
        "INSERT INTO locations (location, identity) VALUES (?, ?)"
        " ON CONFLICT (location) DO UPDATE SET identity = excluded.identity",
        {location, identity}, "binding the journal");
    transaction.commit();
}

QString ResultJournal::known_identity(const QString& location) {
    QSqlQuery row =
        _connection->run("SELECT identity FROM locations WHERE location = ?", {location}, "reading the journal");
    return row.next() ? row.value(0).toString() : QString();
}

std::map<QString, QString> ResultJournal::known_locations() {
    QSqlQuery rows = _connection->run("SELECT identity, location FROM locations", {}, "reading the journal");
    std::map<QString, QString> locations;
    while (rows.next()) locations[rows.value(0).toString()] = rows.value(1).toString();
    return locations;
}

std::map<JournalTarget, int> ResultJournal::counts() {
    QSqlQuery rows = _connection->run(
        "SELECT target_identity, target_location, COUNT(*) FROM journal GROUP BY target_identity, target_location", {},
        "counting the journal");
    std::map<JournalTarget, int> found;
    while (rows.next()) found[{rows.value(0).toString(), rows.value(1).toString()}] += rows.value(2).toInt();
    return found;
}

}  // namespace ivora::history
