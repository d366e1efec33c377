// The results dock: table, filters, record and navigation actions, report,
// and verdict colours on the board markers.
#include "app/results_dock.h"

#include "model/board_picture.h"
#include "report/test_report.h"
#include "session/bench_session.h"
#include "session/reference_sights.h"
#include "ui/command_failure.h"
#include "ui/dialogs.h"
#include "views/board_view.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ivora {

namespace {

QString error_title() {
    return QCoreApplication::translate("t", "Ошибка");
}

}  // namespace

ResultsDock::ResultsDock(BenchSession& session, BoardWidget& board, QWidget* parent)
    : QDockWidget(QCoreApplication::translate("t", "Результаты тестирования"), parent),
      _session(session),
      _board(board),
      _table(session) {
    setObjectName("results_dock");
    _filter.setSourceModel(&_table);

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    _filter_box = new QComboBox(body);
    _filter_box->addItem(QCoreApplication::translate("t", "Все точки"), static_cast<int>(ResultsFilterKind::all));
    _filter_box->addItem(QCoreApplication::translate("t", "Неисправные и подозрительные"),
                         static_cast<int>(ResultsFilterKind::failed_and_suspect));
    _filter_box->addItem(QCoreApplication::translate("t", "Не проверенные"),
                         static_cast<int>(ResultsFilterKind::untested));
    _filter_box->addItem(QCoreApplication::translate("t", "Слепые точки"), static_cast<int>(ResultsFilterKind::blind));
    connect(_filter_box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { _filter.set_kind(static_cast<ResultsFilterKind>(_filter_box->currentData().toInt())); });
    _view = new QTableView(body);
    _view->setModel(&_filter);
    _view->setSelectionBehavior(QAbstractItemView::SelectRows);
    _view->setSelectionMode(QAbstractItemView::SingleSelection);
    _view->verticalHeader()->hide();
    // Rows as high as their text, and columns as wide: a 768-pixel screen
    // then shows a useful number of pins without scrolling sideways.
    _view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    _view->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    _view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    _view->horizontalHeader()->setSectionResizeMode(ResultsTable::comment, QHeaderView::Stretch);
    _view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(_view, &QTableView::clicked, this, [this](const QModelIndex& index) { _session.go_pin(_pin_of(index)); });
    connect(_view, &QTableView::customContextMenuRequested, this, &ResultsDock::_show_context_menu);
    // The net column only for plans imported with their nets.
    auto show_nets = [this] { _view->setColumnHidden(ResultsTable::net, !_table.has_nets()); };
    connect(&_table, &QAbstractItemModel::modelReset, this, show_nets);
    show_nets();
    auto* tools = new QToolBar(body);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addWidget(_filter_box);
    layout->addWidget(tools);
    layout->addWidget(_view);
    setWidget(body);

    _record_action = _new_action("record_result_action", QCoreApplication::translate("t", "Записать результат"));
    connect(_record_action, &QAction::triggered, this, &ResultsDock::_record);
    _next_failed_action = _new_action("next_failed_action", QCoreApplication::translate("t", "Следующая неисправная"));
    connect(_next_failed_action, &QAction::triggered, this,
            [this] { _go_next(ResultsFilterKind::failed_and_suspect); });
    _next_untested_action =
        _new_action("next_untested_action", QCoreApplication::translate("t", "Следующая непроверенная"));
    connect(_next_untested_action, &QAction::triggered, this, [this] { _go_next(ResultsFilterKind::untested); });
    _report_action = _new_action("report_action", QCoreApplication::translate("t", "Отчёт…"));
    connect(_report_action, &QAction::triggered, this, &ResultsDock::_write_report);
    tools->addActions({_next_failed_action, _next_untested_action, _report_action});

    connect(&session, &BenchSession::pin_recorded, this, &ResultsDock::_paint_net_of);
    connect(&session, &BenchSession::pin_threshold_changed, this, &ResultsDock::_paint_marker);
    connect(&session, &BenchSession::pins_changed, this, &ResultsDock::paint_markers);
    // A new reference may change the current pin's verdict.
    connect(&session, &BenchSession::current_pin_changed, this,
            [this] { _paint_marker(_session.plan().get_current_index()); });
    connect(&session, &BenchSession::board_changed, this, &ResultsDock::paint_markers);
    connect(&session, &BenchSession::threshold_changed, this, &ResultsDock::paint_markers);
    connect(&session, &BenchSession::fail_threshold_changed, this, &ResultsDock::paint_markers);
    connect(&session.sights(), &ReferenceSights::changed, this, &ResultsDock::paint_markers);
    paint_markers();
}

