// Qt SQL connections of the history: the driver's errors sorted into the
// faults the status bar names, and SQLite set up for several writers.
#include "sql_connection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QStorageInfo>

#include <atomic>

namespace ivora::history {

namespace {

QString next_connection_name() {
    static std::atomic<int> counter{0};
    return QString("ivora_history_%1").arg(counter++);
}

HistoryFault server_fault(const QString& state) {
    // Without a state the driver lost the connection or never had one.
    if (state.isEmpty() || state.startsWith("08") || state.startsWith("57P")) return HistoryFault::unreachable;
    if (state == "42501") return HistoryFault::no_permission;
    if (state == "53100") return HistoryFault::disk_full;
    if (state == "XX001" || state == "XX002") return HistoryFault::corrupt;
    if (state == "40001" || state == "40P01" || state == "55P03") return HistoryFault::busy;
    return HistoryFault::other;
}

HistoryFault file_fault(const QString& path, const QString& code) {
    switch (code.toInt() & 0xff) {  // the primary result code of an extended one
        case 5:                     // SQLITE_BUSY
        case 6:                     // SQLITE_LOCKED
            return HistoryFault::busy;
        case 3:   // SQLITE_PERM
        case 8:   // SQLITE_READONLY
        case 23:  // SQLITE_AUTH
            return HistoryFault::no_permission;
        case 13:  // SQLITE_FULL
            return HistoryFault::disk_full;
        case 11:  // SQLITE_CORRUPT
        case 26:  // SQLITE_NOTADB
            return HistoryFault::corrupt;
        case 14: {  // SQLITE_CANTOPEN: a file that is there but may not be written says why
            const QFileInfo file(path);
            return file.exists() && !file.isWritable() ? HistoryFault::no_permission : HistoryFault::unreachable;
        }
        default:
            return HistoryFault::other;
    }
}

// File systems of other machines, where the locks WAL relies on are unsafe.
bool on_network_share(const QString& path) {
    if (path.startsWith("//") || path.startsWith("\\\\")) return true;
    const QFileInfo file(path);
    const QStorageInfo storage(file.exists() ? file.absoluteFilePath() : file.absolutePath());
    const QByteArray type = storage.fileSystemType().toLower();
    for (const char* network :
         {"nfs", "cifs", "smb", "9p", "afs", "ceph", "fuse", "gluster", "lustre", "gfs", "ocfs", "davfs", "sshfs"}) {
        if (type.startsWith(network)) return true;
    }
    return false;
}

}  // namespace

HistoryFault SqlConnection::fault_of(const QSqlError& error) const {
    return _location.is_server() ? server_fault(error.nativeErrorCode())
                                 : file_fault(_location.sqlite_path, error.nativeErrorCode());
}

SqlConnection::SqlConnection(const HistoryLocation& location, int busy_timeout_ms)
    : _location(location), _name(next_connection_name()) {
    QSqlDatabase database = QSqlDatabase::addDatabase(_location.is_server() ? "QPSQL" : "QSQLITE", _name);
    if (!database.isValid()) {
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(_name);
        throw HistoryError("history: the Qt SQL driver for " + _location.shown_form().toStdString() +
                           " is not installed");
    }
    if (_location.is_server()) {
        database.setHostName(_location.host);
        if (_location.port >= 0) database.setPort(_location.port);
        database.setUserName(_location.user);
        database.setPassword(_location.password);
        database.setDatabaseName(_location.database);
        QString options = "connect_timeout=3";
        if (!_location.ssl_mode.isEmpty()) options += ";sslmode=" + _location.ssl_mode;
        database.setConnectOptions(options);
    } else {
        database.setDatabaseName(_location.sqlite_path);
        database.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(busy_timeout_ms));
    }
}

SqlConnection::~SqlConnection() {
    QSqlDatabase::database(_name, false).close();
    QSqlDatabase::removeDatabase(_name);
}

QSqlDatabase SqlConnection::_database() {
    QSqlDatabase database = QSqlDatabase::database(_name, false);
    if (database.isOpen()) return database;
    if (!database.open()) {
        const QSqlError error = database.lastError();
        database.close();
        const std::string message =
            "history: cannot open " + _location.shown_form().toStdString() + ": " + error.text().toStdString();
        const HistoryFault fault = fault_of(error);
        if (fault == HistoryFault::unreachable || fault == HistoryFault::other) throw HistoryUnreachable(message);
        throw HistoryError(message, fault);
    }
    if (!_location.is_server()) {
        // Set anew on every connection, as SQLite keeps neither. A file that
        // cannot take them (read-only, damaged) fails on its first statement.
        QSqlQuery setup(database);
        setup.exec("PRAGMA foreign_keys = ON");
        setup.exec(on_network_share(_location.sqlite_path) ? "PRAGMA journal_mode = DELETE"
                                                           : "PRAGMA journal_mode = WAL");
    }
    return database;
}

QStringList SqlConnection::tables() {
    return _database().tables();
}

QString SqlConnection::journal_mode() {
    QSqlQuery row = run("PRAGMA journal_mode", {}, "reading the journal mode");
    return row.next() ? row.value(0).toString() : QString();
}

QSqlQuery SqlConnection::run(const QString& statement, const QVariantList& values, const char* doing) {
    QSqlDatabase database = _database();
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Statements without values run as they are: the server driver cannot
    // prepare transaction control.
    bool done = values.isEmpty() ? query.exec(statement) : query.prepare(statement);
    if (!values.isEmpty()) {
        for (const QVariant& value : values) query.addBindValue(value);
        done = done && query.exec();
    }
    if (!done) {
        const QSqlError error = query.lastError();
        query = QSqlQuery();
        database.close();
        throw HistoryError(std::string("history: ") + doing + ": " + error.text().toStdString(), fault_of(error));
    }
    return query;
}

SqlConnection::Transaction::Transaction(SqlConnection& connection) : _connection(connection) {
    _connection.run(_connection.location().is_server() ? "BEGIN" : "BEGIN IMMEDIATE", {}, "starting a transaction");
}

SqlConnection::Transaction::~Transaction() {
    if (!_open) return;
    QSqlDatabase database = QSqlDatabase::database(_connection._name, false);
    if (database.isOpen()) QSqlQuery(database).exec("ROLLBACK");
}

void SqlConnection::Transaction::commit() {
    _connection.run("COMMIT", {}, "committing");
    _open = false;
}

}  // namespace ivora::history
