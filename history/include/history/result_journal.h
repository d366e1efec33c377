// The bench's journal: every result is kept here, in a local SQLite file,
// until the database it is meant for has it, so that it survives an outage, a
// damaged or locked history file and a restart. Each entry names its target:
// the identity of the database (see HistoryStore::identity) once the database
// was reached, and until then the location it was recorded for, without its
// password. An entry is delivered to its own target only.
#pragma once

#include "history/history_records.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ivora::history {

class SqlConnection;

// Where a result is to go: a database known by its identity, or, before the
// first contact, the location it was recorded for. Entries left by a queue
// that recorded no target have neither and go nowhere by themselves.
struct JournalTarget {
    QString identity;
    QString location;  // HistoryLocation::shown_form()

    bool operator==(const JournalTarget& other) const {
        return identity == other.identity && location == other.location;
    }
    bool operator<(const JournalTarget& other) const {
        return identity != other.identity ? identity < other.identity : location < other.location;
    }
};

// A run alone (its start or end) or a pin result with the run it belongs to.
struct JournalEntry {
    qint64 id = 0;  // 0 while the entry is only in memory
    JournalTarget target;
    RunRecord run;
    std::optional<PinResult> pin;
};

class ResultJournal {
public:
    // HistoryError when the file cannot be opened or created.
    explicit ResultJournal(const QString& path);
    ~ResultJournal();
    ResultJournal(const ResultJournal&) = delete;
    ResultJournal& operator=(const ResultJournal&) = delete;

    void push(const JournalEntry& entry);
    // The oldest entries for the database `identity` reached at `location`:
    // those bound to the identity, and those bound to the location alone.
    std::vector<JournalEntry> oldest_for(const QString& identity, const QString& location, int count);
    // Every entry, oldest first, for listing and moving by hand.
    std::vector<JournalEntry> all();
    void remove(qint64 id);
    // Binds what waits for `location` alone to the identity found there, and
    // remembers the identity as the location's.
    void bind(const QString& location, const QString& identity);
    // The identity last found at `location`; empty when none was.
    QString known_identity(const QString& location);
    // Where each identity was last found.
    std::map<QString, QString> known_locations();
    // Waiting entries per target.
    std::map<JournalTarget, int> counts();

private:
    std::unique_ptr<SqlConnection> _connection;
};

}  // namespace ivora::history
