// The board tools run as processes: vanta-convert with its options and
// ivora-board with its three commands, their output files and exit statuses.
#include "model/ufiv.h"
#include "resistor_reference.h"
#include "small_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ivora;
using ivora::test_support::resistor_reference;

namespace {

struct ToolRun {
    int status;
    QString out;
    QString err;
};

ToolRun run_tool(const QString& program, const QStringList& arguments, const QString& working_directory = {}) {
    QProcess process;
    if (!working_directory.isEmpty()) process.setWorkingDirectory(working_directory);
    process.start(QDir::current().absoluteFilePath(program), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QByteArray read_file(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const char* const vanta_board = R"({"elements": [{"is_manual": false, "pins": [{"y": 2, "x": 1,
    "ivc": {"measure_settings": {"flags": 3, "desc_frequency": 100000, "max_voltage": 5, "probe_signal_frequency": 100},
            "current": [0.001, -0.001], "voltage": [1, -1]}}]}]})";

Board sample_board() {
    const MeasurementSettings settings(100000, 4750.0, 5.0, 100);
    Pin reference_pin(10, 20,
                      {Measurement(settings, IVCurve({0.001, -0.001}, {1.0, -1.0}), std::nullopt, std::nullopt, true)},
                      std::string("=HYPERLINK(\"x\"), см."));
    const Pin commented_pin(30, 40, {}, std::string("a\0b\x1f\x7f\tc", 7));
    Board board({Element({reference_pin, commented_pin}, std::string("U1"))});
    QImage picture(16, 9, QImage::Format_RGB32);
    picture.fill(Qt::green);
    board.image = picture;
    return board;
}

}  // namespace

TEST(VantaConvert, DefaultsReferenceAndValidation) {
    QTemporaryDir dir;
    write_file(dir.filePath("elements.json"), vanta_board);
    ToolRun run = run_tool("vanta-convert", {}, dir.path());
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QByteArray text = read_file(dir.filePath("converted.json"));
    EXPECT_TRUE(
        text.startsWith("{\n \"elements\": [\n  {\n   \"pins\": [\n    {\n     \"iv_curves\": [\n      {\n"
                        "       \"currents\": ["))
        << text.toStdString();  // keys sorted by name at every level
    EXPECT_TRUE(text.endsWith("\"set_automatically\": true\n  }\n ],\n \"version\": \"1.1.0\"\n}"));
    EXPECT_FALSE(text.contains("is_reference"));

    run = run_tool("vanta-convert", {"--source", dir.filePath("elements.json"),
                                     "--destination=" + dir.filePath("ref.json"), "--reference", "--validate"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(read_file(dir.filePath("ref.json")).contains("\"is_reference\": true"));

    // A result that fails the schema is still written, and the run fails with the report.
    write_file(dir.filePath("strict.json"), R"({"type": "object", "required": ["nothing"]})");
    run = run_tool("vanta-convert", {"--destination", "out.json", "--validate", "strict.json"}, dir.path());
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.err.contains("The input file has invalid format: ")) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(dir.filePath("out.json")));

    EXPECT_EQ(run_tool("vanta-convert", {"--source", "absent.json"}, dir.path()).status, 1);
    EXPECT_EQ(run_tool("vanta-convert", {"--sauce", "x"}, dir.path()).status, 2);
    const QString help = run_tool("vanta-convert", {"--help"}).out;
    for (const char* expected : {"Convert Corvane Vanta format to Ivora format", "Corvane Vanta elements.json file",
                                 "Ivora output json file", "Validate output file over this schema, optional parameter",
                                 "Set source file IVC curves as REFERENCE curves in output file"})
        EXPECT_TRUE(help.contains(expected)) << expected;
}

