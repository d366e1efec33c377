// The serial number and operator of the unit on the bench, and the change to the next unit.
#include "session/bench_unit.h"

#include "session/bench_session.h"
#include "session/run_history.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace ivora {

namespace {

const char* const serial_key = "unit/serial_number";
const char* const operator_key = "unit/operator_name";

}  // namespace

BenchUnit::BenchUnit(BenchSession& session, RunHistory& history) : _session(session), _history(history) {}

const QString& BenchUnit::serial_number() const {
    return _history.serial_number();
}

const QString& BenchUnit::operator_name() const {
    return _history.operator_name();
}

void BenchUnit::keep_in(QSettings& store) {
    if (store.contains(serial_key)) _history.set_serial_number(store.value(serial_key).toString());
    if (store.contains(operator_key)) _history.set_operator_name(store.value(operator_key).toString());
    _store_to = &store;
    emit changed();
}

void BenchUnit::remember() {
    if (_store_to) {
        _store_to->setValue(serial_key, serial_number());
        _store_to->setValue(operator_key, operator_name());
    }
    emit changed();
}

BenchUnit::Change BenchUnit::confirm_serial_number(const QString& serial, const SaveOffer& offer, const Saver& save) {
    if (serial.trimmed() == serial_number()) return Change::same;
    if (_session.holds_unsaved_results()) {
        const Answer answer = offer();
        if (answer == Answer::cancel) return Change::kept;
        if (answer == Answer::save && !save()) return Change::kept;
    }
    _history.set_serial_number(serial);
    _session.start_next_unit();
    remember();
    return Change::next_unit;
}

QString BenchUnit::copy_path(const std::optional<QString>& board_path, const QString& serial, const QString& folder) {
    QString name = serial.trimmed();
    // Letters and digits of any script, "-" and "_"; a dot only inside, so that the name never climbs out.
    name.replace(QRegularExpression(R"([^\w\-.]|^\.+)", QRegularExpression::UseUnicodePropertiesOption), "_");
    if (name.isEmpty()) name = "_";
    if (!board_path) return QDir(folder).filePath(name + ".uzf");
    const QFileInfo board(*board_path);
    return board.dir().filePath(board.completeBaseName() + "_" + name + ".uzf");
}

}  // namespace ivora
