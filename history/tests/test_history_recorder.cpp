// The recorder's promise: every result reaches its own history exactly once
// and no other, whatever kept it from getting there (a server away, a file
// read-only, locked, damaged or newer than this program), across restarts of
// the program with another history in between, and with the journal itself
// unwritable for a while.
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history/result_journal.h"
#include "history_fixtures.h"
#include "postgres_environment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace ivora;
using namespace ivora::history;
using ivora::history::testing::sample_pin;
using ivora::history::testing::sample_run;

namespace {

constexpr int retry_ms = 100;

bool settles(const HistoryRecorder& recorder, const std::function<bool(const HistoryBacklog&)>& done) {
    return QTest::qWaitFor([&] { return recorder.waiting() == recorder.backlog().waiting && done(recorder.backlog()); },
                           20000);
}

bool settles_at(const HistoryRecorder& recorder, int waiting) {
    return settles(recorder, [waiting](const HistoryBacklog& backlog) { return backlog.waiting == waiting; });
}

HistoryLocation new_database(const QString& name) {
    return parse_history_location(PostgresEnvironment::server()->create_database(name));
}

// A plain connection to a SQLite file beside the recorder's, for holding its
// lock or changing it behind the program's back.
class RawFile {
public:
    explicit RawFile(const QString& path) {
        QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", _name);
        raw.setDatabaseName(path);
        raw.open();
    }
    ~RawFile() { QSqlDatabase::removeDatabase(_name); }
    bool exec(const QString& statement) {
        QSqlDatabase raw = QSqlDatabase::database(_name);
        return QSqlQuery(raw).exec(statement);
    }
    void close() { QSqlDatabase::database(_name).close(); }

private:
    QString _name = QString("raw_%1").arg(quintptr(this));
};

// Read-only even for root, who may write any file whatever its mode.
bool make_read_only(const QString& path, bool read_only) {
    const auto mode = [&] {
        return QFile::setPermissions(path, read_only ? QFile::ReadOwner | QFile::ReadGroup
                                                     : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    };
    const auto flag = [&] { return QProcess::execute("chattr", {read_only ? "+i" : "-i", path}) == 0; };
    // An immutable file takes no new mode.
    return read_only ? mode() && flag() : flag() && mode();
}

// One thing that keeps a history from taking results, put in place before
// results are recorded and taken away before the program is started again.
struct Obstacle {
    const char* name;
    bool server;
    HistoryFault fault;
    // The database exists (and so has its identity) before the obstacle.
    bool reached_before;
    std::function<void(const HistoryLocation&)> put, remove;
};

void PrintTo(const Obstacle& obstacle, std::ostream* out) {
    *out << obstacle.name;
}

std::unique_ptr<RawFile> lock_holder;

const Obstacle obstacles[] = {
    {"server_stopped", true, HistoryFault::unreachable, true,
     [](const HistoryLocation&) { PostgresEnvironment::server()->stop(); },
     [](const HistoryLocation&) { PostgresEnvironment::server()->start(); }},
    {"server_never_reached", true, HistoryFault::unreachable, false,
     [](const HistoryLocation&) { PostgresEnvironment::server()->stop(); },
     [](const HistoryLocation&) { PostgresEnvironment::server()->start(); }},
    {"file_read_only", false, HistoryFault::no_permission, true,
     [](const HistoryLocation& location) { ASSERT_TRUE(make_read_only(location.sqlite_path, true)); },
     [](const HistoryLocation& location) { ASSERT_TRUE(make_read_only(location.sqlite_path, false)); }},
    {"file_locked", false, HistoryFault::busy, true,
     [](const HistoryLocation& location) {
         lock_holder = std::make_unique<RawFile>(location.sqlite_path);
         ASSERT_TRUE(lock_holder->exec("BEGIN EXCLUSIVE"));
     },
     [](const HistoryLocation&) {
         lock_holder->exec("ROLLBACK");
         lock_holder->close();
         lock_holder.reset();
     }},
    {"file_damaged", false, HistoryFault::corrupt, false,
     [](const HistoryLocation& location) {
         QFile file(location.sqlite_path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(QByteArray(8192, 'x'));
     },
     [](const HistoryLocation& location) { QFile::remove(location.sqlite_path); }},
    {"schema_newer", false, HistoryFault::schema_newer, true,
     [](const HistoryLocation& location) {
         RawFile(location.sqlite_path).exec("UPDATE schema_version SET version = 99");
     },
     [](const HistoryLocation& location) {
         RawFile(location.sqlite_path)
             .exec(QString("UPDATE schema_version SET version = %1").arg(current_schema_version));
     }},
};

class JournalTargets : public ::testing::TestWithParam<Obstacle> {
protected:
    void SetUp() override {
        if (GetParam().server) {
            IVORA_REQUIRE_POSTGRES();
            static int databases = 0;
            location = new_database(QString("journal_%1").arg(++databases));
        } else {
            location = parse_history_location(folder.filePath("history.sqlite"));
        }
        other = parse_history_location(folder.filePath("other.sqlite"));
        journal = folder.filePath("journal.sqlite");
    }

    QTemporaryDir folder;
    HistoryLocation location;
    HistoryLocation other;
    QString journal;
};

TEST_P(JournalTargets, ResultsWaitForTheirOwnHistoryOnlyAndReachItOnce) {
    const Obstacle& obstacle = GetParam();
    if (obstacle.reached_before) {
        // The bench wrote there before, so the journal knows the database.
        HistoryRecorder earlier(location, journal, retry_ms);
        earlier.record_pin(sample_run("run-before"), sample_pin(0, Verdict::pass));
        ASSERT_TRUE(settles_at(earlier, 0));
    }
    obstacle.put(location);
    if (::testing::Test::HasFatalFailure()) return;
    const RunRecord run = sample_run("run-waiting");
    {
        HistoryRecorder recorder(location, journal, retry_ms);
        recorder.record_run(run);
        for (int pin = 0; pin < 3; ++pin) recorder.record_pin(run, sample_pin(pin, Verdict::fail));
        recorder.record_pin(run, sample_pin(1, Verdict::suspect));  // recorded again while waiting
        ASSERT_TRUE(settles(recorder, [&](const HistoryBacklog& backlog) {
            return backlog.waiting == 5 && backlog.fault == obstacle.fault;
        })) << backlog_text(recorder.backlog()).toStdString();
        EXPECT_TRUE(recorder.backlog().alarming());
    }  // the program ends with the results waiting

    {
        // Started with another history meanwhile: it gets none of them.
        HistoryRecorder elsewhere(other, journal, retry_ms);
        elsewhere.record_pin(sample_run("run-other"), sample_pin(0, Verdict::pass));
        ASSERT_TRUE(settles(
            elsewhere, [](const HistoryBacklog& backlog) { return backlog.waiting == 0 && backlog.elsewhere == 5; }));
    }
    const std::vector<RunSummary> other_runs = HistoryStore(other).runs({});
    ASSERT_EQ(other_runs.size(), 1u);
    EXPECT_EQ(other_runs[0].run.run_key, "run-other");

    obstacle.remove(location);
    {
        HistoryRecorder again(location, journal, retry_ms);
        ASSERT_TRUE(settles_at(again, 0)) << backlog_text(again.backlog()).toStdString();
        EXPECT_EQ(again.backlog().elsewhere, 0);
    }
    HistoryStore store(location);
    const std::vector<PinResult> pins = store.pin_results("run-waiting");
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[1].verdict, Verdict::suspect);
    EXPECT_EQ(store.runs({}).size(), obstacle.reached_before ? 2u : 1u);
    EXPECT_TRUE(ResultJournal(journal).all().empty());
}

INSTANTIATE_TEST_SUITE_P(Obstacles, JournalTargets, ::testing::ValuesIn(obstacles),
                         [](const ::testing::TestParamInfo<Obstacle>& param_info) { return param_info.param.name; });

TEST(HistoryRecorder, AnotherDatabaseAtTheSameLocationGetsNothing) {
    QTemporaryDir folder;
    const HistoryLocation location = parse_history_location(folder.filePath("history.sqlite"));
    const QString journal = folder.filePath("journal.sqlite");
    {
        HistoryRecorder first(location, journal, retry_ms);
        first.record_pin(sample_run("run-1"), sample_pin(0, Verdict::pass));
        ASSERT_TRUE(settles_at(first, 0));
    }
    const QString identity = HistoryStore(location).identity();
    ASSERT_TRUE(make_read_only(location.sqlite_path, true));
    {
        HistoryRecorder blocked(location, journal, retry_ms);
        blocked.record_pin(sample_run("run-2"), sample_pin(0, Verdict::fail));
        ASSERT_TRUE(
            settles(blocked, [](const HistoryBacklog& backlog) { return backlog.fault != HistoryFault::none; }));
    }
    // The operator replaces the file by a new one under the same name.
    ASSERT_TRUE(make_read_only(location.sqlite_path, false));
    ASSERT_TRUE(QFile::remove(location.sqlite_path));
    HistoryRecorder replaced(location, journal, retry_ms);
    replaced.record_pin(sample_run("run-3"), sample_pin(0, Verdict::pass));
    ASSERT_TRUE(settles(replaced, [](const HistoryBacklog& b) { return b.waiting == 0 && b.elsewhere == 1; }));
    const std::vector<JournalEntry> left = ResultJournal(journal).all();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].target.identity, identity);
    EXPECT_EQ(left[0].run.run_key, "run-2");
    EXPECT_EQ(HistoryStore(location).pin_results("run-2").size(), 0u);
}

