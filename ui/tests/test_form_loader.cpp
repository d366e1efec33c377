// Loading main-window forms: adopted parts, and missing, mistyped or dropped objects.
#include "ui/form_loader.h"

#include "core/errors.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QToolBar>

namespace ivora {
namespace {

class FormLoader : public ::testing::Test {
protected:
    QString write_form(const QString& body) {
        const QString path = directory.filePath("form.ui");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("<ui version=\"4.0\"><class>t</class><widget class=\"QMainWindow\" name=\"MainWindow\">"
                    "<property name=\"windowTitle\"><string>Base</string></property>"
                    "<widget class=\"QWidget\" name=\"centralwidget\"/>" +
                    body + "</widget></ui>")
                       .toUtf8());
        return path;
    }
    QTemporaryDir directory;
};

TEST_F(FormLoader, AdoptsToolBarsActionsAndTitle) {
    const QString path = write_form(
        "<widget class=\"QToolBar\" name=\"toolBar_mode\"><addaction name=\"about_action\"/></widget>"
        "<action name=\"about_action\"><property name=\"text\"><string>About</string></property></action>");
    QMainWindow window;
    load_main_window_form(window, path, {{"toolBar_mode", "QToolBar"}, {"about_action", "QAction"}});
    EXPECT_EQ(window.windowTitle(), "Base");
    auto* tool_bar = window.findChild<QToolBar*>("toolBar_mode");
    auto* action = window.findChild<QAction*>("about_action");
    ASSERT_NE(tool_bar, nullptr);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(tool_bar->parent(), &window);
    EXPECT_TRUE(tool_bar->actions().contains(action));
}

TEST_F(FormLoader, MissingOrMistypedObjectNamesObjectAndFile) {
    const QString path = write_form("<action name=\"score_label\"/>");
    QMainWindow window;
    for (const FormObject& required : std::vector<FormObject>{{"about_action", "QAction"}, {"score_label", "QLabel"}}) {
        try {
            load_main_window_form(window, path, {required});
            ADD_FAILURE() << "no error for " << required.name.toStdString();
        } catch (const RuntimeError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(required.name.toStdString()), std::string::npos) << message;
            EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
        }
    }
}

TEST_F(FormLoader, ObjectInsideTheReplacedCentralWidgetCountsAsMissing) {
    const QString path = directory.filePath("central.ui");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<ui version=\"4.0\"><class>t</class><widget class=\"QMainWindow\" name=\"MainWindow\">"
        "<widget class=\"QWidget\" name=\"centralwidget\">"
        "<widget class=\"QLabel\" name=\"score_label\"/></widget></widget></ui>");
    file.close();
    QMainWindow window;
    EXPECT_THROW(load_main_window_form(window, path, {{"score_label", "QLabel"}}), RuntimeError);
}

}  // namespace
}  // namespace ivora
