// ivora-board compare, report and the result columns of export-csv, run as
// processes on boards scored with the real comparison library.
#include "measurement/test_run.h"
#include "model/pin_names.h"
#include "model/ufiv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace ivora;

namespace {

constexpr double pi = 3.14159265358979323846;
const MeasurementSettings settings(10000, 475.0, 5.0, 100);

IVCurve resistor(double ohms) {
    std::vector<double> voltages, currents;
    for (int k = 0; k < 100; ++k) {
        const double probe = 5.0 * std::sin(2 * pi * k / 100);
        currents.push_back(probe / (ohms + 475.0));
        voltages.push_back(currents.back() * ohms);
    }
    return IVCurve(currents, voltages);
}

Measurement reference(double ohms) {
    return Measurement(settings, resistor(ohms), std::nullopt, std::nullopt, true);
}

Measurement recorded(double ohms) {
    Measurement measurement(settings, resistor(ohms), std::nullopt, std::nullopt, false);
    measurement.recorded_at = "2026-12-24T10:00:00Z";
    measurement.recorded_with = "virtual";
    return measurement;
}

// Three pins of 100 ohm; the tested board has their curves, the last one open.
Board reference_board() {
    return Board({Element({Pin(10, 10, {reference(100)}), Pin(20, 10, {reference(100)})}, std::string("R1")),
                  Element({Pin(30, 10, {reference(100)})}, std::string("R2"))});
}

Board tested_board(double last_ohms) {
    Board board = reference_board();
    const double ohms[] = {100, 100, last_ohms};
    int index = 0;
    for (Element& element : board.elements)
        for (Pin& pin : element.pins) set_test_result(pin, recorded(ohms[index++]));
    return board;
}

struct ToolRun {
    int status;
    QString out;
    QString err;
};

ToolRun ivora_board(const QStringList& arguments) {
    QProcess process;
    process.start(QDir::current().absoluteFilePath("ivora-board"), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

class ResultTools : public ::testing::Test {
protected:
    QString save(const QString& name, const Board& board) {
        return QString::fromStdString(save_board_to_ufiv(dir.filePath(name).toStdString(), board));
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(ResultTools, CompareExitStatusSaysWhetherEveryPinPasses) {
    const QString plan = save("plan", reference_board());
    const QString good = save("good", tested_board(100));
    const QString open = save("open", tested_board(1e7));

    ToolRun run = ivora_board({"compare", plan, good});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("R2.1")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("pass 3, suspect 0, fail 0, untested 0")) << run.out.toStdString();

    run = ivora_board({"compare", plan, open});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("2     R2.1            100.0 %   fail")) << run.out.toStdString();

    // A plan compared with itself judges its references, which pass.
    EXPECT_EQ(ivora_board({"compare", plan, plan}).status, 0);
    // A walked board whose last pin was never recorded: that pin is untested,
    // not judged by the plan's copy of its reference.
    Board walked = tested_board(100);
    set_test_result(walked.elements[1].pins[0], std::nullopt);
    run = ivora_board({"compare", plan, save("walked", walked)});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("2     R2.1            -         untested")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("pass 2, suspect 0, fail 0, untested 1")) << run.out.toStdString();
    // An open pin is as unlike as curves get: no threshold lets it pass.
    EXPECT_EQ(ivora_board({"compare", plan, open, "--threshold=100%"}).status, 1);
}

TEST_F(ResultTools, CompareMarksAPinThatDiffersFromItsNet) {
    const auto on_one_net = [](Board board) {
        for (Element& element : board.elements)
            for (Pin& pin : element.pins) pin.net = "N1";
        return board;
    };
    const QString plan = save("plan", on_one_net(reference_board()));
    ToolRun run = ivora_board({"compare", plan, save("good", on_one_net(tested_board(100)))});
    EXPECT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.endsWith("pass 3, suspect 0, fail 0, untested 0\ndiffers from its net 0\n"))
        << run.out.toStdString();

    run = ivora_board({"compare", plan, save("open", on_one_net(tested_board(1e7)))});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains("2     R2.1            100.0 %   fail      differs from its net N1\n"))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("1     R1.2            0.0 %     pass\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("untested 0\ndiffers from its net 1\n")) << run.out.toStdString();

    // Without nets the table is as it always was.
    run = ivora_board({"compare", save("plain", reference_board()), save("plain-open", tested_board(1e7))});
    EXPECT_FALSE(run.out.contains("differs")) << run.out.toStdString();
}

// An open pin at 12 V read 4 % higher and 2 % of full scale up: what two
// units may differ by, but not what one unit's curves may.
TEST_F(ResultTools, CompareTakesOneChannelOrTwoFromTheRecordsUnlessTold) {
    const MeasurementSettings high(10000, 4750.0, 12.0, 100);
    auto open_pin = [&](double gain, double offset, bool is_reference, const std::string& unit) {
        std::vector<double> voltages, currents(100, 0.0);
        for (int k = 0; k < 100; ++k) voltages.push_back(gain * 12.0 * std::sin(2 * pi * k / 100) + offset * 12.0);
        Measurement measurement(high, IVCurve(currents, voltages), std::nullopt, std::nullopt, is_reference);
        measurement.recorded_with = unit;
        if (!is_reference) measurement.recorded_at = "2026-12-24T10:00:00Z";
        return measurement;
    };
    const std::string unit = "Kelt K10, serial 5, firmware 1.2.7";
    const QString plan = save("plan", Board({Element({Pin(10, 10, {open_pin(1.0, 0.0, true, unit)})})}));
    auto tested = [&](const QString& name, const std::string& recorded_with) {
        Board board({Element({Pin(10, 10, {open_pin(1.0, 0.0, true, unit)})})});
        set_test_result(board.elements[0].pins[0], open_pin(1.04, 0.02, false, recorded_with));
        return save(name, board);
    };
    const QString same = tested("same", "Kelt K10, serial 5, firmware 1.3.0");
    const QString other = tested("other", "Kelt K10, serial 6, firmware 1.2.7");
    const QString older = tested("older", "Kelt K10, firmware 1.2.7");
    const std::vector<std::pair<QStringList, int>> cases = {
        {{"compare", plan, same}, 1},
        {{"compare", plan, other}, 0},
        {{"compare", plan, older}, 0},  // no serial: which unit is not known
        {{"compare", plan, other, "--channels=same"}, 1},
        {{"compare", plan, same, "--channels", "different"}, 0},
        {{"compare", plan, same, "--channels=auto"}, 1},
    };
    for (const auto& [arguments, status] : cases) {
        const ToolRun run = ivora_board(arguments);
        EXPECT_EQ(run.status, status) << arguments.join(' ').toStdString() << "\n" << run.out.toStdString();
    }
}

TEST_F(ResultTools, CompareRefusesDifferentPlansAndBadUsage) {
    const QString plan = save("plan", reference_board());
    Board fewer = tested_board(100);
    fewer.elements[1].pins.clear();
    Board moved = tested_board(100);
    moved.elements[0].pins[1].x = 21;

    ToolRun run = ivora_board({"compare", plan, save("fewer", fewer)});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("pin 2 at (30.0, 10.0) is only in REFERENCE; REFERENCE has 3 pins, TESTED 2"))
        << run.err.toStdString();
    Board first_gone = tested_board(100);  // the pins after it move up
    first_gone.elements[0].pins.erase(first_gone.elements[0].pins.begin());
    run = ivora_board({"compare", plan, save("first_gone", first_gone)});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(
        run.err.contains("pin 0 is at (10.0, 10.0) in REFERENCE and at (20.0, 10.0) in TESTED; "
                         "REFERENCE has 3 pins, TESTED 2"))
        << run.err.toStdString();
    run = ivora_board({"compare", plan, save("moved", moved)});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.contains("pin 1 is at (20.0, 10.0) in REFERENCE and at (21.0, 10.0) in TESTED"))
        << run.err.toStdString();

    const QStringList usage_errors[] = {
        {"compare", plan},
        {"compare", plan, plan, "--threshold", "150"},
        {"compare", plan, plan, "--threshold"},
        {"compare", plan, plan, "--out", "x.html"},
        {"compare", plan, dir.filePath("missing.uzf")},
        {"compare", plan, plan, "--channels=both"},
        {"info", plan, "--channels=same"},
    };
    for (const QStringList& arguments : usage_errors)
        EXPECT_EQ(ivora_board(arguments).status, 2) << arguments.join(' ').toStdString();
    for (const char* command : {"compare", "report"}) {
        run = ivora_board({command, "--help"});
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.startsWith(QString("usage: ivora-board ") + command)) << command;
    }
}

