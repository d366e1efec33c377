// ivora-board commands: summary, validation and CSV export of board files.
#include "board_commands.h"

#include "core/atomic_file.h"
#include "csv_cells.h"

#include "core/number_format.h"
#include "model/pin_names.h"
#include "model/ufiv.h"
#include "scoring.h"

#include <QDir>

#include <map>
#include <sstream>

namespace ivora::board_tool {

namespace {

std::string settings_text(const MeasurementSettings& settings) {
    std::string text = "sampling_rate " + std::to_string(settings.sampling_rate) + " Hz, internal_resistance " +
                       format_number(settings.internal_resistance) + " Ohm, max_voltage " +
                       format_number(settings.max_voltage) + " V, probe_signal_frequency " +
                       std::to_string(settings.probe_signal_frequency) + " Hz";
    if (settings.precharge_delay) text += ", precharge_delay " + format_number(*settings.precharge_delay) + " s";
    return text;
}

std::vector<std::string> settings_cells(const MeasurementSettings& settings) {
    return {std::to_string(settings.sampling_rate), format_number(settings.internal_resistance),
            format_number(settings.max_voltage), std::to_string(settings.probe_signal_frequency),
            settings.precharge_delay ? format_number(*settings.precharge_delay) : ""};
}

std::string curve_csv(const IVCurve& curve) {
    std::string text = csv_row({"voltage_V", "current_A"});
    for (std::size_t i = 0; i < curve.voltages.size(); ++i)
        text += csv_row({format_number(curve.voltages[i]), format_number(curve.currents[i])});
    return text;
}

// A pin's score as a fraction and its verdict; no score for an untested pin.
std::vector<std::string> result_cells(const TestRun& run, std::size_t index) {
    const std::optional<PinResult>& result = run.result(index);
    return {result ? format_number(result->score) : "", verdict_key(run.verdict(index))};
}

void write_text(const QDir& directory, const std::string& name, const std::string& text) {
    write_file_atomically(directory.filePath(QString::fromStdString(name)).toStdString(), text);
}

}  // namespace

int info(const std::string& path, std::ostream& out, std::ostream& errors) {
    try {
        const auto [format, board] = read_board_file(path);
        std::size_t with_reference = 0;
        std::map<std::string, std::size_t> settings_in_use;
        for (const Element& element : board.elements) {
            for (const Pin& pin : element.pins) {
                if (pin.get_reference_measurement()) ++with_reference;
                for (const Measurement& measurement : pin.measurements)
                    ++settings_in_use[settings_text(measurement.settings)];
            }
        }
        const std::size_t pins = pin_count(board);
        out << "File: " << path << "\n"
            << "Format: " << format_name(format) << "\n"
            << "Elements: " << board.elements.size() << "\n"
            << "Pins: " << pins << " (" << with_reference << " with a reference, " << pins - with_reference
            << " without)\n"
            << "Measurement settings in use:" << (settings_in_use.empty() ? " none" : "") << "\n";
        for (const auto& [text, count] : settings_in_use) out << "  " << text << ": " << count << " measurement(s)\n";
        out << "Image: ";
        if (board.image)
            out << board.image->width() << " x " << board.image->height() << " pixels\n";
        else
            out << "none\n";
        return 0;
    } catch (const std::exception& error) {
        errors << "ivora-board: cannot read " << path << ": " << error.what() << "\n";
        return 1;
    }
}

int validate(const std::vector<std::string>& paths, std::ostream& out) {
    int status = 0;
    for (const std::string& path : paths) {
        try {
            load_board_from_ufiv(path, true);
            out << path << ": ok\n";
        } catch (const std::exception& error) {
            out << path << ": " << error.what() << "\n";
            status = 1;
        }
    }
    return status;
}

int export_csv(const std::string& path, const std::string& directory, const VerdictThresholds& thresholds,
               std::ostream& out, std::ostream& errors) {
    try {
        const Board board = load_board_from_ufiv(path);
        Scoring scoring;
        const TestRun run(board, scoring.scorer(), thresholds);
        const QDir target(QString::fromStdString(directory));
        if (!QDir().mkpath(target.path())) throw OsError("Cannot create directory " + directory);
        std::string index =
            csv_row({"pin", "element", "x", "y", "comment", "sampling_rate", "internal_resistance", "max_voltage",
                     "probe_signal_frequency", "precharge_delay", "reference", "file", "score", "verdict", "name"});
        std::size_t number = 0, files = 0;
        for (std::size_t e = 0; e < board.elements.size(); ++e) {
            const Element& element = board.elements[e];
            for (std::size_t p = 0; p < element.pins.size(); ++p) {
                const Pin& pin = element.pins[p];
                const std::vector<std::string> pin_cells = {std::to_string(number), csv_text(element.name.value_or("")),
                                                            format_number(pin.x), format_number(pin.y),
                                                            csv_text(pin.comment.value_or(""))};
                std::vector<std::string> results = result_cells(run, number);
                // Last, so that readers of the older columns by place still find them.
                results.push_back(csv_text(pin_display_name(board, PinLocation{e, p})));
                if (pin.measurements.empty()) {
                    std::vector<std::string> row = pin_cells;
                    row.resize(pin_cells.size() + 7);
                    row.insert(row.end(), results.begin(), results.end());
                    index += csv_row(row);
                }
                for (std::size_t m = 0; m < pin.measurements.size(); ++m) {
                    const Measurement& measurement = pin.measurements[m];
                    const std::string name = "pin_" + std::to_string(number) + "_" + std::to_string(m) + ".csv";
                    write_text(target, name, curve_csv(measurement.ivc));
                    ++files;
                    std::vector<std::string> row = pin_cells;
                    for (const std::string& cell : settings_cells(measurement.settings)) row.push_back(cell);
                    row.push_back(measurement.is_reference.value_or(false) ? "yes" : "no");
                    row.push_back(name);
                    row.insert(row.end(), results.begin(), results.end());
                    index += csv_row(row);
                }
                ++number;
            }
        }
        write_text(target, "index.csv", index);
        out << "Wrote index.csv and " << files << " measurement file(s) to " << directory << "\n";
        return 0;
    } catch (const std::exception& error) {
        errors << "ivora-board: cannot export " << path << ": " << error.what() << "\n";
        return 1;
    }
}

}  // namespace ivora::board_tool
