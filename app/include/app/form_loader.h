// Run-time loading of Qt Designer forms into an existing main window, with a
// check that every object the code reaches by name is present.
#pragma once

#include <QString>

#include <utility>
#include <vector>

class QMainWindow;

namespace ivora {

// An object the code reaches by name, with the Qt class it must inherit.
struct FormObject {
    QString name;
    const char* kind;
};

// Loads the main-window form at `path` (relative to the working directory) and
// moves its tool bars, docks, menu bar, actions and title into `window`; the
// form's central widget is dropped, the window provides its own. Fails with
// RuntimeError when the file cannot be read or lacks one of `required_objects` (or holds
// it with another kind), naming the object and the file.
void load_main_window_form(QMainWindow& window, const QString& path, const std::vector<FormObject>& required_objects);

}  // namespace ivora
