// Work modes, the current pin and the board and pin commands of the main
// window, driven through its actions and the dialog seam.
#include "window_fixture.h"

#include "app/board_dock.h"
#include "core/program_paths.h"
#include "fake_dialogs.h"
#include "feedback/score_wrapper.h"
#include "measurement/measurement_plan.h"
#include "model/ufiv.h"

#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>

namespace ivora::test_support {
namespace {

using Parameter = Ivora::Parameter;

class WindowBoard : public WindowTest {
protected:
    void SetUp() override {
        measurer = scripted();
        build({measurer});
        finish_and_wait({measurer.get()});  // a curve exists to be saved as reference
    }

    void switch_mode(const char* action_name) { action(action_name)->trigger(); }
    QLineEdit* comment_field() const { return window->findChild<QLineEdit*>("line_comment_pin"); }
    QLineEdit* number_field() const { return window->pin_number_field(); }
    const MeasurementPlan& plan() const { return window->measurement_plan(); }

    void go_to(const QString& number) {
        number_field()->setText(number);
        emit number_field()->returnPressed();
    }

    // Adds pins until the plan holds `count` and saves a reference on each,
    // except on the pins listed in `skip`.
    void write_plan(int count, const std::vector<int>& skip = {}) {
        switch_mode("writing_mode_action");
        while (static_cast<int>(plan().pin_count()) < count) action("new_point_action")->trigger();
        for (int pin = 0; pin < count; ++pin) {
            if (std::find(skip.begin(), skip.end(), pin) != skip.end()) continue;
            go_to(QString::number(pin));
            action("save_point_action")->trigger();
        }
    }

    const ShownDialog& last_dialog() const { return fake.shown.back(); }

    FakeDialogs fake;
    QTemporaryDir directory;
    std::shared_ptr<ScriptedMeasurer> measurer;
};

TEST_F(WindowBoard, WriteModeOnANewBoardStartsWithoutAPin) {
    switch_mode("writing_mode_action");
    EXPECT_EQ(window->work_mode(), WorkMode::write);
    EXPECT_TRUE(number_field()->text().isEmpty());
    EXPECT_TRUE(window->board_window().workspace()->all_components().empty());
    action("new_point_action")->trigger();
    EXPECT_EQ(number_field()->text(), "0");
    EXPECT_TRUE(number_field()->isEnabled());
    EXPECT_TRUE(comment_field()->isEnabled());
    EXPECT_TRUE(comment_field()->text().isEmpty());
    const auto markers = window->board_window().workspace()->all_components<GraphicsManualPinItem>();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_TRUE(markers[0]->is_selected());
    EXPECT_TRUE(window->board_window().workspace()->is_drag_allowed());
    EXPECT_TRUE(action("save_point_action")->isEnabled());
    finish_and_wait({measurer.get()});
    EXPECT_FALSE(window->reference_curve()->get_curve());
    EXPECT_TRUE(score_label()->text() == "-");

    switch_mode("testing_mode_action");
    EXPECT_FALSE(action("save_point_action")->isEnabled());
    EXPECT_FALSE(window->board_window().workspace()->is_drag_allowed());
    const Ivora product;
    for (const auto& option : product.mparams.at(Parameter::voltage).options)
        EXPECT_FALSE(window->option_button(Parameter::voltage, option.name)->isEnabled());

    switch_mode("testing_mode_action");  // the same mode again stays checked
    EXPECT_TRUE(action("testing_mode_action")->isChecked());
    EXPECT_FALSE(action("writing_mode_action")->isChecked());
}

TEST_F(WindowBoard, SavedReferenceBecomesCurveBAndIsScored) {
    switch_mode("writing_mode_action");
    action("new_point_action")->trigger();
    comment_field()->setText("R12 pin 1");
    action("save_point_action")->trigger();
    const auto reference = plan().get_current_pin().get_reference_measurement();
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->ivc, ScriptedMeasurer::curve_number(1));
    EXPECT_EQ(plan().get_current_pin().comment, "R12 pin 1");
    // Applying the reference's settings drops one measurement, then it is scored.
    finish_and_wait({measurer.get()});
    finish_and_wait({measurer.get()});
    EXPECT_EQ(shown_number(window->reference_curve()), 1);
    EXPECT_EQ(shown_number(window->test_curve()), 3);
    EXPECT_TRUE(score_label()->text().contains(QRegularExpression("^\\d+%$")));

