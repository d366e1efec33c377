// History locations from URLs, record JSON forms (the local queue's format)
// and the board type hash.
#include "history/history_location.h"
#include "history/history_records.h"
#include "history_fixtures.h"

#include <gtest/gtest.h>

using namespace ivora;
using namespace ivora::history;

TEST(HistoryLocation, ServerUrls) {
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* user;
        const char* password;
        const char* database;
    };
    const Case cases[] = {
        {"postgresql://tester@db.shop.local/ivora", "db.shop.local", -1, "tester", "", "ivora"},
        {"postgres://tester:s%40cret@10.0.0.5:5433/boards", "10.0.0.5", 5433, "tester", "s@cret", "boards"},
        {"postgresql://tester@/ivora?host=/run/pg%20sock", "/run/pg sock", -1, "tester", "", "ivora"},
        {"  postgresql://a@h/db%27;drop  ", "h", -1, "a", "", "db';drop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const HistoryLocation location = parse_history_location(c.url);
        EXPECT_TRUE(location.is_server());
        EXPECT_EQ(location.host, c.host);
        EXPECT_EQ(location.port, c.port);
        EXPECT_EQ(location.user, c.user);
        EXPECT_EQ(location.password, c.password);
        EXPECT_EQ(location.database, c.database);
        EXPECT_EQ(parse_history_location(location.shown_form()).database, c.database);
    }
}

TEST(HistoryLocation, ShownFormNeverCarriesThePassword) {
    const HistoryLocation location = parse_history_location("postgresql://tester:hunter2@db:5433/ivora");
    EXPECT_EQ(location.shown_form(), "postgresql://tester@db:5433/ivora");
    const HistoryLocation socket = parse_history_location("postgresql://tester:hunter2@/ivora?host=/tmp/s");
    EXPECT_EQ(socket.shown_form(), "postgresql://tester@/ivora?host=/tmp/s");
    try {
        parse_history_location("postgresql://tester:hunter2@db/ivora?application_name=x");
        FAIL() << "an unknown option was accepted";
    } catch (const ValueError& error) {
        EXPECT_EQ(std::string(error.what()).find("hunter2"), std::string::npos) << error.what();
    }
}

TEST(HistoryLocation, FilesAndRefusals) {
    EXPECT_FALSE(parse_history_location("sqlite:///var/tmp/h.db").is_server());
    EXPECT_EQ(parse_history_location("sqlite:///var/tmp/h.db").sqlite_path, "/var/tmp/h.db");
    EXPECT_EQ(parse_history_location("/var/tmp/../tmp/h.db").sqlite_path, "/var/tmp/h.db");
    for (const char* bad :
         {"", "mysql://u@h/db", "postgresql://u@h/", "postgresql://u@h/a/b", "postgresql://u@h:x/db", "sqlite://"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse_history_location(bad), ValueError);
    }
}

TEST(HistoryRecords, JsonFormsRoundTrip) {
    RunRecord run = history::testing::sample_run("k1");
    EXPECT_EQ(RunRecord::create_from_json(run.to_json()), run);
    run.ended_at = QDateTime(QDate(2026, 12, 1), QTime(10, 0, 0, 7), Qt::UTC);
    EXPECT_EQ(RunRecord::create_from_json(parse_json(dump_json(run.to_json(), -1))), run);

    const PinResult measured = history::testing::sample_pin(3, Verdict::suspect);
    EXPECT_EQ(PinResult::create_from_json(parse_json(dump_json(measured.to_json(), -1))), measured);
    PinResult bare = history::testing::sample_pin(0, Verdict::untested, std::nullopt);
    bare.measurement.reset();
    const PinResult back = PinResult::create_from_json(bare.to_json());
    EXPECT_FALSE(back.score);
    EXPECT_FALSE(back.measurement);
    EXPECT_EQ(back.verdict, Verdict::untested);
    EXPECT_FALSE(bare.to_json().contains("differs_from_net"));  // queued by an older program: no key
    for (const bool differs : {true, false}) {
        bare.differs_from_net = differs;
        EXPECT_EQ(PinResult::create_from_json(parse_json(dump_json(bare.to_json(), -1))), bare);
    }

    Json unknown = measured.to_json();
    unknown["verdict"] = "maybe";
    EXPECT_THROW(PinResult::create_from_json(unknown), ValueError);
}

TEST(HistoryRecords, BoardTypeHashFollowsPinsAndReferencesOnly) {
    const MeasurementSettings settings(100000, 475.0, 5.0, 100);
    const Measurement reference(settings, IVCurve({0.001, -0.001}, {1.0, -1.0}), std::nullopt, std::nullopt, true);
    const Board board({Element({Pin(10, 20, {reference}), Pin(30, 40)}, std::string("U1"))});
    const QString hash = board_type_hash(board);
    EXPECT_EQ(hash.size(), 64);

    Board renamed = board;
    renamed.elements[0].name = "U7";
    renamed.elements[0].pins[1].comment = "пайка";
    renamed.elements[0].pins[1].measurements.push_back(
        Measurement(settings, IVCurve({0.002, -0.002}, {1.0, -1.0}), std::nullopt, std::nullopt, false));
    EXPECT_EQ(board_type_hash(renamed), hash);

    Board moved = board;
    moved.elements[0].pins[1].x = 31;
    EXPECT_NE(board_type_hash(moved), hash);
    Board other_reference = board;
    other_reference.elements[0].pins[0].measurements[0].ivc.currents[0] = 0.0011;
    EXPECT_NE(board_type_hash(other_reference), hash);
    Board split({Element({Pin(10, 20, {reference})}), Element({Pin(30, 40)})});
    EXPECT_NE(board_type_hash(split), hash);
}

// Runs in a history are found by this hash, so it must not change between
// versions of the program: these are the values earlier versions stored.
TEST(HistoryRecords, BoardTypeHashKeepsItsValues) {
    const MeasurementSettings settings(100000, 475.0, 5.0, 100);
    const Measurement reference(settings, IVCurve({0.001, -0.001}, {1.0, -1.0}), std::nullopt, std::nullopt, true);
    const Board board({Element({Pin(10, 20, {reference}), Pin(30.5, 40)}), Element(), Element({Pin(1, 2)})});
    EXPECT_EQ(board_type_hash(board).toStdString(), "9a2e9f25ef491399ed395d52cac19868fa396e72479f41598b48d573974ab379");
    EXPECT_EQ(board_type_hash(Board()).toStdString(),
              "4f53cda18c2baa0c0354bb5f9a3ecbe5ed12ab4d8e11ba873c2f11161202b945");
}
