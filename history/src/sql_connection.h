// One named Qt SQL connection of the history, used by the thread that made it:
// fixed statements with bound values, transactions, and a reconnect after a
// failed statement, since a lost server only shows as one. A SQLite file is
// opened with foreign keys enforced, in WAL mode on a local file system (the
// rollback journal on a network share) and with a short busy time-out.
#pragma once

#include "history/history_location.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace ivora::history {

class SqlConnection {
public:
    // `busy_timeout_ms`: how long a SQLite statement waits for another
    // program's lock before it fails as busy.
    SqlConnection(const HistoryLocation& location, int busy_timeout_ms);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    const HistoryLocation& location() const { return _location; }
    // HistoryError naming `doing` and the driver's message on failure.
    QSqlQuery run(const QString& statement, const QVariantList& values, const char* doing);
    QStringList tables();
    // SQLite only: "wal" or "delete".
    QString journal_mode();

    // BEGIN ... COMMIT, rolled back when left early. SQLite takes its write
    // lock at the start, so that two writers wait for each other.
    class Transaction {
    public:
        explicit Transaction(SqlConnection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void commit();

    private:
        SqlConnection& _connection;
        bool _open = true;
    };

private:
    QSqlDatabase _database();
    HistoryFault fault_of(const QSqlError& error) const;

    HistoryLocation _location;
    QString _name;
};

}  // namespace ivora::history
