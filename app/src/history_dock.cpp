// The history dock and the note of waiting results.
#include "app/history_dock.h"

#include "history/failure_map.h"
#include "model/board_picture.h"
#include "model/pin_names.h"
#include "session/run_history.h"
#include "settings/settings.h"
#include "views/board_view.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>

namespace ivora {

namespace {

// Reading that takes longer than this is said in the dock.
constexpr int loading_note_delay_ms = 300;

// Runs list: serial number, date, operator, then the counts of pass, suspect and fail.
int count_column(Verdict verdict) {
    return 3 + static_cast<int>(verdict) - static_cast<int>(Verdict::pass);
}

QString shown_time(const QDateTime& time) {
    return time.isValid() ? time.toLocalTime().toString("dd.MM.yy HH:mm") : QString();
}

QTableWidget* read_only_table(const QStringList& headers, QWidget* parent) {
    auto* table = new QTableWidget(0, headers.size(), parent);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void fill_row(QTableWidget& table, int row, const QStringList& cells) {
    for (int column = 0; column < cells.size(); ++column)
        table.setItem(row, column, new QTableWidgetItem(cells[column]));
}

// A light tint of the verdict's colour, so that the text stays readable.
void tint(QTableWidgetItem& item, Verdict verdict) {
    item.setBackground(verdict_colour(verdict).lighter(160));
}

QString failure_tool_tip(const Board& board, int pin, const history::PinFailures& failures) {
    const QString name = QString::fromStdString(pin_display_name(board, std::size_t(pin)));
    if (failures.tested == 0)
        return QCoreApplication::translate("t", "Точка %1 (%2): нет результатов").arg(pin).arg(name);
    return QCoreApplication::translate("t", "Точка %1 (%2): отказов %3 из %4")
        .arg(pin)
        .arg(name)
        .arg(failures.failed)
        .arg(failures.tested);
}

// A small strip of the failure map's scale, white to deep blue.
QPixmap failure_scale_strip(int height) {
    QPixmap strip(height * 4, height);
    QPainter painter(&strip);
    for (int x = 0; x < strip.width(); ++x) {
        painter.setPen(history::failure_share_colour(double(x) / (strip.width() - 1)));
        painter.drawLine(x, 0, x, height - 1);
    }
    painter.setPen(Qt::gray);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(0, 0, strip.width() - 1, height - 1);
    return strip;
}

// The reason in the operator's words; the driver's own is the tool-tip.
QString problem_text(const history::HistoryLocation& location, const history::HistoryProblem& problem) {
    const QString where = location.shown_form();
    if (!problem.unreachable) return QCoreApplication::translate("t", "История %1 не читается.").arg(where);
    if (!location.is_server()) return QCoreApplication::translate("t", "Файл истории %1 не открывается.").arg(where);
    return QCoreApplication::translate("t",
                                       "Нет связи с сервером истории %1: он не отвечает или не принимает "
                                       "подключение.")
        .arg(where);
}

}  // namespace

HistoryDock::HistoryDock(RunHistory& bench, history::RunBrowserThread& browser, QWidget* parent)
    : QDockWidget(QCoreApplication::translate("t", "История проверок"), parent), _bench(bench), _browser(browser) {
    setObjectName("history_dock");
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->addWidget(_build_fields());
    _problem = new QLabel(body);
    _problem->setWordWrap(true);
    _problem->hide();
    layout->addWidget(_problem);
    _note = new QLabel(body);
    _note->setWordWrap(true);
    _note->hide();
    layout->addWidget(_note);
    // They name history files and servers, which are never read as markup.
    for (QLabel* label : {_problem, _note}) label->setTextFormat(Qt::PlainText);
    auto* splitter = new QSplitter(Qt::Vertical, body);
    _runs_table =
        read_only_table({QCoreApplication::translate("t", "Серийный номер"), QCoreApplication::translate("t", "Дата"),
                         QCoreApplication::translate("t", "Оператор"), "✔", "?", "✘"},
                        splitter);
    _mark_count_columns();
    _runs_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    _runs_table->horizontalHeader()->setStretchLastSection(false);
    _results_table =
        read_only_table({QCoreApplication::translate("t", "Точка"), QCoreApplication::translate("t", "Вердикт"),
                         QCoreApplication::translate("t", "Оценка"), QCoreApplication::translate("t", "Время")},
                        splitter);
    _results_table->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(splitter, 1);
    // Wide enough for a run's row without scrolling.
    body->setMinimumWidth(460);
    setWidget(body);

    _refresh_timer.setInterval(refresh_interval_ms);
    connect(&_refresh_timer, &QTimer::timeout, this, &HistoryDock::refresh);
    connect(_runs_table, &QTableWidget::cellClicked, this, [this](int row, int) { _ask_results(row); });
    connect(_runs_table, &QTableWidget::itemSelectionChanged, this, &HistoryDock::_draw_failure_map);
    connect(_failure_map, &QCheckBox::toggled, this, &HistoryDock::_draw_failure_map);
    // Shown only when reading takes a while, so that it does not flash at every refresh.
    _loading_delay.setSingleShot(true);
    _loading_delay.setInterval(loading_note_delay_ms);
    connect(&_loading_delay, &QTimer::timeout, _loading, &QLabel::show);
    connect(&_browser, &history::RunBrowserThread::busy_changed, this, [this](bool busy) {
        if (busy) return _loading_delay.start();
        _loading_delay.stop();
        _loading->hide();
    });
    connect(&_browser, &history::RunBrowserThread::recent_runs_read, this, &HistoryDock::_take_runs);
    connect(&_browser, &history::RunBrowserThread::results_read, this,
            [this](const QString&, const std::vector<history::PinResult>& results) { _show_results(results); });
    connect(&_browser, &history::RunBrowserThread::failure_counts_read, this, &HistoryDock::_paint_failure_map);
    connect(&_browser, &history::RunBrowserThread::failed, this, &HistoryDock::_show_problem);
}

// The counts per verdict under short marks in their verdict's colour, so that
// a run's row fits the dock; the header's tool-tip names the verdict.
void HistoryDock::_mark_count_columns() {
    for (const Verdict verdict : {Verdict::pass, Verdict::suspect, Verdict::fail}) {
        QTableWidgetItem* header = _runs_table->horizontalHeaderItem(count_column(verdict));
        header->setToolTip(verdict_text(verdict));
        header->setForeground(verdict_colour(verdict).darker(130));
    }
}

QWidget* HistoryDock::_build_fields() {
    auto* fields = new QWidget(this);
    auto* form = new QFormLayout(fields);
    form->setContentsMargins(0, 0, 0, 0);
    // A barcode scanner types the number and presses Enter, as a keyboard does.
    _serial = new QLineEdit(fields);
    _serial->setPlaceholderText(QCoreApplication::translate("t", "введите или отсканируйте"));
    form->addRow(QCoreApplication::translate("t", "Серийный номер:"), _serial);
    _operator = new QLineEdit(fields);
    form->addRow(QCoreApplication::translate("t", "Оператор:"), _operator);
    _failure_map = new QCheckBox(QCoreApplication::translate("t", "Карта отказов"), fields);
    _failure_map->setToolTip(
        QCoreApplication::translate("t", "Окрасить выводы платы по частоте отказов в выбранных проверках"));
    // In the toggle's row, so that the tables stay where they are while it comes and goes.
    _loading = new QLabel(QCoreApplication::translate("t", "Чтение истории…"), fields);
    _loading->setEnabled(false);
    _loading->hide();
    _legend_scale = new QLabel(fields);
    _legend_scale->setPixmap(failure_scale_strip(fields->fontMetrics().height() * 2 / 3));
    _legend = new QLabel(fields);
    for (QLabel* part : {_legend_scale, _legend}) part->hide();
    auto* map_row = new QHBoxLayout;
    map_row->addWidget(_failure_map);
    map_row->addWidget(_legend_scale);
    map_row->addWidget(_legend);
    map_row->addStretch(1);
    map_row->addWidget(_loading);
    form->addRow(map_row);
    connect(_serial, &QLineEdit::returnPressed, this, [this] { emit serial_entered(_serial->text()); });
    // Left without Return: the field must not show a serial number the run is not under.
    connect(_serial, &QLineEdit::editingFinished, this, &HistoryDock::show_unit);
    connect(_operator, &QLineEdit::editingFinished, this, [this] { set_operator_name(_operator->text()); });
    return fields;
}

void HistoryDock::set_operator_name(const QString& name) {
    const QString before = _bench.operator_name();
    _bench.set_operator_name(name);
    _operator->setText(_bench.operator_name());
    if (_bench.operator_name() != before) emit operator_changed();
}

void HistoryDock::show_unit() {
    _serial->setText(_bench.serial_number());
    _operator->setText(_bench.operator_name());
}

void HistoryDock::store_in(Settings& settings) {
    settings.operator_name = _bench.operator_name();
    const history::HistoryLocation& in_use = _browser.location();
    const bool default_history = in_use.shown_form() == history::default_history_location().shown_form();
    settings.set_history_url(default_history ? QString() : in_use.shown_form());
    if (in_use.password.isEmpty()) return;
    // The file keeps the URL without it; the server's client library can read it from its own files.
    _show_note(QCoreApplication::translate("t",
                                           "Пароль истории не записан в файл настроек: задайте его в ~/.pgpass "
                                           "или в переменной PGPASSWORD."));
}

void HistoryDock::_show_note(const QString& note) {
    _note->setText(note);
    _note->show();
}

void HistoryDock::take_from(const Settings& settings) {
    if (!settings.operator_name.isEmpty()) set_operator_name(settings.operator_name);
    const QString wanted =
        settings.history_url().isEmpty() ? history::default_history_location().shown_form() : settings.history_url();
    const QString in_use = _browser.location().shown_form();
    if (wanted == in_use) return;
    _note->setText(QCoreApplication::translate("t",
                                               "История ведётся в %1. Чтобы вести её в %2, запустите "
                                               "программу с --history %2.")
                       .arg(in_use, wanted));
    _note->show();
}

void HistoryDock::show_board(const Board& board, BoardView* markers) {
    // Nothing asked for the board shown before is drawn on this one.
    _browser.forget_questions();
    _board = &board;
    _markers = markers;
    _map_drawn = false;  // the markers are new
    // A board opened is shown as it is, never in the colours of another's history.
    const QSignalBlocker quiet(_failure_map);
    _failure_map->setChecked(false);
    for (QLabel* part : {_legend_scale, _legend}) part->hide();
    _runs_table->clearSelection();
    _results_table->setRowCount(0);
    refresh();
}

void HistoryDock::_show_problem(history::RunBrowserThread::Question question, const history::HistoryProblem& problem) {
    using Question = history::RunBrowserThread::Question;
    if (question == Question::recent_runs) _take_runs({});
    if (question == Question::results) _results_table->setRowCount(0);
    // One line whatever failed, replaced by the newest reason.
    _problem->setText(problem_text(_browser.location(), problem));
    _problem->setToolTip(problem.detail);
    _problem->show();
}

void HistoryDock::refresh() {
    if (_board) _browser.ask_recent_runs(_bench.board_hash());
}

void HistoryDock::showEvent(QShowEvent* event) {
    QDockWidget::showEvent(event);
    _refresh_timer.start();
}

void HistoryDock::hideEvent(QHideEvent* event) {
    QDockWidget::hideEvent(event);
    _refresh_timer.stop();
}

void HistoryDock::changeEvent(QEvent* event) {
    QDockWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isVisible() && isActiveWindow()) refresh();
}

// The runs read, in place of those listed, keeping the selection.
void HistoryDock::_take_runs(const std::vector<history::RunSummary>& runs) {
    const std::vector<QString> selected = _selected_runs();
    const std::set<QString> keep(selected.begin(), selected.end());
    _problem->hide();
    _runs = runs;
    const QSignalBlocker quiet(_runs_table);
    _list_runs();
    for (int row = 0; row < int(_runs.size()); ++row) {
        if (keep.count(_runs[std::size_t(row)].run.run_key)) _runs_table->selectRow(row);
    }
    _draw_failure_map();
}

void HistoryDock::_list_runs() {
    _runs_table->clearSelection();
    _runs_table->setRowCount(int(_runs.size()));
    for (int row = 0; row < int(_runs.size()); ++row) {
        const history::RunSummary& summary = _runs[std::size_t(row)];
        fill_row(*_runs_table, row,
                 {summary.run.serial_number, shown_time(summary.run.started_at), summary.run.operator_name,
                  QString::number(summary.passed), QString::number(summary.suspect), QString::number(summary.failed)});
        if (summary.suspect > 0) tint(*_runs_table->item(row, count_column(Verdict::suspect)), Verdict::suspect);
        if (summary.failed > 0) tint(*_runs_table->item(row, count_column(Verdict::fail)), Verdict::fail);
    }
}

void HistoryDock::_ask_results(int row) {
    if (row < 0 || row >= int(_runs.size())) return;
    _browser.ask_results(_runs[std::size_t(row)].run.run_key);
}

void HistoryDock::_show_results(const std::vector<history::PinResult>& results) {
    _problem->hide();
    _results_table->setRowCount(int(results.size()));
    for (int line = 0; line < int(results.size()); ++line) {
        const history::PinResult& pin = results[std::size_t(line)];
        fill_row(*_results_table, line,
                 {QString::number(pin.pin_index), verdict_text(pin.verdict),
                  pin.score ? QString::number(*pin.score * 100.0, 'f', 0) + " %" : QString("—"),
                  shown_time(pin.recorded_at)});
        tint(*_results_table->item(line, 1), pin.verdict);
    }
}

std::vector<QString> HistoryDock::_selected_runs() const {
    std::vector<QString> keys;
    for (const QModelIndex& row : _runs_table->selectionModel()->selectedRows())
        keys.push_back(_runs[std::size_t(row.row())].run.run_key);
    return keys;
}

std::vector<QString> HistoryDock::counted_runs() const {
    std::vector<QString> keys = _selected_runs();
    if (keys.empty()) {
        for (const history::RunSummary& summary : _runs) keys.push_back(summary.run.run_key);
    }
    return keys;
}

void HistoryDock::_draw_failure_map() {
    if (!_markers || !_board) return;
    if (_failure_map->isChecked()) {
        // Asked even for no runs, so that the newest map is the one drawn.
        _browser.ask_failure_counts(counted_runs());
        return;
    }
    for (QLabel* part : {_legend_scale, _legend}) part->hide();
    // Only a map drawn before is taken off: other colours of the markers stay.
    if (!_map_drawn) return;
    for (std::size_t pin = 0; pin < pin_count(*_board); ++pin) _markers->set_point_style(int(pin), QColor());
    _map_drawn = false;
    emit failure_map_hidden();
}

void HistoryDock::_paint_failure_map(const std::map<int, history::PinFailures>& counts) {
    // The toggle may have been turned off while the counts were read.
    if (!_markers || !_board || !_failure_map->isChecked()) return;
    const std::vector<history::PinFailureStyle> styles = history::failure_styles(*_board, counts);
    for (std::size_t pin = 0; pin < styles.size(); ++pin) {
        _markers->set_point_style(int(pin), styles[pin].colour,
                                  failure_tool_tip(*_board, int(pin), styles[pin].failures));
    }
    _legend->setText(history::failure_legend_text(int(counted_runs().size())));
    for (QLabel* part : {_legend_scale, _legend}) part->show();
    _map_drawn = true;
}

HistoryWaitingLabel::HistoryWaitingLabel(QWidget* parent) : QLabel(parent) {
    setObjectName("history_waiting_label");
    hide();
}

void HistoryWaitingLabel::show_backlog(const history::HistoryBacklog& backlog) {
    setText(history::backlog_text(backlog));
    // Amber behind dark text: seen at a glance and readable on any theme.
    setStyleSheet(backlog.alarming() ? "QLabel { background-color: #ffc83c; color: black; padding: 0 4px; }" : "");
    setToolTip(backlog.elsewhere > 0
                   ? QCoreApplication::translate("t",
                                                 "В журнале ещё %1 результатов для других баз истории: "
                                                 "ivora-board history --pending")
                         .arg(backlog.elsewhere)
                   : QString());
    setVisible(backlog.waiting > 0);
}

}  // namespace ivora
