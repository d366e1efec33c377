// The history dock over a small hand-made history in SQLite: the runs of the
// open board type, a run's results read-only, the failure map on the board's
// markers, and the serial number and operator handed on.
#include "app/history_dock.h"

#include "history/failure_map.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "postgres_environment.h"
#include "session/run_history.h"
#include "settings/settings.h"
#include "views/board_view.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace ivora {
namespace {

using history::PinResult;
using history::RunRecord;

RunRecord run_of(const Board& board, const QString& key, const QString& serial, int hour) {
    RunRecord run;
    run.run_key = key;
    run.board_name = "psu.uzf";
    run.board_hash = history::board_type_hash(board);
    run.serial_number = serial;
    run.operator_name = "Иванова";
    run.started_at = QDateTime(QDate(2026, 12, 20), QTime(hour, 0), Qt::UTC);
    return run;
}

PinResult pin_of(int index, Verdict verdict) {
    PinResult pin;
    pin.pin_index = index;
    pin.score = verdict == Verdict::fail ? 0.9 : 0.1;
    pin.verdict = verdict;
    pin.recorded_at = QDateTime(QDate(2026, 12, 20), QTime(12, 0), Qt::UTC);
    return pin;
}

class HistoryDockTest : public ::testing::Test {
protected:
    HistoryDockTest() : location(history::parse_history_location(dir.filePath("history.sqlite"))) {
        history::HistoryStore store(location);
        // Pin 1 fails in both runs of this board, pin 2 only in the older one.
        const RunRecord older = run_of(board, "older", "SN-1", 9), newer = run_of(board, "newer", "SN-2", 10);
        for (const auto& [index, verdict] : {std::pair{0, Verdict::pass}, {1, Verdict::fail}, {2, Verdict::fail}}) {
            store.write_pin(older, pin_of(index, verdict));
        }
        for (const auto& [index, verdict] : {std::pair{0, Verdict::suspect}, {1, Verdict::fail}}) {
            store.write_pin(newer, pin_of(index, verdict));
        }
        store.write_pin(run_of(Board({Element({Pin(7, 7)})}), "other board", "SN-9", 11), pin_of(0, Verdict::fail));
        markers.set_board(board);
    }

    void show_board() {
        bench.set_board(board, "/boards/psu.uzf");
        dock.show_board(board, markers.workspace());
        settle();
    }

    void settle() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !browser.busy(); }, 20000));
    }

    GraphicsManualPinItem* marker(int number) {
        for (QGraphicsItem* item : markers.workspace()->scene()->items()) {
            auto* pin = dynamic_cast<GraphicsManualPinItem*>(item);
            if (pin && pin->number() == number) return pin;
        }
        return nullptr;
    }

    QTemporaryDir dir;
    history::HistoryLocation location;
    const Board board{{Element({Pin(10, 10), Pin(20, 10)}), Element({Pin(30, 10), Pin(40, 10)})}};
    history::HistoryRecorder recorder{location, QString()};
    RunHistory bench{recorder};
    history::RunBrowserThread browser{location};
    BoardWidget markers;
    HistoryDock dock{bench, browser};
};

TEST_F(HistoryDockTest, ListsTheRunsOfTheBoardTypeAndShowsOneReadOnly) {
    show_board();
    QTableWidget& runs = *dock.runs_table();
    ASSERT_EQ(runs.rowCount(), 2);
    EXPECT_EQ(runs.item(0, 0)->text(), "SN-2");  // newest first
    EXPECT_EQ(runs.item(0, 2)->text(), "Иванова");
    const std::map<int, QString> counts_of_newer{{3, "0"}, {4, "1"}, {5, "1"}};
    for (const auto& [column, count] : counts_of_newer) EXPECT_EQ(runs.item(0, column)->text(), count) << column;
    EXPECT_EQ(runs.item(1, 5)->text(), "2");

    emit runs.cellClicked(1, 0);
    settle();
    QTableWidget& results = *dock.results_table();
    ASSERT_EQ(results.rowCount(), 3);
    EXPECT_EQ(results.item(2, 0)->text(), "2");
    EXPECT_EQ(results.item(2, 2)->text(), "90 %");
    EXPECT_EQ(results.editTriggers(), QAbstractItemView::NoEditTriggers);
}

