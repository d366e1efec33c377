// Command line, measurer creation, language and the failure policy of start-up.
#include "app/startup.h"

#include "core/errors.h"
#include "core/program_paths.h"
#include "core/shell_types.h"
#include "history/history_location.h"
#include "measurers/iv_measurer_virtual.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTranslator>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>
#include <optional>

namespace ivora {

namespace {

QString usage_error(const QCommandLineParser& parser, const QString& message) {
    const QString usage = parser.helpText().section('\n', 0, 0);
    return usage + "\n" + QCoreApplication::applicationName() + ": error: " + message + "\n";
}

// Somebody can see a window: not the platforms that draw nowhere, and on X11
// or Wayland only with a display to draw on.
bool display_at_hand() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal")) return false;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// The message box of a usage error: what is wrong, then what to do.
void show_usage_box(const QString& headline, const QString& details) {
    QMessageBox box(QMessageBox::Critical, "Ivora", headline, QMessageBox::Ok);
    box.setInformativeText(details);
    box.exec();
}

// Board files are told from measurer descriptions by their extension.
bool is_board_file(const QString& argument) {
    return argument.endsWith(".uzf", Qt::CaseInsensitive) || argument.endsWith(".json", Qt::CaseInsensitive);
}

}  // namespace

ParsedCommandLine parse_command_line(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Corvane Lab");
    const QCommandLineOption help_option = parser.addHelpOption();
    parser.addPositionalArgument("test", "Path to TEST measurer (type 'virtual' for virtual mode)");
    parser.addPositionalArgument("board", "Board file (.uzf or .json) to open; alone, it starts a virtual measurer",
                                 "[board]");
    const QCommandLineOption ref_option("ref", "Path to REF [additional] measurer (type 'virtual' for virtual mode)",
                                        "REF");
    const QCommandLineOption en_option("en", "Use English version");
    const QCommandLineOption config_option("config", "Path to specific Ivora config file", "CONFIG");
    const QCommandLineOption open_option("open", "Board file to open", "FILE");
    const QCommandLineOption history_option(
        "history", "Test history: postgresql://user@host/db or a SQLite file (default: one in the user's data folder)",
        "URL");
    parser.addOptions({ref_option, en_option, config_option, open_option, history_option});
    // Single-dash long names would otherwise read as bundles of short flags.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);

    ParsedCommandLine result;
    if (!parser.parse(arguments)) {
        result.output = usage_error(parser, parser.errorText());
        result.exit_status = 2;
        return result;
    }
    if (parser.isSet(help_option)) {
        result.output = parser.helpText();
        return result;
    }
    QStringList positional = parser.positionalArguments();
    QString board = parser.value(open_option);
    if (board.isEmpty() && !positional.isEmpty() && is_board_file(positional.back())) board = positional.takeLast();
    if (positional.isEmpty() && !board.isEmpty()) positional.append("virtual");
    if (positional.size() != 1) {
        result.output =
            usage_error(parser, positional.isEmpty() ? QString("the following arguments are required: test")
                                                     : "unrecognized arguments: " + positional.mid(1).join(' '));
        result.exit_status = 2;
        return result;
    }
    const QString history = parser.value(history_option);
    if (!history.isEmpty()) {
        try {
            history::parse_history_location(history);
        } catch (const ValueError& error) {
            result.output = usage_error(parser, "--history: " + QString::fromUtf8(error.what()));
            result.exit_status = 2;
            return result;
        }
    }
    result.arguments = CommandLine{positional.front(),
                                   parser.value(ref_option),
                                   parser.isSet(en_option),
                                   parser.value(config_option),
                                   board,
                                   history};
    return result;
}

std::optional<Json> read_json(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return read_json_file(path.toStdString());
}

namespace {

// "virtual" or a device URL gives a measurer; any other text gives none. A
// virtual one simulates a resistor of `nominal` ohm, or its default one.
std::shared_ptr<IVMeasurerBase> create_measurer(const QString& description, const HardwareMeasurers& hardware,
                                                std::optional<double> nominal = {}) {
    if (description == "virtual") {
        auto measurer = std::make_shared<IVMeasurerVirtual>();
        if (nominal) measurer->nominal = *nominal;
        return measurer;
    }
    if (description.contains("com:") && hardware.create) return hardware.create(description.toStdString());
    return nullptr;
}

}  // namespace

Measurers create_measurers(const CommandLine& arguments, const HardwareMeasurers& hardware) {
    Measurers measurers;
    // The test probe of a virtual bench is a 1 kOhm resistor, the reference one keeps the default.
    if (auto test = create_measurer(arguments.test, hardware, 1000)) measurers.push_back(test);
    if (!arguments.ref.isEmpty()) {
        if (auto ref = create_measurer(arguments.ref, hardware)) measurers.push_back(ref);
    }
    if (measurers.empty()) measurers.push_back(std::make_shared<IVMeasurerVirtual>());
    // The same physical device is "test" whatever order the ports were typed in.
    if (measurers.size() == 2 && hardware.sort_by_usb) measurers = hardware.sort_by_usb(std::move(measurers));
    measurers[0]->set_name("test");
    if (measurers.size() > 1) measurers[1]->set_name("ref");
    return measurers;
}

void set_up_language(QApplication& app, bool english) {
    if (english) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromStdString(data_path("gui/super_translate_en.qm")))) {
            app.installTranslator(translator);
        }
    } else {
        // Qt's own dialog texts (standard buttons, file dialogs) in Russian too,
        // where the system has Qt's translations.
        auto* translator = new QTranslator(&app);
        if (translator->load("qtbase_ru", QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
            app.installTranslator(translator);
        } else {
            delete translator;
        }
    }
    set_application_language(english ? Language::en : Language::ru);
}

