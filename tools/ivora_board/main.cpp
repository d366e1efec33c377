// ivora-board: board files without the GUI. Commands: info, validate,
// export-csv, compare, learn, report, history, import, register, nets.
#include "board_commands.h"
#include "core/program_paths.h"
#include "design_commands.h"
#include "history_command.h"
#include "ivora_board/tool_support.h"
#include "result_commands.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTranslator>

#include "model/ufiv.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const general_help =
    "usage: ivora-board COMMAND [ARGS...]\n\n"
    "Inspect, validate, export, compare, learn from and report on board files (.uzf, .json and Vanta documents).\n\n"
    "commands:\n"
    "  info FILE                    format, elements, pins, references, settings in use, image size,\n"
    "                               blind pins\n"
    "  validate FILE... [--blind]   load each file with validation; exit status 0 only when all are valid\n"
    "                               (and, with --blind, have no blind pin)\n"
    "  export-csv FILE DIR          one CSV per measurement and an index.csv in DIR\n"
    "  compare REFERENCE TESTED     score every tested pin against the reference board\n"
    "  learn GOOD... --out FILE     a reference board learned from boards measured on good units\n"
    "  report FILE [--out PATH]     the test report of a board as HTML or PDF\n"
    "  history --db URL             test runs kept in a history database, their CSV and failure map\n"
    "  import DESIGN --out PLAN     a test plan from a board's design files (KiCad, IPC-D-356, placement)\n"
    "  register PLAN --out FILE     a plan moved onto a retaken photo by pins found on it\n"
    "  nets FILE                    the nets of a plan and the net check of a walked board\n\n"
    "options of every command:\n"
    "  --max-document-size=MB       refuse board documents larger than MB megabytes (default 512)\n\n"
    "Run 'ivora-board COMMAND --help' for the help of a command.\n";

const char* const info_help =
    "usage: ivora-board info FILE [--threshold T]\n\n"
    "Prints the detected format, the element and pin counts, the pins with and without a reference,\n"
    "the measurement settings in use, the image size of a board file and its blind pins: pins whose\n"
    "reference, at its own settings and the pass threshold, cannot tell a 50 % change of its part or\n"
    "cannot be told from the open or short circuit, each with the reason. T is the pass threshold in\n"
    "percent (default 50); a pin's own pass threshold replaces it.\n";

const char* const validate_help =
    "usage: ivora-board validate FILE... [--blind] [--threshold T]\n\n"
    "Loads each file with schema validation and prints \"ok\" or the error message per file.\n"
    "With --blind a valid file with blind pins (see info) prints their count and numbers instead of\n"
    "\"ok\": a plan to check before a test run. T as for info.\n"
    "The exit status is 0 only when every file is valid (and, with --blind, has no blind pin).\n";

const char* const export_help =
    "usage: ivora-board export-csv FILE DIR [--threshold T] [--fail-threshold F]\n\n"
    "Writes one CSV per measurement (voltage in volts, current in amperes) named pin_<pin>_<n>.csv\n"
    "and index.csv (pin number, element name, x, y, comment, settings, reference flag, file, the\n"
    "pin's score as a fraction and verdict, and its name as the window shows it, e.g. U1.1) into DIR,\n"
    "creating DIR when needed. Every CSV starts with a header row. Thresholds as for compare. The\n"
    "files are written into a new folder beside DIR and then moved in, replacing files of the same\n"
    "names only: other files in DIR are left alone, and an export that fails leaves DIR as it was.\n";

const char* const compare_help =
    "usage: ivora-board compare REFERENCE TESTED [--threshold T] [--fail-threshold F]\n"
    "                           [--channels same|different|auto]\n\n"
    "Scores the recorded curve of every pin of TESTED against the reference of the same pin in\n"
    "REFERENCE and prints pin, name, score and verdict. A pin without a recorded curve on a board\n"
    "saved in test mode is untested; a board without any recorded curve (written on the unit like a\n"
    "plan) is scored by its references.\n"
    "T is the pass threshold in percent (default 50), F the fail threshold (default halfway between T\n"
    "and 100); a pin's own pass threshold in REFERENCE replaces T.\n"
    "On a board whose pins carry nets, the curves of each net are compared with each other as well: a\n"
    "pin that differs from the majority of its net (or every pin of a net split without a majority)\n"
    "is marked \"differs from its net NET\" after its verdict, and the count of such pins follows the\n"
    "verdict counts.\n"
    "--channels says whether the two curves of a pin came from one measurer (same: nothing beyond the\n"
    "noise is allowed) or from two (different: what two measurers' channels may differ by is allowed);\n"
    "auto, the default, takes one measurer where both curves name the same unit with its serial number.\n"
    "Exit status: 0 when every pin passes, 1 when any does not (or is untested, or differs from its\n"
    "net), 2 on a usage error, an unreadable file or boards whose plans differ (the first pin that\n"
    "differs is named).\n";