    // Back to compare with one measurer: the reference goes with the next curve.
    switch_mode("comparing_mode_action");
    finish_and_wait({measurer.get()});
    EXPECT_FALSE(window->reference_curve()->get_curve());
    EXPECT_FALSE(comment_field()->isEnabled());
}

TEST_F(WindowBoard, BoardsWithPinsWithoutReferenceAreSavedAndListedInTestMode) {
    fake.file_names = {directory.filePath("empty")};
    action("save_file_action")->trigger();
    EXPECT_TRUE(fake.shown.empty());
    EXPECT_EQ(pin_count(load_board_from_ufiv(directory.filePath("empty.uzf").toStdString())), 0u);

    write_plan(6, {2, 5});
    action("save_file_action")->trigger();
    EXPECT_TRUE(fake.shown.empty());
    EXPECT_EQ(pin_count(load_board_from_ufiv(directory.filePath("empty.uzf").toStdString())), 6u);
    switch_mode("testing_mode_action");
    EXPECT_EQ(window->statusBar()->currentMessage(), "Точки без эталона: 2, 5. Запишите их эталоны в режиме записи.");
}

TEST_F(WindowBoard, WriteSaveOpenTestRoundTrip) {
    const Ivora product;
    const MeasurementSettings first(10000, 475, 12, 100), second(100000, 4750, 3.3, 1000);
    write_plan(1);
    measurer->settings = second;  // as if chosen with the option buttons
    action("new_point_action")->trigger();
    action("save_point_action")->trigger();
    go_to("0");
    measurer->settings = first;  // pin 0's reference is taken anew under its own settings
    action("save_point_action")->trigger();

    fake.file_names = {directory.filePath("board")};
    action("save_as_file_action")->trigger();
    ASSERT_TRUE(window->current_file_path());
    EXPECT_EQ(*window->current_file_path(), directory.filePath("board.uzf"));
    EXPECT_TRUE(QFile::exists(directory.filePath("board.uzf")));
    EXPECT_EQ(fake.file_dialogs.back().caption, "Сохранить плату");
    EXPECT_EQ(fake.file_dialogs.back().directory, QDir(boards_folder()).filePath("Reference/board.uzf"));
    EXPECT_TRUE(QDir(boards_folder()).exists("Reference"));

    measurer->settings = IVMeasurerVirtual::default_settings();
    fake.file_names = {directory.filePath("board.uzf")};
    action("open_file_action")->trigger();
    EXPECT_EQ(fake.file_dialogs.back().directory, directory.path()) << "the folder chosen last";
    EXPECT_EQ(plan().pin_count(), 2u);
    switch_mode("testing_mode_action");
    EXPECT_EQ(measurer->settings, first);
    for (const auto& [parameter, name] : product.settings_to_options(first))
        EXPECT_TRUE(window->option_button(parameter, name)->isChecked()) << name;
    finish_and_wait({measurer.get()});  // dropped: it may have been taken under the old settings
    const int shown_before = shown_number(window->test_curve());
    finish_and_wait({measurer.get()});
    EXPECT_NE(shown_number(window->test_curve()), shown_before);
    EXPECT_TRUE(window->reference_curve()->get_curve());
    EXPECT_TRUE(score_label()->text().contains(QRegularExpression("^\\d+%$")));

    action("next_point_action")->trigger();
    EXPECT_EQ(measurer->settings, second);
    EXPECT_EQ(number_field()->text(), "1");
}

TEST_F(WindowBoard, FailedOpenKeepsBoardAndCurrentFile) {
    write_plan(1);
    fake.file_names = {directory.filePath("good.uzf")};
    action("save_as_file_action")->trigger();
    const QString bad = directory.filePath("bad.json");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{\"not\": \"a board\"}");
    file.close();

    fake.file_names = {bad};
    action("open_file_action")->trigger();
    EXPECT_EQ(last_dialog().title, "Ошибка");
    EXPECT_EQ(last_dialog().text,
              "Не удалось открыть файл платы: файл повреждён или это не файл платы. Выберите файл .uzf или .json.");
    EXPECT_EQ(*window->current_file_path(), directory.filePath("good.uzf"));

    const std::size_t dialogs_before = fake.file_dialogs.size();
    action("save_file_action")->trigger();
    EXPECT_EQ(fake.file_dialogs.size(), dialogs_before) << "Save writes to the current file without asking";
    EXPECT_EQ(load_board_from_ufiv(directory.filePath("good.uzf").toStdString()).elements, plan().elements);
}

TEST_F(WindowBoard, PinNumbersNavigateWrapAndReportBadInput) {
    write_plan(3);
    go_to("1");
    EXPECT_EQ(plan().get_current_index(), 1);
    struct Case {
        QString text;
        QString message;
    };
    const std::vector<Case> cases = {
        {"abc", "Номер точки должен быть целым числом. Введите номер ещё раз."},
        {"3", "Точки с номером 3 на этой плате нет. Введите номер от 0 до 2."},
        {"-1", "Точки с номером -1 на этой плате нет. Введите номер от 0 до 2."},
    };
    for (const Case& c : cases) {
        go_to(c.text);
        EXPECT_EQ(last_dialog().title, "Ошибка открытия точки") << c.text.toStdString();
        EXPECT_EQ(last_dialog().text, c.message) << c.text.toStdString();
        EXPECT_EQ(plan().get_current_index(), 1) << c.text.toStdString();
        EXPECT_EQ(number_field()->text(), "1") << "the refused text is reverted";
    }
    go_to("2");
    action("next_point_action")->trigger();
    EXPECT_EQ(plan().get_current_index(), 0);
    action("last_point_action")->trigger();
    EXPECT_EQ(plan().get_current_index(), 2);
    EXPECT_EQ(number_field()->text(), "2");
}

TEST_F(WindowBoard, PinsAreAddedByRightClickOnlyInWriteMode) {
    BoardView* view = window->board_window().workspace();
    switch_mode("testing_mode_action");
    emit view->on_right_click(QPointF(12, 34));
    EXPECT_EQ(plan().pin_count(), 0u);

    switch_mode("writing_mode_action");
    action("new_point_action")->trigger();
    emit view->on_right_click(QPointF(12, 34));
    ASSERT_EQ(plan().pin_count(), 2u);
    EXPECT_EQ(plan().get_current_index(), 1);
    EXPECT_EQ(plan().get_current_pin().x, 12);
    EXPECT_EQ(plan().get_current_pin().y, 34);
    EXPECT_EQ(view->all_components<GraphicsManualPinItem>().size(), 2u);

    emit view->point_moved(0, QPointF(7, 8));
    EXPECT_EQ(plan().elements[0].pins[0].x, 7);
    EXPECT_EQ(view->all_components<GraphicsManualPinItem>()[0]->pos(), QPointF(7, 8));
}

TEST_F(WindowBoard, SaveWithoutFileFallsBackToSaveAsAndTheTitleShowsTheFile) {
    EXPECT_EQ(window->windowTitle(), version_title());
    write_plan(1);
    EXPECT_EQ(window->windowTitle(), version_title(" *"));
    fake.file_names = {directory.filePath("board")};
    action("save_file_action")->trigger();
    ASSERT_EQ(fake.file_dialogs.size(), 1u);
    EXPECT_EQ(fake.file_dialogs.back().caption, "Сохранить плату");
    EXPECT_EQ(window->current_file_path(), directory.filePath("board.uzf"));
    EXPECT_EQ(window->windowTitle(), version_title(" - board.uzf"));
    EXPECT_EQ(pin_count(load_board_from_ufiv(directory.filePath("board.uzf").toStdString())), 1u);

    comment_field()->setText("changed");
    emit comment_field()->returnPressed();
    EXPECT_EQ(window->windowTitle(), version_title(" - board.uzf *"));
}

TEST_F(WindowBoard, NewOpenAndCloseAskAboutSavingOnlyAfterChanges) {
    write_plan(2);
    fake.file_names = {directory.filePath("first.uzf")};
    action("save_as_file_action")->trigger();
    const std::size_t shown = fake.shown.size();

    fake.file_names = {directory.filePath("second.uzf")};
    action("new_file_action")->trigger();
    EXPECT_EQ(fake.shown.size(), shown) << "nothing changed, nothing to ask";
    EXPECT_EQ(plan().pin_count(), 0u);
    EXPECT_EQ(*window->current_file_path(), directory.filePath("second.uzf"));
    EXPECT_EQ(pin_count(load_board_from_ufiv(directory.filePath("second.uzf").toStdString())), 0u);

    action("new_point_action")->trigger();  // a change
    struct Case {
        const char* command;
        int answer;  // 0 "Да", 1 "Нет", 2 "Отмена"
    };
    for (const Case& c : std::vector<Case>{{"new_file_action", 2}, {"open_file_action", 2}, {"close", 2}}) {
        fake.answers = {c.answer};
        const std::size_t file_dialogs = fake.file_dialogs.size();
        if (std::string(c.command) == "close") {
            window->close();
            EXPECT_TRUE(window->isVisible()) << "Отмена keeps the window";
        } else {
            action(c.command)->trigger();
        }
        EXPECT_EQ(fake.file_dialogs.size(), file_dialogs) << c.command;
        EXPECT_EQ(plan().pin_count(), 1u) << c.command;
    }
    EXPECT_EQ(fake.shown[shown].title, "Внимание");
    EXPECT_EQ(fake.shown[shown].buttons, QStringList({"Да", "Нет", "Отмена"}));

    fake.answers = {1};  // "Нет": the change is dropped
    window->close();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowBoard, PinIsChosenByClickingTheBoardPicture) {
    write_plan(3);
    switch_mode("testing_mode_action");
    emit window->board_window().workspace()->point_selected(2);
    EXPECT_EQ(plan().get_current_index(), 2);
    EXPECT_EQ(number_field()->text(), "2");
    EXPECT_EQ(measurer->settings, plan().get_current_pin().get_reference_measurement()->settings);
    finish_and_wait({measurer.get()});
    finish_and_wait({measurer.get()});
    EXPECT_EQ(window->reference_curve()->get_curve()->currents,
              plan().get_current_pin().get_reference_measurement()->ivc.currents);
}

TEST_F(WindowBoard, BoardDockComesBackAndTakesThePicture) {
    window->board_dock().close();
    action("open_window_board_action")->trigger();
    EXPECT_TRUE(window->board_window().isVisible());
    EXPECT_TRUE(fake.shown.empty());

    switch_mode("writing_mode_action");
    const QString picture = directory.filePath("board.png");
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(picture));
    fake.file_names = {directory.filePath("not_a_picture.png"), picture};
    action("add_board_image_action")->trigger();
    EXPECT_EQ(last_dialog().title, "Ошибка") << "a file that is no picture is reported";
    EXPECT_FALSE(plan().image);
    action("add_board_image_action")->trigger();
    ASSERT_TRUE(plan().image);
    EXPECT_TRUE(window->board_window().isVisible());

