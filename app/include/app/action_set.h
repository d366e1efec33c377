// Every operator action of the main window in one table: its shortcuts (the
// tool-tip names them), the work modes in which it is enabled, its menu and
// tool bar. The actions the form defines are found there by name, those
// others own (the undo stack, the results dock) are handed in, the set makes
// the rest; the menus and tool bars are filled from the table.
#pragma once

#include "core/shell_types.h"
#include "settings/key_bindings.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QAction;
class QMainWindow;

namespace ivora {

class BenchSession;

class ActionSet : public QObject {
    Q_OBJECT

public:
    enum class Source {
        form,      // defined by the main-window form, text, icon and tool-tip included
        made,      // made by the set with the entry's text and tool-tip
        handed_in  // made by its owner and handed in with adopt()
    };
    // Work modes as bits.
    static constexpr unsigned compare = 1, write = 2, test = 4, every_mode = compare | write | test;

    struct Entry {
        const char* name;
        Source source;
        const char* menu;
        unsigned modes = every_mode;
        QList<QKeySequence> keys = {};
        // Keys the operator binds (KeyBindings) in place of fixed ones.
        std::optional<KeyBindings::Command> bench_command = std::nullopt;
        const char* text = nullptr;  // made actions; translated in the context "t"
        const char* tool_tip = nullptr;
        bool checkable = false;
    };
    // Actions in menu order; a separator is an entry without a name.
    static const std::vector<Entry>& entries();
    // Tool bars of the form with their actions, in order.
    static const std::vector<std::pair<const char*, std::vector<const char*>>>& tool_bars();

    // Finds the form's actions in `window` (its form loaded) and makes the set's own.
    explicit ActionSet(QMainWindow& window);

    // An action made by its owner, known to the table by its object name.
    void adopt(QAction* action);
    // Fills the menus and tool bars, once every handed-in action is there.
    void place();

    QAction* action(const char* name) const;
    // The mode actions switch the session's work mode; the actions follow the
    // session's mode from now on. `session` outlives the set.
    void follow(BenchSession& session);
    // Checks the mode's action and enables the actions of `mode`; an action
    // of every mode stays as its owner sets it.
    void show_work_mode(WorkMode mode);
    // The bench keys; a command two actions share (recording) goes to the one the mode enables.
    void bind_keys(const KeyBindings& bindings);
    // The text of the action that holds `key` as a fixed shortcut, empty when none:
    // the bench keys may not take it.
    QString holder_of(const QKeySequence& key) const;

private:
    void _show_keys_in_tool_tip(QAction* action);

    QMainWindow& _window;
    std::map<QString, QAction*> _actions;
    KeyBindings _bindings;
    WorkMode _mode = WorkMode::compare;
};

}  // namespace ivora