TEST(IvoraBoard, InfoAndValidate) {
    QTemporaryDir dir;
    const QString board = QString::fromStdString(save_board_to_ufiv(dir.filePath("b").toStdString(), sample_board()));
    ToolRun run = run_tool("ivora-board", {"info", board});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    for (const char* line : {"Format: UFIV archive", "Elements: 1", "Pins: 2 (1 with a reference, 1 without)",
                             "sampling_rate 100000 Hz, internal_resistance 4750.0 Ohm, max_voltage 5.0 V, "
                             "probe_signal_frequency 100 Hz: 1 measurement(s)",
                             "Image: 16 x 9 pixels"})
        EXPECT_TRUE(run.out.contains(line)) << line << "\n" << run.out.toStdString();

    write_file(dir.filePath("bad.json"), R"({"version": "1.1.1", "elements": "none"})");
    run = run_tool("ivora-board", {"validate", board, dir.filePath("bad.json")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.contains(board + ": ok\n"));
    EXPECT_TRUE(run.out.contains(dir.filePath("bad.json") + ": The input file has invalid format: "));
    EXPECT_EQ(run_tool("ivora-board", {"validate", board}).status, 0);

    EXPECT_EQ(run_tool("ivora-board", {"info", dir.filePath("bad.json")}).status, 1);
    run = run_tool("ivora-board", {"validate", "--max-document-size=1", board});
    EXPECT_EQ(run.status, 0) << run.out.toStdString();
    EXPECT_NE(run_tool("ivora-board", {"validate", "--max-document-size=0", board}).status, 0);
    EXPECT_NE(run_tool("ivora-board", {"frobnicate"}).status, 0);
    EXPECT_NE(run_tool("ivora-board", {"info"}).status, 0);
    for (const char* command : {"info", "validate", "export-csv"}) {
        run = run_tool("ivora-board", {command, "--help"});
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.startsWith(QString("usage: ivora-board ") + command)) << command;
    }
}

TEST(IvoraBoard, ExportCsv) {
    QTemporaryDir dir;
    const QString board = QString::fromStdString(save_board_to_ufiv(dir.filePath("b").toStdString(), sample_board()));
    const ToolRun run = run_tool("ivora-board", {"export-csv", board, dir.filePath("csv/new")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(QString::fromUtf8(read_file(dir.filePath("csv/new/index.csv"))),
              "pin,element,x,y,comment,sampling_rate,internal_resistance,max_voltage,probe_signal_frequency,"
              "precharge_delay,reference,file,score,verdict,name\n"
              "0,U1,10.0,20.0,\"'=HYPERLINK(\"\"x\"\"), см.\",100000,4750.0,5.0,100,,yes,pin_0_0.csv,,untested,U1.1\n"
              "1,U1,30.0,40.0,a\\x00b\\x1F\\x7F\tc,,,,,,,,,untested,U1.2\n");
    EXPECT_EQ(read_file(dir.filePath("csv/new/pin_0_0.csv")), "voltage_V,current_A\n1.0,0.001\n-1.0,-0.001\n");
    EXPECT_EQ(run_tool("ivora-board", {"export-csv", dir.filePath("absent.uzf"), dir.filePath("x")}).status, 1);

    // A file that cannot be written fails the export with the reason, never "Wrote".
    QDir().mkpath(dir.filePath("taken/index.csv"));
    const ToolRun failed = run_tool("ivora-board", {"export-csv", board, dir.filePath("taken")});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.err.contains("not a regular file")) << failed.err.toStdString();
    EXPECT_FALSE(failed.out.contains("Wrote"));
    EXPECT_EQ(QDir(dir.filePath("taken")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"index.csv"})
        << "the export left files in DIR";
}

// An export into a folder that holds files already: same-named files are
// replaced, others stay; an export that runs out of space changes nothing.
TEST(IvoraBoard, ExportCsvReplacesOnlyItsOwnFilesAndFailsWithoutATrace) {
    QTemporaryDir dir;
    const QString disk = dir.filePath("disk");
    QDir().mkpath(disk);
    test_support::SmallFileSystem file_system(disk);  // the tool runs in this test's mount namespace
    if (!file_system.mounted()) GTEST_SKIP() << "no private mount here";
    const QString small_board =
        QString::fromStdString(save_board_to_ufiv(dir.filePath("small").toStdString(), sample_board()));
    const QString out = QDir(disk).filePath("csv");
    QDir().mkpath(out);
    write_file(QDir(out).filePath("index.csv"), "old index");
    write_file(QDir(out).filePath("pin_7_0.csv"), "an older export's pin");
    write_file(QDir(out).filePath("notes.txt"), "the operator's notes");
    const ToolRun run = run_tool("ivora-board", {"export-csv", small_board, out});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(read_file(QDir(out).filePath("index.csv")).startsWith("pin,element"));
    EXPECT_EQ(read_file(QDir(out).filePath("pin_7_0.csv")), "an older export's pin");
    EXPECT_EQ(read_file(QDir(out).filePath("notes.txt")), "the operator's notes");
    const QStringList exported = {"index.csv", "notes.txt", "pin_0_0.csv", "pin_7_0.csv"};
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), exported);
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"csv"});

    // 40 pins of 2000 points: about 1.5 MB of CSV, far more than the disk holds.
    const MeasurementSettings settings(100000, 4750.0, 5.0, 100);
    std::vector<Pin> pins;
    for (int k = 0; k < 40; ++k) {
        pins.emplace_back(
            k, k,
            std::vector<Measurement>{Measurement(
                settings, IVCurve(std::vector<double>(2000, 0.00123456789), std::vector<double>(2000, 1.23456789)),
                std::nullopt, std::nullopt, true)});
    }
    const QString large_board =
        QString::fromStdString(save_board_to_ufiv(dir.filePath("large").toStdString(), Board({Element(pins)})));
    QMap<QString, QByteArray> before;
    for (const QString& name : QDir(out).entryList(QDir::Files)) before[name] = read_file(QDir(out).filePath(name));
    const ToolRun failed = run_tool("ivora-board", {"export-csv", large_board, out});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.err.contains("No space left on device")) << failed.err.toStdString();
    QMap<QString, QByteArray> after;
    for (const QString& name : QDir(out).entryList(QDir::Files | QDir::Hidden))
        after[name] = read_file(QDir(out).filePath(name));
    EXPECT_EQ(after, before) << "the failed export changed DIR";
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{"csv"})
        << "the staging folder was left";

    // Into a folder not there yet: it appears whole or not at all.
    const QString fresh = QDir(disk).filePath("fresh");
    EXPECT_EQ(run_tool("ivora-board", {"export-csv", large_board, fresh}).status, 1);
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