// R1 with its second pin named "B", then an element without a name: the
// names of the model function, in the report, the CSV and compare's table.
TEST_F(ResultTools, EveryOutputNamesAPinAlike) {
    Board board = tested_board(100);
    board.elements[0].pins[1].name = "B";
    board.elements[1].name.reset();
    board.elements[1].pins.push_back(board.elements[1].pins[0]);
    board.elements[1].pins.back().x = 40;
    const QString path = save("named", board);
    const char* const names[] = {"R1.1", "R1.B", "#2.1", "#2.2"};
    for (std::size_t number = 0; number < 4; ++number) EXPECT_EQ(pin_display_name(board, number), names[number]);

    ToolRun run = ivora_board({"compare", path, path});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    QStringList compared;
    for (const QString& line : run.out.split('\n').mid(1, 4))
        compared << line.section(' ', 1, -1).trimmed().section(' ', 0, 0);
    EXPECT_EQ(compared, QStringList({"R1.1", "R1.B", "#2.1", "#2.2"})) << run.out.toStdString();

    ASSERT_EQ(ivora_board({"export-csv", path, dir.filePath("csv")}).status, 0);
    QFile index(dir.filePath("csv/index.csv"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    QStringList exported;
    for (const QByteArray& row : index.readAll().split('\n').mid(1))
        if (!row.isEmpty() && row.contains(",yes,")) exported << QString::fromUtf8(row).section(',', -1);
    EXPECT_EQ(exported, compared);

    ASSERT_EQ(ivora_board({"report", path}).status, 0);
    QFile html(dir.filePath("named.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(html.readAll());
    QStringList reported;
    const QRegularExpression row(R"(<tr><td nowrap>\d+</td><td nowrap>([^<]*)</td>)");
    for (auto match = row.globalMatch(text); match.hasNext();) reported << match.next().captured(1);
    EXPECT_EQ(reported, compared);
}

TEST_F(ResultTools, ReportAndCsvCarryTheVerdicts) {
    const QString open = save("open", tested_board(1e7));
    ToolRun run = ivora_board({"report", open});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QFile html(dir.filePath("open.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("неисправен"));

    run = ivora_board({"report", open, "--out", dir.filePath("open.pdf"), "--en"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QFile pdf(dir.filePath("open.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    run = ivora_board({"export-csv", open, dir.filePath("csv")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QFile index(dir.filePath("csv/index.csv"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    const QList<QByteArray> rows = index.readAll().split('\n');
    EXPECT_TRUE(rows[0].endsWith(",file,score,verdict,name")) << rows[0].toStdString();
    ASSERT_GE(rows.size(), 7);  // header, reference and recorded curve of three pins
    EXPECT_TRUE(rows[1].endsWith(",pass,R1.1")) << rows[1].toStdString();
    EXPECT_TRUE(rows[6].endsWith(",fail,R2.1")) << rows[6].toStdString();
}

TEST_F(ResultTools, LearnWritesAReferenceThatPassesGoodBoardsAndFindsAFault) {
    const QString a = save("a", tested_board(100)), b = save("b", tested_board(101)), c = save("c", tested_board(99));
    const QString learned = dir.filePath("learned.uzf");
    ToolRun run = ivora_board({"learn", a, b, c, "--out", learned});
    ASSERT_EQ(run.status, 0) << run.out.toStdString() << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("learned from 3 boards")) << run.out.toStdString();

    const Board board = load_board_from_ufiv(learned.toStdString());
    for (const PinLocation& at : pin_locations(board)) {
        const Pin& pin = board.elements[at.element].pins[at.pin];
        EXPECT_EQ(pin.measurements.size(), 1u);
        EXPECT_TRUE(pin.get_reference_measurement());
        EXPECT_FALSE(test_result(pin));
    }
    EXPECT_EQ(ivora_board({"compare", learned, save("good", tested_board(100.5))}).status, 0);
    run = ivora_board({"compare", learned, save("open", tested_board(1e7))});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains("pass 2, suspect 0, fail 1")) << run.out.toStdString();

    // An open pin among the good boards is written, but named for a look.
    run = ivora_board({"learn", a, b, dir.filePath("open.uzf"), "--out", dir.filePath("doubtful")});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("check: a good board does not pass")) << run.out.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("doubtful.uzf")));
}

TEST_F(ResultTools, LearnRefusesDifferentPlansAndBadUsage) {
    const QString a = save("a", tested_board(100));
    Board moved = tested_board(100);
    moved.elements[1].pins[0].y = 11;
    ToolRun run = ivora_board({"learn", a, save("moved", moved), "--out", dir.filePath("out")});
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(
        run.err.contains("pin 2 is at (30.0, 10.0) in " + a + " and at (30.0, 11.0) in " + dir.filePath("moved.uzf")))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("out.uzf")));

    const QString out = dir.filePath("out.uzf");
    const QStringList usage_errors[] = {
        {"learn", a, "--out", out},
        {"learn", a, a},
        {"learn", a, a, "--out", out, "--en"},
        {"learn", a, dir.filePath("missing.uzf"), "--out", out},
    };
    for (const QStringList& arguments : usage_errors)
        EXPECT_EQ(ivora_board(arguments).status, 2) << arguments.join(' ').toStdString();
    // A reference that cannot be written has its own status and its reason.
    run = ivora_board({"learn", a, a, "--out", dir.filePath("no/such/folder/out.uzf")});
    EXPECT_EQ(run.status, 3);
    EXPECT_TRUE(run.err.contains("cannot write the references")) << run.err.toStdString();
    run = ivora_board({"learn", "--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("usage: ivora-board learn"));
}
