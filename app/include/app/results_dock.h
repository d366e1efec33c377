// The test run in the window: a dock with the results table, its filters, the
// record, next-failed, next-untested and report actions, and the board
// markers coloured by verdict, with a badge on those that differ from their
// net. The table model and the rules live in the session's ResultsTable; the
// dock forwards actions and draws.
#pragma once

#include "session/results_table.h"

#include <QDockWidget>

#include <functional>

class QAction;
class QComboBox;
class QMainWindow;
class QTableView;

namespace ivora {

class BenchSession;
class BoardWidget;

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
    // Shown in test mode only. Sized when first shown there, unless a saved
    // layout already places it (as a restored layout has it then): most of
    // the window's width beside `beside`, some rows high.
    void follow_work_mode(QMainWindow& window, QDockWidget& beside, std::function<bool()> layout_saved);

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
};

}  // namespace ivora
