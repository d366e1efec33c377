// One named Qt SQL connection of the history, used by the thread that made it:
// fixed statements with bound values, transactions, and a reconnect after a
// failed statement, since a lost server only shows as one.
#pragma once

#include "history/history_location.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace ivora::history {

class SqlConnection {
public:
    explicit SqlConnection(const HistoryLocation& location);
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    const HistoryLocation& location() const { return _location; }
    // HistoryError naming `doing` and the driver's message on failure.
    QSqlQuery run(const QString& statement, const QVariantList& values, const char* doing);
    QStringList tables();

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

    HistoryLocation _location;
    QString _name;
};

}  // namespace ivora::history
