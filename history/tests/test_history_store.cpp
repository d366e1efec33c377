// The history database on both drivers: schema creation and migration, writes
// that replace instead of doubling, and the queries of the history views.
#include "history/history_store.h"
#include "history_fixtures.h"
#include "postgres_environment.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ivora;
using namespace ivora::history;
using ivora::history::testing::sample_pin;
using ivora::history::testing::sample_run;

namespace {

enum class Driver { sqlite, postgresql };

class HistoryStoreTest : public ::testing::TestWithParam<Driver> {
protected:
    void SetUp() override {
        if (GetParam() == Driver::sqlite) {
            location = parse_history_location(folder.filePath("history.sqlite"));
            return;
        }
        IVORA_REQUIRE_POSTGRES();
        static int databases = 0;
        location = parse_history_location(
            PostgresEnvironment::server()->create_database(QString("store_%1").arg(++databases)));
    }

    // Runs `use` on a plain connection of the driver, beside the store.
    template <typename Use>
    void with_raw_connection(Use use) {
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(location.is_server() ? "QPSQL" : "QSQLITE", "raw");
            raw.setDatabaseName(location.is_server() ? location.database : location.sqlite_path);
            raw.setHostName(location.host);
            raw.setUserName(location.user);
            ASSERT_TRUE(raw.open());
            use(raw);
        }
        QSqlDatabase::removeDatabase("raw");
    }

    // What the schema holds, read with the driver's own catalogue.
    QStringList index_names() {
        QStringList names;
        with_raw_connection([&](QSqlDatabase& raw) {
            QSqlQuery rows(location.is_server() ? "SELECT indexname FROM pg_indexes WHERE schemaname = 'public'"
                                                : "SELECT name FROM sqlite_master WHERE type = 'index'",
                           raw);
            while (rows.next()) names << rows.value(0).toString();
        });
        return names;
    }

    QTemporaryDir folder;
    HistoryLocation location;
};

TEST_P(HistoryStoreTest, SchemaFromEmptyAndFromThePreviousVersion) {
    {
        HistoryStore first(location, 1);
        EXPECT_EQ(first.schema_version(), 1);
        first.write_run(sample_run("run-1"));
    }
    // A result as a program of the first version wrote it: no pin name yet.
    with_raw_connection([](QSqlDatabase& raw) {
        QSqlQuery insert(raw);
        ASSERT_TRUE(
            insert.exec("INSERT INTO pin_results (run_key, pin_index, score, verdict, pass_threshold,"
                        " fail_threshold, recorded_at) VALUES ('run-1', 0, 0.25, 'fail', 0.15, 0.575,"
                        " '2026-12-01T09:00:05.123Z')"));
    });
    EXPECT_FALSE(index_names().contains("runs_by_board"));
    {
        HistoryStore migrated(location);
        EXPECT_EQ(migrated.schema_version(), current_schema_version);
        ASSERT_EQ(migrated.pin_results("run-1").size(), 1u);
        EXPECT_EQ(migrated.pin_results("run-1")[0].verdict, Verdict::fail);
        EXPECT_EQ(migrated.pin_results("run-1")[0].pin_name, "");
        migrated.write_pin(sample_run("run-1"), sample_pin(1, Verdict::pass));
        EXPECT_EQ(migrated.pin_results("run-1")[1], sample_pin(1, Verdict::pass));  // named from now on
    }
    const QStringList indexes = index_names();
    for (const char* index : {"runs_by_board", "runs_by_serial", "pin_results_by_verdict"})
        EXPECT_TRUE(indexes.contains(index)) << index << " in " << indexes.join(", ").toStdString();
    HistoryStore again(location);  // opening a current database changes nothing
    EXPECT_EQ(again.schema_version(), current_schema_version);
}

