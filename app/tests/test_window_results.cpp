// The test run in the main window: recording a pin colours its marker and
// fills its row, a pin without reference is refused in a message, the
// next-untested action moves on, the score takes its verdict's colour, and
// the report is written from the window.
#include "window_fixture.h"

#include "app/bench_status_bar.h"
#include "app/results_dock.h"
#include "fake_dialogs.h"
#include "feedback/score_wrapper.h"
#include "measurement/measurement_plan.h"
#include "model/board_picture.h"
#include "model/test_results.h"
#include "model/ufiv.h"
#include "session/reference_sights.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

namespace ivora::test_support {
namespace {

class WindowResults : public WindowTest {
protected:
    // Pins 0 and 1 with references, pin 2 without; test mode on pin 1 with a live curve.
    void SetUp() override {
        build({measurer});
        finish_and_wait({measurer.get()});
        action("writing_mode_action")->trigger();
        action("new_point_action")->trigger();  // a new board has no pin
        action("save_point_action")->trigger();
        action("new_point_action")->trigger();
        action("save_point_action")->trigger();
        action("new_point_action")->trigger();
        action("testing_mode_action")->trigger();
        session->go_pin(1);
        finish_and_wait({measurer.get()});  // dropped after the reference's settings
        finish_and_wait({measurer.get()});
    }

    GraphicsManualPinItem& marker(int pin) const {
        return *window->board_window().workspace()->all_components<GraphicsManualPinItem>().at(pin);
    }
    QString row_text(int row, int column) const {
        return window->results_dock().table_view()->model()->index(row, column).data().toString();
    }

    FakeDialogs fake;
    std::shared_ptr<ScriptedMeasurer> measurer = scripted();
};

TEST_F(WindowResults, RecordingColoursTheMarkerAndFillsTheRow) {
    const QColor untested = verdict_colour(Verdict::untested);
    EXPECT_EQ(marker(1).fill(), untested);
    action("record_result_action")->trigger();
    const Verdict verdict = session->test_run().verdict(1);
    ASSERT_NE(verdict, Verdict::untested);
    EXPECT_EQ(marker(1).fill(), verdict_colour(verdict));
    EXPECT_TRUE(marker(1).is_selected()) << "the current pin keeps its highlight";
    EXPECT_EQ(marker(0).fill(), untested);
    EXPECT_EQ(row_text(1, ResultsTable::verdict), verdict_text(verdict));
    EXPECT_FALSE(row_text(1, ResultsTable::score).isEmpty());
    EXPECT_TRUE(fake.shown.empty());

    action("next_untested_action")->trigger();
    EXPECT_EQ(session->plan().get_current_index(), 2);
    action("record_result_action")->trigger();  // pin 2 has no reference
    ASSERT_EQ(fake.shown.size(), 1u);
    EXPECT_EQ(marker(2).fill(), untested);
}

// The scripted measurer's weak curves are blind at the default sensitivity.
TEST_F(WindowResults, TestModeCountsTheBlindPinsWhichTheDockFilters) {
    QLabel* label = window->bench_status_bar().blind_label();
    QCoreApplication::processEvents();  // counted once the changes of a pass are in
    const std::vector<int> blind = session->sights().blind_pins();
    ASSERT_EQ(blind, (std::vector<int>{0, 1}));
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), "слепые точки: 2");
    EXPECT_TRUE(label->toolTip().endsWith(": 0, 1")) << label->toolTip().toStdString();
    EXPECT_EQ(row_text(0, ResultsTable::resolving), "не различает изменение 50 %");
    EXPECT_TRUE(marker(0).toolTip().endsWith("\nне различает изменение 50 %")) << marker(0).toolTip().toStdString();

    QComboBox* filter = window->results_dock().filter_box();
    filter->setCurrentIndex(filter->findData(static_cast<int>(ResultsFilterKind::blind)));
    EXPECT_EQ(window->results_dock().table_view()->model()->rowCount(), 2);

    action("writing_mode_action")->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(label->isHidden());
}

