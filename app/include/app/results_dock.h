// The test run in the window: a dock with the results table, its filters, the
// record, next-failed, next-untested and report actions, and the board
// markers coloured by verdict, with a badge on those that differ from their
// net. The table model and the rules live in the session's ResultsTable; the
// dock forwards actions and draws.
#pragma once

#include "session/results_table.h"

#include <QDockWidget>

class QAction;
class QComboBox;
class QMainWindow;
class QTableView;

namespace ivora {

class BenchSession;
class BoardWidget;

// How the results and the pin comment beside them share the bottom of the
// window in test mode; a height of 0 asks for about twelve rows.
struct TestModeDockSizes {
    double results_share = 2.0 / 3.0;
    int height = 0;
};

class ResultsDock : public QDockWidget {
    Q_OBJECT

public:
    // `session` and `board` (not owned) outlive the dock.
    ResultsDock(BenchSession& session, BoardWidget& board, QWidget* parent);

    QAction* record_action() const { return _record_action; }
    QAction* next_failed_action() const { return _next_failed_action; }
    QAction* next_untested_action() const { return _next_untested_action; }
    QAction* report_action() const { return _report_action; }
    QTableView* table_view() const { return _view; }
    QComboBox* filter_box() const { return _filter_box; }
    // Every marker of the board in its verdict's colour, as after another
    // overlay (the failure map) was taken off.
    void paint_markers();
    // Shown in test mode only, beside `beside`, both outliving the dock. Each
    // time it shows there it takes the sizes it had when test mode was last
    // left (the other modes hide it, and a hidden dock keeps no size), at
    // first those given.
    void follow_work_mode(QMainWindow& window, QDockWidget& beside);
    // The sizes now, while shown in test mode; else those it will take.
    TestModeDockSizes test_mode_sizes();
    void set_test_mode_sizes(const TestModeDockSizes& sizes) { _sizes = sizes; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QAction* _new_action(const char* object_name, const QString& text);
    void _record();
    void _go_next(ResultsFilterKind kind);
    void _write_report();
    void _set_own_threshold(int pin);
    void _show_context_menu(const QPoint& position);
    void _paint_marker(int pin);
    void _paint_net_of(int pin);
    int _pin_of(const QModelIndex& index) const;
    // Shown in test mode in the window's layout, and the dock beside it too.
    bool _placed_in_test_mode() const;
    bool _beside_placed();
    void _apply_test_mode_sizes();
    void _fit_beside();

    BenchSession& _session;
    BoardWidget& _board;
    ResultsTable _table;
    ResultsFilter _filter;
    QTableView* _view = nullptr;
    QComboBox* _filter_box = nullptr;
    QAction* _record_action = nullptr;
    QAction* _next_failed_action = nullptr;
    QAction* _next_untested_action = nullptr;
    QAction* _report_action = nullptr;
    QMainWindow* _window = nullptr;
    QDockWidget* _beside = nullptr;
    TestModeDockSizes _sizes;
    bool _in_test_mode = false;
};

}  // namespace ivora