namespace {
std::optional<QString> recorded_failure;
}  // namespace

bool IvoraApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        exception_hook(QString::fromStdString(describe_error(error)));
    } catch (...) {
        exception_hook("Unknown failure (not a C++ standard exception)");
    }
    return false;
}

void exception_hook(const QString& trace_text) {
    recorded_failure = trace_text;
    std::cerr << trace_text.toStdString() << std::endl;
    QApplication::closeAllWindows();
    // A window that refuses to close, or a hidden one, must not keep the loop alive.
    QCoreApplication::exit(1);
}

std::optional<QString> take_recorded_failure() {
    std::optional<QString> failure;
    failure.swap(recorded_failure);
    return failure;
}

ErrorWindow::ErrorWindow(const QString& error, const QString& trace_back) {
    setWindowTitle(QCoreApplication::translate("t", "Ошибка"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* error_label = new QLabel(error, central);
    auto* trace_label = new QLabel(trace_back);
    for (QLabel* label : {error_label, trace_label}) {
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    error_label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    layout->addWidget(error_label);
    // The message comes first; the trace is for whoever fixes the fault, folded
    // until asked for, and scrolls instead of pushing the button off the screen.
    auto* details = new QPushButton(QCoreApplication::translate("t", "Подробности"), central);
    details->setObjectName("details_button");
    details->setCheckable(true);
    details->setEnabled(!trace_back.isEmpty());
    layout->addWidget(details, 0, Qt::AlignLeft);
    auto* trace_area = new QScrollArea(central);
    trace_area->setObjectName("trace_area");
    trace_area->setWidget(trace_label);
    trace_area->setWidgetResizable(true);
    trace_area->setFrameShape(QFrame::NoFrame);
    trace_area->setVisible(false);
    connect(details, &QPushButton::toggled, trace_area, &QWidget::setVisible);
    layout->addWidget(trace_area, 1);
    layout->addStretch(0);
    auto* button = new QPushButton("OK", central);
    button->setObjectName("ok_button");
    connect(button, &QPushButton::clicked, qApp, &QCoreApplication::quit);
    layout->addWidget(button);
    setCentralWidget(central);
}

void ErrorWindow::center_on_screen() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    resize(std::min(900, available.width() * 4 / 5), std::min(500, available.height() * 4 / 5));
    QRect frame = frameGeometry();
    frame.moveCenter(available.center());
    move(frame.topLeft());
}

int report_usage_error(int& argc, char** argv, const ParsedCommandLine& parsed) {
    if (!display_at_hand()) {
        std::cerr << parsed.output.toStdString();
        return parsed.exit_status;
    }
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    set_up_language(app, arguments.contains("--en") || arguments.contains("-en"));
    // Read again under the translations, which now give the parser's own words too.
    const QString output = parse_command_line(arguments).output;
    std::cerr << output.toStdString();
    show_usage_box(QCoreApplication::translate("t", "Программа запущена с неверными параметрами."),
                   output.trimmed().section('\n', -1) + "\n\n" +
                       QCoreApplication::translate("t", "Параметры запуска: ivora --help"));
    return parsed.exit_status;
}

int report_start_up_error(const QString& problem, const QString& remedy) {
    std::cerr << (QCoreApplication::applicationName() + ": error: " + problem + "\n" + remedy + "\n").toStdString();
    if (display_at_hand()) {
        show_usage_box(QCoreApplication::translate("t", "Программа не может начать работу."),
                       problem + "\n\n" + remedy);
    }
    return 2;
}

void start_err_app(QApplication& app, const QString& error, const QString& trace_back) {
    std::cout << error.toStdString() << std::endl;
    ErrorWindow window(error, trace_back);
    window.center_on_screen();
    window.show();
    app.exec();
}

}  // namespace ivora
