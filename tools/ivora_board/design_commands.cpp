// ivora-board import and nets.
#include "design_commands.h"

#include "design/net_check.h"
#include "design/plan_import.h"
#include "ivora_board/tool_support.h"
#include "model/pin_names.h"
#include "model/ufiv.h"
#include "scoring.h"

#include <cmath>
#include <iomanip>
#include <optional>

namespace ivora::board_tool {

const char* const import_help =
    "usage: ivora-board import DESIGN [--netlist FILE.ipc] [--side top|bottom] [--one-per-net [--net NAME]...]\n"
    "                          [--design-order] [--picture PHOTO --align \"U1.1=x,y\"...] --out PLAN.uzf\n\n"
    "Builds a test plan from a board's design: a KiCad board (.kicad_pcb), an IPC-D-356 netlist (.ipc, .d356)\n"
    "or a pick-and-place list (.pos, .csv; elements only). Every numbered, plated pad on a net becomes a pin\n"
    "named by its pad number on an element named by its designator, with its net.\n"
    "  --netlist FILE   take the pads' nets from an IPC-D-356 netlist\n"
    "  --side S         only the elements of side S (and the other side's through-hole pins); a bottom\n"
    "                   photo shows the board turned over\n"
    "  --one-per-net    one pin per net (a through-hole pad where there is one); --net NAME keeps every pin\n"
    "                   of that net\n"
    "  --design-order   keep the design's order instead of a short walk (per side, element by element)\n"
    "  --picture PHOTO  place the pins on a photo of the board; each --align \"U1.1=x,y\" gives a pad's pixel\n"
    "                   on it: two pads fit shift, turn and scale, three or more an affine map. Without a\n"
    "                   photo the plan gets a drawing of the design.\n"
    "Prints the counts, the walk length against the design's order and the fit's residual.\n"
    "Exit status: 0 when written, 2 on a usage error or a file that cannot be read or written.\n";

const char* const register_help =
    "usage: ivora-board register PLAN --picture PHOTO --align \"U1.1=x,y\"... --out FILE.uzf\n\n"
    "Moves a plan onto a retaken photo of the board: each --align gives a pin of the plan (element and pin\n"
    "name) and its pixel on the new photo; two pins fit shift, turn and scale, three or more an affine map.\n"
    "References, results and names are kept. Prints the fit's residual in pixels.\n"
    "Exit status: 0 when written, 2 on a usage error or a file that cannot be read or written.\n";

const char* const nets_help =
    "usage: ivora-board nets FILE [--threshold T]\n\n"
    "Lists the nets of a plan with their pins and, for a walked board, the net check: the recorded curves\n"
    "of a net's pins are compared with each other, and a pin whose curve differs from the majority of its\n"
    "net (score at or above T percent, default 50) is named; a net without a majority has all its pins\n"
    "named. Exit status: 0 when no pin differs from its net, 1 when one does, 2 on a usage error or a\n"
    "file that cannot be read.\n";

namespace {

struct ImportArguments {
    std::string design;
    std::optional<std::string> netlist;
    std::optional<std::string> picture;
    std::optional<std::string> out;
    std::vector<std::string> align;
    design::PlanOptions options;
};

int usage(const std::string& message, const char* help, std::ostream& errors) {
    errors << "ivora-board: " << message << "\n\n" << help;
    return 2;
}

std::optional<ImportArguments> parse_import(const std::vector<std::string>& given, std::string& error) {
    ImportArguments arguments;
    std::vector<std::string> operands;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string& option = given[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 == given.size()) {
                error = option + " needs a value";
                return std::nullopt;
            }
            return given[++i];
        };
        std::optional<std::string> text;
        if (option == "--one-per-net") {
            arguments.options.one_pin_per_net = true;
        } else if (option == "--design-order") {
            arguments.options.short_walk = false;
        } else if (option == "--netlist" || option == "--picture" || option == "--out" || option == "--side" ||
                   option == "--align" || option == "--net") {
            if (!(text = value())) return std::nullopt;
            if (option == "--netlist") arguments.netlist = *text;
            if (option == "--picture") arguments.picture = *text;
            if (option == "--out") arguments.out = *text;
            if (option == "--align") arguments.align.push_back(*text);
            if (option == "--net") arguments.options.full_nets.insert(*text);
            if (option == "--side") {
                arguments.options.side = design::side_from_key(*text);
                if (!arguments.options.side) {
                    error = "--side takes top or bottom, not '" + *text + "'";
                    return std::nullopt;
                }
            }
        } else if (option.rfind("--", 0) == 0) {
            error = "unknown option " + option;
            return std::nullopt;
        } else {
            operands.push_back(option);
        }
    }
    if (operands.size() != 1)
        error = "import takes exactly one DESIGN";
    else if (!arguments.out)
        error = "import needs --out PLAN.uzf";
    else if (!arguments.align.empty() && !arguments.picture)
        error = "--align needs --picture";
    else if (arguments.picture && arguments.align.size() < 2)
        error = "--picture needs --align for two pads or more";
    else if (!arguments.options.full_nets.empty() && !arguments.options.one_pin_per_net)
        error = "--net goes with --one-per-net";
    if (!error.empty()) return std::nullopt;
    arguments.design = operands[0];
    return arguments;
}