TEST_F(HistoryDockTest, FailureMapColoursMarkersOverTheSelectedRuns) {
    show_board();
    dock.failure_map_toggle()->setChecked(true);
    settle();
    // No selection counts every run listed.
    EXPECT_EQ(marker(1)->fill(), history::failure_colour({2, 0, 2}));
    EXPECT_EQ(marker(2)->fill(), history::failure_colour({1, 0, 1}));
    EXPECT_EQ(marker(0)->fill(), history::failure_colour({0, 0, 2}));
    EXPECT_EQ(marker(3)->fill(), history::failure_colour({}));
    EXPECT_EQ(marker(1)->toolTip(), "Точка 1 (#1.2): отказов 2 из 2");
    EXPECT_EQ(dock.legend()->text(), "отказов из 2 прогонов");
    EXPECT_FALSE(dock.legend()->isHidden());
    EXPECT_EQ(marker(3)->toolTip(), "Точка 3 (#2.2): нет результатов");

    dock.runs_table()->selectRow(0);  // the newer run alone, which did not test pin 2
    settle();
    EXPECT_EQ(marker(2)->fill(), history::failure_colour({}));
    EXPECT_EQ(marker(1)->toolTip(), "Точка 1 (#1.2): отказов 1 из 1");

    const QColor plain = marker(1)->fill();
    QSignalSpy hidden(&dock, &HistoryDock::failure_map_hidden);
    dock.failure_map_toggle()->setChecked(false);
    EXPECT_EQ(hidden.count(), 1);  // the verdict colours may come back
    EXPECT_NE(marker(1)->fill(), plain);
    EXPECT_EQ(marker(1)->fill(), marker(3)->fill());
    EXPECT_TRUE(marker(1)->toolTip().isEmpty());
}

TEST_F(HistoryDockTest, AnotherBoardOpenedMeanwhileGetsOnlyItsOwnRuns) {
    show_board();
    dock.failure_map_toggle()->setChecked(true);
    emit dock.runs_table()->cellClicked(0, 0);
    const Board other({Element({Pin(7, 7)})});
    bench.set_board(other, "/boards/other.uzf");
    dock.show_board(other, markers.workspace());  // before the answers for the first board came
    settle();
    ASSERT_EQ(dock.runs_table()->rowCount(), 1);
    EXPECT_EQ(dock.runs_table()->item(0, 0)->text(), "SN-9");
    EXPECT_EQ(dock.results_table()->rowCount(), 0);
    EXPECT_FALSE(dock.failure_map_toggle()->isChecked()) << "a board opened starts without the failure map";
    EXPECT_TRUE(dock.legend()->isHidden());
    EXPECT_TRUE(marker(0)->toolTip().isEmpty());
}

TEST_F(HistoryDockTest, StaysUsableAndSaysSoWhileTheHistoryIsSlow) {
    {
        // Another program holding the file alone (readers too, unlike a
        // writer's lock in WAL mode) keeps the dock's reader waiting.
        QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "lock holder");
        holder.setDatabaseName(location.sqlite_path);
        ASSERT_TRUE(holder.open());
        ASSERT_TRUE(QSqlQuery(holder).exec("PRAGMA locking_mode = EXCLUSIVE"));
        ASSERT_TRUE(QSqlQuery(holder).exec("BEGIN EXCLUSIVE"));
        ASSERT_TRUE(QSqlQuery(holder).exec("DELETE FROM runs WHERE run_key = 'none'"));
        bench.set_board(board, "/boards/psu.uzf");
        dock.show_board(board, markers.workspace());
        EXPECT_TRUE(QTest::qWaitFor([this] { return !dock.loading_label()->isHidden(); }, 5000));
        QSignalSpy entered(&dock, &HistoryDock::serial_entered);
        dock.serial_field()->setText("SN-5");
        emit dock.serial_field()->returnPressed();
        EXPECT_EQ(entered.count(), 1);
        EXPECT_EQ(dock.runs_table()->rowCount(), 0);
        QSqlQuery(holder).exec("ROLLBACK");
        holder.close();
    }
    QSqlDatabase::removeDatabase("lock holder");
    settle();
    EXPECT_TRUE(dock.loading_label()->isHidden());
    EXPECT_EQ(dock.runs_table()->rowCount(), 2);
}

