// ivora-board compare, learn and report.
#include "result_commands.h"

#include "design/net_check.h"
#include "measurement/board_matching.h"
#include "measurement/reference_learner.h"
#include "model/pin_names.h"
#include "model/ufiv.h"
#include "report/test_report.h"
#include "scoring.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace ivora::board_tool {

namespace {

// The reference board carrying the tested board's curves as its results;
// a pin the tested board holds no curve for stays untested.
Board merged_board(const Board& reference, const Board& tested) {
    Board merged = reference;
    const std::vector<PinLocation> ours = pin_locations(merged);
    std::vector<std::optional<Measurement>> curves = measured_curves(tested);
    for (std::size_t index = 0; index < ours.size(); ++index)
        set_test_result(merged.elements[ours[index].element].pins[ours[index].pin], std::move(curves[index]));
    return merged;
}

std::string percent_text(double fraction) {
    if (std::isnan(fraction)) return "NaN";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << fraction * 100.0 << " %";
    return text.str();
}

std::string score_text(const std::optional<PinResult>& result) {
    return result ? percent_text(result->score) : "-";
}

// The verdict column keeps its four values; a pin that differs from its net
// says so after it, and a board with nets ends with the count of such pins.
// Returns how many pins differ from their nets.
std::size_t print_table(const Board& board, const TestRun& run, std::ostream& out) {
    bool has_nets = false;
    for (std::size_t index = 0; index < run.pin_count() && !has_nets; ++index)
        has_nets = run.pin(index).net.has_value();
    const std::optional<design::NetChecker> nets =
        has_nets ? std::optional<design::NetChecker>(design::run_net_check(run)) : std::nullopt;
    std::size_t differing = 0;
    out << std::left << std::setw(6) << "pin" << std::setw(16) << "name" << std::setw(10) << "score"
        << "verdict\n";
    for (std::size_t index = 0; index < run.pin_count(); ++index) {
        out << std::left << std::setw(6) << index << std::setw(16) << pin_display_name(board, run.location(index))
            << std::setw(10) << score_text(run.result(index)) << verdict_key(run.verdict(index));
        if (nets && nets->differs(index)) {
            out << std::string(std::max<std::size_t>(2, 10 - verdict_key(run.verdict(index)).size()), ' ')
                << "differs from its net " << *run.pin(index).net;
            ++differing;
        }
        out << "\n";
    }
    const VerdictCounts counts = run.counts();
    out << "pass " << counts[std::size_t(Verdict::pass)] << ", suspect " << counts[std::size_t(Verdict::suspect)]
        << ", fail " << counts[std::size_t(Verdict::fail)] << ", untested " << counts[std::size_t(Verdict::untested)]
        << "\n";
    if (nets) out << "differs from its net " << differing << "\n";
    return differing;
}

// Prints the learned pins and returns how many need a look.
std::size_t print_learned(const LearnedReferences& learned, const VerdictThresholds& thresholds, std::ostream& out) {
    out << std::left << std::setw(6) << "pin" << std::setw(16) << "name" << std::setw(8) << "curves" << std::setw(7)
        << "from" << std::setw(10) << "spread" << std::setw(10) << "pairs"
        << "threshold\n";
    const std::vector<PinLocation> locations = pin_locations(learned.board);
    std::size_t doubtful = 0;
    for (std::size_t index = 0; index < locations.size(); ++index) {
        const LearnedPin& pin = learned.pins[index];
        out << std::left << std::setw(6) << index << std::setw(16) << pin_display_name(learned.board, locations[index])
            << std::setw(8) << pin.curves << std::setw(7) << (pin.source ? std::to_string(*pin.source + 1) : "-")
            << std::setw(10) << (pin.source ? percent_text(pin.largest_score) : "-") << std::setw(10)
            << (pin.source ? percent_text(pin.pair_spread) : "-")
            << percent_text(pin.pass_threshold.value_or(thresholds.pass));
        if (pin.needs_a_look) {
            out << "  check: "
                << (pin.source ? "a good board does not pass against the others (faulty unit, or set a threshold)"
                               : "no curve on any board");
            ++doubtful;
        }
        out << "\n";
    }
    return doubtful;
}

}  // namespace

int learn(const std::vector<std::string>& good_paths, const std::string& out_path, const VerdictThresholds& thresholds,
          ChannelChoice channels, std::ostream& out, std::ostream& errors) {
    try {
        std::vector<Board> boards;
        for (const std::string& path : good_paths) boards.push_back(load_board_from_ufiv(path));
        Scoring scoring;
        const LearnedReferences learned = learn_references(boards, good_paths, scoring.scorer(channels),
                                                           LearningRule{thresholds.pass, thresholds.fail});
        const std::size_t doubtful = print_learned(learned, thresholds, out);
        std::string written;
        try {
            written = save_board_to_ufiv(out_path, learned.board);
        } catch (const std::exception& error) {
            errors << "ivora-board: cannot write the references: " << error.what() << "\n";
            return learn_write_failed;
        }
        out << "Wrote the references of " << learned.pins.size() << " pin(s) learned from " << boards.size()
            << " boards to " << written << "\n";
        if (doubtful == 0) return 0;
        errors << "ivora-board: " << doubtful << " pin(s) need a look before the references are used\n";
        return 1;
    } catch (const PlanMismatch& error) {
        errors << "ivora-board: the plans of the boards differ: " << error.what() << "\n";
    } catch (const std::exception& error) {
        errors << "ivora-board: cannot learn references: " << error.what() << "\n";
    }
    return 2;
}

int compare(const std::string& reference_path, const std::string& tested_path, const VerdictThresholds& thresholds,
            ChannelChoice channels, std::ostream& out, std::ostream& errors) {
    try {
        const Board reference = load_board_from_ufiv(reference_path);
        const Board tested = load_board_from_ufiv(tested_path);
        check_same_plan(reference, "REFERENCE", tested, "TESTED");
        const Board merged = merged_board(reference, tested);
        Scoring scoring;
        const TestRun run(merged, scoring.scorer(channels), thresholds);
        const std::size_t differing = print_table(merged, run, out);
        return run.counts()[std::size_t(Verdict::pass)] == run.pin_count() && differing == 0 ? 0 : 1;
    } catch (const PlanMismatch& error) {
        errors << "ivora-board: the plans of the boards differ: " << error.what() << "\n";
    } catch (const std::exception& error) {
        errors << "ivora-board: cannot compare " << reference_path << " and " << tested_path << ": " << error.what()
               << "\n";
    }
    return 2;
}

int report(const std::string& path, const std::string& out_path, const VerdictThresholds& thresholds, std::ostream& out,
           std::ostream& errors) {
    try {
        const Board board = load_board_from_ufiv(path);
        Scoring scoring;
        const TestRun run(board, scoring.scorer(), thresholds);
        TestReport(path, board, run, QDateTime::currentDateTimeUtc(), [&scoring, &run](std::size_t pin) {
            return scoring.resolution(run, pin);
        }).write(out_path);
        out << "Wrote the report of " << run.pin_count() << " pin(s) to " << out_path << "\n";
        return 0;
    } catch (const std::exception& error) {
        errors << "ivora-board: cannot report on " << path << ": " << error.what() << "\n";
        return 1;
    }
}

}  // namespace ivora::board_tool
