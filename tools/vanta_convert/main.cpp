// vanta-convert: reads a Vanta "elements.json", converts it with the normal
// variant's rules and writes the board document with sorted keys, optionally
// validating the result against a schema.
#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/json_io.h"
#include "ivora_board/tool_support.h"
#include "model/ufiv.h"
#include "model/vanta.h"

#include <QCoreApplication>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The converter writes this version; boards converted on load get the program's own.
const char* const converter_version = "1.1.0";
const char* const description = "Convert Corvane Vanta format to Ivora format";

std::string absolute_path(const std::string& path) {
    return ivora::absolute_paths({path}).front();
}

struct Options {
    std::string source = absolute_path("elements.json");
    std::string destination = absolute_path("converted.json");
    std::optional<std::string> validate;  // empty: the board schema staged beside the program
    bool reference = false;
};

class UsageError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

void print_help() {
    std::cout << "usage: vanta-convert [-h] [--source SOURCE] [--destination DESTINATION] [--validate [VALIDATE]]"
                 " [--reference]\n\n"
              << description << "\n\n"
              << "options:\n"
                 "  -h, --help            show this help message and exit\n"
                 "  --source SOURCE       Corvane Vanta elements.json file\n"
                 "  --destination DESTINATION\n"
                 "                        Ivora output json file\n"
                 "  --validate [VALIDATE]\n"
                 "                        Validate output file over this schema, optional parameter\n"
                 "  --reference           Set source file IVC curves as REFERENCE curves in output file\n";
}

// "--name value" or "--name=value"; `value` is empty when the option carries none.
bool split_option(const std::string& argument, const std::string& name, std::optional<std::string>& value) {
    if (argument == name) return true;
    if (argument.rfind(name + "=", 0) == 0) {
        value = argument.substr(name.size() + 1);
        return true;
    }
    return false;
}

std::string required_value(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
                           const std::optional<std::string>& inline_value) {
    if (inline_value) return *inline_value;
    if (i + 1 >= arguments.size() || arguments[i + 1].rfind("--", 0) == 0)
        throw UsageError("argument " + name + ": expected one argument");
    return arguments[++i];
}

Options parse_options(const std::vector<std::string>& arguments) {
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::optional<std::string> value;
        if (split_option(argument, "--source", value)) {
            options.source = absolute_path(required_value(arguments, i, "--source", value));
        } else if (split_option(argument, "--destination", value)) {
            options.destination = absolute_path(required_value(arguments, i, "--destination", value));
        } else if (split_option(argument, "--validate", value)) {
            if (!value && i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) value = arguments[++i];
            options.validate = value ? absolute_path(*value) : std::string();
        } else if (argument == "--reference") {
            options.reference = true;
        } else {
            throw UsageError("unrecognized arguments: " + argument);
        }
    }
    return options;
}

int run(const Options& options) {
    const ivora::Json converted =
        ivora::convert_vanta(ivora::read_json_file(options.source), converter_version, options.reference);
    // nlohmann's plain type keeps its keys sorted by name.
    const ivora::Json sorted = nlohmann::json(converted);
    const std::string text = ivora::dump_json(sorted);
    ivora::write_file_atomically(options.destination, text);
    if (options.validate) {
        const auto [valid, error] = ivora::_validate_json_with_schema(
            sorted,
            ivora::read_json_file(options.validate->empty() ? ivora::path_to_ufiv_schema() : *options.validate));
        if (!valid) {
            std::cerr << error->what() << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "-h" || argument == "--help") {
            print_help();
            return 0;
        }
    }
    try {
        const Options options = parse_options(arguments);
        return run(options);
    } catch (const UsageError& error) {
        std::cerr << "vanta-convert: error: " << error.what() << "\nTry 'vanta-convert --help'.\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "vanta-convert: " << error.what() << "\n";
        return 1;
    }
}
