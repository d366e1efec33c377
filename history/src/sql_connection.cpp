// Qt SQL connections of the history.
#include "sql_connection.h"

#include <QSqlError>

#include <atomic>

namespace ivora::history {

namespace {

QString next_connection_name() {
    static std::atomic<int> counter{0};
    return QString("ivora_history_%1").arg(counter++);
}

}  // namespace

SqlConnection::SqlConnection(const HistoryLocation& location) : _location(location), _name(next_connection_name()) {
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
        database.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
    }
}

SqlConnection::~SqlConnection() {
    QSqlDatabase::database(_name, false).close();
    QSqlDatabase::removeDatabase(_name);
}

QSqlDatabase SqlConnection::_database() {
    QSqlDatabase database = QSqlDatabase::database(_name, false);
    if (!database.isOpen() && !database.open()) {
        const QString detail = database.lastError().text();
        database.close();
        throw HistoryUnreachable("history: cannot open " + _location.shown_form().toStdString() + ": " +
                                 detail.toStdString());
    }
    return database;
}

QStringList SqlConnection::tables() {
    return _database().tables();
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
        const QString detail = query.lastError().text();
        query = QSqlQuery();
        database.close();
        throw HistoryError(std::string("history: ") + doing + ": " + detail.toStdString());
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