    // A new pin starts in the middle of what the board view shows.
    BoardView* view = window->board_window().workspace();
    const QPointF middle = view->mapToScene(view->width() / 2, view->height() / 2);
    action("new_point_action")->trigger();
    EXPECT_EQ(plan().get_current_pin().x, middle.x());
    EXPECT_EQ(plan().get_current_pin().y, middle.y());
    EXPECT_NE(middle, QPointF(0, 0));

    fake.answers = {1};  // the picture is a change: "Нет", do not save it
    window->close();
    EXPECT_FALSE(window->board_window().isVisible());
}

// In test mode too: a comment typed is kept when the pin changes, each one
// an edit that undoes.
TEST_F(WindowBoard, CommentsAreKeptWhenThePinChangesAndUndo) {
    write_plan(2);
    switch_mode("testing_mode_action");
    EXPECT_FALSE(window->findChild<QDockWidget*>("comment_dock_widget")->isHidden());
    EXPECT_TRUE(comment_field()->isEnabled());
    go_to("0");
    comment_field()->setText("kept");
    window->findChild<QPushButton*>("save_comment_push_button")->click();
    comment_field()->setText("found cracked");
    action("next_point_action")->trigger();
    EXPECT_EQ(plan().elements[0].pins[0].comment, "found cracked") << "typed and not confirmed, still kept";
    EXPECT_TRUE(comment_field()->text().isEmpty());
    action("last_point_action")->trigger();
    EXPECT_EQ(comment_field()->text(), "found cracked");
    action("undo_action")->trigger();
    EXPECT_EQ(comment_field()->text(), "kept");
    comment_field()->clear();
    emit comment_field()->returnPressed();
    EXPECT_EQ(plan().get_current_pin().comment.value_or(""), "");
}

