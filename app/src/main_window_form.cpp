// The objects of the main window's form that the code reaches by name.
#include "app/main_window_form.h"

#include "app/action_set.h"

#include <algorithm>

namespace ivora {

const std::vector<FormObject>& main_window_form_objects() {
    static const std::vector<FormObject> objects = [] {
        std::vector<FormObject> list = {
            {"score_label", "QLabel"},
            {"freqLayout", "QWidget"},
            {"voltageLayout", "QWidget"},
            {"currentLayout", "QWidget"},
            {"line_comment_pin", "QLineEdit"},
            {"save_comment_push_button", "QPushButton"},
            {"comment_dock_widget", "QDockWidget"},
            {"options_dock_widget", "QDockWidget"},
            {"options_scroll_area", "QScrollArea"},
        };
        for (const auto& [tool_bar, actions] : ActionSet::tool_bars()) list.push_back({tool_bar, "QToolBar"});
        for (const ActionSet::Entry& entry : ActionSet::entries()) {
            if (entry.name && entry.source == ActionSet::Source::form) list.push_back({entry.name, "QAction"});
            if (std::none_of(list.begin(), list.end(),
                             [&](const FormObject& object) { return object.name == entry.menu; }))
                list.push_back({entry.menu, "QMenu"});
        }
        return list;
    }();
    return objects;
}

}  // namespace ivora
