// ivora-board history run as the user does: listing, CSV, the failure map
// picture and the exit statuses, on a SQLite file and on a PostgreSQL server.
#include "history/failure_map.h"
#include "history/history_store.h"
#include "history/result_journal.h"
#include "history_fixtures.h"
#include "model/ufiv.h"
#include "postgres_environment.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace ivora;
using namespace ivora::history;
using ivora::history::testing::sample_pin;
using ivora::history::testing::sample_run;

namespace {

struct ToolRun {
    int status;
    QString out;
    QString err;
};

ToolRun run_history(const QStringList& arguments) {
    QProcess process;
    process.start(QDir::current().absoluteFilePath("ivora-board"), QStringList{"history"} + arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

// A three-pin board with a photo, and a history of it: pin 1 failed in both
// runs, pin 2 in one, pin 0 never; one run of another board type beside them.
class HistoryCommand : public ::testing::Test {
protected:
    void SetUp() override {
        QImage photo(200, 100, QImage::Format_RGB32);
        photo.fill(Qt::white);
        board = Board({Element({Pin(20, 50), Pin(100, 50), Pin(180, 50)}, std::string("U1"))}, photo);
        board_path = folder.filePath("board.uzf");
        save_board_to_ufiv(board_path.toStdString(), board);
        db_path = folder.filePath("history.sqlite");
        fill(parse_history_location(db_path));
    }

    void fill(const HistoryLocation& location) {
        HistoryStore store(location);
        const QString hash = board_type_hash(board);
        const Verdict verdicts[2][3] = {{Verdict::pass, Verdict::fail, Verdict::fail},
                                        {Verdict::pass, Verdict::fail, Verdict::pass}};
        // Run 0 is of a plan with nets, where pin 2 differed from its net.
        for (int r = 0; r < 2; ++r) {
            const RunRecord run = sample_run(QString("run-%1").arg(r), QString("=SN-%1").arg(r), hash, r);
            for (int pin = 0; pin < 3; ++pin) {
                PinResult result = sample_pin(pin, verdicts[r][pin]);
                if (r == 0) result.differs_from_net = pin == 2;
                store.write_pin(run, result);
            }
        }
        store.write_pin(sample_run("other", "=SN-0", "hash-b", 5), sample_pin(0, Verdict::fail));
    }

    QTemporaryDir folder;
    Board board;
    QString board_path;
    QString db_path;
};

// The listing's "differs" column, under its header: one pin of run 0
// differed from its net; run 1 and the other board had no nets.
void check_listing(const QString& out) {
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    const auto header =
        std::find_if(lines.begin(), lines.end(), [](const QString& line) { return line.startsWith("started"); });
    ASSERT_NE(header, lines.end()) << out.toStdString();
    const int end = header->indexOf("differs") + int(std::strlen("differs"));
    ASSERT_GT(end, 0);
    auto differs_cell = [&](const QString& run_key) {
        for (const QString& line : lines)
            if (line.endsWith(", " + run_key)) return line.left(end).section(' ', -1);
        return QString("no line");
    };
    EXPECT_EQ(differs_cell("run-0"), "1") << out.toStdString();
    EXPECT_EQ(differs_cell("run-1"), "-");
    EXPECT_EQ(differs_cell("other"), "-");
}

TEST_F(HistoryCommand, ListsAndExportsTheRunsOfABoardType) {
    ToolRun run = run_history({"--db", db_path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out.count("\n"), 1 + 3);  // header and three runs
    check_listing(run.out);

    run = run_history({"--db", "sqlite://" + db_path, "--board", board_path, "--serial=" + QString("=SN-0"), "--csv",
                       folder.filePath("out.csv")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith("Board type " + board_type_hash(board)));
    EXPECT_TRUE(run.out.contains("run-0"));
    EXPECT_FALSE(run.out.contains("other"));
    QFile csv(folder.filePath("out.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1 + 3);
    EXPECT_TRUE(lines[0].startsWith("run_key,board_name,board_hash,serial_number"));
    EXPECT_TRUE(lines[2].startsWith("run-0,board.uzf," + board_type_hash(board) + ",'=SN-0,"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[0].endsWith(",recorded_at,name,differs_from_net"));
    EXPECT_TRUE(lines[2].endsWith(",1,0.25,fail,0.15,0.575,2026-12-01T09:00:05.123Z,U1.2,false"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].endsWith(",U1.3,true")) << lines[3].toStdString();

    csv.close();
    run = run_history({"--db", db_path, "--serial", "=SN-1", "--csv", folder.filePath("out.csv")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts).at(1).endsWith(",U1.1,"))
        << "a pin on no net: the cell stays empty";
}

TEST_F(HistoryCommand, FailureMapColoursPinsByHowOftenTheyFailed) {
    const QString map = folder.filePath("map.png");
    const ToolRun run = run_history({"--db", db_path, "--board", board_path, "--failure-map", map});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QImage picture(map);
    ASSERT_GT(picture.width(), 200) << "the legend and the list beside the photo";
    ASSERT_GE(picture.height(), 100);
    EXPECT_EQ(picture.pixelColor(20, 50), failure_colour({0, 0, 2}));
    EXPECT_EQ(picture.pixelColor(100, 50), failure_colour({2, 0, 2}));
    EXPECT_EQ(picture.pixelColor(180, 50), failure_colour({1, 0, 2}));
    EXPECT_NE(picture.pixelColor(180, 50), picture.pixelColor(20, 50));
}

TEST_F(HistoryCommand, ExitStatuses) {
    struct Case {
        QStringList arguments;
        int status;
    };
    const QString missing = folder.filePath("missing.sqlite");
    const Case cases[] = {
        {{}, 2},
        {{"--board", board_path}, 2},
        {{"--db", db_path, "--failure-map", "x.png"}, 2},
        {{"--db", db_path, "--colour", "red"}, 2},
        {{"--db", db_path, "--db", db_path}, 2},
        {{"--db", db_path, "--limit", "0"}, 2},
        {{"--db", "mysql://u@h/db"}, 2},
        {{"--db", db_path, "--serial"}, 2},
        {{"--db", missing}, 1},
        {{"--db", db_path, "--board", folder.filePath("nothing.uzf")}, 1},
        {{"--db", db_path, "--csv", folder.filePath("no/such/folder/out.csv")}, 1},
        {{"--db", db_path, "--serial", "nobody"}, 0},
        {{"--pending", "--db", db_path}, 2},
        {{"--db", db_path, "--send-to", db_path}, 2},
        {{"--pending", "--journal", missing}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ToolRun run = run_history(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        if (c.status == 2) {
            EXPECT_TRUE(run.err.contains("usage: ivora-board history"));
        }
    }
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(HistoryCommand, PendingResultsAreListedByTargetAndMovedOnlyWhenAsked) {
    const QString journal_path = folder.filePath("journal.sqlite");
    const QString elsewhere = folder.filePath("elsewhere.sqlite");
    {
        ResultJournal journal(journal_path);
        journal.push({0,
                      {"4c1d-away", "postgresql://bench@db.shop/history"},
                      sample_run("run-away"),
                      sample_pin(3, Verdict::fail)});
        journal.push({0, {QString(), "/mnt/share/history.sqlite"}, sample_run("run-share"), std::nullopt});
    }
    ToolRun run = run_history({"--pending", "--journal", journal_path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("1 result(s) for postgresql://bench@db.shop/history (database 4c1d-away)"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("1 result(s) for /mnt/share/history.sqlite (not reached yet)"));
    EXPECT_TRUE(run.out.contains("run-away") && run.out.contains("pin 3 fail"));
    EXPECT_EQ(ResultJournal(journal_path).all().size(), 2u);  // listing moves nothing

    run = run_history({"--pending", "--journal", journal_path, "--send-to", elsewhere});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("Sent 2 result(s) to " + elsewhere));
    EXPECT_TRUE(ResultJournal(journal_path).all().empty());
    HistoryStore store(parse_history_location(elsewhere));
    EXPECT_EQ(store.runs({}).size(), 2u);
    EXPECT_EQ(store.pin_results("run-away").size(), 1u);
}

TEST_F(HistoryCommand, ServerHistoryWithAPasswordThatIsNeverShown) {
    IVORA_REQUIRE_POSTGRES();
    const QString url = PostgresEnvironment::server()->create_database("command");
    fill(parse_history_location(url));
    const QString with_password = QString(url).replace("ivora@", "ivora:Pa55word@");
    ToolRun run = run_history({"--db", with_password, "--board", board_path});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("run-1"));
    run = run_history({"--db", with_password});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    check_listing(run.out);

    run = run_history({"--db", QString(with_password).replace("/command?", "/absent?")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("absent")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Pa55word") || run.out.contains("Pa55word")) << run.err.toStdString();
}

}  // namespace