TEST_P(HistoryStoreTest, NetFlagInItsOwnColumnFromVersionFive) {
    {
        HistoryStore previous(location, 4);
        previous.write_run(sample_run("run-1"));
    }
    // A result as a program of version 4 wrote it: no net check.
    with_raw_connection([](QSqlDatabase& raw) {
        QSqlQuery insert(raw);
        ASSERT_TRUE(
            insert.exec("INSERT INTO pin_results (run_key, pin_index, score, verdict, pass_threshold,"
                        " fail_threshold, recorded_at, pin_name) VALUES ('run-1', 0, 0.05, 'pass', 0.15, 0.575,"
                        " '2026-12-01T09:00:05.123Z', 'U1.1')"));
    });
    PinResult differs = sample_pin(1, Verdict::untested);
    differs.differs_from_net = true;
    PinResult agrees = sample_pin(2, Verdict::pass);
    agrees.differs_from_net = false;
    HistoryStore migrated(location);
    EXPECT_EQ(migrated.schema_version(), 5);
    migrated.write_pin(sample_run("run-1"), differs);
    migrated.write_pin(sample_run("run-1"), agrees);
    std::vector<PinResult> pins = migrated.pin_results("run-1");
    ASSERT_EQ(pins.size(), 3u);
    EXPECT_EQ(pins[0].differs_from_net, std::nullopt);
    EXPECT_EQ(pins[0].pin_name, "U1.1");
    EXPECT_EQ(pins[1], differs);
    EXPECT_EQ(pins[2], agrees);
    // The verdicts a reader of the previous version counts are untouched by the flag.
    with_raw_connection([](QSqlDatabase& raw) {
        QSqlQuery count(raw);
        ASSERT_TRUE(count.exec("SELECT verdict, differs_from_net FROM pin_results WHERE pin_index = 1"));
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.value(0).toString(), "untested");
        EXPECT_EQ(count.value(1).toInt(), 1);
    });
    // A result sent again without a flag clears it.
    migrated.write_pin(sample_run("run-1"), sample_pin(1, Verdict::fail));
    EXPECT_EQ(migrated.pin_results("run-1")[1].differs_from_net, std::nullopt);
}

TEST_P(HistoryStoreTest, BenchesStartingTogetherCreateTheSchemaOnce) {
    std::vector<std::thread> benches;
    std::atomic<int> failures{0};
    for (int bench = 0; bench < 6; ++bench)
        benches.emplace_back([&, bench] {
            try {
                HistoryStore store(location);
                store.write_pin(sample_run(QString("run-%1").arg(bench)), sample_pin(0, Verdict::pass));
            } catch (const HistoryError& error) {
                ADD_FAILURE() << error.what();
                ++failures;
            }
        });
    for (std::thread& bench : benches) bench.join();
    EXPECT_EQ(failures, 0);
    HistoryStore store(location);
    EXPECT_EQ(store.schema_version(), current_schema_version);
    EXPECT_EQ(store.runs({}).size(), 6u);
}

TEST_P(HistoryStoreTest, NewerSchemaIsRefused) {
    { HistoryStore store(location); }
    with_raw_connection([](QSqlDatabase& raw) { QSqlQuery(raw).exec("UPDATE schema_version SET version = 99"); });
    try {
        HistoryStore store(location);
        ADD_FAILURE() << "a newer schema was opened";
    } catch (const HistoryError& error) {
        EXPECT_EQ(error.fault(), HistoryFault::schema_newer);
    }
}

TEST_P(HistoryStoreTest, IdentityIsMadeOnceWhenCreatedOrFirstMigrated) {
    QString made;
    {
        HistoryStore earlier(location, 2);
        EXPECT_TRUE(earlier.identity().isEmpty());
    }
    {
        HistoryStore migrated(location);
        made = migrated.identity();
    }
    EXPECT_EQ(made.size(), 36) << made.toStdString();
    EXPECT_EQ(HistoryStore(location).identity(), made);
    QTemporaryDir elsewhere;
    EXPECT_NE(HistoryStore(parse_history_location(elsewhere.filePath("other.sqlite"))).identity(), made);
}

TEST(HistoryStoreFile, LocalFileIsWrittenAhead) {
    QTemporaryDir folder;
    const HistoryLocation location = parse_history_location(folder.filePath("history.sqlite"));
    HistoryStore store(location);
    store.write_pin(sample_run("run-1"), sample_pin(0, Verdict::pass));
    QSqlDatabase raw = QSqlDatabase::addDatabase("QSQLITE", "wal");
    raw.setDatabaseName(location.sqlite_path);
    ASSERT_TRUE(raw.open());
    {
        QSqlQuery mode("PRAGMA journal_mode", raw);
        ASSERT_TRUE(mode.next());
        EXPECT_EQ(mode.value(0).toString(), "wal");
    }
    raw.close();
    raw = QSqlDatabase();
    QSqlDatabase::removeDatabase("wal");
}

