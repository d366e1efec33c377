// The ivora program: reads the command line and puts the measurers, the
// measurement system, the product and the main window together.
#include "app/startup.h"

#include "core/errors.h"
#include "core/logging.h"

#include <iostream>

int main(int argc, char** argv) {
    std::optional<ivora::CommandLine> arguments;
    {
        // Parsing needs an application object but no display, so that --help
        // and usage errors work anywhere.
        QCoreApplication parsing_application(argc, argv);
        const ivora::ParsedCommandLine parsed = ivora::parse_command_line(parsing_application.arguments());
        if (!parsed.arguments) {
            (parsed.exit_status == 0 ? std::cout : std::cerr) << parsed.output.toStdString();
            return parsed.exit_status;
        }
        arguments = parsed.arguments;
    }
    ivora::install_log_handler();
    ivora::IvoraApplication application(argc, argv);
    return 0;
}
