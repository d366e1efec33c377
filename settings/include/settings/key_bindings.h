// The bench keys: which keys save or record the current pin and move between
// pins, so that an operator with a probe in each hand, or a foot pedal that
// sends a key, can walk a board. Stored in the settings file, one key per
// command (key_record="Space; Return; Enter"); a file without them keeps the
// defaults.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QSettings>
#include <QString>

#include <array>
#include <map>

namespace ivora {

class KeyBindings {
public:
    enum class Command { record, next_pin, previous_pin };
    static constexpr std::array<Command, 3> commands = {Command::record, Command::next_pin, Command::previous_pin};
    // Keys a command holds at most: what the settings window offers.
    static constexpr int keys_per_command = 3;

    // Space, Return and keypad Enter record; Right and PageDown go forward,
    // Left and PageUp back.
    KeyBindings();

    QList<QKeySequence> keys(Command command) const { return _keys.at(command); }
    // Empty sequences are dropped; a key taken by another command leaves it.
    void set_keys(Command command, const QList<QKeySequence>& keys);

    // The operator's name of the command, for the settings window.
    static QString title(Command command);

    // Reads and writes the keys in the store's current group.
    void read(const QSettings& store);
    void write(QSettings& store) const;

    bool operator==(const KeyBindings& other) const { return _keys == other._keys; }

private:
    std::map<Command, QList<QKeySequence>> _keys;
};

}  // namespace ivora