const char* const learn_help =
    "usage: ivora-board learn GOOD1 GOOD2... --out REFERENCE [--threshold T] [--fail-threshold F]\n"
    "                         [--channels same|different|auto]\n\n"
    "Learns a reference board from two or more boards of one plan, each measured on a good unit (the\n"
    "recorded curves of a board saved in test mode, the references of one written like a plan). Per\n"
    "pin the curve with the smallest summed score to the other good curves becomes the reference.\n"
    "The spread is the largest score of a good curve against it: at T or beyond, a good board would\n"
    "not pass, and the pin keeps its threshold and is named for a check. Otherwise the pin gets its\n"
    "own pass threshold where the largest score between two good curves (pairs) exceeds T, at most\n"
    "halfway from T to F. T is a floor: no learned threshold is below it. REFERENCE is written as\n"
    ".uzf; it keeps the plan, names and photo of GOOD1. Prints pin, name, curves, the board the\n"
    "reference comes from, spread, pairs and the threshold. Thresholds and --channels as for compare.\n"
    "Exit status: 0 when written, 1 when written with pins to check (no curve on any board, or a\n"
    "spread at T or beyond), 2 on a usage error, an unreadable file or boards whose plans differ\n"
    "(pin counts, positions or a pin's settings; the first difference is named), 3 when REFERENCE\n"
    "cannot be written (nothing is written then).\n";

const char* const report_help =
    "usage: ivora-board report FILE [--out PATH] [--threshold T] [--fail-threshold F] [--en]\n\n"
    "Writes the report of the board's test run: file name and hash, date, measurers, thresholds,\n"
    "counts per verdict and the blind pins (see info), the board photo with markers coloured by\n"
    "verdict, a table of every pin with what its reference can see, and a plot of reference and\n"
    "recorded curve per failed or suspect pin. PATH ends in .html (one\n"
    "self-contained file) or .pdf; the default is FILE with the ending .html. Thresholds as for\n"
    "compare; --en writes the report in English.\n";

struct Arguments {
    std::vector<std::string> positional;
    std::optional<std::string> out;
    std::optional<std::string> threshold;
    std::optional<std::string> fail_threshold;
    std::optional<std::string> channels;
    bool english = false;
    bool blind = false;
};

// Splits the options from the operands; an unknown option or one without
// its value gives nothing, with the message in `error`.
std::optional<Arguments> parse(const std::vector<std::string>& given, std::string& error) {
    Arguments arguments;
    const std::pair<const char*, std::optional<std::string> Arguments::*> valued[] = {
        {"--out", &Arguments::out},
        {"--threshold", &Arguments::threshold},
        {"--fail-threshold", &Arguments::fail_threshold},
        {"--channels", &Arguments::channels},
    };
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string& argument = given[i];
        if (argument == "--en") {
            arguments.english = true;
            continue;
        }
        if (argument == "--blind") {
            arguments.blind = true;
            continue;
        }
        if (argument.rfind("--", 0) != 0) {
            arguments.positional.push_back(argument);
            continue;
        }
        bool known = false;
        for (const auto& [name, field] : valued) {
            const std::string prefix = std::string(name) + "=";
            if (argument == name) {
                if (i + 1 == given.size()) {
                    error = argument + " needs a value";
                    return std::nullopt;
                }
                arguments.*field = given[++i];
                known = true;
            } else if (argument.rfind(prefix, 0) == 0) {
                arguments.*field = argument.substr(prefix.size());
                known = true;
            }
        }
        if (!known) {
            error = "unknown option " + argument;
            return std::nullopt;
        }
    }
    return arguments;
}

std::optional<ivora::VerdictThresholds> thresholds_of(const Arguments& arguments, std::string& error) {
    ivora::VerdictThresholds thresholds;
    if (arguments.threshold) {
        const std::optional<double> pass = ivora::percentage(*arguments.threshold);
        if (!pass) {
            error = "--threshold takes a percentage from 0 to 100, not '" + *arguments.threshold + "'";
            return std::nullopt;
        }
        thresholds.pass = *pass;
    }
    thresholds.fail = ivora::default_fail_threshold(thresholds.pass);
    if (arguments.fail_threshold) {
        const std::optional<double> fail = ivora::percentage(*arguments.fail_threshold);
        if (!fail) {
            error = "--fail-threshold takes a percentage from 0 to 100, not '" + *arguments.fail_threshold + "'";
            return std::nullopt;
        }
        thresholds.fail = *fail;
    }
    return thresholds;
}