TEST(HistoryRecorder, ServerNeverReachedIsBoundToItsUrlUntilFirstContact) {
    IVORA_REQUIRE_POSTGRES();
    ScratchPostgres& server = *PostgresEnvironment::server();
    const HistoryLocation location = new_database("first_contact");
    QTemporaryDir folder;
    const QString journal = folder.filePath("journal.sqlite");
    server.stop();
    {
        HistoryRecorder recorder(location, journal, retry_ms);
        recorder.record_pin(sample_run("run-away"), sample_pin(0, Verdict::fail));
        ASSERT_TRUE(settles_at(recorder, 1));
    }
    std::vector<JournalEntry> entries = ResultJournal(journal).all();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].target.identity.isEmpty());
    EXPECT_EQ(entries[0].target.location, location.shown_form());
    server.start();
    {
        HistoryRecorder recorder(location, journal, retry_ms);
        ASSERT_TRUE(settles_at(recorder, 0));
    }
    const HistoryStore store(location);
    EXPECT_EQ(ResultJournal(journal).known_identity(location.shown_form()), store.identity());
}

TEST(HistoryRecorder, UnwritableJournalKeepsResultsInMemoryUntilItCanBeWritten) {
    QTemporaryDir folder;
    const HistoryLocation location = parse_history_location(folder.filePath("history.sqlite"));
    { HistoryStore made(location); }
    const QString journal = folder.filePath("later/journal.sqlite");
    RawFile holder(location.sqlite_path);
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
    HistoryRecorder recorder(location, journal, retry_ms);
    recorder.record_pin(sample_run("run-memory"), sample_pin(0, Verdict::fail));
    recorder.record_pin(sample_run("run-memory"), sample_pin(1, Verdict::pass));
    ASSERT_TRUE(settles(recorder, [](const HistoryBacklog& backlog) {
        return backlog.unjournalled == 2 && backlog.journal_fault == HistoryFault::unreachable &&
               backlog.fault == HistoryFault::busy;
    }));
    EXPECT_EQ(backlog_text(recorder.backlog()),
              "история: ждут записи 2 (файл занят другой программой; журнал не пишется: файл не открывается)");

    ASSERT_TRUE(QDir(folder.path()).mkdir("later"));
    ASSERT_TRUE(settles(recorder, [](const HistoryBacklog& b) { return b.waiting == 2 && b.unjournalled == 0; }));
    EXPECT_EQ(ResultJournal(journal).all().size(), 2u);
    holder.exec("ROLLBACK");
    holder.close();
    ASSERT_TRUE(settles_at(recorder, 0));
    EXPECT_EQ(HistoryStore(location).pin_results("run-memory").size(), 2u);
}

