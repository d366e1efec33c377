// Test-run reports: the facts, the HTML rows and embedded pictures, and the
// PDF's pages and text as poppler reads them.
#include "report/test_report.h"

#include "core/errors.h"
#include "model/board_picture.h"
#include "model/ufiv.h"

#include <QBuffer>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace ivora;

namespace {

constexpr double pi = 3.14159265358979323846;
const MeasurementSettings settings(10000, 475.0, 5.0, 100);
const QDateTime morning(QDate(2026, 12, 24), QTime(10, 0), Qt::UTC);

IVCurve resistor(double ohms) {
    std::vector<double> voltages, currents;
    for (int k = 0; k < 50; ++k) {
        voltages.push_back(5.0 * std::sin(2 * pi * k / 50));
        currents.push_back(voltages.back() / ohms);
    }
    return IVCurve(currents, voltages);
}

// Scores by the relative gap of the largest current, so the fixture picks verdicts.
double current_gap(const Measurement& reference, const Measurement& recorded) {
    const double expected = reference.ivc.currents[12];
    return std::fabs(recorded.ivc.currents[12] - expected) / std::fabs(expected);
}

// Six pins of a photographed board: pass, pass, suspect, fail, fail, untested.
struct RunFixture {
    RunFixture() : run(board, current_gap, {0.2, 0.6}) {
        const double recorded_ohms[] = {100, 105, 140, 1000, 1e6};
        for (std::size_t pin = 0; pin < 5; ++pin)
            run.record(pin, resistor(recorded_ohms[pin]), settings, morning.addSecs(pin), "KELT 77, firmware 1.4");
        path = dir.filePath("board.uzf").toStdString();
        save_board_to_ufiv(path, board);
    }

    static Board make_board() {
        std::vector<Pin> pins;
        for (int p = 0; p < 6; ++p)
            pins.emplace_back(
                20 + 30 * p, 40,
                std::vector<Measurement>{Measurement(settings, resistor(100), std::nullopt, std::nullopt, true)},
                std::string("контакт <" + std::to_string(p) + ">"));
        Board board({Element(std::move(pins), std::string("U1"))});
        QImage photo(220, 80, QImage::Format_RGB32);
        photo.fill(QColor(0, 90, 40));
        board.image = photo;
        return board;
    }

