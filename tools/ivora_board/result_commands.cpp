// ivora-board compare and report.
#include "result_commands.h"

#include "core/number_format.h"
#include "model/ufiv.h"
#include "report/test_report.h"
#include "scoring.h"

#include <QDateTime>

#include <cmath>
#include <iomanip>
#include <sstream>

namespace ivora::board_tool {

namespace {

// Boards whose pins do not pair up one to one.
IVORA_ERROR_KIND(PlanMismatch, ValueError);

std::string position_text(const Pin& pin) {
    return "(" + format_number(pin.x) + ", " + format_number(pin.y) + ")";
}

void check_same_plan(const Board& reference, const Board& tested) {
    const std::vector<PinLocation> ours = pin_locations(reference), theirs = pin_locations(tested);
    if (ours.size() != theirs.size())
        throw PlanMismatch("REFERENCE has " + std::to_string(ours.size()) + " pins, TESTED " +
                           std::to_string(theirs.size()));
    for (std::size_t index = 0; index < ours.size(); ++index) {
        const Pin& expected = reference.elements[ours[index].element].pins[ours[index].pin];
        const Pin& found = tested.elements[theirs[index].element].pins[theirs[index].pin];
        if (expected.x != found.x || expected.y != found.y)
            throw PlanMismatch("pin " + std::to_string(index) + " is at " + position_text(expected) +
                               " in REFERENCE and at " + position_text(found) + " in TESTED");
    }
}

// The curve a tested pin is judged by: its recorded one, else its reference
// (a board written on the suspect unit like a plan).
std::optional<Measurement> tested_curve(const Pin& pin) {
    if (const Measurement* recorded = test_result(pin)) return *recorded;
    std::optional<Measurement> curve = pin.get_reference_measurement();
    if (!curve) return std::nullopt;
    curve->is_reference = false;
    curve->recorded_at = curve->recorded_at.value_or("");
    return curve;
}

// The reference board carrying the tested board's curves as its results.
Board merged_board(const Board& reference, const Board& tested) {
    Board merged = reference;
    const std::vector<PinLocation> ours = pin_locations(merged), theirs = pin_locations(tested);
    for (std::size_t index = 0; index < ours.size(); ++index) {
        set_test_result(merged.elements[ours[index].element].pins[ours[index].pin],
                        tested_curve(tested.elements[theirs[index].element].pins[theirs[index].pin]));
    }
    return merged;
}

std::string pin_name(const Board& board, const PinLocation& at) {
    const std::optional<std::string>& element = board.elements[at.element].name;
    return (element ? *element + "." : std::string()) + std::to_string(at.pin);
}

std::string score_text(const std::optional<PinResult>& result) {
    if (!result) return "-";
    if (std::isnan(result->score)) return "NaN";
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << result->score * 100.0 << " %";
    return text.str();
}

void print_table(const Board& board, const TestRun& run, std::ostream& out) {
    out << std::left << std::setw(6) << "pin" << std::setw(16) << "name" << std::setw(10) << "score"
        << "verdict\n";
    for (std::size_t index = 0; index < run.pin_count(); ++index) {
        out << std::left << std::setw(6) << index << std::setw(16) << pin_name(board, run.location(index))
            << std::setw(10) << score_text(run.result(index)) << verdict_key(run.verdict(index)) << "\n";
    }
    const VerdictCounts counts = run.counts();
    out << "pass " << counts[std::size_t(Verdict::pass)] << ", suspect " << counts[std::size_t(Verdict::suspect)]
        << ", fail " << counts[std::size_t(Verdict::fail)] << ", untested " << counts[std::size_t(Verdict::untested)]
        << "\n";
}

}  // namespace

int compare(const std::string& reference_path, const std::string& tested_path, const VerdictThresholds& thresholds,
            std::ostream& out, std::ostream& errors) {
    try {
        const Board reference = load_board_from_ufiv(reference_path);
        const Board tested = load_board_from_ufiv(tested_path);
        check_same_plan(reference, tested);
        const Board merged = merged_board(reference, tested);
        Scoring scoring;
        const TestRun run(merged, scoring.scorer(), thresholds);
        print_table(merged, run, out);
        return run.counts()[std::size_t(Verdict::pass)] == run.pin_count() ? 0 : 1;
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
        TestReport(path, board, run, QDateTime::currentDateTimeUtc()).write(out_path);
        out << "Wrote the report of " << run.pin_count() << " pin(s) to " << out_path << "\n";
        return 0;
    } catch (const std::exception& error) {
        errors << "ivora-board: cannot report on " << path << ": " << error.what() << "\n";
        return 1;
    }
}

}  // namespace ivora::board_tool
