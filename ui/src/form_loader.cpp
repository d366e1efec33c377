// Forms built by QUiLoader; a main-window form is built as a window of its own
// whose parts the caller's window adopts.
#include "ui/form_loader.h"

#include "core/errors.h"
#include "core/program_paths.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QUiLoader>

#include <memory>

namespace ivora {

namespace {

void adopt_form(QMainWindow& window, QMainWindow& form) {
    window.setWindowTitle(form.windowTitle());
    window.setIconSize(form.iconSize());
    for (QAction* action : form.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        action->setParent(&window);
        window.addAction(action);
    }
    for (QToolBar* tool_bar : form.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (form.toolBarBreak(tool_bar)) window.addToolBarBreak(form.toolBarArea(tool_bar));
        window.addToolBar(form.toolBarArea(tool_bar), tool_bar);
    }
    for (QDockWidget* dock : form.findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        window.addDockWidget(form.dockWidgetArea(dock), dock);
    }
    if (QMenuBar* menu_bar = form.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        window.setMenuBar(menu_bar);
    }
}

}  // namespace

QWidget* load_form(const QString& path, QWidget* parent) {
    const QString absolute = QString::fromStdString(data_path(path.toStdString()));
    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly)) {
        throw RuntimeError("Can't open form file " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    QUiLoader loader;
    loader.setWorkingDirectory(QFileInfo(absolute).absoluteDir());
    QWidget* form = loader.load(&file, parent);
    if (!form) {
        throw RuntimeError("Can't load form file " + path.toStdString() + ": " + loader.errorString().toStdString());
    }
    return form;
}

void check_form_objects(const QObject& form, const QString& path, const std::vector<FormObject>& required) {
    for (const FormObject& object : required) {
        const QObject* found = form.findChild<QObject*>(object.name);
        if (!found || !found->inherits(object.kind)) {
            throw RuntimeError("Form file " + path.toStdString() + " has no " + object.kind + " named \"" +
                               object.name.toStdString() + "\"");
        }
    }
}

void load_main_window_form(QMainWindow& window, const QString& path, const std::vector<FormObject>& required_objects) {
    std::unique_ptr<QWidget> widget(load_form(path));
    auto* form = qobject_cast<QMainWindow*>(widget.get());
    if (!form) throw RuntimeError("Form file " + path.toStdString() + " does not hold a main window");
    // Checked on what the window adopted: objects inside the form's central
    // widget are dropped with it and would be missing later.
    adopt_form(window, *form);
    check_form_objects(window, path, required_objects);
}

}  // namespace ivora
