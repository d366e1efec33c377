// The history command over the history library. A password in --db reaches
// the database driver only; every message shows the URL without it.
#include "history_command.h"

#include "csv_cells.h"
#include "ivora_board/tool_support.h"

#include "core/atomic_file.h"
#include "core/number_format.h"
#include "history/failure_map.h"
#include "history/history_recorder.h"
#include "history/history_store.h"
#include "history/result_journal.h"
#include "model/board_picture.h"
#include "model/ufiv.h"

#include <QBuffer>
#include <QFileInfo>

#include <map>
#include <optional>

namespace ivora::board_tool {

const char* const history_help =
    "usage: ivora-board history --db URL [--board FILE] [--serial S] [--limit N] [--csv OUT] [--failure-map "
    "OUT.png]\n"
    "       ivora-board history --pending [--journal FILE] [--send-to URL]\n\n"
    "Lists the test runs kept in a history database, newest first, with their counts per verdict and of\n"
    "the pins whose curve differed from the rest of their net (\"-\" for a run of a plan without nets).\n"
    "URL is postgresql://user@host[:port]/database (a Unix socket folder as ?host=/folder),\n"
    "sqlite:///path/file.sqlite or a plain file path. The server's password belongs in ~/.pgpass\n"
    "(or PGPASSWORD), never in the URL, where other users of the machine could read it.\n"
    "  --board FILE        only runs of this board type (the plan's pins and references)\n"
    "  --serial S          only runs of this serial number\n"
    "  --limit N           at most N runs (default 100)\n"
    "  --csv OUT           write every pin result of the listed runs to OUT\n"
    "  --failure-map OUT   draw how often each pin of --board failed over the listed runs, as a PNG\n"
    "  --pending           list the results waiting in this bench's journal, with the database each is for\n"
    "  --journal FILE      the journal to read (default: the one of the ivora program of this user)\n"
    "  --send-to URL       with --pending: write every waiting result into URL instead and clear it from\n"
    "                      the journal, also results meant for another database\n"
    "Exit status: 0 done, 1 the database, board or output failed, 2 usage error.\n";

namespace {

struct HistoryOptions {
    std::optional<std::string> db, board, serial, csv, failure_map, limit, journal, send_to;
    bool pending = false;
};

class UsageError : public ValueError {
public:
    using ValueError::ValueError;
};

std::optional<std::string>* option_slot(HistoryOptions& options, const std::string& name) {
    const std::map<std::string, std::optional<std::string>*> fields = {{"--db", &options.db},
                                                                       {"--board", &options.board},
                                                                       {"--serial", &options.serial},
                                                                       {"--csv", &options.csv},
                                                                       {"--failure-map", &options.failure_map},
                                                                       {"--limit", &options.limit},
                                                                       {"--journal", &options.journal},
                                                                       {"--send-to", &options.send_to}};
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : found->second;
}

HistoryOptions parse_options(const std::vector<std::string>& arguments) {
    HistoryOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--pending") {
            options.pending = true;
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        std::optional<std::string>* slot = option_slot(options, name);
        if (!slot) throw UsageError("unknown argument '" + name + "'");
        if (*slot) throw UsageError(name + " is given twice");
        if (equals != std::string::npos)
            *slot = argument.substr(equals + 1);
        else if (i + 1 < arguments.size())
            *slot = arguments[++i];
        else
            throw UsageError(name + " needs a value");
    }
    if (options.pending) {
        if (options.db || options.board || options.serial || options.csv || options.failure_map || options.limit)
            throw UsageError("--pending takes only --journal and --send-to");
        return options;
    }
    if (options.journal || options.send_to) throw UsageError("--journal and --send-to go with --pending");
    if (!options.db) throw UsageError("--db URL is required");
    if (options.failure_map && !options.board) throw UsageError("--failure-map needs --board");
    return options;
}

int parse_limit(const std::optional<std::string>& text) {
    if (!text) return 100;
    bool number = false;
    const int limit = QString::fromStdString(*text).toInt(&number);
    if (!number || limit < 1) throw UsageError("--limit needs a whole number of at least 1");
    return limit;
}

std::string absolute(const std::optional<std::string>& path) {
    return path ? absolute_paths({*path})[0] : std::string();
}

std::string text(const QString& value) {
    return value.toStdString();
}

void print_runs(const std::vector<history::RunSummary>& runs, std::ostream& out) {
    if (runs.empty()) {
        out << "No runs.\n";
        return;
    }
    // "differs": pins that differed from their net, "-" for a run without nets.
    out << "started                   serial           operator         pass suspect fail untested differs  device, "
           "board, run\n";
    for (const history::RunSummary& summary : runs) {
        const history::RunRecord& run = summary.run;
        out << text(history::stored_time(run.started_at).leftJustified(25)) << " "
            << text(run.serial_number.leftJustified(16)) << " " << text(run.operator_name.leftJustified(16)) << " "
            << text(QString::number(summary.passed).rightJustified(4)) << " "
            << text(QString::number(summary.suspect).rightJustified(7)) << " "
            << text(QString::number(summary.failed).rightJustified(4)) << " "
            << text(QString::number(summary.untested).rightJustified(8)) << " "
            << text((summary.differing_from_net ? QString::number(*summary.differing_from_net) : QString("-"))
                        .rightJustified(7))
            << "  " << text(run.device_identity) << " " << text(run.firmware) << ", " << text(run.board_name) << ", "
            << text(run.run_key) << "\n";
    }
}

std::string results_csv(history::HistoryStore& store, const std::vector<history::RunSummary>& runs) {
    std::string csv = csv_row({"run_key", "board_name", "board_hash", "serial_number", "operator_name",
                               "device_identity", "firmware", "started_at", "ended_at", "pin", "score", "verdict",
                               "pass_threshold", "fail_threshold", "recorded_at", "name", "differs_from_net"});
    for (const history::RunSummary& summary : runs) {
        const history::RunRecord& run = summary.run;
        const std::vector<std::string> run_cells = {csv_text(text(run.run_key)),
                                                    csv_text(text(run.board_name)),
                                                    csv_text(text(run.board_hash)),
                                                    csv_text(text(run.serial_number)),
                                                    csv_text(text(run.operator_name)),
                                                    csv_text(text(run.device_identity)),
                                                    csv_text(text(run.firmware)),
                                                    text(history::stored_time(run.started_at)),
                                                    text(history::stored_time(run.ended_at))};
        for (const history::PinResult& pin : store.pin_results(run.run_key)) {
            std::vector<std::string> row = run_cells;
            row.insert(row.end(),
                       {std::to_string(pin.pin_index), pin.score ? format_number(*pin.score) : "",
                        verdict_key(pin.verdict), format_number(pin.pass_threshold), format_number(pin.fail_threshold),
                        text(history::stored_time(pin.recorded_at)), csv_text(text(pin.pin_name)),
                        // Empty for a pin on no net.
                        pin.differs_from_net ? (*pin.differs_from_net ? "true" : "false") : ""});
            csv += csv_row(row);
        }
    }
    return csv;
}

QByteArray failure_map_png(const Board& board, const std::map<int, history::PinFailures>& counts, int runs) {
    const QImage picture = history::failure_map_picture(board, counts, runs);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) throw OsError("cannot encode the failure map as PNG");
    return bytes;
}

