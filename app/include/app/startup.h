// Start-up pieces of the program: the command line, the measurers it names,
// the application-wide failure policy and the error window shown at the end.
#pragma once

#include "core/json_io.h"
#include "measurers/iv_measurer_base.h"

#include <QApplication>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ivora {

struct CommandLine {
    QString test;  // measurer description: "virtual" or a device URL with "com:"
    QString ref;   // the same for the second measurer; empty when not given
    bool en = false;
    QString config;   // product option document; empty for the default one
    QString board;    // board file to open at start; empty for none
    QString history;  // where the test history is kept; empty for the settings' or the default one
};

// The outcome of reading the command line: the arguments, or the text to print
// and the exit status (0 after --help, 2 after a usage error).
struct ParsedCommandLine {
    std::optional<CommandLine> arguments;
    QString output;
    int exit_status = 0;
};

// `arguments` starts with the program name. Needs a QCoreApplication. A
// malformed --history is a usage error.
ParsedCommandLine parse_command_line(const QStringList& arguments);

// A usage error said where the operator sees it: on standard error and, where
// a display is at hand, in a message box, both in the interface's language
// (--en among the arguments). Call it with no application object alive.
// Returns the exit status of the usage error.
int report_usage_error(int& argc, char** argv, const ParsedCommandLine& parsed);

// The parsed document of a file, or nothing for an empty path.
std::optional<Json> read_json(const QString& path);

using Measurers = std::vector<std::shared_ptr<IVMeasurerBase>>;

// What start-up needs of the hardware layer; the program's main() supplies it.
// Without `create` a device URL gives no measurer, without `sort_by_usb` two
// measurers keep the order they were given in.
struct HardwareMeasurers {
    std::function<std::shared_ptr<IVMeasurerBase>(const std::string& url)> create;
    std::function<Measurers(Measurers)> sort_by_usb;
};

// One or two measurers from the descriptions ("virtual" or a device URL with
// "com:"), two of them in USB hub order, named "test" and "ref".
Measurers create_measurers(const CommandLine& arguments, const HardwareMeasurers& hardware = {});

// With --en: installs the English translation (a missing file leaves the
// Russian texts) and sets the application's language property.
void set_up_language(QApplication& app, bool english);

// Keeps C++ exceptions from crossing Qt's event loop: a failure that escapes
// an event handler goes to exception_hook.
class IvoraApplication : public QApplication {
public:
    IvoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// Records the failure (a later one replaces an earlier one), closes every
// top-level window and leaves the running event loops.
void exception_hook(const QString& trace_text);
// The trace recorded by exception_hook, if any; taking it clears the record.
std::optional<QString> take_recorded_failure();

// Shown after a failure: the error text, the trace folded under "Details"
// and an "OK" button that quits the application.
class ErrorWindow : public QMainWindow {
public:
    explicit ErrorWindow(const QString& error = {}, const QString& trace_back = {});
    // Puts the frame's centre on the centre of the primary screen's available area.
    void center_on_screen();
};

// Prints the error on standard output, shows an ErrorWindow and runs the event
// loop until its button quits.
void start_err_app(QApplication& app, const QString& error = {}, const QString& trace_back = {});

}  // namespace ivora
