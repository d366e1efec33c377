// Bench keys and their settings-file form.
#include "settings/key_bindings.h"

#include <QCoreApplication>

namespace ivora {

namespace {

QString store_key(KeyBindings::Command command) {
    switch (command) {
        case KeyBindings::Command::record:
            return "key_record";
        case KeyBindings::Command::next_pin:
            return "key_next_pin";
        case KeyBindings::Command::previous_pin:
            return "key_previous_pin";
    }
    return {};
}

}  // namespace

KeyBindings::KeyBindings() {
    _keys[Command::record] = {QKeySequence(Qt::Key_Space), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)};
    _keys[Command::next_pin] = {QKeySequence(Qt::Key_Right), QKeySequence(Qt::Key_PageDown)};
    _keys[Command::previous_pin] = {QKeySequence(Qt::Key_Left), QKeySequence(Qt::Key_PageUp)};
}

void KeyBindings::set_keys(Command command, const QList<QKeySequence>& keys) {
    QList<QKeySequence> kept;
    for (const QKeySequence& key : keys) {
        if (key.isEmpty() || kept.contains(key)) continue;
        kept.push_back(key);
        // One key does one thing: a key taken over leaves the command that had it.
        for (auto& [other, other_keys] : _keys) {
            if (other != command) other_keys.removeAll(key);
        }
    }
    _keys[command] = kept;
}

QString KeyBindings::title(Command command) {
    switch (command) {
        case Command::record:
            return QCoreApplication::translate("t", "Сохранить эталон или записать результат");
        case Command::next_pin:
            return QCoreApplication::translate("t", "Следующая точка");
        case Command::previous_pin:
            return QCoreApplication::translate("t", "Предыдущая точка");
    }
    return {};
}

void KeyBindings::read(const QSettings& store) {
    for (Command command : commands) {
        if (!store.contains(store_key(command))) continue;
        set_keys(command, QKeySequence::listFromString(store.value(store_key(command)).toString()));
    }
}

void KeyBindings::write(QSettings& store) const {
    for (Command command : commands) {
        store.setValue(store_key(command), QKeySequence::listToString(keys(command), QKeySequence::PortableText));
    }
}

}  // namespace ivora