std::optional<ivora::ChannelChoice> channels_of(const Arguments& arguments, std::string& error) {
    const std::string choice = arguments.channels.value_or("auto");
    if (choice == "auto") return ivora::ChannelChoice::automatic;
    if (choice == "same") return ivora::ChannelChoice::same;
    if (choice == "different") return ivora::ChannelChoice::different;
    error = "--channels takes same, different or auto, not '" + choice + "'";
    return std::nullopt;
}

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
    if (command == "compare") return compare_help;
    if (command == "learn") return learn_help;
    if (command == "report") return report_help;
    if (command == "history") return ivora::board_tool::history_help;
    if (command == "import") return ivora::board_tool::import_help;
    if (command == "register") return ivora::board_tool::register_help;
    if (command == "nets") return ivora::board_tool::nets_help;
    return nullptr;
}

// The options each command takes besides its operands.
bool takes_options(const std::string& command, const Arguments& arguments) {
    if (arguments.channels && command != "compare" && command != "learn") return false;
    if (arguments.blind && command != "validate") return false;
    if (command == "info" || command == "validate")
        return !arguments.fail_threshold && !arguments.out && !arguments.english;
    if (command == "export-csv" || command == "compare") return !arguments.out && !arguments.english;
    if (command == "learn") return !arguments.english;
    return true;
}

std::string default_report_path(const std::string& board_path) {
    const QFileInfo board(QString::fromStdString(board_path));
    return board.dir().filePath(board.completeBaseName() + ".html").toStdString();
}

int run(const std::string& command, const Arguments& arguments, const ivora::VerdictThresholds& thresholds,
        ivora::ChannelChoice channels, const char* help) {
    namespace tool = ivora::board_tool;
    const std::vector<std::string>& operands = arguments.positional;
    if (command == "info") {
        if (operands.size() != 1) return usage_error("info takes exactly one FILE", help);
        return tool::info(operands[0], thresholds.pass, std::cout, std::cerr);
    }
    if (command == "validate") {
        if (operands.empty()) return usage_error("validate needs at least one FILE", help);
        if (arguments.blind) return tool::validate_blind(operands, thresholds.pass, std::cout);
        return tool::validate(operands, std::cout);
    }
    if (command == "export-csv") {
        if (operands.size() != 2) return usage_error("export-csv takes FILE and DIR", help);
        return tool::export_csv(operands[0], operands[1], thresholds, std::cout, std::cerr);
    }
    if (command == "compare") {
        if (operands.size() != 2) return usage_error("compare takes REFERENCE and TESTED", help);
        return tool::compare(operands[0], operands[1], thresholds, channels, std::cout, std::cerr);
    }
    if (command == "learn") {
        if (operands.size() < 2) return usage_error("learn needs at least two GOOD boards", help);
        if (!arguments.out) return usage_error("learn needs --out REFERENCE", help);
        return tool::learn(operands, *arguments.out, thresholds, channels, std::cout, std::cerr);
    }
    if (operands.size() != 1) return usage_error("report takes exactly one FILE", help);
    return tool::report(operands[0], arguments.out.value_or(default_report_path(operands[0])), thresholds, std::cout,
                        std::cerr);
}

}  // namespace

int main(int argc, char** argv) {
    // Pictures and plots are drawn off screen; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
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
    // Its arguments hold a URL besides paths, and options of its own.
    if (command == "history") return ivora::board_tool::history(given, std::cout, std::cerr);
    if (command == "import") return ivora::board_tool::import_design(given, std::cout, std::cerr);
    if (command == "register") return ivora::board_tool::register_plan(given, std::cout, std::cerr);
    if (command == "nets") return ivora::board_tool::nets(given, std::cout, std::cerr);
    std::string error;
    std::optional<Arguments> arguments = parse(given, error);
    if (!arguments) return usage_error(error, help);
    if (!takes_options(command, *arguments)) return usage_error(command + " takes no such option", help);
    const std::optional<ivora::VerdictThresholds> thresholds = thresholds_of(*arguments, error);
    if (!thresholds) return usage_error(error, help);
    const std::optional<ivora::ChannelChoice> channels = channels_of(*arguments, error);
    if (!channels) return usage_error(error, help);
    arguments->positional = ivora::absolute_paths(arguments->positional);
    if (arguments->out) *arguments->out = ivora::absolute_paths({*arguments->out})[0];
    QTranslator translator;
    if (arguments->english) {
        if (!translator.load(QString::fromStdString(ivora::data_path("gui/super_translate_en.qm"))))
            std::cerr << "ivora-board: the English translation is missing; the report stays in Russian\n";
        application.installTranslator(&translator);
    }
    return run(command, *arguments, *thresholds, *channels, help);
}