TEST_F(HistoryDockTest, ASerialIsHandedOnWithItsReturnAndOperatorsReachTheBench) {
    show_board();
    bench.set_serial_number("SN-1");
    dock.show_unit();
    QSignalSpy entered(&dock, &HistoryDock::serial_entered);
    dock.serial_field()->setText("  SN-77 ");
    emit dock.serial_field()->editingFinished();
    EXPECT_EQ(entered.count(), 0);
    EXPECT_EQ(dock.serial_field()->text(), "SN-1") << "left unconfirmed: the run's serial number again";
    dock.serial_field()->setText("  SN-77 ");
    emit dock.serial_field()->returnPressed();
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered[0][0].toString(), "  SN-77 ");

    QSignalSpy operators(&dock, &HistoryDock::operator_changed);
    dock.set_operator_name(" Петров ");
    dock.set_operator_name("Петров");
    EXPECT_EQ(bench.operator_name(), "Петров");
    EXPECT_EQ(operators.count(), 1);
}

TEST_F(HistoryDockTest, SettingsFilesCarryTheOperatorAndTheHistoryInUse) {
    dock.set_operator_name("Петров");
    Settings saved;
    dock.store_in(saved);
    EXPECT_EQ(saved.operator_name, "Петров");
    EXPECT_EQ(saved.history_url(), location.shown_form());  // not the default history

    Settings loaded;
    loaded.operator_name = "Иванова";
    loaded.set_history_url(location.shown_form());
    dock.take_from(loaded);
    EXPECT_EQ(bench.operator_name(), "Иванова");
    EXPECT_TRUE(dock.note()->isHidden());

    loaded.set_history_url("postgresql://bench@db.shop/history");
    dock.take_from(loaded);
    EXPECT_FALSE(dock.note()->isHidden());
    EXPECT_TRUE(dock.note()->text().contains("--history postgresql://bench@db.shop/history"));
}

TEST(HistoryDockPassword, LeftOutOfTheSettingsFileAndSaid) {
    QTemporaryDir dir;
    const auto server = history::parse_history_location("postgresql://bench:s3cret@db.shop/history");
    history::HistoryRecorder recorder(history::parse_history_location(dir.filePath("h.sqlite")), QString());
    RunHistory bench(recorder);
    history::RunBrowserThread browser(server);  // asked nothing here: no server is reached
    HistoryDock dock(bench, browser);
    Settings saved;
    dock.store_in(saved);
    EXPECT_EQ(saved.history_url(), "postgresql://bench@db.shop/history");
    EXPECT_FALSE(dock.note()->isHidden());
    EXPECT_TRUE(dock.note()->text().contains("PGPASSWORD"));
}

TEST_F(HistoryDockTest, ReadsAgainWhileShownAndWhenTheWindowIsActivated) {
    show_board();
    ASSERT_EQ(dock.runs_table()->rowCount(), 2);
    EXPECT_FALSE(dock.refresh_timer().isActive());  // not shown yet
    dock.show();
    EXPECT_TRUE(dock.refresh_timer().isActive());
    EXPECT_EQ(dock.refresh_timer().interval(), HistoryDock::refresh_interval_ms);
    // Another bench records a run of this board meanwhile.
    history::HistoryStore(location).write_pin(run_of(board, "elsewhere", "SN-3", 12), pin_of(0, Verdict::pass));
    QApplication::setActiveWindow(&dock);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dock.runs_table()->rowCount() == 3; }, 20000));
    EXPECT_EQ(dock.runs_table()->item(0, 0)->text(), "SN-3");
    dock.hide();
    EXPECT_FALSE(dock.refresh_timer().isActive());
}

