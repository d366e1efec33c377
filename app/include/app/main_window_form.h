// The main window's run-time form and the objects the code reaches in it by name.
#pragma once

#include "app/form_loader.h"

#include <vector>

namespace ivora {

inline constexpr const char* main_window_form_path = "gui/mainwindow.ui";

// The panels' widgets, the action set's actions, menus and tool bars.
const std::vector<FormObject>& main_window_form_objects();

}  // namespace ivora
