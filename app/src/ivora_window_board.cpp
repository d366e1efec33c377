// Main window: board files, the board picture, pin navigation, new pins,
// saved references and pin comments.
#include "app/ivora_window.h"

#include "core/dialogs.h"
#include "core/program_paths.h"
#include "measurement/measurement_plan.h"
#include "measurement/measurement_system.h"
#include "model/ufiv.h"
#include "views/board_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

namespace ivora {

namespace {

const char* const board_file_filter = "UFIV Archived File (*.uzf)";

}  // namespace

void IvoraWindow::_connect_board_window() {
    BoardView* view = _board_window->workspace();
    connect(view, &BoardView::point_selected, this, &IvoraWindow::_on_board_pin_selected);
    connect(view, &BoardView::on_right_click, this, &IvoraWindow::_on_board_right_click);
    connect(view, &BoardView::point_moved, this, &IvoraWindow::_on_board_pin_moved);
}

void IvoraWindow::_connect_board_actions() {
    connect(num_point_line_edit, &QLineEdit::returnPressed, this, &IvoraWindow::_on_go_selected_pin);
    const std::vector<std::pair<const char*, void (IvoraWindow::*)()>> actions = {
        {"last_point_action", &IvoraWindow::_on_go_left_pin},
        {"next_point_action", &IvoraWindow::_on_go_right_pin},
        {"new_point_action", &IvoraWindow::_on_new_pin},
        {"save_point_action", &IvoraWindow::_on_save_pin},
        {"new_file_action", &IvoraWindow::_on_new_board},
        {"open_file_action", &IvoraWindow::_on_load_board},
        {"save_file_action", &IvoraWindow::_on_save_board},
        {"save_as_file_action", &IvoraWindow::_on_save_board_as},
        {"add_board_image_action", &IvoraWindow::_on_load_board_image},
        {"open_window_board_action", &IvoraWindow::_on_open_board_image},
    };
    for (const auto& [name, handler] : actions) connect(_action(name), &QAction::triggered, this, handler);
    connect(findChild<QPushButton*>("save_comment_push_button"), &QPushButton::clicked, this,
            &IvoraWindow::_on_save_comment);
    connect(findChild<QLineEdit*>("line_comment_pin"), &QLineEdit::returnPressed, this, &IvoraWindow::_on_save_comment);
}

QString IvoraWindow::_reference_directory() const {
    // Created one level at a time, right before a board file dialog opens.
    QDir directory(boards_folder());
    QDir().mkpath(directory.path());
    directory.mkpath("Reference");
    return directory.filePath("Reference");
}

void IvoraWindow::_show_board_window() {
    // An open board window hidden behind the main window comes to the front too.
    _board_window->show();
    _board_window->raise();
    _board_window->activateWindow();
}

void IvoraWindow::_open_board_window_if_needed() {
    if (_measurement_plan->image) _show_board_window();
}

void IvoraWindow::_on_open_board_image() {
    if (_measurement_plan->image) {
        _show_board_window();
        return;
    }
    dialogs().message(this, QMessageBox::Information, QCoreApplication::translate("t", "Открытие изображения платы"),
                      QCoreApplication::translate("t", "Для данной платы изображение не задано!"));
}

void IvoraWindow::_on_new_board() {
    if (_current_file_path) {
        const int answer =
            dialogs().ask(this, QMessageBox::Question, QCoreApplication::translate("t", "Внимание"),
                          QCoreApplication::translate("t", "Сохранить изменения в файл?"),
                          {QCoreApplication::translate("t", "Да"), QCoreApplication::translate("t", "Нет"),
                           QCoreApplication::translate("t", "Отмена")});
        if (answer == 0) _on_save_board();
        if (answer != 0 && answer != 1) return;
    }
    const QString directory = _reference_directory();
    const QString path = dialogs().save_file_name(this, QCoreApplication::translate("t", "Создать новую плату"),
                                                  QDir(directory).filePath("board.uzf"), board_file_filter);
    if (path.isEmpty()) return;
    _reset_board();
    // Written at once, unchecked: a new file holds one pin without measurements.
    _current_file_path = QString::fromStdString(save_board_to_ufiv(path.toStdString(), *_measurement_plan));
    _board_window->set_board(*_measurement_plan);
    _update_current_pin();
}

bool IvoraWindow::_check_measurement_plan() {
    QStringList empty_pins;
    for (const auto& [number, pin] : _measurement_plan->all_pins_iterator()) {
        if (pin->measurements.empty()) empty_pins << QString::number(number);
    }
    if (empty_pins.isEmpty()) return true;
    const QString list = empty_pins.join(", ");
    const QString text =
        list.contains(',')
            ? QCoreApplication::translate("t",
                                          "Точки POINTS_PARAM не содержат сохраненных измерений. Для сохранения плана "
                                          "тестирования все точки должны содержать сохраненные измерения")
            : QCoreApplication::translate("t",
                                          "Точка POINTS_PARAM не содержит сохраненных измерений. Для сохранения плана "
                                          "тестирования все точки должны содержать сохраненные измерения");
    // The refusal is the box's text; there is no failure message to add.
    show_exception_box(this, QCoreApplication::translate("t", "Ошибка"), QString(text).replace("POINTS_PARAM", list),
                       "");
    return false;
}

void IvoraWindow::_save_board_to(const QString& path) {
    const auto saved = show_exception(
        [&] { return QString::fromStdString(save_board_to_ufiv(path.toStdString(), *_measurement_plan)); },
        QCoreApplication::translate("t", "Ошибка"), QCoreApplication::translate("t", "Не удалось сохранить плату"),
        this)();
    if (!is_error(saved)) _current_file_path = std::get<0>(saved);
}

void IvoraWindow::_on_save_board_as() {
    if (!_check_measurement_plan()) return;
    const QString directory = _reference_directory();
    const QString path = dialogs().save_file_name(this, QCoreApplication::translate("t", "Сохранить плату"),
                                                  QDir(directory).filePath("board.uzf"), board_file_filter);
    if (!path.isEmpty()) _save_board_to(path);
}

void IvoraWindow::_on_save_board() {
    if (!_check_measurement_plan()) return;
    if (!_current_file_path) {
        _on_save_board_as();
        return;
    }
    _save_board_to(*_current_file_path);
}

void IvoraWindow::_on_load_board() {
    const QString path = dialogs().open_file_name(this, QCoreApplication::translate("t", "Открыть плату"), QString(),
                                                  "Board Files (*.json *.uzf)");
    if (!path.isEmpty()) open_board(path);
}

void IvoraWindow::open_board(const QString& path) {
    auto loaded = show_exception([&] { return load_board_from_ufiv(path.toStdString(), true, true); },
                                 QCoreApplication::translate("t", "Ошибка"),
                                 QCoreApplication::translate("t", "Формат файла не подходит"), this)();
    if (is_error(loaded)) return;
    _current_file_path = path;
    _measurement_plan =
        std::make_unique<MeasurementPlan>(std::move(std::get<0>(loaded)), _msystem->measurers()[0].get());
    _board_window->set_board(*_measurement_plan);
    _update_current_pin();
    _open_board_window_if_needed();
}

void IvoraWindow::_on_load_board_image() {
    const QString path = dialogs().open_file_name(this, QCoreApplication::translate("t", "Открыть изображение платы"),
                                                  QString(), "Image Files (*.png *.jpg *.bmp)");
    if (path.isEmpty()) return;
    // A picture that cannot be read must not cost the operator the unsaved plan.
    const auto added = show_exception(
        [&] { add_image_to_ufiv(path.toStdString(), *_measurement_plan); }, QCoreApplication::translate("t", "Ошибка"),
        QCoreApplication::translate("t", "Не удалось загрузить изображение платы"), this)();
    if (is_error(added)) return;
    _board_window->set_board(*_measurement_plan);
    _update_current_pin();
    _show_board_window();
}

void IvoraWindow::_on_go_left_pin() {
    _measurement_plan->go_prev_pin();
    _after_pin_move();
}

void IvoraWindow::_on_go_right_pin() {
    _measurement_plan->go_next_pin();
    _after_pin_move();
}

void IvoraWindow::_after_pin_move() {
    _update_current_pin();
    _open_board_window_if_needed();
}

void IvoraWindow::_on_go_selected_pin() {
    const QString title = QCoreApplication::translate("t", "Ошибка открытия точки");
    const auto number = show_exception(
        [&] {
            bool ok = false;
            const int value = num_point_line_edit->text().trimmed().toInt(&ok, 10);
            if (!ok)
                throw ValueError("invalid literal for int() with base 10: '" +
                                 num_point_line_edit->text().toStdString() + "'");
            return value;
        },
        title,
        QCoreApplication::translate(
            "t", "Неверный формат номера точки. Номер точки может принимать только целочисленное значение!"),
        this)();
    if (is_error(number)) return;
    const auto moved =
        show_exception([&] { _measurement_plan->go_pin(std::get<0>(number)); }, title,
                       QCoreApplication::translate("t", "Точка с таким номером не найдена на данной плате."), this)();
    if (is_error(moved)) return;
    _after_pin_move();
}

void IvoraWindow::_on_board_pin_selected(int number) {
    _measurement_plan->go_pin(number);
    _update_current_pin();
}

void IvoraWindow::_on_board_pin_moved(int number, QPointF point) {
    _measurement_plan->go_pin(number);
    Pin& pin = _measurement_plan->get_current_pin();
    pin.x = point.x();
    pin.y = point.y();
}

void IvoraWindow::_append_pin_at(QPointF point) {
    _measurement_plan->append_pin(Pin(point.x(), point.y()));
    _board_window->add_point(point.x(), point.y(), _measurement_plan->get_current_index());
}

void IvoraWindow::_on_board_right_click(QPointF point) {
    if (_work_mode != WorkMode::write) return;
    _append_pin_at(point);
    _update_current_pin();
}

void IvoraWindow::_on_new_pin() {
    QPointF point(0, 0);
    if (_measurement_plan->image) {
        BoardView* view = _board_window->workspace();
        point = view->mapToScene(view->width() / 2, view->height() / 2);
    }
    _append_pin_at(point);
    findChild<QLineEdit*>("line_comment_pin")->clear();
    _update_current_pin();
}

void IvoraWindow::_on_save_pin() {
    if (_measurement_plan->pin_count() == 0) return;  // "New pin" gives the board one first
    _device_errors_handler.run([&] { _measurement_plan->save_last_measurement_as_reference(); });
    _set_comment();
    _update_current_pin();
}

void IvoraWindow::_on_save_comment() {
    _set_comment();
}

}  // namespace ivora
