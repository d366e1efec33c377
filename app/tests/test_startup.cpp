// Command line, measurer creation and form loading at start-up.
#include "app/form_loader.h"
#include "app/ivora_window.h"
#include "app/main_window_form.h"
#include "app/startup.h"

#include "core/errors.h"
#include "measurers/iv_measurer_virtual.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTranslator>

namespace ivora {
namespace {

ParsedCommandLine parse(QStringList arguments) {
    arguments.prepend("ivora");
    return parse_command_line(arguments);
}

TEST(CommandLine, ReadsEveryArgument) {
    const ParsedCommandLine parsed = parse({"virtual", "--ref", "com:///dev/ttyACM0", "--en", "--config", "x.json",
                                            "--history", "postgresql://bench@db/history"});
    ASSERT_TRUE(parsed.arguments);
    EXPECT_EQ(parsed.arguments->history, "postgresql://bench@db/history");
    EXPECT_EQ(parsed.arguments->test, "virtual");
    EXPECT_EQ(parsed.arguments->ref, "com:///dev/ttyACM0");
    EXPECT_TRUE(parsed.arguments->en);
    EXPECT_EQ(parsed.arguments->config, "x.json");
}

TEST(CommandLine, UsageErrorsExitWithStatusTwo) {
    struct Case {
        QStringList arguments;
        QString error;
    };
    const std::vector<Case> cases = {
        {{}, "error: the following arguments are required: test"},
        {{"--ref", "virtual"}, "error: the following arguments are required: test"},
        {{"virtual", "--colour"}, "error: Unknown option 'colour'."},
        {{"virtual", "virtual"}, "error: unrecognized arguments: virtual"},
        {{"virtual", "--ref"}, "error: Missing value after '--ref'."},
        {{"virtual", "--history", "mysql://u@h/db"}, "error: --history: history location: unknown scheme 'mysql'"},
        {{"virtual", "--history", "postgresql://u@h"}, "error: --history: history location: the URL must name"},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = parse(c.arguments);
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_FALSE(parsed.arguments);
        EXPECT_EQ(parsed.exit_status, 2);
        EXPECT_TRUE(parsed.output.startsWith("Usage: ")) << parsed.output.toStdString();
        EXPECT_TRUE(parsed.output.contains(c.error)) << parsed.output.toStdString();
    }
}

TEST(CommandLine, HelpShowsDescriptionAndTexts) {
    const ParsedCommandLine parsed = parse({"--help"});
    EXPECT_FALSE(parsed.arguments);
    EXPECT_EQ(parsed.exit_status, 0);
    for (const char* text : {"Corvane Lab", "Path to TEST measurer (type 'virtual' for virtual mode)",
                             "Path to REF [additional] measurer (type 'virtual' for virtual mode)",
                             "Use English version", "Path to specific Ivora config file"}) {
        EXPECT_TRUE(parsed.output.simplified().contains(text)) << text;  // long texts wrap
    }
}

TEST(Program, PrintsUsageErrorsAndHelpWithTheirExitStatus) {
    struct Case {
        QStringList arguments;
        int exit_status;
        QString expected_output;
    };
    const std::vector<Case> cases = {
        {{}, 2, "ivora: error: the following arguments are required: test"},
        {{"virtual", "--colour"}, 2, "ivora: error: Unknown option 'colour'."},
        {{"virtual", "--history", "postgres://bench@db.shop"}, 2, "ivora: error: --history: "},
        {{"--help"}, 0, "Corvane Lab"},
    };
    for (const Case& c : cases) {
        QProcess program;
        program.start("./ivora", c.arguments);
        ASSERT_TRUE(program.waitForFinished(10000));
        const QString output = program.readAllStandardOutput() + program.readAllStandardError();
        EXPECT_EQ(program.exitCode(), c.exit_status) << output.toStdString();
        EXPECT_TRUE(output.startsWith("Usage: ")) << output.toStdString();
        EXPECT_TRUE(output.contains(c.expected_output)) << output.toStdString();
    }
}

TEST(CommandLine, BoardFileByOptionOrPosition) {
    struct Case {
        QStringList arguments;
        QString test, board;
    };
    const std::vector<Case> cases = {
        {{"virtual", "board.uzf"}, "virtual", "board.uzf"},
        {{"com:///dev/ttyACM0", "--open", "plan.json"}, "com:///dev/ttyACM0", "plan.json"},
        // A double-clicked board alone starts a virtual measurer.
        {{"Board.UZF"}, "virtual", "Board.UZF"},
        {{"--open", "board.uzf"}, "virtual", "board.uzf"},
        {{"virtual"}, "virtual", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ParsedCommandLine parsed = parse(c.arguments);
        ASSERT_TRUE(parsed.arguments) << parsed.output.toStdString();
        EXPECT_EQ(parsed.arguments->test, c.test);
        EXPECT_EQ(parsed.arguments->board, c.board);
    }
    for (const QStringList& wrong : {QStringList{"virtual", "a.uzf", "b.uzf"}, QStringList{"virtual", "virtual"}}) {
        EXPECT_EQ(parse(wrong).exit_status, 2) << wrong.join(' ').toStdString();
    }
}

// The staged program finds its data beside itself, whatever the working directory.
TEST(Program, StartsFromAnotherFolder) {
    QTemporaryDir elsewhere;
    const QString program_path = QDir::current().absoluteFilePath("ivora");
    QProcess help;
    help.setWorkingDirectory(elsewhere.path());
    help.start(program_path, {"--help"});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0) << help.readAllStandardError().toStdString();
    EXPECT_TRUE(help.readAllStandardOutput().contains("Corvane Lab"));

    QProcess window;
    window.setWorkingDirectory(elsewhere.path());
    window.start(program_path, {"virtual"});
    ASSERT_TRUE(window.waitForStarted(10000));
    // A failed start either ends or shows the error window, which first
    // prints the message on standard output; the main window prints nothing.
    EXPECT_FALSE(window.waitForFinished(4000)) << window.readAllStandardError().toStdString();
    EXPECT_EQ(window.readAllStandardOutput().toStdString(), "");
    window.terminate();
    window.waitForFinished(10000);
}

TEST(CreateMeasurers, DescriptionsGiveNamedVirtualMeasurers) {
    struct Case {
        QString test, ref;
        std::vector<double> nominals;  // of the measurers created, in order
    };
    const double default_nominal = IVMeasurerVirtual().nominal;
    const std::vector<Case> cases = {
        {"virtual", "", {1000}},
        {"nothing", "", {default_nominal}},
        {"nothing", "virtual", {default_nominal}},
        {"virtual", "virtual", {1000, default_nominal}},
        {"virtual", "nothing", {1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.test + " / " + c.ref).toStdString());
        const auto measurers = create_measurers(CommandLine{c.test, c.ref, false, {}, {}, {}});
        ASSERT_EQ(measurers.size(), c.nominals.size());
        const std::vector<std::string> names = {"test", "ref"};
        for (std::size_t i = 0; i < measurers.size(); ++i) {
            auto* measurer = dynamic_cast<IVMeasurerVirtual*>(measurers[i].get());
            ASSERT_NE(measurer, nullptr);
            EXPECT_EQ(measurer->nominal, c.nominals[i]);
            EXPECT_EQ(measurer->name(), names[i]);
        }
    }
}

TEST(ReadJson, EmptyPathGivesNothingAndMissingFileFails) {
    EXPECT_FALSE(read_json(""));
    EXPECT_THROW(read_json("no/such/options.json"), OsError);
}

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

TEST_F(FormLoader, ShippedFormHoldsEveryObject) {
    QMainWindow window;
    ASSERT_GT(main_window_form_objects().size(), 20u);
    EXPECT_NO_THROW(load_main_window_form(window, main_window_form_path, main_window_form_objects()));
}

TEST(Language, EnglishInstallsTheTranslationAndRussianKeepsTheSourceTexts) {
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    const auto remove_translators = [application] {
        for (QTranslator* translator : application->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    };
    set_up_language(*application, true);
    EXPECT_EQ(application_language(), Language::en);
    EXPECT_EQ(QCoreApplication::translate("t", "НЕТ ПОДКЛЮЧЕНИЯ"), "NO CONNECTION");
    EXPECT_EQ(QCoreApplication::translate("t", "Подробности"), "Details");
    remove_translators();

    set_up_language(*application, false);
    EXPECT_EQ(application_language(), Language::ru);
    EXPECT_EQ(QCoreApplication::translate("t", "НЕТ ПОДКЛЮЧЕНИЯ"), "НЕТ ПОДКЛЮЧЕНИЯ");
    remove_translators();
}

}  // namespace
}  // namespace ivora