TEST(HistoryDockServer, ReadsAgainAfterTheServerRestarted) {
    using history::PostgresEnvironment;
    using history::ScratchPostgres;
    IVORA_REQUIRE_POSTGRES();
    ScratchPostgres& server = *PostgresEnvironment::server();
    const history::HistoryLocation location = history::parse_history_location(server.create_database("dock"));
    const Board board({Element({Pin(1, 1)})});
    history::HistoryStore(location).write_pin(run_of(board, "first", "SN-1", 9), pin_of(0, Verdict::fail));
    QTemporaryDir dir;
    history::HistoryRecorder recorder(location, QString());
    RunHistory bench(recorder);
    history::RunBrowserThread browser(location);
    HistoryDock dock(bench, browser);
    BoardWidget markers;
    markers.set_board(board);
    bench.set_board(board, "/boards/a.uzf");
    dock.show_board(board, markers.workspace());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dock.runs_table()->rowCount() == 1; }, 20000));

    server.stop();
    server.start();  // the dock's connection died with the server
    history::HistoryStore(location).write_pin(run_of(board, "second", "SN-2", 10), pin_of(0, Verdict::pass));
    dock.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.busy(); }, 20000));
    EXPECT_TRUE(dock.problem_label()->isHidden()) << dock.problem_label()->text().toStdString();
    EXPECT_EQ(dock.runs_table()->rowCount(), 2);
}

TEST(HistoryDockUnreachable, SaysWhyOnceAndKeepsNoOldRuns) {
    QTemporaryDir dir;
    history::HistoryRecorder recorder(history::parse_history_location(dir.filePath("h.sqlite")), QString());
    RunHistory bench(recorder);
    // Nothing listens on port 1: the connection is refused.
    history::RunBrowserThread browser(history::parse_history_location("postgresql://bench@127.0.0.1:1/history"));
    HistoryDock dock(bench, browser);
    const Board board({Element({Pin(1, 1)})});
    BoardWidget markers;
    markers.set_board(board);
    bench.set_board(board, "/boards/a.uzf");
    dock.show_board(board, markers.workspace());
    dock.refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !browser.busy(); }, 20000));

    EXPECT_TRUE(dock.loading_label()->isHidden());
    EXPECT_FALSE(dock.problem_label()->isHidden());
    EXPECT_EQ(dock.problem_label()->text(),
              "Нет связи с сервером истории postgresql://bench@127.0.0.1:1/history: он не отвечает или не "
              "принимает подключение.");
    EXPECT_FALSE(dock.problem_label()->toolTip().isEmpty());  // the driver's own words
    EXPECT_EQ(dock.runs_table()->rowCount(), 0);
}

TEST(HistoryWaiting, ShownOnlyWhileResultsWaitAndAlarmingWithAReason) {
    HistoryWaitingLabel label;
    history::HistoryBacklog backlog;
    backlog.server = true;
    backlog.waiting = 3;
    label.show_backlog(backlog);
    EXPECT_FALSE(label.isHidden());
    EXPECT_EQ(label.text(), "история: ждут записи 3");
    EXPECT_TRUE(label.styleSheet().isEmpty());
    backlog.fault = history::HistoryFault::unreachable;
    label.show_backlog(backlog);
    EXPECT_EQ(label.text(), "история: ждут записи 3 (сервер недоступен)");
    EXPECT_FALSE(label.styleSheet().isEmpty());
    backlog.waiting = 0;
    label.show_backlog(backlog);
    EXPECT_TRUE(label.isHidden());
}

}  // namespace
}  // namespace ivora
