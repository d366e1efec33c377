// ivora-board: board files without the GUI. Commands: info, validate, export-csv.
#include "board_commands.h"
#include "ivora_board/tool_support.h"

#include <QGuiApplication>

#include "model/ufiv.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace {

const char* const general_help =
    "usage: ivora-board COMMAND [ARGS...]\n\n"
    "Inspect, validate and export board files (.uzf, .json and Vanta documents).\n\n"
    "commands:\n"
    "  info FILE             format, elements, pins, references, settings in use, image size\n"
    "  validate FILE...      load each file with validation; exit status 0 only when all are valid\n"
    "  export-csv FILE DIR   one CSV per measurement and an index.csv in DIR\n\n"
    "options of every command:\n"
    "  --max-document-size=MB  refuse board documents larger than MB megabytes (default 512)\n\n"
    "Run 'ivora-board COMMAND --help' for the help of a command.\n";

const char* const info_help =
    "usage: ivora-board info FILE\n\n"
    "Prints the detected format, the element and pin counts, the pins with and without a reference,\n"
    "the measurement settings in use and the image size of a board file.\n";

const char* const validate_help =
    "usage: ivora-board validate FILE...\n\n"
    "Loads each file with schema validation and prints \"ok\" or the error message per file.\n"
    "The exit status is 0 only when every file is valid.\n";

const char* const export_help =
    "usage: ivora-board export-csv FILE DIR\n\n"
    "Writes one CSV per measurement (voltage in volts, current in amperes) named pin_<pin>_<n>.csv\n"
    "and index.csv (pin number, element name, x, y, comment, settings, reference flag, file) into DIR,\n"
    "creating DIR when needed. Every CSV starts with a header row.\n";

bool asks_for_help(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments)
        if (argument == "-h" || argument == "--help") return true;
    return false;
}

// Takes the document size option out of the arguments and applies it; false
// when its value is no positive whole number.
bool apply_size_option(std::vector<std::string>& arguments) {
    const std::string option = "--max-document-size=";
    for (auto it = arguments.begin(); it != arguments.end(); ++it) {
        if (it->rfind(option, 0) != 0) continue;
        const std::string value = it->substr(option.size());
        std::uint64_t megabytes = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), megabytes);
        if (error != std::errc() || end != value.data() + value.size() || megabytes == 0 || megabytes > (1u << 20))
            return false;
        ivora::set_max_document_size(megabytes << 20);
        arguments.erase(it);
        return true;
    }
    return true;
}

int usage_error(const std::string& message, const char* help) {
    std::cerr << "ivora-board: " << message << "\n\n" << help;
    return 2;
}

const char* help_of(const std::string& command) {
    if (command == "info") return info_help;
    if (command == "validate") return validate_help;
    if (command == "export-csv") return export_help;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    // Decoding board pictures needs the image plug-ins; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 2) return usage_error("a command is required", general_help);
    const std::string command = argv[1];
    if (command == "-h" || command == "--help") {
        std::cout << general_help;
        return 0;
    }
    const char* help = help_of(command);
    if (!help) return usage_error("unknown command '" + command + "'", general_help);
    std::vector<std::string> given(argv + 2, argv + argc);
    if (!apply_size_option(given)) return usage_error("--max-document-size takes a number of megabytes", help);
    if (asks_for_help(given)) {
        std::cout << help;
        return 0;
    }
    const std::vector<std::string> arguments = ivora::absolute_paths(given);
    ivora::work_beside_program();
    namespace tool = ivora::board_tool;
    if (command == "info") {
        if (arguments.size() != 1) return usage_error("info takes exactly one FILE", help);
        return tool::info(arguments[0], std::cout, std::cerr);
    }
    if (command == "validate") {
        if (arguments.empty()) return usage_error("validate needs at least one FILE", help);
        return tool::validate(arguments, std::cout);
    }
    if (arguments.size() != 2) return usage_error("export-csv takes FILE and DIR", help);
    return tool::export_csv(arguments[0], arguments[1], std::cout, std::cerr);
}
