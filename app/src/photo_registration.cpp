// The dialog of a registration by clicks and the command that opens it.
#include "app/photo_registration.h"

#include "app/dialog_folder.h"
#include "session/bench_session.h"
#include "ui/command_failure.h"
#include "ui/dialogs.h"
#include "views/board_view.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace ivora {

namespace {

// Clicked places in green, the rest of the plan where the fit puts it.
const QColor placed_colour(40, 200, 60);

}  // namespace

PhotoRegistrationDialog::PhotoRegistrationDialog(const Board& plan, const QImage& photo, QWidget* parent)
    : QDialog(parent), _plan(plan), _photo(photo), _registration(plan, photo.size()) {
    setWindowTitle(QCoreApplication::translate("t", "Перенос плана на новое фото"));
    auto* layout = new QVBoxLayout(this);
    auto* prompt =
        new QLabel(QCoreApplication::translate("t",
                                               "Выберите точку в списке и щёлкните правой кнопкой по её месту на фото; "
                                               "нужно две точки (сдвиг, поворот, масштаб) или три и больше. "
                                               "Колесо мыши — масштаб, левая кнопка — сдвиг фото."),
                   this);
    prompt->setWordWrap(true);
    layout->addWidget(prompt);

    auto* splitter = new QSplitter(this);
    auto* side = new QWidget(splitter);
    auto* side_layout = new QVBoxLayout(side);
    side_layout->setContentsMargins(0, 0, 0, 0);
    _filter = new QLineEdit(side);
    _filter->setPlaceholderText(QCoreApplication::translate("t", "Найти точку: U1.1"));
    _filter->setClearButtonEnabled(true);
    _pins = new QListWidget(side);
    for (std::size_t pin = 0; pin < _registration.pin_count(); ++pin) _pins->addItem(_row_text(pin));
    side_layout->addWidget(_filter);
    side_layout->addWidget(_pins);
    _view = new BoardWidget(splitter);
    _view->setMinimumSize(400, 300);
    _view->set_board(Board({}, _photo));
    _view->workspace()->allow_drag(false);
    splitter->addWidget(side);
    splitter->addWidget(_view);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);

    _status = new QLabel(this);
    _status->setWordWrap(true);
    layout->addWidget(_status);
    auto* buttons = new QDialogButtonBox(this);
    _undo =
        buttons->addButton(QCoreApplication::translate("t", "Убрать последнюю точку"), QDialogButtonBox::ActionRole);
    _apply = buttons->addButton(QCoreApplication::translate("t", "Перенести план"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    connect(_pins, &QListWidget::currentRowChanged, this, &PhotoRegistrationDialog::_choose_row);
    connect(_filter, &QLineEdit::textChanged, this, &PhotoRegistrationDialog::_filter_rows);
    connect(_undo, &QPushButton::clicked, this, &PhotoRegistrationDialog::_undo_point);
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this,
            &PhotoRegistrationDialog::_undo_point);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Right presses are taken before the view sees them: on a marker (the
    // preview shows every pin) too, at the cursor and not where the fit put
    // the marker, else the residual would hide the very error it is to show.
    _view->workspace()->viewport()->installEventFilter(this);
    _refresh();
}

bool PhotoRegistrationDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _view->workspace()->viewport() || event->type() != QEvent::MouseButtonPress)
        return QDialog::eventFilter(watched, event);
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::RightButton) return QDialog::eventFilter(watched, event);
    place_at(_view->workspace()->mapToScene(press->pos()));
    return true;
}

void PhotoRegistrationDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The photo fits the view as the dialog is laid out and sized, until the
    // first pin is placed: from then on the operator's zoom stays.
    if (!_registration.points().empty()) return;
    QTimer::singleShot(0, this, [this] {
        _view->set_board(Board({}, _photo));
        _refresh();
    });
}

QString PhotoRegistrationDialog::_row_text(std::size_t pin) const {
    for (const design::ClickRegistration::Placed& point : _registration.points())
        if (point.pin == pin)
            return QString("✔ %1  (%2, %3)")
                .arg(QString::fromStdString(_registration.pin_name(pin)))
                .arg(std::round(point.pixel.first))
                .arg(std::round(point.pixel.second));
    return QString::fromStdString(_registration.pin_name(pin));
}

void PhotoRegistrationDialog::_choose_row(int row) {
    if (row < 0) return;
    _registration.choose(static_cast<std::size_t>(row));
    _refresh(QCoreApplication::translate("t", "Щёлкните правой кнопкой по месту точки %1 на фото.")
                 .arg(QString::fromStdString(_registration.pin_name(std::size_t(row)))));
}

