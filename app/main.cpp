// The ivora program: reads the command line and puts the measurers, the
// measurement system, the product and the main window together.
#include "app/ivora_window.h"
#include "app/startup.h"

#include "core/errors.h"
#include "core/logging.h"
#include "kelt/kelt_device_handle.h"
#include "measurement/measurement_system.h"
#include "product/ivora.h"

#include <iostream>

namespace {

void launch_ivora(QApplication& app, const ivora::CommandLine& arguments) {
    ivora::set_up_language(app, arguments.en);
    auto msystem = std::make_unique<ivora::MeasurementSystem>(ivora::create_measurers(arguments));
    auto product = std::make_unique<ivora::Ivora>(ivora::read_json(arguments.config));
    ivora::IvoraWindow window(std::move(msystem), std::move(product));
    window.resize(1200, 600);
    window.show();
    if (!arguments.board.isEmpty()) window.open_board(arguments.board);
    app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    std::unique_ptr<ivora::KeltLibraryScope> device_library;
    std::optional<ivora::CommandLine> arguments;
    {
        // Parsing needs an application object but no display, so that --help
        // and usage errors work anywhere; the device library is found beside
        // the executable, which also needs it.
        QCoreApplication parsing_application(argc, argv);
        try {
            // Loaded whatever the command line asks for; without it nothing starts.
            device_library = std::make_unique<ivora::KeltLibraryScope>();
        } catch (const std::exception& error) {
            std::cerr << ivora::describe_error(error) << std::endl;
            return 1;
        }
        const ivora::ParsedCommandLine parsed = ivora::parse_command_line(parsing_application.arguments());
        if (!parsed.arguments) {
            (parsed.exit_status == 0 ? std::cout : std::cerr) << parsed.output.toStdString();
            return parsed.exit_status;
        }
        arguments = parsed.arguments;
    }
    ivora::install_log_handler();
    ivora::IvoraApplication application(argc, argv);
    try {
        launch_ivora(application, *arguments);
        if (const auto failure = ivora::take_recorded_failure()) {
            ivora::start_err_app(application, QString(), *failure);
            return 1;
        }
    } catch (const std::exception& error) {
        ivora::start_err_app(application, QString::fromUtf8(error.what()),
                             QString::fromStdString(ivora::describe_error(error)));
        return 1;
    }
    return 0;
}
