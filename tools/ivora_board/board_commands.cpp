// ivora-board commands: summary, validation and CSV export of board files.
#include "board_commands.h"

#include "core/atomic_file.h"
#include "core/errors.h"
#include "csv_cells.h"

#include "core/number_format.h"
#include "model/pin_names.h"
#include "model/ufiv.h"
#include "scoring.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <system_error>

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

// Where an export is written before it goes into its folder: a new folder
// beside it, on the same file system, so that moving the files in is a rename.
// Whatever is left of it is removed at the end.
std::unique_ptr<QTemporaryDir> staging_folder(const QString& directory) {
    const QFileInfo info(directory);
    if (!QDir().mkpath(info.absolutePath()))
        throw OsError("Cannot create directory " + info.absolutePath().toStdString());
    auto staging =
        std::make_unique<QTemporaryDir>(QDir(info.absolutePath()).filePath("." + info.fileName() + ".export-XXXXXX"));
    if (!staging->isValid())
        throw OsError("Cannot create a folder beside " + directory.toStdString() + ": " +
                      staging->errorString().toStdString());
    return staging;
}

// Moves the written files into `directory`: all at once when it does not exist
// yet, otherwise file by file, replacing only files of the same names. Every
// name is checked first, so that a name taken by a folder fails the export
// before anything in `directory` changes.
void move_export(const QString& staging, const QString& directory, const std::vector<std::string>& names) {
    if (!QFileInfo::exists(directory)) {
        if (!QDir().rename(staging, directory)) throw OsError("Cannot create directory " + directory.toStdString());
        return;
    }
    const QDir from(staging), to(directory);
    for (const std::string& name : names) {
        const QFileInfo taken(to.filePath(QString::fromStdString(name)));
        if (taken.exists() && (!taken.isFile() || taken.isSymLink()))
            throw OsError("Cannot write " + taken.filePath().toStdString() + ": it is not a regular file");
    }
    for (const std::string& name : names) {
        const QString file = QString::fromStdString(name);
        std::error_code error;
        std::filesystem::rename(std::filesystem::u8path(from.filePath(file).toStdString()),
                                std::filesystem::u8path(to.filePath(file).toStdString()), error);
        if (error) throw OsError("Cannot write " + to.filePath(file).toStdString() + ": " + error.message());
    }
}

struct BlindPin {
    std::size_t number;
    std::string name;
    Resolution resolution;
};

// The pins whose reference cannot show a fault of its part.
std::vector<BlindPin> blind_pins(const Board& board, double pass_threshold) {
    Scoring scoring;
    VerdictThresholds thresholds;
    thresholds.pass = pass_threshold;
    const TestRun run(board, scoring.scorer(), thresholds);
    std::vector<BlindPin> blind;
    for (std::size_t pin = 0; pin < run.pin_count(); ++pin) {
        const std::optional<Resolution> resolution = scoring.resolution(run, pin);
        if (resolution && is_blind(*resolution))
            blind.push_back({pin, pin_display_name(board, run.location(pin)), *resolution});
    }
    return blind;
}

const char* blind_reason(const Resolution& resolution) {
    switch (resolution.sight) {
        case Sight::open_like:
            return "cannot be told from the open circuit at its settings";
        case Sight::short_like:
            return "cannot be told from the short circuit at its settings";
        case Sight::blind:
        case Sight::resolves:
            break;
    }
    return "cannot tell a 50 % change of its part";
}

}  // namespace

int info(const std::string& path, double pass_threshold, std::ostream& out, std::ostream& errors) {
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
        const std::vector<BlindPin> blind = blind_pins(board, pass_threshold);
        out << "Blind pins: " << blind.size() << "\n";
        for (const BlindPin& pin : blind)
            out << "  " << pin.number << " " << pin.name << ": " << blind_reason(pin.resolution) << "\n";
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

int validate_blind(const std::vector<std::string>& paths, double pass_threshold, std::ostream& out) {
    int status = 0;
    for (const std::string& path : paths) {
        try {
            const std::vector<BlindPin> blind = blind_pins(load_board_from_ufiv(path, true), pass_threshold);
            if (blind.empty()) {
                out << path << ": ok\n";
                continue;
            }
            out << path << ": " << blind.size() << " blind pin(s):";
            for (const BlindPin& pin : blind) out << " " << pin.number;
            out << "\n";
        } catch (const std::exception& error) {
            out << path << ": " << error.what() << "\n";
        }
        status = 1;
    }
    return status;
}

int export_csv(const std::string& path, const std::string& directory, const VerdictThresholds& thresholds,
               std::ostream& out, std::ostream& errors) {
    try {
        const Board board = load_board_from_ufiv(path);
        Scoring scoring;
        const TestRun run(board, scoring.scorer(), thresholds);
        const QString folder = QString::fromStdString(directory);
        if (QFileInfo::exists(folder) && !QFileInfo(folder).isDir())
            throw OsError("Cannot write into " + directory + ": it is not a folder");
        const std::unique_ptr<QTemporaryDir> staging = staging_folder(folder);
        const QDir target(staging->path());
        std::vector<std::string> names;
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
                    names.push_back(name);
                    ++files;
                    std::vector<std::string> row = pin_cells;
                    for (const std::string& cell : settings_cells(measurement.settings)) row.push_back(cell);
                    row.push_back(measurement.counts_as_reference() ? "yes" : "no");
                    row.push_back(name);
                    row.insert(row.end(), results.begin(), results.end());
                    index += csv_row(row);
                }
                ++number;
            }
        }
        write_text(target, "index.csv", index);
        names.push_back("index.csv");
        move_export(staging->path(), folder, names);
        out << "Wrote index.csv and " << files << " measurement file(s) to " << directory << "\n";
        return 0;
    } catch (const std::exception& error) {
        errors << "ivora-board: cannot export " << path << ": " << error.what() << "\n";
        return 1;
    }
}

}  // namespace ivora::board_tool