history::HistoryLocation location_of(const std::string& url) {
    try {
        return history::parse_history_location(QString::fromStdString(url));
    } catch (const ValueError& error) {
        throw UsageError(error.what());
    }
}

// The database an entry waits for, as the operator knows it.
std::string target_text(const history::JournalTarget& target, const std::map<QString, QString>& locations) {
    if (target.identity.isEmpty() && target.location.isEmpty()) return "unknown (queued before targets were kept)";
    if (target.identity.isEmpty()) return text(target.location) + " (not reached yet)";
    const auto known = locations.find(target.identity);
    const QString where = known != locations.end() ? known->second : target.location;
    return text(where) + " (database " + text(target.identity) + ")";
}

int run_pending(const HistoryOptions& options, std::ostream& out) {
    std::optional<history::HistoryLocation> destination;
    if (options.send_to) destination = location_of(*options.send_to);
    const QString journal_path = options.journal ? QString::fromStdString(absolute(options.journal))
                                                 : history::HistoryRecorder::default_journal_path();
    // Opening a mistyped path would otherwise create an empty journal there.
    if (!QFileInfo::exists(journal_path)) throw OsError("history: no journal at " + journal_path.toStdString());
    history::ResultJournal journal(journal_path);
    const std::vector<history::JournalEntry> entries = journal.all();
    if (entries.empty()) {
        out << "No results wait in " << text(journal_path) << ".\n";
        return 0;
    }
    const std::map<QString, QString> locations = journal.known_locations();
    std::map<history::JournalTarget, std::vector<const history::JournalEntry*>> by_target;
    for (const history::JournalEntry& entry : entries) by_target[entry.target].push_back(&entry);
    for (const auto& [target, waiting] : by_target) {
        out << waiting.size() << " result(s) for " << target_text(target, locations) << ":\n";
        for (const history::JournalEntry* entry : waiting) {
            const history::RunRecord& run = entry->run;
            out << "  " << text(run.run_key) << "  " << text(run.serial_number.leftJustified(16)) << " "
                << (entry->pin
                        ? "pin " + std::to_string(entry->pin->pin_index) + " " + verdict_key(entry->pin->verdict) +
                              " " + text(history::stored_time(entry->pin->recorded_at))
                        : std::string("run ") + (run.ended_at.isValid() ? "ended" : "started"))
                << "\n";
        }
    }
    if (!destination) return 0;
    history::HistoryStore store(*destination);
    for (const history::JournalEntry& entry : entries) {
        if (entry.pin)
            store.write_pin(entry.run, *entry.pin);
        else
            store.write_run(entry.run);
        journal.remove(entry.id);
    }
    out << "Sent " << entries.size() << " result(s) to " << text(destination->shown_form()) << ".\n";
    return 0;
}

