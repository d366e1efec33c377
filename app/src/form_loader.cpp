// QUiLoader builds a window of its own; its parts are adopted by the caller's window.
#include "app/form_loader.h"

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

std::unique_ptr<QMainWindow> build_form(const QString& path) {
    const QString absolute = QString::fromStdString(data_path(path.toStdString()));
    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly)) {
        throw RuntimeError("Can't open form file " + path.toStdString() + ": " + file.errorString().toStdString());
    }
    QUiLoader loader;
    // Icon paths in the form are relative to the form's own folder.
    loader.setWorkingDirectory(QFileInfo(absolute).absoluteDir());
    std::unique_ptr<QWidget> widget(loader.load(&file));
    auto* form = qobject_cast<QMainWindow*>(widget.get());
    if (!form) {
        throw RuntimeError("Form file " + path.toStdString() +
                           " does not hold a main window: " + loader.errorString().toStdString());
    }
    widget.release();
    return std::unique_ptr<QMainWindow>(form);
}

void check_required_objects(const QObject& form, const QString& path, const std::vector<FormObject>& required) {
    for (const FormObject& object : required) {
        const QObject* found = form.findChild<QObject*>(object.name);
        if (!found || !found->inherits(object.kind)) {
            throw RuntimeError("Form file " + path.toStdString() + " has no " + object.kind + " named \"" +
                               object.name.toStdString() + "\"");
        }
    }
}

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

void load_main_window_form(QMainWindow& window, const QString& path, const std::vector<FormObject>& required_objects) {
    std::unique_ptr<QMainWindow> form = build_form(path);
    // Checked on what the window adopted: objects inside the form's central
    // widget are dropped with it and would be missing later.
    adopt_form(window, *form);
    check_required_objects(window, path, required_objects);
}

}  // namespace ivora
