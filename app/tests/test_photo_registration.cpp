// Moving the plan onto a retaken photo by clicks: the dialog takes right clicks
// on the photo for the pin chosen in the list, refuses clicks without a pin
// or off the photo, offers the move once two pins fit and cancels on Esc; in
// the window the move keeps the results and Ctrl+Z takes it back.
#include "app/photo_registration.h"

#include "fake_dialogs.h"
#include "model/test_results.h"
#include "model/ufiv.h"
#include "views/board_view.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace ivora::test_support {
namespace {

// Three pins on an old picture of 10 px per mm.
Board old_plan() {
    Board board(
        {Element({Pin(100, 100), Pin(300, 100)}, std::string("U1")), Element({Pin(200, 250)}, std::string("R1"))});
    board.pixels_per_mm = 10;
    return board;
}

// The retaken photo shows the board shifted by (50, 20) at the same scale.
QPointF retaken(const Pin& pin) {
    return {pin.x + 50, pin.y + 20};
}

QImage photo() {
    QImage image(500, 400, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

TEST(PhotoRegistrationDialog, RightClicksPlaceTheChosenPinsAndTwoOfThemFit) {
    const Board plan = old_plan();
    PhotoRegistrationDialog dialog(plan, photo());
    dialog.resize(900, 600);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.pin_list()->count(), 3);
    EXPECT_FALSE(dialog.apply_button()->isEnabled());
    EXPECT_FALSE(dialog.undo_button()->isEnabled());

    dialog.place_at({10, 10});
    EXPECT_TRUE(dialog.status_label()->text().startsWith("Сначала выберите точку"))
        << dialog.status_label()->text().toStdString();
    dialog.pin_list()->setCurrentRow(0);
    dialog.place_at({-3, 10});
    EXPECT_TRUE(dialog.status_label()->text().contains("за краем фото"));
    EXPECT_TRUE(dialog.registration().points().empty());

    // A real right click on the photo for pin 0.
    BoardView& view = *dialog.photo_view()->workspace();
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, view.mapFromScene(retaken(plan.elements[0].pins[0])));
    ASSERT_EQ(dialog.registration().points().size(), 1u);
    EXPECT_NEAR(dialog.registration().points()[0].pixel.first, 150, 1.5);
    EXPECT_TRUE(dialog.pin_list()->item(0)->text().startsWith("✔ U1.1"));
    EXPECT_FALSE(dialog.apply_button()->isEnabled());

    dialog.filter_field()->setText("r1");
    EXPECT_TRUE(dialog.pin_list()->item(1)->isHidden());
    EXPECT_FALSE(dialog.pin_list()->item(2)->isHidden());
    dialog.pin_list()->setCurrentRow(2);
    dialog.place_at(retaken(plan.elements[1].pins[0]));
    ASSERT_TRUE(dialog.registration().fit());
    EXPECT_TRUE(dialog.apply_button()->isEnabled());
    EXPECT_TRUE(dialog.status_label()->text().contains("мм")) << dialog.status_label()->text().toStdString();
    // The preview shows every pin, the one not clicked where the fit puts it.
    EXPECT_EQ(view.all_components<GraphicsManualPinItem>().size(), 3u);
    // A right click on that marker, a little off it, places the pin at the
    // click, so that the residual can tell the miss.
    dialog.filter_field()->clear();
    dialog.pin_list()->setCurrentRow(1);
    const QPointF beside = retaken(plan.elements[0].pins[1]) + QPointF(4, 0);
    QTest::mousePress(view.viewport(), Qt::RightButton, {}, view.mapFromScene(beside));
    ASSERT_EQ(dialog.registration().points().size(), 3u);
    EXPECT_NEAR(dialog.registration().points()[2].pixel.first, beside.x(), 1.5);
    dialog.undo_button()->click();

    dialog.undo_button()->click();
    EXPECT_FALSE(dialog.apply_button()->isEnabled());
    EXPECT_FALSE(dialog.pin_list()->item(2)->text().startsWith("✔"));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

// The window's command over a walked plan: photo chosen, two pins clicked,
// the plan moved with its results, then Ctrl+Z.
TEST_F(WindowTest, TheBoardMenuMovesThePlanOntoARetakenPhotoAndUndoTakesItBack) {
    FakeDialogs fake;
    auto measurer = scripted();
    build({measurer});
    finish_and_wait({measurer.get()});
    QTemporaryDir directory;
    Board plan = old_plan();
    Measurement result(measurer->settings, ScriptedMeasurer::curve_number(5), std::nullopt, std::nullopt, false);
    result.recorded_at = "2026-12-25T10:00:00Z";
    set_test_result(plan.elements[0].pins[0], result);
    plan.elements[0].pins[0].set_reference_measurement(
        Measurement(measurer->settings, ScriptedMeasurer::curve_number(5), std::nullopt, std::nullopt, true));
    plan.image = photo();
    save_board_to_ufiv(directory.filePath("plan.uzf").toStdString(), plan);
    session->open_board(directory.filePath("plan.uzf"));
    action("writing_mode_action")->trigger();
    QImage retaken_photo = photo();
    retaken_photo.fill(Qt::darkBlue);
    ASSERT_TRUE(retaken_photo.save(directory.filePath("retaken.png")));
    fake.file_names.push_back(directory.filePath("retaken.png"));

    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<PhotoRegistrationDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        for (int pin : {0, 1}) {
            dialog->pin_list()->setCurrentRow(pin);
            dialog->place_at(retaken(plan.elements[0].pins[std::size_t(pin)]));
        }
        dialog->apply_button()->click();
    });
    action("register_photo_action")->trigger();
    EXPECT_TRUE(fake.shown.empty());
    EXPECT_EQ(session->plan().elements[1].pins[0].x, 250);
    EXPECT_EQ(session->plan().image->pixelColor(0, 0), QColor(Qt::darkBlue));
    EXPECT_TRUE(session->test_run().result(0)) << "the result stays";
    EXPECT_EQ(window->board_window().workspace()->all_components<GraphicsManualPinItem>().at(2)->pos(),
              QPointF(250, 270));
    EXPECT_TRUE(window->statusBar()->currentMessage().contains("0.000 мм"))
        << window->statusBar()->currentMessage().toStdString();

    action("undo_action")->trigger();
    EXPECT_EQ(session->plan().elements[1].pins[0].x, 200);
    EXPECT_EQ(session->plan().image->pixelColor(0, 0), QColor(Qt::darkGreen));
    EXPECT_TRUE(session->test_run().result(0));
}

}  // namespace
}  // namespace ivora::test_support
