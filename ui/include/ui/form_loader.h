// Run-time loading of Qt Designer forms, with a check that every object the
// code reaches by name is present: a plain widget form for a dialog, or a
// main-window form whose parts an existing main window adopts.
#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QMainWindow;
class QWidget;

namespace ivora {

// An object the code reaches by name, with the Qt class it must inherit.
struct FormObject {
    QString name;
    const char* kind;
};

// Builds the form at `path` (relative to the data folder) as a child of
// `parent`; icon paths in the form are taken relative to the form's folder.
// Fails with RuntimeError naming the file when it cannot be read or built.
QWidget* load_form(const QString& path, QWidget* parent = nullptr);

// Fails with RuntimeError naming the file and the object when `form` lacks one
// of `required` (or holds it with another kind).
void check_form_objects(const QObject& form, const QString& path, const std::vector<FormObject>& required);

// The child `name` of the form loaded from `path`; fails as check_form_objects().
template <typename Object>
Object* form_child(const QObject& form, const QString& path, const char* name) {
    check_form_objects(form, path, {{name, Object::staticMetaObject.className()}});
    return form.findChild<Object*>(name);
}

// Loads the main-window form at `path` and moves its tool bars, docks, menu
// bar, actions and title into `window`; the form's central widget is dropped,
// the window provides its own. Fails as load_form() and check_form_objects(),
// checked on what the window adopted.
void load_main_window_form(QMainWindow& window, const QString& path, const std::vector<FormObject>& required_objects);

}  // namespace ivora