TEST(HistoryRecorder, WithoutJournalALocalFileIsWrittenDirectly) {
    QTemporaryDir folder;
    const HistoryLocation location = parse_history_location(folder.filePath("history.sqlite"));
    const RunRecord run = sample_run("run-local");
    {
        HistoryRecorder recorder(location, QString(), retry_ms);
        QSignalSpy changes(&recorder, &HistoryRecorder::backlog_changed);
        for (int pin = 0; pin < 4; ++pin) recorder.record_pin(run, sample_pin(pin, Verdict::pass));
        ASSERT_TRUE(settles_at(recorder, 0));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !changes.isEmpty(); }, 5000));
    }
    EXPECT_EQ(HistoryStore(location).pin_results("run-local").size(), 4u);
}

TEST(HistoryRecorder, EarlierQueueWithoutTargetsIsKeptForTheOperator) {
    QTemporaryDir folder;
    const QString journal = folder.filePath("journal.sqlite");
    {
        RawFile queue(journal);
        ASSERT_TRUE(
            queue.exec("CREATE TABLE waiting_results (id INTEGER PRIMARY KEY AUTOINCREMENT,"
                       " run TEXT NOT NULL, pin TEXT)"));
        ASSERT_TRUE(queue.exec("INSERT INTO waiting_results (run, pin) VALUES ('" +
                               QString::fromStdString(dump_json(sample_run("run-old").to_json(), -1)) + "', NULL)"));
        queue.close();
    }
    const HistoryLocation location = parse_history_location(folder.filePath("history.sqlite"));
    {
        HistoryRecorder recorder(location, journal, retry_ms);
        EXPECT_EQ(recorder.backlog().elsewhere, 1);
    }
    EXPECT_TRUE(HistoryStore(location).runs({}).empty());
    const std::vector<JournalEntry> kept = ResultJournal(journal).all();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].run.run_key, "run-old");
}

}  // namespace