TEST_P(HistoryStoreTest, WritingAgainReplacesAndKeepsTheEndTime) {
    HistoryStore store(location);
    RunRecord run = sample_run("run-1");
    store.write_pin(run, sample_pin(2, Verdict::fail, 0.9));
    run.ended_at = QDateTime(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);
    store.write_run(run);
    RunRecord during = sample_run("run-1", "SN-1b");  // a late pin still carries no end time
    store.write_pin(during, sample_pin(2, Verdict::pass, 0.05));
    store.write_pin(during, sample_pin(2, Verdict::pass, 0.05));

    const std::vector<PinResult> pins = store.pin_results("run-1");
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins[0].verdict, Verdict::pass);
    EXPECT_DOUBLE_EQ(*pins[0].score, 0.05);
    const std::vector<RunSummary> runs = store.runs({});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].run.serial_number, "SN-1b");
    EXPECT_EQ(runs[0].run.ended_at, run.ended_at);
    EXPECT_EQ(runs[0].passed, 1);

    PinResult unscored = sample_pin(3, Verdict::untested, std::numeric_limits<double>::quiet_NaN());
    unscored.measurement.reset();
    store.write_pin(during, unscored);
    EXPECT_FALSE(store.pin_results("run-1")[1].score);
    EXPECT_FALSE(store.pin_results("run-1")[1].measurement);
}

TEST_P(HistoryStoreTest, RecentRunsAndFailureMapOfAHandMadeHistory) {
    HistoryStore store(location);
    // Three runs of board type A (pin 1 fails twice, pin 2 once, pin 0 never)
    // and one of type B that must not count.
    const Verdict a_verdicts[3][3] = {{Verdict::pass, Verdict::fail, Verdict::suspect},
                                      {Verdict::pass, Verdict::fail, Verdict::fail},
                                      {Verdict::pass, Verdict::pass, Verdict::untested}};
    for (int r = 0; r < 3; ++r) {
        const RunRecord run = sample_run(QString("a%1").arg(r), QString("SN-%1").arg(r % 2), "hash-a", r * 10);
        for (int pin = 0; pin < 3; ++pin) store.write_pin(run, sample_pin(pin, a_verdicts[r][pin]));
    }
    store.write_pin(sample_run("b0", "SN-0", "hash-b", 50), sample_pin(0, Verdict::fail));
    store.write_run(sample_run("a-empty", "SN-9", "hash-a", 55));

    const std::vector<RunSummary> recent = store.runs({"hash-a", "", 3});
    ASSERT_EQ(recent.size(), 3u);
    EXPECT_EQ(recent[0].run.run_key, "a-empty");
    EXPECT_EQ(recent[0].passed + recent[0].failed + recent[0].suspect + recent[0].untested, 0);
    EXPECT_EQ(recent[1].run.run_key, "a2");
    EXPECT_EQ(recent[2].run.run_key, "a1");
    EXPECT_EQ(recent[2].passed, 1);
    EXPECT_EQ(recent[2].failed, 2);
    EXPECT_EQ(recent[1].untested, 1);
    EXPECT_EQ(recent[1].run, sample_run("a2", "SN-0", "hash-a", 20));

    const std::vector<RunSummary> of_serial = store.runs({"", "SN-0", 100});
    ASSERT_EQ(of_serial.size(), 3u);  // b0, a2, a0
    EXPECT_EQ(of_serial[0].run.run_key, "b0");
    EXPECT_TRUE(store.runs({"hash-a", "'; DROP TABLE runs; --", 100}).empty());

    const std::map<int, PinFailures> all = store.failure_counts({"a0", "a1", "a2", "a-empty"});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.at(0).failed, 0);
    EXPECT_EQ(all.at(0).tested, 3);
    EXPECT_EQ(all.at(1).failed, 2);
    EXPECT_EQ(all.at(2).failed, 1);
    EXPECT_EQ(all.at(2).suspect, 1);
    EXPECT_EQ(all.at(2).tested, 2);
    const std::map<int, PinFailures> last = store.failure_counts({"a2"});
    EXPECT_EQ(last.at(1).failed, 0);
    EXPECT_TRUE(store.failure_counts({}).empty());

    // More runs than one statement takes, a run named twice counted once.
    std::vector<QString> many{"a1"};
    for (int i = 0; i < 1200; ++i) many.push_back(QString("unknown-%1").arg(i));
    many.push_back("a0");
    many.push_back("a1");
    EXPECT_EQ(store.failure_counts(many).at(0).tested, 2);
    EXPECT_EQ(store.failure_counts(many).at(1).failed, 2);
}

INSTANTIATE_TEST_SUITE_P(Drivers, HistoryStoreTest, ::testing::Values(Driver::sqlite, Driver::postgresql),
                         [](const auto& driver) { return driver.param == Driver::sqlite ? "SQLite" : "PostgreSQL"; });

}  // namespace