int run_history(const HistoryOptions& options, std::ostream& out) {
    if (options.pending) return run_pending(options, out);
    const history::HistoryLocation location = location_of(*options.db);
    // Reading a mistyped path would otherwise create an empty history there.
    if (!location.is_server() && !QFileInfo::exists(location.sqlite_path))
        throw OsError("history: no history file at " + location.sqlite_path.toStdString());
    const int limit = parse_limit(options.limit);
    const std::string board_path = absolute(options.board), csv_path = absolute(options.csv),
                      map_path = absolute(options.failure_map);
    std::optional<Board> board;
    if (options.board) {
        board = load_board_from_ufiv(board_path);
        out << "Board type " << text(history::board_type_hash(*board)) << " (" << board_path << ")\n";
    }
    history::HistoryStore store(location);
    const std::vector<history::RunSummary> runs =
        store.runs({board ? history::board_type_hash(*board) : QString(),
                    QString::fromStdString(options.serial.value_or("")), limit});
    print_runs(runs, out);
    if (options.csv) {
        write_file_atomically(csv_path, QByteArray::fromStdString(results_csv(store, runs)));
        out << "Wrote the pin results of " << runs.size() << " run(s) to " << csv_path << "\n";
    }
    if (options.failure_map) {
        std::vector<QString> keys;
        for (const history::RunSummary& summary : runs) keys.push_back(summary.run.run_key);
        write_file_atomically(map_path, failure_map_png(*board, store.failure_counts(keys), int(runs.size())));
        out << "Wrote the failure map of " << runs.size() << " run(s) to " << map_path << "\n";
    }
    return 0;
}

}  // namespace

int history(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& errors) {
    try {
        return run_history(parse_options(arguments), out);
    } catch (const UsageError& error) {
        errors << "ivora-board: " << error.what() << "\n\n" << history_help;
        return 2;
    } catch (const std::exception& error) {
        errors << "ivora-board: " << error.what() << "\n";
        return 1;
    }
}

}  // namespace ivora::board_tool
