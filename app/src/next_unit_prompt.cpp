// The save offer and the focus when the serial field brings the next unit.
#include "app/next_unit_prompt.h"

#include "app/file_filters.h"
#include "app/history_dock.h"
#include "session/bench_session.h"
#include "ui/command_failure.h"
#include "ui/dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QWidget>

namespace ivora {

namespace {

// The serial number as the offer names it (message boxes show plain text).
QString shown_serial(const QString& serial) {
    return serial.trimmed().isEmpty() ? QCoreApplication::translate("t", "без номера") : "«" + serial.trimmed() + "»";
}

}  // namespace

NextUnitPrompt::NextUnitPrompt(QWidget& window, QWidget& plot, BenchSession& session, BenchUnit& unit,
                               HistoryDock& dock)
    : QObject(&window), _window(window), _plot(plot), _session(session), _unit(unit) {
    connect(&dock, &HistoryDock::serial_entered, this, &NextUnitPrompt::_confirm);
    connect(&dock, &HistoryDock::operator_changed, &unit, &BenchUnit::remember);
    connect(&unit, &BenchUnit::changed, &dock, &HistoryDock::show_unit);
    dock.show_unit();
}

void NextUnitPrompt::_confirm(const QString& serial) {
    const QString old_serial = _unit.serial_number();
    _unit.confirm_serial_number(
        serial, [&] { return _ask(old_serial, serial); }, [&] { return _save_copy(old_serial); });
    // Whatever the answer, the walk goes on from the plot.
    _plot.setFocus(Qt::OtherFocusReason);
}

BenchUnit::Answer NextUnitPrompt::_ask(const QString& old_serial, const QString& new_serial) const {
    const int answer = dialogs().ask(
        &_window, QMessageBox::Question, QCoreApplication::translate("t", "Следующая плата"),
        QCoreApplication::translate("t", "Результаты платы %1 не сохранены. Сохранить их перед проверкой платы %2?")
            .arg(shown_serial(old_serial), shown_serial(new_serial)),
        {QCoreApplication::translate("t", "Сохранить…"), QCoreApplication::translate("t", "Не сохранять"),
         QCoreApplication::translate("t", "Отмена")});
    if (answer == 0) return BenchUnit::Answer::save;
    if (answer == 1) return BenchUnit::Answer::discard;
    return BenchUnit::Answer::cancel;
}

bool NextUnitPrompt::_save_copy(const QString& old_serial) const {
    const QString path = dialogs().save_file_name(
        &_window, QCoreApplication::translate("t", "Сохранить проверенную плату"),
        BenchUnit::copy_path(_session.file_path(), old_serial, QDir::homePath()), board_archive_filter());
    if (path.isEmpty()) return false;
    return run_operator_command(
        &_window, QCoreApplication::translate("t", "Ошибка"),
        QCoreApplication::translate("t", "Не удалось сохранить файл платы. Выберите другую папку или имя файла."),
        [&] { _session.save_copy(path); });
}

}  // namespace ivora