std::string millimetres(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value << " mm";
    return text.str();
}

}  // namespace

int import_design(const std::vector<std::string>& given, std::ostream& out, std::ostream& errors) {
    std::string error;
    std::optional<ImportArguments> arguments = parse_import(given, error);
    if (!arguments) return usage(error, import_help, errors);
    design::ImportRequest request;
    request.design_path = absolute_paths({arguments->design})[0];
    if (arguments->netlist) request.netlist_path = absolute_paths({*arguments->netlist})[0];
    if (arguments->picture) request.photo_path = absolute_paths({*arguments->picture})[0];
    request.options = arguments->options;
    for (const std::string& align : arguments->align) {
        const std::optional<design::PadOnPhoto> pad = design::parse_pad_on_photo(align);
        if (!pad) return usage("--align takes \"DESIGNATOR.PAD=x,y\", not '" + align + "'", import_help, errors);
        request.pads_on_photo.push_back(*pad);
    }
    try {
        const design::ImportedPlan imported = design::import_plan(request);
        if (request.netlist_path) out << "nets from the netlist: " << imported.pads_given_nets << " pads\n";
        if (imported.fit)
            out << "fit: " << (request.pads_on_photo.size() == 2 ? "similarity" : "affine") << ", residual "
                << std::fixed << std::setprecision(2) << imported.fit->residual_px << " px (" << std::setprecision(3)
                << imported.fit->residual_mm << " mm), worst pad " << std::setprecision(2)
                << imported.fit->max_residual_px << " px\n";
        out << "footprints " << imported.footprints << ", pads " << imported.pads << "\n"
            << "plan: elements " << imported.board.elements.size() << ", pins " << pin_count(imported.board)
            << ", nets " << imported.nets << "\n"
            << "walk: " << millimetres(imported.walk_mm) << " (design order " << millimetres(imported.design_order_mm)
            << ")\n";
        out << "written " << save_board_to_ufiv(absolute_paths({*arguments->out})[0], imported.board) << "\n";
        return 0;
    } catch (const std::exception& failure) {
        errors << "ivora-board: " << failure.what() << "\n";
        return 2;
    }
}