// 1.4 kohm resolved at 4.75 kohm, blind at 475 ohm, and an open pin.
TEST(IvoraBoard, InfoAndValidateNameTheBlindPins) {
    QTemporaryDir dir;
    const MeasurementSettings low(10000, 475.0, 5.0, 100), middle(10000, 4750.0, 5.0, 100);
    Board plan({Element({Pin(1, 1, {resistor_reference(1400.0, middle)}), Pin(2, 1, {resistor_reference(1400.0, low)}),
                         Pin(3, 1, {resistor_reference(1e9, low)}), Pin(4, 1, {})},
                        std::string("U1"))});
    const QString blind = QString::fromStdString(save_board_to_ufiv(dir.filePath("blind").toStdString(), plan));
    plan.elements[0].pins.erase(plan.elements[0].pins.begin() + 1, plan.elements[0].pins.end());
    const QString seeing = QString::fromStdString(save_board_to_ufiv(dir.filePath("seeing").toStdString(), plan));

    ToolRun run = run_tool("ivora-board", {"info", blind});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(
        run.out.endsWith("Blind pins: 2\n"
                         "  1 U1.2: cannot tell a 50 % change of its part\n"
                         "  2 U1.3: cannot be told from the open circuit at its settings\n"))
        << run.out.toStdString();
    EXPECT_TRUE(run_tool("ivora-board", {"info", seeing}).out.endsWith("Blind pins: 0\n"));

    run = run_tool("ivora-board", {"validate", "--blind", seeing, blind});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, seeing + ": ok\n" + blind + ": 2 blind pin(s): 1 2\n");
    EXPECT_EQ(run_tool("ivora-board", {"validate", "--blind", seeing}).status, 0);
    // At a pass threshold of 1 % the 475 ohm reference tells a 50 % change.
    run = run_tool("ivora-board", {"validate", "--blind", "--threshold", "1", blind});
    EXPECT_EQ(run.out, blind + ": 1 blind pin(s): 2\n");
    // Without --blind only the format counts.
    EXPECT_EQ(run_tool("ivora-board", {"validate", blind}).status, 0);
    EXPECT_EQ(run_tool("ivora-board", {"info", "--blind", blind}).status, 2);
}