TEST_F(WindowResults, ReportIsWrittenForTheSavedBoard) {
    QTemporaryDir directory;
    action("record_result_action")->trigger();
    action("report_action")->trigger();  // the board is not saved yet
    ASSERT_EQ(fake.shown.size(), 1u);
    session->save_board(directory.filePath("board"));
    fake.file_names.push_back(directory.filePath("report"));
    action("report_action")->trigger();
    EXPECT_EQ(fake.shown.size(), 1u);
    QFile report(directory.filePath("report.pdf"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.read(4) == "%PDF");
}

// The big score while testing reads as the verdict the current pin would get,
// in the verdict's colour: the thresholds put the same live score in each band.
TEST_F(WindowResults, TheScoreTakesTheColourOfItsVerdict) {
    finish_and_wait({measurer.get()});
    const std::optional<double> score = session->loop().score();
    ASSERT_TRUE(score && *score > 0.0 && *score < 1.0) << "a live score inside the scale";
    const std::vector<std::pair<VerdictThresholds, Verdict>> cases = {
        {{1.0, 1.0}, Verdict::pass}, {{0.0, 1.0}, Verdict::suspect}, {{0.0, 0.0}, Verdict::fail}};
    for (const auto& [thresholds, verdict] : cases) {
        session->set_threshold(thresholds.pass);
        session->set_fail_threshold(thresholds.fail);
        finish_and_wait({measurer.get()});
        EXPECT_EQ(score_colour(), verdict_colour(verdict))
            << verdict_text(verdict).toStdString() << ": " << score_label()->text().toStdString();
    }
    action("writing_mode_action")->trigger();
    finish_and_wait({measurer.get()});
    finish_and_wait({measurer.get()});
    EXPECT_EQ(score_colour(), QColor(ScoreWrapper::bad_color)) << "writing, the one threshold decides";
}

// A plan with nets: the markers of the pins that differ from their net carry
// the badge and name the net in their tool-tip, and a pin recorded changes the
// badges of its net's other pins.
TEST_F(WindowTest, MarkersOfPinsThatDifferFromTheirNetCarryABadge) {
    auto measurer = scripted();
    build({measurer});
    finish_and_wait({measurer.get()});
    const MeasurementSettings settings = measurer->settings;
    auto on_gnd = [&](std::optional<int> curve) {
        Pin pin(10, 10);
        pin.net = "GND";
        if (curve) {
            Measurement result(settings, ScriptedMeasurer::curve_number(*curve), std::nullopt, std::nullopt, false);
            result.recorded_at = "2026-12-25T10:00:00Z";
            set_test_result(pin, result);
        }
        return pin;
    };
    QTemporaryDir directory;
    const QString path = directory.filePath("nets.uzf");
    save_board_to_ufiv(path.toStdString(), Board({Element({on_gnd(300), on_gnd(std::nullopt)}, std::string("U1"))}));
    session->open_board(path);
    action("testing_mode_action")->trigger();
    auto marker = [&](int pin) {
        return window->board_window().workspace()->all_components<GraphicsManualPinItem>().at(pin);
    };
    EXPECT_FALSE(marker(0)->flagged()) << "alone on its net, nothing to differ from";
    EXPECT_TRUE(marker(0)->toolTip().endsWith("\nGND")) << marker(0)->toolTip().toStdString();

    session->go_pin(1);
    finish_and_wait({measurer.get()});
    finish_and_wait({measurer.get()});  // a curve far below the first one
    action("record_result_action")->trigger();
    ASSERT_TRUE(session->test_run().result(1));
    EXPECT_TRUE(marker(1)->flagged());
    EXPECT_TRUE(marker(0)->flagged()) << "two pins that differ: neither stands for the net";
    EXPECT_EQ(marker(0)->toolTip(), verdict_text(Verdict::untested) + "\nGND — " + net_differs_text())
        << "no score without a reference";
    EXPECT_EQ(marker(1)->fill(), verdict_colour(Verdict::untested)) << "the verdict keeps its own colour";
}

}  // namespace
}  // namespace ivora::test_support
