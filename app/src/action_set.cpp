// The table of the main window's actions, and the menus, tool bars, modes and keys made from it.
#include "app/action_set.h"

#include "core/errors.h"
#include "session/bench_session.h"

#include <QAction>
#include <QCoreApplication>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QVariant>

namespace ivora {

namespace {

using Source = ActionSet::Source;
using Command = KeyBindings::Command;
constexpr unsigned walking = ActionSet::write | ActionSet::test;

const std::pair<const char*, WorkMode> mode_actions[] = {
    {"comparing_mode_action", WorkMode::compare},
    {"writing_mode_action", WorkMode::write},
    {"testing_mode_action", WorkMode::test},
};

QKeySequence keys(int key) {
    return QKeySequence(key);
}

unsigned mode_bit(WorkMode mode) {
    switch (mode) {
        case WorkMode::compare:
            return ActionSet::compare;
        case WorkMode::write:
            return ActionSet::write;
        case WorkMode::test:
            return ActionSet::test;
    }
    return ActionSet::every_mode;
}

}  // namespace

const std::vector<ActionSet::Entry>& ActionSet::entries() {
    static const std::vector<Entry> table = {
        {"new_file_action", Source::form, "board_menu", every_mode, {keys(Qt::CTRL + Qt::Key_N)}},
        {"open_file_action", Source::form, "board_menu", every_mode, {keys(Qt::CTRL + Qt::Key_O)}},
        {"save_file_action", Source::form, "board_menu", every_mode, {keys(Qt::CTRL + Qt::Key_S)}},
        {"save_as_file_action", Source::form, "board_menu", every_mode, {keys(Qt::CTRL + Qt::SHIFT + Qt::Key_S)}},
        {nullptr, Source::form, "board_menu"},
        {"add_board_image_action", Source::form, "board_menu", write},
        {"open_window_board_action", Source::form, "board_menu", every_mode, {keys(Qt::CTRL + Qt::Key_B)}},
        {"save_screen_action", Source::form, "board_menu", every_mode, {keys(Qt::CTRL + Qt::Key_P)}},
        {"learn_references_action",
         Source::made,
         "board_menu",
         every_mode,
         {},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Обучить эталоны по исправным платам…")},
        {"import_design_action",
         Source::made,
         "board_menu",
         every_mode,
         {},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Импорт из проекта платы…")},
        {"register_photo_action",
         Source::made,
         "board_menu",
         write,
         {},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Перенести план на новое фото…")},

        // Window actions, so that their keys work wherever the focus is; text
        // fields keep their own Delete and undo.
        {"undo_action", Source::handed_in, "edit_menu", every_mode, {QKeySequence(QKeySequence::Undo)}},
        {"redo_action",
         Source::handed_in,
         "edit_menu",
         every_mode,
         {keys(Qt::CTRL + Qt::SHIFT + Qt::Key_Z), keys(Qt::CTRL + Qt::Key_Y)}},
        {nullptr, Source::form, "edit_menu"},
        {"delete_point_action",
         Source::made,
         "edit_menu",
         write,
         {QKeySequence(QKeySequence::Delete)},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Удалить точку")},
        {"rename_element_action",
         Source::made,
         "edit_menu",
         write,
         {},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Имя элемента…")},
        {"rename_pin_action", Source::made, "edit_menu", write, {}, std::nullopt, QT_TRANSLATE_NOOP("t", "Имя точки…")},
        {nullptr, Source::form, "edit_menu"},
        {"move_pin_action",
         Source::made,
         "edit_menu",
         write,
         {keys(Qt::CTRL + Qt::Key_E)},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Перенести точку в элемент")},
        {"new_element_action",
         Source::made,
         "edit_menu",
         write,
         {keys(Qt::CTRL + Qt::SHIFT + Qt::Key_E)},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Новая точка в новом элементе…")},
        {"delete_element_action",
         Source::made,
         "edit_menu",
         write,
         {keys(Qt::SHIFT + Qt::Key_Delete)},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Удалить элемент")},

        {"last_point_action", Source::form, "pin_menu", walking, {}, Command::previous_pin},
        {"next_point_action", Source::form, "pin_menu", walking, {}, Command::next_pin},
        {nullptr, Source::form, "pin_menu"},
        {"new_point_action", Source::form, "pin_menu", write, {keys(Qt::CTRL + Qt::SHIFT + Qt::Key_N)}},
        {"save_point_action", Source::form, "pin_menu", write, {}, Command::record},
        {nullptr, Source::form, "pin_menu"},
        {"record_result_action", Source::handed_in, "pin_menu", test, {}, Command::record},
        {"next_failed_action", Source::handed_in, "pin_menu", every_mode, {keys(Qt::CTRL + Qt::Key_F)}},
        {"next_untested_action", Source::handed_in, "pin_menu", every_mode, {keys(Qt::CTRL + Qt::Key_U)}},
        {"report_action", Source::handed_in, "pin_menu"},

        {"add_cursor_action", Source::form, "plot_menu"},
        {"remove_cursor_action", Source::form, "plot_menu"},
        {nullptr, Source::form, "plot_menu"},
        {"freeze_curve_a_action", Source::form, "plot_menu"},
        {"freeze_curve_b_action", Source::form, "plot_menu"},
        {"hide_curve_a_action", Source::form, "plot_menu"},
        {"hide_curve_b_action", Source::form, "plot_menu"},

        {"comparing_mode_action", Source::form, "mode_menu", every_mode, {keys(Qt::CTRL + Qt::Key_1)}},
        {"writing_mode_action", Source::form, "mode_menu", every_mode, {keys(Qt::CTRL + Qt::Key_2)}},
        {"testing_mode_action", Source::form, "mode_menu", every_mode, {keys(Qt::CTRL + Qt::Key_3)}},
        {nullptr, Source::form, "mode_menu"},
        {"search_optimal_action", Source::form, "mode_menu", every_mode, {keys(Qt::CTRL + Qt::SHIFT + Qt::Key_F)}},
        {"sound_enabled_action", Source::form, "mode_menu", every_mode, {keys(Qt::CTRL + Qt::SHIFT + Qt::Key_M)}},
        {"settings_mode_action", Source::form, "mode_menu", every_mode, {keys(Qt::CTRL + Qt::Key_Comma)}},
        {"auto_mode_action",
         Source::made,
         "mode_menu",
         every_mode,
         {keys(Qt::CTRL + Qt::Key_M)},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Авто"),
         QT_TRANSLATE_NOOP("t", "Записывать вывод, как только кривая устоится, и переходить к следующему"),
         true},
        {"pick_settings_action",
         Source::made,
         "mode_menu",
         every_mode,
         {},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Подбирать настройки для каждой точки"),
         QT_TRANSLATE_NOOP("t",
                           "Перед записью эталона точки подбирать частоту, напряжение и чувствительность, при "
                           "которых видно изменение её компонента; без выбора — в авторежиме"),
         true},
        {"measure_open_action",
         Source::made,
         "mode_menu",
         every_mode,
         {},
         std::nullopt,
         QT_TRANSLATE_NOOP("t", "Измерить обрыв"),
         QT_TRANSLATE_NOOP("t",
                           "Поднимите щуп и измерьте кривую обрыва при этих настройках: по ней авторежим "
                           "отличает касание от щупа в воздухе")},

        {"about_action", Source::form, "help_menu", every_mode, {keys(Qt::Key_F1)}},
    };
    return table;
}

const std::vector<std::pair<const char*, std::vector<const char*>>>& ActionSet::tool_bars() {
    static const std::vector<std::pair<const char*, std::vector<const char*>>> bars = {
        {"toolBar_mode", {"comparing_mode_action", "writing_mode_action", "testing_mode_action"}},
        {"toolBar_write",
         {"new_file_action", "open_file_action", "save_file_action", "save_as_file_action", "add_board_image_action",
          "open_window_board_action", "new_point_action", "save_point_action"}},
        {"toolBar_test", {"last_point_action", "next_point_action", "record_result_action", "auto_mode_action"}},
        {"toolBar_cursor",
         {"add_cursor_action", "remove_cursor_action", "freeze_curve_a_action", "freeze_curve_b_action",
          "hide_curve_a_action", "hide_curve_b_action", "save_screen_action"}},
        {"toolBar_tools", {"search_optimal_action", "sound_enabled_action", "settings_mode_action", "about_action"}},
    };
    return bars;
}

ActionSet::ActionSet(QMainWindow& window) : QObject(&window), _window(window) {
    for (const Entry& entry : entries()) {
        if (!entry.name || entry.source == Source::handed_in) continue;
        QAction* action = nullptr;
        if (entry.source == Source::form) {
            action = window.findChild<QAction*>(entry.name);
        } else {
            action = new QAction(QCoreApplication::translate("t", entry.text), &window);
            action->setObjectName(entry.name);
            action->setCheckable(entry.checkable);
            if (entry.tool_tip) action->setToolTip(QCoreApplication::translate("t", entry.tool_tip));
        }
        adopt(action);
    }
}

void ActionSet::adopt(QAction* action) {
    const QString name = action->objectName();
    const auto entry =
        std::find_if(entries().begin(), entries().end(), [&](const Entry& e) { return e.name && name == e.name; });
    if (entry == entries().end()) throw RuntimeError("Action " + name.toStdString() + " is not in the action set");
    _actions[name] = action;
    // The form's tool-tip is kept once, so that rebinding replaces the keys shown.
    action->setProperty("plain_tool_tip", action->toolTip());
    if (!entry->bench_command) action->setShortcuts(entry->keys);
    action->setShortcutContext(Qt::WindowShortcut);
    // Shortcuts hold while the dock or tool bar showing the action is hidden.
    _window.addAction(action);
    _show_keys_in_tool_tip(action);
}

void ActionSet::place() {
    for (const Entry& entry : entries()) {
        auto* menu = _window.findChild<QMenu*>(entry.menu);
        if (entry.name) {
            menu->addAction(action(entry.name));
        } else {
            menu->addSeparator();
        }
    }
    for (const auto& [bar, names] : tool_bars()) {
        auto* tool_bar = _window.findChild<QToolBar*>(bar);
        for (const char* name : names) tool_bar->addAction(action(name));
    }
    show_work_mode(_mode);
}

QAction* ActionSet::action(const char* name) const {
    const auto found = _actions.find(name);
    if (found == _actions.end()) throw RuntimeError(std::string("The action set has no action ") + name);
    return found->second;
}

void ActionSet::follow(BenchSession& session) {
    for (const auto& [name, mode] : mode_actions) {
        connect(action(name), &QAction::triggered, this, [this, &session, mode = mode] {
            // A click on the checked action unchecks it; the mode stays, and so must its mark.
            show_work_mode(mode);
            session.set_work_mode(mode);
        });
    }
    connect(&session, &BenchSession::work_mode_changed, this, &ActionSet::show_work_mode);
}

void ActionSet::show_work_mode(WorkMode mode) {
    _mode = mode;
    for (const auto& [name, action_mode] : mode_actions) action(name)->setChecked(action_mode == mode);
    for (const Entry& entry : entries()) {
        if (!entry.name || entry.modes == every_mode) continue;
        const auto found = _actions.find(entry.name);
        if (found != _actions.end()) found->second->setEnabled((entry.modes & mode_bit(mode)) != 0);
    }
    bind_keys(_bindings);
}

void ActionSet::bind_keys(const KeyBindings& bindings) {
    _bindings = bindings;
    std::map<Command, int> holders;
    for (const Entry& entry : entries()) {
        if (entry.bench_command) ++holders[*entry.bench_command];
    }
    for (const Entry& entry : entries()) {
        if (!entry.bench_command) continue;
        const auto found = _actions.find(entry.name);
        if (found == _actions.end()) continue;
        // Only the action the mode enables holds a shared command's keys, so
        // that its tool-tip alone names them.
        const bool holds = holders[*entry.bench_command] == 1 || (entry.modes & mode_bit(_mode)) != 0;
        found->second->setShortcuts(holds ? bindings.keys(*entry.bench_command) : QList<QKeySequence>());
        _show_keys_in_tool_tip(found->second);
    }
}

QString ActionSet::holder_of(const QKeySequence& key) const {
    for (const Entry& entry : entries()) {
        if (!entry.name || entry.bench_command || !entry.keys.contains(key)) continue;
        const auto found = _actions.find(entry.name);
        if (found != _actions.end()) return found->second->text().remove('&');
    }
    return {};
}

void ActionSet::_show_keys_in_tool_tip(QAction* action) {
    QString tip = action->property("plain_tool_tip").toString();
    QStringList names;
    for (const QKeySequence& key : action->shortcuts()) names << key.toString(QKeySequence::NativeText);
    if (!names.isEmpty()) tip += " (" + names.join(", ") + ")";
    action->setToolTip(tip);
}

}  // namespace ivora