int register_plan(const std::vector<std::string>& given, std::ostream& out, std::ostream& errors) {
    std::vector<std::string> operands;
    std::optional<std::string> picture, out_path;
    std::vector<design::PadOnPhoto> pins;
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::string& option = given[i];
        if (option.rfind("--", 0) != 0) {
            operands.push_back(option);
            continue;
        }
        if (option != "--picture" && option != "--out" && option != "--align")
            return usage("unknown option " + option, register_help, errors);
        if (i + 1 == given.size()) return usage(option + " needs a value", register_help, errors);
        const std::string& value = given[++i];
        if (option == "--picture") picture = value;
        if (option == "--out") out_path = value;
        if (option == "--align") {
            const std::optional<design::PadOnPhoto> pin = design::parse_pad_on_photo(value);
            if (!pin) return usage("--align takes \"ELEMENT.PIN=x,y\", not '" + value + "'", register_help, errors);
            pins.push_back(*pin);
        }
    }
    if (operands.size() != 1) return usage("register takes exactly one PLAN", register_help, errors);
    if (!picture || !out_path) return usage("register needs --picture and --out", register_help, errors);
    if (pins.size() < 2) return usage("register needs --align for two pins or more", register_help, errors);
    try {
        Board board = load_board_from_ufiv(absolute_paths(operands)[0]);
        const design::Fit fit = design::register_on_photo(board, pins, absolute_paths({*picture})[0]);
        out << "fit: " << (pins.size() == 2 ? "similarity" : "affine") << ", residual " << std::fixed
            << std::setprecision(2) << fit.residual_px << " px";
        if (!std::isnan(fit.residual_mm)) out << " (" << std::setprecision(3) << fit.residual_mm << " mm)";
        out << ", worst pin " << std::setprecision(2) << fit.max_residual_px << " px\n";
        out << "written " << save_board_to_ufiv(absolute_paths({*out_path})[0], board) << "\n";
        return 0;
    } catch (const std::exception& failure) {
        errors << "ivora-board: " << failure.what() << "\n";
        return 2;
    }
}

int nets(const std::vector<std::string>& given, std::ostream& out, std::ostream& errors) {
    std::vector<std::string> operands;
    double threshold = 0.5;
    for (std::size_t i = 0; i < given.size(); ++i) {
        std::string value;
        if (given[i] == "--threshold" && i + 1 < given.size())
            value = given[++i];
        else if (given[i].rfind("--threshold=", 0) == 0)
            value = given[i].substr(12);
        else if (given[i].rfind("--", 0) == 0)
            return usage("unknown option " + given[i], nets_help, errors);
        else {
            operands.push_back(given[i]);
            continue;
        }
        const std::optional<double> fraction = percentage(value);
        if (!fraction)
            return usage("--threshold takes a percentage from 0 to 100, not '" + value + "'", nets_help, errors);
        threshold = *fraction;
    }
    if (operands.size() != 1) return usage("nets takes exactly one FILE", nets_help, errors);
    try {
        const Board board = load_board_from_ufiv(absolute_paths(operands)[0]);
        Scoring scoring;
        const design::NetCheck check = design::check_nets(board, scoring.scorer(), threshold);
        const std::vector<PinLocation> locations = pin_locations(board);
        std::size_t measured = 0;
        for (const design::NetResult& net : check.nets) {
            measured += net.measured.size();
            out << net.net << ":";
            for (std::size_t pin : net.pins) out << " " << pin_display_name(board, locations[pin]);
            out << "\n";
        }
        out << check.nets.size() << " nets\n";
        if (measured == 0) {
            out << "no recorded curves: nothing to check\n";
            return 0;
        }
        const auto flagged = check.flagged_nets();
        for (const design::NetResult* net : flagged) {
            out << (net->split ? "no majority in " : "differs from its net ") << net->net << ":";
            for (std::size_t pin : net->flagged) out << " " << pin_display_name(board, locations[pin]);
            out << "\n";
        }
        out << "net check: " << measured << " pins recorded, " << flagged.size() << " nets with pins that differ\n";
        return flagged.empty() ? 0 : 1;
    } catch (const std::exception& failure) {
        errors << "ivora-board: " << failure.what() << "\n";
        return 2;
    }
}

}  // namespace ivora::board_tool