void PhotoRegistrationDialog::_filter_rows(const QString& text) {
    for (int row = 0; row < _pins->count(); ++row)
        _pins->item(row)->setHidden(!text.isEmpty() && !_pins->item(row)->text().contains(text, Qt::CaseInsensitive));
}

void PhotoRegistrationDialog::place_at(const QPointF& scene) {
    if (!_registration.chosen()) return _refresh(QCoreApplication::translate("t", "Сначала выберите точку в списке."));
    if (!_registration.click({scene.x(), scene.y()}))
        return _refresh(QCoreApplication::translate("t", "Щелчок за краем фото: точка не отмечена."));
    _pins->setCurrentRow(-1);
    _refresh();
}

void PhotoRegistrationDialog::_undo_point() {
    _registration.undo_point();
    _refresh();
}

void PhotoRegistrationDialog::_refresh(const QString& note) {
    for (std::size_t pin = 0; pin < _registration.pin_count(); ++pin) _pins->item(int(pin))->setText(_row_text(pin));
    BoardView& view = *_view->workspace();
    view.remove_points();
    // With a fit, every pin where it would go, so that a wrong fit shows at once.
    std::vector<std::optional<Point>> shown(_registration.pin_count());
    if (const std::optional<design::Fit>& fit = _registration.fit()) {
        const std::vector<PinLocation> locations = pin_locations(_plan);
        for (std::size_t pin = 0; pin < locations.size(); ++pin) {
            const Pin& planned = _plan.elements[locations[pin].element].pins[locations[pin].pin];
            shown[pin] = fit->transform.apply({planned.x, planned.y});
        }
    }
    for (const design::ClickRegistration::Placed& point : _registration.points()) shown[point.pin] = point.pixel;
    for (std::size_t pin = 0; pin < shown.size(); ++pin)
        if (shown[pin])
            view.add_point(QPointF(shown[pin]->first, shown[pin]->second), int(pin),
                           QString::fromStdString(_registration.pin_name(pin)));
    for (const design::ClickRegistration::Placed& point : _registration.points())
        view.set_point_style(int(point.pin), placed_colour, QCoreApplication::translate("t", "отмечена на фото"));
    const QString status = _registration.status_text();
    _status->setText(note.isEmpty() ? status : note + " " + status);
    _undo->setEnabled(!_registration.points().empty());
    _apply->setEnabled(_registration.fit().has_value());
}

PhotoRegistration::PhotoRegistration(QWidget& window, BenchSession& session, DialogFolder& folder,
                                     QStatusBar& status_bar)
    : QObject(&window), _window(window), _session(session), _folder(folder), _status_bar(status_bar) {}

void PhotoRegistration::run() {
    const QString title = QCoreApplication::translate("t", "Перенос плана на новое фото");
    if (_session.plan().pin_count() == 0) {
        show_command_failure(&_window, title,
                             QCoreApplication::translate("t", "На плате нет точек: переносить нечего."), "");
        return;
    }
    const QString path =
        _folder.remember(dialogs().open_file_name(&_window, QCoreApplication::translate("t", "Новое фото платы"),
                                                  _folder.folder(), "Image Files (*.png *.jpg *.jpeg *.bmp)"));
    if (path.isEmpty()) return;
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    const QByteArray bytes = opened ? file.readAll() : QByteArray();
    QImage photo;
    if (!photo.loadFromData(bytes)) {
        const QString reason =
            opened ? QCoreApplication::translate("t", "Это не изображение PNG, JPEG или BMP.") : file.errorString();
        show_command_failure(&_window, title, QCoreApplication::translate("t", "Не удалось открыть фото %1.").arg(path),
                             reason.toStdString());
        return;
    }
    PhotoRegistrationDialog dialog(_session.plan(), photo, &_window);
    dialog.resize(_window.size() * 0.9);
    if (dialog.exec() != QDialog::Accepted || !dialog.registration().fit()) return;
    const design::Fit fit = *dialog.registration().fit();
    const bool moved = run_operator_command(&_window, title,
                                            QCoreApplication::translate("t", "Не удалось перенести план на новое фото"),
                                            [&] { _session.plan_editor().move_onto_photo(bytes, fit.transform); });
    if (!moved) return;
    QString done = QCoreApplication::translate("t", "План перенесён на новое фото, невязка %1 пикс.")
                       .arg(fit.residual_px, 0, 'f', 2);
    if (!std::isnan(fit.residual_mm))
        done += QCoreApplication::translate("t", " (%1 мм)").arg(fit.residual_mm, 0, 'f', 3);
    _status_bar.showMessage(done + QCoreApplication::translate("t", "; Ctrl+Z отменяет перенос."));
}

}  // namespace ivora