    QTemporaryDir dir;
    Board board = make_board();
    TestRun run;
    std::string path;
};

QString run_program(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace

TEST(TestReport, FactsNameTheFileRunAndEveryPin) {
    RunFixture fixture;
    const TestReport report(fixture.path, fixture.board, fixture.run, morning);
    const ReportFacts& facts = report.facts();
    EXPECT_EQ(facts.file_name, "board.uzf");
    EXPECT_EQ(facts.file_sha256.size(), 64);
    EXPECT_EQ(facts.measurers, "KELT 77, прошивка 1.4") << "the stored words in the interface's language";
    EXPECT_EQ(facts.counts, (VerdictCounts{1, 2, 1, 2}));
    ASSERT_EQ(facts.rows.size(), 6u);
    EXPECT_EQ(facts.rows[3].verdict, Verdict::fail);
    EXPECT_EQ(facts.rows[5].verdict, Verdict::untested);
    EXPECT_FALSE(facts.rows[5].score);
    EXPECT_EQ(report.plotted_pins(), (std::vector<std::size_t>{2, 3, 4}));

    // Markers are drawn in their verdicts' colours on the photo.
    const QImage picture = report.board_picture();
    EXPECT_EQ(picture.pixelColor(20 + 30 * 3, 40), verdict_colour(Verdict::fail));
    EXPECT_EQ(picture.pixelColor(20, 40), verdict_colour(Verdict::pass));

    EXPECT_THROW(TestReport(fixture.dir.filePath("missing.uzf").toStdString(), fixture.board, fixture.run, morning),
                 OsError);
    EXPECT_THROW(report.write(fixture.dir.filePath("report.txt").toStdString()), ValueError);
}

TEST(TestReport, HtmlHoldsEveryRowAndEmbedsEveryPicture) {
    RunFixture fixture;
    const QString html = QString::fromUtf8(TestReport(fixture.path, fixture.board, fixture.run, morning).html());

    // One table row per pin, each starting with its number and ending in its time.
    const QRegularExpression row(R"(<tr><td nowrap>(\d+)</td><td nowrap>U1\.\d+</td><td>([^<]*)</td>)");
    QStringList comments;
    for (auto match = row.globalMatch(html); match.hasNext();) comments.push_back(match.next().captured(2));
    ASSERT_EQ(comments.size(), 6);
    EXPECT_EQ(comments[0], "контакт &lt;0&gt;");  // board text is escaped

    // Board photo and three plots, all embedded as PNG pictures that decode.
    const QRegularExpression image(R"re(<img src="([^"]*)")re");
    int pictures = 0;
    for (auto match = image.globalMatch(html); match.hasNext(); ++pictures) {
        const QString source = match.next().captured(1);
        ASSERT_TRUE(source.startsWith("data:image/png;base64,")) << source.left(40).toStdString();
        const QByteArray bytes = QByteArray::fromBase64(source.mid(source.indexOf(',') + 1).toLatin1());
        EXPECT_FALSE(QImage::fromData(bytes, "PNG").isNull());
    }
    EXPECT_EQ(pictures, 4);
    EXPECT_TRUE(html.contains(TestReport(fixture.path, fixture.board, fixture.run, morning).facts().file_sha256));
}

TEST(TestReport, PdfPagesHoldTheFailedPins) {
    RunFixture fixture;
    const QString pdf = fixture.dir.filePath("report.pdf");
    TestReport(fixture.path, fixture.board, fixture.run, morning).write(pdf.toStdString());

    const QString info = run_program("pdfinfo", {pdf});
    const QRegularExpressionMatch pages = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    EXPECT_GE(pages.captured(1).toInt(), 3);  // summary and photo, the table, the plots

    const QString first_page = run_program("pdftotext", {"-f", "1", "-l", "1", pdf, "-"});
    EXPECT_TRUE(first_page.contains("board.uzf"));
    EXPECT_TRUE(first_page.contains("Неисправные выводы (2): U1.4, U1.5")) << first_page.toStdString();

    const QString text = run_program("pdftotext", {pdf, "-"});
    for (const char* failed : {"Вывод 3 (U1.4): неисправен", "Вывод 4 (U1.5): неисправен"})
        EXPECT_TRUE(text.contains(failed)) << failed;
    EXPECT_TRUE(text.contains("KELT 77")) << text.toStdString();  // "fi" may come out as a ligature
}

// A plan imported with nets: the pins that differ from their net are named in
// the summary and flagged beside their verdict; a plan without nets shows neither.
TEST(TestReport, PinsThatDifferFromTheirNet) {
    RunFixture fixture;
    EXPECT_FALSE(
        QString::fromUtf8(TestReport(fixture.path, fixture.board, fixture.run, morning).html()).contains("Цеп"));

    // A: 100, 105 and 140 ohms, the last one off; B: 1 kOhm and 1 MOhm, no majority.
    const char* const nets[] = {"A", "A", "A", "B", "B", "B"};
    for (std::size_t pin = 0; pin < 6; ++pin) fixture.board.elements[0].pins[pin].net = nets[pin];
    const TestReport report(fixture.path, fixture.board, fixture.run, morning);
    const ReportFacts& facts = report.facts();
    ASSERT_EQ(facts.flagged_nets.size(), 2u);
    EXPECT_EQ(facts.flagged_nets[0].net, "A");
    EXPECT_EQ(facts.flagged_nets[0].pins, QStringList{"U1.3"});
    EXPECT_FALSE(facts.flagged_nets[0].split);
    EXPECT_EQ(facts.flagged_nets[1].pins, (QStringList{"U1.4", "U1.5"}));
    EXPECT_TRUE(facts.flagged_nets[1].split);
    EXPECT_TRUE(facts.rows[2].differs_from_net);
    EXPECT_FALSE(facts.rows[0].differs_from_net || facts.rows[5].differs_from_net);
    const QString html = QString::fromUtf8(report.html());
    EXPECT_TRUE(
        html.contains("Цепи, где выводы отличаются от своей цепи (2):</b> A: U1.3; B: U1.4, U1.5 (нет большинства)"))
        << html.toStdString();
    EXPECT_TRUE(html.contains("<td nowrap><b>A — отличается от своей цепи</b></td>"));
}

// With what the references can see: a column of the pins table (the warnings
// stand out), the blind pins named in the summary, in both forms; a report
// without estimates has neither.
TEST(TestReport, WhatTheReferencesCanSee) {
    RunFixture fixture;
    EXPECT_FALSE(
        QString::fromUtf8(TestReport(fixture.path, fixture.board, fixture.run, morning).html()).contains("различает"));

    const auto resolutions = [](std::size_t pin) -> std::optional<Resolution> {
        switch (pin) {
            case 0:
                return Resolution{Sight::resolves, 0.2};
            case 1:
                return Resolution{Sight::blind, std::nullopt};
            case 3:
                return Resolution{Sight::open_like, std::nullopt};
            default:
                return std::nullopt;
        }
    };
    const TestReport report(fixture.path, fixture.board, fixture.run, morning, resolutions);
    const QString html = QString::fromUtf8(report.html());
    EXPECT_TRUE(html.contains("<td>различает изменение ≥ 20 %</td>")) << html.toStdString();
    EXPECT_TRUE(html.contains("<td style=\"background-color:#b05000;color:white\"><b>не различает изменение 50 %</b>"));
    EXPECT_TRUE(html.contains("Слепые выводы, эталон не покажет неисправность (2):</b> U1.2, U1.4"));

    const QString pdf = fixture.dir.filePath("report.pdf");
    report.write(pdf.toStdString());
    const QString text = run_program("pdftotext", {pdf, "-"}).simplified();
    EXPECT_TRUE(text.contains("Слепые выводы, эталон не покажет неисправность (2): U1.2, U1.4")) << text.toStdString();
    EXPECT_TRUE(text.contains("обрыва при этих настройках"));  // the cell wraps
}
