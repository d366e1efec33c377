// One connection to a history database (SQLite or PostgreSQL) with the one
// schema of both: created or migrated when opened, written one pin per
// transaction, and asked the questions of the history views. A store belongs
// to the thread that made it, as Qt's database connections do.
#pragma once

#include "history/history_location.h"
#include "history/history_records.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace ivora::history {

class SqlConnection;

// The schema this program writes; older databases are migrated on opening.
constexpr int current_schema_version = 5;

// How long a SQLite statement waits for another program's lock before it fails
// as busy. The recorder tries again soon after, so that no write of its thread
// waits long behind a lock that is not let go; a reader has a thread of its
// own and may wait longer, as may tools.
constexpr int writer_busy_timeout_ms = 250;
constexpr int reader_busy_timeout_ms = 3000;

struct RunSummary {
    RunRecord run;
    int passed = 0;
    int suspect = 0;
    int failed = 0;
    int untested = 0;
    // Pins that differed from their net; nothing when no pin of the run was
    // on a net (a plan without nets, or results of an older program).
    std::optional<int> differing_from_net;
};

struct PinFailures {
    int failed = 0;
    int suspect = 0;
    int tested = 0;  // runs that recorded this pin
};

struct RunFilter {
    QString board_hash;     // empty: any board type
    QString serial_number;  // empty: any serial number
    int limit = 100;
};

class HistoryStore {
public:
    // Connects and brings the schema to the current version, up to
    // `schema_version` for tests of the migration. HistoryError when the
    // database cannot be reached or is newer than this program (its fault
    // says which).
    explicit HistoryStore(const HistoryLocation& location, int schema_version = current_schema_version,
                          int busy_timeout_ms = reader_busy_timeout_ms);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // 0 for an empty database.
    int schema_version();
    // The random name the database was given when it was made or first
    // migrated; empty for a database kept below that version by a test.
    const QString& identity() const { return _identity; }

    // Each writes in one transaction and replaces what the same keys held
    // before, so a result sent twice is kept once. HistoryError on failure,
    // after which the connection is reopened on the next call.
    void write_run(const RunRecord& run);
    void write_pin(const RunRecord& run, const PinResult& pin);

    // Newest first.
    std::vector<RunSummary> runs(const RunFilter& filter);
    std::vector<PinResult> pin_results(const QString& run_key);
    // Per pin index, over the given runs.
    std::map<int, PinFailures> failure_counts(const std::vector<QString>& selected_runs);

private:
    void _migrate(int target_version);
    void _read_identity();
    void _upsert_run(const RunRecord& run);

    std::unique_ptr<SqlConnection> _connection;
    QString _identity;
};

}  // namespace ivora::history