QAction* ResultsDock::_new_action(const char* object_name, const QString& text) {
    // Its keys, menu and modes come from the window's action set.
    auto* action = new QAction(text, this);
    action->setObjectName(object_name);
    return action;
}

int ResultsDock::_pin_of(const QModelIndex& index) const {
    return _filter.mapToSource(index).row();
}

void ResultsDock::_record() {
    run_operator_command(this, error_title(), QCoreApplication::translate("t", "Не удалось записать результат точки"),
                         [this] { _session.record_current_pin(); });
}

void ResultsDock::_go_next(ResultsFilterKind kind) {
    if (_session.test_run().pin_count() == 0) return;
    const std::optional<int> pin = next_pin_kept(_session, kind, _session.plan().get_current_index());
    if (!pin) return;
    _session.go_pin(*pin);
    const QModelIndex row = _filter.mapFromSource(_table.index(*pin, 0));
    if (row.isValid()) _view->selectRow(row.row());
}

void ResultsDock::_write_report() {
    if (!_session.file_path() || _session.modified()) {
        show_command_failure(this, error_title(),
                             QCoreApplication::translate("t", "Сохраните плату, чтобы составить по ней отчёт"), "");
        return;
    }
    const QFileInfo board(*_session.file_path());
    QString path = dialogs().save_file_name(this, QCoreApplication::translate("t", "Сохранить отчёт"),
                                            board.dir().filePath(board.completeBaseName() + ".pdf"),
                                            "PDF (*.pdf);;HTML (*.html *.htm)");
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += ".pdf";
    run_operator_command(this, error_title(), QCoreApplication::translate("t", "Не удалось сохранить отчёт"), [&] {
        const ReferenceSights& sights = _session.sights();
        TestReport(board.filePath().toStdString(), _session.plan(), _session.test_run(), QDateTime::currentDateTime(),
                   [&sights](std::size_t pin) { return sights.of(static_cast<int>(pin)); })
            .write(path.toStdString());
    });
}

void ResultsDock::_show_context_menu(const QPoint& position) {
    const QModelIndex index = _view->indexAt(position);
    if (!index.isValid()) return;
    const int pin = _pin_of(index);
    QMenu menu(this);
    connect(menu.addAction(QCoreApplication::translate("t", "Свой порог годности…")), &QAction::triggered, this,
            [this, pin] { _set_own_threshold(pin); });
    if (_session.test_run().pin(static_cast<std::size_t>(pin)).pass_threshold) {
        connect(menu.addAction(QCoreApplication::translate("t", "Общий порог годности")), &QAction::triggered, this,
                [this, pin] { _session.set_pin_pass_threshold(pin, std::nullopt); });
    }
    menu.exec(_view->viewport()->mapToGlobal(position));
}

void ResultsDock::_set_own_threshold(int pin) {
    const double shown = _session.test_run().thresholds_of(static_cast<std::size_t>(pin)).pass;
    bool ok = false;
    const int percent = QInputDialog::getInt(this, QCoreApplication::translate("t", "Порог годности точки"),
                                             QCoreApplication::translate("t", "Порог годности точки %1, %:").arg(pin),
                                             static_cast<int>(std::round(shown * 100)), 0, 100, 1, &ok);
    if (ok) _session.set_pin_pass_threshold(pin, percent / 100.0);
}

void ResultsDock::paint_markers() {
    for (std::size_t pin = 0; pin < _session.test_run().pin_count(); ++pin) _paint_marker(static_cast<int>(pin));
}

