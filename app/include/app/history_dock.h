// The test history in the window: the dock with the serial number and operator
// of the run going on, the recent runs of the open board type, the results of
// the run clicked (read-only) and the failure-map toggle that colours the
// board's markers; and the status-bar note of results not yet written. The
// dock asks the history on the browser's thread and draws the answers as they
// come, so that it stays usable while a slow or absent server is asked.
#pragma once

#include "history/history_recorder.h"
#include "history/run_browser_thread.h"
#include "session/bench_settings.h"

#include <QDockWidget>
#include <QLabel>
#include <QTimer>

#include <map>
#include <vector>

class QCheckBox;
class QLineEdit;
class QTableWidget;

namespace ivora {

class BoardView;
class RunHistory;
class Settings;

class HistoryDock : public QDockWidget, public SettingsPart {
    Q_OBJECT

public:
    // `bench` and `browser` outlive the dock.
    HistoryDock(RunHistory& bench, history::RunBrowserThread& browser, QWidget* parent = nullptr);

    // The plan now open, whose board type the bench already knows: its runs
    // are listed; the failure map is drawn on `markers` (the plan's markers,
    // not owned) while it is on.
    void show_board(const Board& board, BoardView* markers);
    // Reads the runs again, keeping the selection: after results were
    // written, every refresh_interval_ms while shown and when the window is
    // activated. The list is replaced when the answer comes.
    void refresh();
    void set_operator_name(const QString& name);
    // The serial number and operator the bench's history holds, in their fields.
    void show_unit();
    // The operator and a history other than the default one go into a
    // settings file, never its password, which the dock then says; one read
    // back gives the operator again. The history itself stays where the
    // program started it, which the dock then says too.
    void store_in(Settings& settings) override;
    void take_from(const Settings& settings) override;

    QLineEdit* serial_field() const { return _serial; }
    QLineEdit* operator_field() const { return _operator; }
    QTableWidget* runs_table() const { return _runs_table; }
    QTableWidget* results_table() const { return _results_table; }
    QCheckBox* failure_map_toggle() const { return _failure_map; }
    QLabel* note() const { return _note; }
    QLabel* legend() const { return _legend; }
    QLabel* loading_label() const { return _loading; }
    QLabel* problem_label() const { return _problem; }
    // Keys of the runs the failure map counts: the selected ones, or all listed.
    std::vector<QString> counted_runs() const;

    // While shown, the runs are read again this often, so that the runs of
    // other benches appear.
    static constexpr int refresh_interval_ms = 10000;
    const QTimer& refresh_timer() const { return _refresh_timer; }

signals:
    // The failure map was taken off the markers, which are plain again.
    void failure_map_hidden();
    // A serial number confirmed with Return (a scanner's too); the field
    // shows the bench's serial number again when it is left unconfirmed.
    void serial_entered(const QString& serial);
    // The run's operator changed, from the field or a settings file.
    void operator_changed();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // The window activated: the runs are read again.
    void changeEvent(QEvent* event) override;

private:
    QWidget* _build_fields();
    void _mark_count_columns();
    void _take_runs(const std::vector<history::RunSummary>& runs);
    void _list_runs();
    std::vector<QString> _selected_runs() const;
    void _ask_results(int row);
    void _show_results(const std::vector<history::PinResult>& results);
    void _draw_failure_map();
    void _paint_failure_map(const std::map<int, history::PinFailures>& counts);
    void _show_problem(history::RunBrowserThread::Question question, const history::HistoryProblem& problem);
    void _show_note(const QString& note);

    RunHistory& _bench;
    history::RunBrowserThread& _browser;
    const Board* _board = nullptr;
    BoardView* _markers = nullptr;
    bool _map_drawn = false;
    std::vector<history::RunSummary> _runs;
    QLineEdit* _serial;
    QLineEdit* _operator;
    QTableWidget* _runs_table;
    QTableWidget* _results_table;
    QCheckBox* _failure_map;
    QLabel* _legend_scale;  // the map's scale and "отказов из N прогонов", while it is drawn
    QLabel* _legend;
    QLabel* _loading;
    QTimer _loading_delay;
    QTimer _refresh_timer;
    QLabel* _problem;  // why the history could not be read, until it is read again
    QLabel* _note;     // what the settings file does not carry
};

// "history: N results waiting (server unreachable)" while results wait to be
// written, in the warning colour when they wait for a reason; hidden otherwise.
class HistoryWaitingLabel : public QLabel {
    Q_OBJECT

public:
    explicit HistoryWaitingLabel(QWidget* parent = nullptr);
    void show_backlog(const history::HistoryBacklog& backlog);
};

}  // namespace ivora