TEST_F(WindowBoard, BoardWithoutPinsCanBeOpenedAndFilled) {
    const QString path = QString::fromStdString(save_board_to_ufiv(directory.filePath("empty").toStdString(), Board()));
    switch_mode("writing_mode_action");
    fake.file_names = {path};
    action("open_file_action")->trigger();
    ASSERT_EQ(plan().pin_count(), 0u);
    EXPECT_TRUE(number_field()->text().isEmpty());
    action("save_point_action")->trigger();
    window->findChild<QPushButton*>("save_comment_push_button")->click();
    action("new_point_action")->trigger();
    action("save_point_action")->trigger();
    ASSERT_EQ(plan().pin_count(), 1u);
    EXPECT_TRUE(plan().get_current_pin().get_reference_measurement());
    EXPECT_EQ(number_field()->text(), "0");
}

TEST_F(WindowBoard, ReferencesAreLearnedFromGoodBoardsAndMismatchedPlansAreRefused) {
    write_plan(2);
    for (const char* name : {"good1", "good2"}) {
        fake.file_names = {directory.filePath(name)};
        action("save_as_file_action")->trigger();
    }
    action("new_point_action")->trigger();
    action("save_point_action")->trigger();
    fake.file_names = {directory.filePath("other")};
    action("save_as_file_action")->trigger();
    const std::optional<QString> open_file = window->current_file_path();

    fake.file_name_lists = {{directory.filePath("good1.uzf"), directory.filePath("good2.uzf")}};
    fake.file_names = {directory.filePath("reference.uzf")};
    action("learn_references_action")->trigger();
    ASSERT_TRUE(fake.shown.empty()) << fake.shown.back().text.toStdString();
    EXPECT_EQ(pin_count(load_board_from_ufiv(directory.filePath("reference.uzf").toStdString())), 2u);
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith("Эталоны 2 точек записаны в reference.uzf"))
        << window->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(window->current_file_path(), open_file) << "the open board stays";

    fake.file_name_lists = {{directory.filePath("good1.uzf"), directory.filePath("other.uzf")}};
    fake.file_names = {directory.filePath("mixed.uzf")};
    action("learn_references_action")->trigger();
    ASSERT_EQ(fake.shown.size(), 1u);
    EXPECT_EQ(fake.shown.back().icon, QMessageBox::Warning);
    EXPECT_FALSE(QFile::exists(directory.filePath("mixed.uzf")));

    fake.file_name_lists = {{directory.filePath("good1.uzf")}};
    action("learn_references_action")->trigger();
    EXPECT_EQ(fake.shown.size(), 2u) << "one board is not enough";
}

}  // namespace
}  // namespace ivora::test_support