void ResultsDock::_paint_marker(int pin) {
    const TestRun& run = _session.test_run();
    if (pin < 0 || static_cast<std::size_t>(pin) >= run.pin_count()) return;
    const auto index = static_cast<std::size_t>(pin);
    const Verdict verdict = run.verdict(index);
    QString tip = verdict_text(verdict);
    // A pin recorded without reference has no score (NaN), only its net check.
    const std::optional<PinResult>& result = run.result(index);
    if (result && !std::isnan(result->score)) tip += QString(", %1 %").arg(std::round(result->score * 100.0));
    // A pin whose reference cannot show a fault is marked on the plan too.
    if (const std::optional<Resolution> resolution = _session.sights().of(pin); resolution && is_blind(*resolution))
        tip += "\n" + resolution_text(*resolution);
    // The net as the results' net column names it, with the check's flag.
    if (run.pin(index).net) tip += "\n" + _table.index(pin, ResultsTable::net).data().toString();
    _board.workspace()->set_point_style(pin, verdict_colour(verdict), tip);
    _board.workspace()->set_point_flag(pin, _table.net_check().differs(index));
}

void ResultsDock::_paint_net_of(int pin) {
    // A recorded pin may change the flags of every other pin of its net.
    const TestRun& run = _session.test_run();
    if (pin < 0 || static_cast<std::size_t>(pin) >= run.pin_count()) return;
    const std::optional<std::string>& net = run.pin(static_cast<std::size_t>(pin)).net;
    for (std::size_t other = 0; other < run.pin_count(); ++other)
        if (static_cast<int>(other) == pin || (net && run.pin(other).net == net))
            _paint_marker(static_cast<int>(other));
}

void ResultsDock::follow_work_mode(QMainWindow& window, QDockWidget& beside) {
    _window = &window;
    _beside = &beside;
    auto show_for_mode = [this](WorkMode mode) {
        if (_in_test_mode && mode != WorkMode::test) _sizes = test_mode_sizes();
        _in_test_mode = mode == WorkMode::test;
        setVisible(_in_test_mode);
        // Alone, the comment needs no more than its line: the room goes to the plot.
        if (!_in_test_mode) QTimer::singleShot(0, this, &ResultsDock::_fit_beside);
    };
    show_for_mode(_session.work_mode().value_or(WorkMode::compare));
    connect(&_session, &BenchSession::work_mode_changed, this, show_for_mode);
}

bool ResultsDock::_placed_in_test_mode() const {
    return _window && _in_test_mode && isVisible() && !isFloating();
}

bool ResultsDock::_beside_placed() {
    return _beside->isVisible() && !_beside->isFloating() &&
           _window->dockWidgetArea(_beside) == _window->dockWidgetArea(this);
}

TestModeDockSizes ResultsDock::test_mode_sizes() {
    if (!_placed_in_test_mode()) return _sizes;
    TestModeDockSizes sizes = _sizes;
    sizes.height = height();
    if (_beside_placed()) sizes.results_share = static_cast<double>(width()) / (width() + _beside->width());
    return sizes;
}

void ResultsDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    // After the layout has placed it; a window back from being minimized
    // keeps the sizes the operator gave.
    if (!event->spontaneous()) QTimer::singleShot(0, this, &ResultsDock::_apply_test_mode_sizes);
}

void ResultsDock::_fit_beside() {
    if (_in_test_mode || !_beside->isVisible() || _beside->isFloating()) return;
    _window->resizeDocks({_beside}, {_beside->minimumSizeHint().height()}, Qt::Vertical);
}

void ResultsDock::_apply_test_mode_sizes() {
    if (!_placed_in_test_mode()) return;
    if (_beside_placed()) {
        const int width = _window->width();
        const int results = static_cast<int>(std::lround(width * _sizes.results_share));
        _window->resizeDocks({this, _beside}, {results, width - results}, Qt::Horizontal);
    }
    // At first about twelve rows (the title, filter bar and header as laid out
    // now, then the rows), but no more than two fifths of the window: the plot
    // comes first.
    const int rows_height = height() - _view->height() + _view->horizontalHeader()->height() +
                            12 * _view->verticalHeader()->defaultSectionSize() + 2 * _view->frameWidth();
    const int first_height = std::min(rows_height, _window->height() * 2 / 5);
    _window->resizeDocks({this}, {_sizes.height > 0 ? _sizes.height : first_height}, Qt::Vertical);
}

}  // namespace ivora
