// The test run's results as a table model and its filter.
#include "session/results_table.h"

#include "model/pin_names.h"
#include "session/bench_session.h"
#include "session/reference_sights.h"

#include <QBrush>
#include <QCoreApplication>
#include <QFont>

#include <cmath>

namespace ivora {

namespace {

QString percent_text(double fraction) {
    if (std::isnan(fraction)) return QStringLiteral("—");
    return QString::number(std::round(fraction * 100.0), 'f', 0) + " %";
}

}  // namespace

ResultsTable::ResultsTable(const BenchSession& session, QObject* parent)
    : QAbstractTableModel(parent), _session(session) {
    connect(&session, &BenchSession::pin_recorded, this, &ResultsTable::_refresh_row);
    connect(&session, &BenchSession::pin_threshold_changed, this, &ResultsTable::_refresh_row);
    connect(&session, &BenchSession::threshold_changed, this, &ResultsTable::_refresh_verdicts);
    connect(&session, &BenchSession::fail_threshold_changed, this, &ResultsTable::_refresh_verdicts);
    connect(&session, &BenchSession::test_run_changed, this, &ResultsTable::_reset);
    connect(&session.sights(), &ReferenceSights::changed, this, &ResultsTable::_refresh_sights);
    _check_nets();
}

// The net check of the whole run, from its recorded curves.
void ResultsTable::_check_nets() {
    const TestRun& run = _session.test_run();
    _has_nets = false;
    for (std::size_t i = 0; i < run.pin_count() && !_has_nets; ++i) _has_nets = run.pin(i).net.has_value();
    _nets = std::make_unique<design::NetChecker>(design::run_net_check(run));
}

int ResultsTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(_session.test_run().pin_count());
}

int ResultsTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : column_count;
}

QVariant ResultsTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int pin = index.row();
    if (role == verdict_role) return static_cast<int>(_session.test_run().verdict(static_cast<std::size_t>(pin)));
    if (role == net_differs_role) return _nets->differs(static_cast<std::size_t>(pin));
    if (role == blind_role) {
        const std::optional<Resolution> resolution = _session.sights().of(pin);
        return resolution && is_blind(*resolution);
    }
    if (role == Qt::DisplayRole) return _text(pin, index.column());
    if (index.column() == resolving && (role == Qt::ForegroundRole || role == Qt::FontRole || role == Qt::ToolTipRole))
        return _warning(pin, role);
    return {};
}

// A blind reference's estimate stands out, with the way out in its tip.
QVariant ResultsTable::_warning(int pin, int role) const {
    const std::optional<Resolution> resolution = _session.sights().of(pin);
    if (!resolution || !is_blind(*resolution)) return {};
    if (role == Qt::ForegroundRole) return QBrush(blind_warning_colour());
    if (role == Qt::ToolTipRole) return resolution_text(*resolution) + ". " + blind_advice();
    QFont bold;
    bold.setBold(true);
    return bold;
}

QVariant ResultsTable::_text(int pin, int column) const {
    const TestRun& run = _session.test_run();
    const auto index = static_cast<std::size_t>(pin);
    const PinLocation& at = run.location(index);
    const Pin& stored = run.pin(index);
    const std::optional<PinResult>& result = run.result(index);
    switch (column) {
        case number:
            return pin;
        case element:
            return QString::fromStdString(element_display_name(_session.plan(), at.element));
        case pin_in_element:
            return QString::fromStdString(pin_name_on_element(_session.plan().elements[at.element], at.pin));
        case comment:
            return QString::fromStdString(stored.comment.value_or(""));
        case score:
            return result ? percent_text(result->score) : QString();
        case verdict:
            return verdict_text(run.verdict(index));
        case own_threshold:
            return stored.pass_threshold ? percent_text(*stored.pass_threshold) : QString();
        case resolving: {
            const std::optional<Resolution> resolution = _session.sights().of(pin);
            return resolution ? resolution_text(*resolution) : QString();
        }
        case time:
            return result ? result->time.toLocalTime().toString("yyyy-MM-dd HH:mm:ss") : QString();
        case net:
            if (!stored.net) return QString();
            if (!_nets->differs(index)) return QString::fromStdString(*stored.net);
            return QString::fromStdString(*stored.net) + " — " + net_differs_text();
        default:
            return {};
    }
}

QVariant ResultsTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char* const titles[column_count] = {
        QT_TRANSLATE_NOOP("t", "Точка"),       QT_TRANSLATE_NOOP("t", "Элемент"), QT_TRANSLATE_NOOP("t", "Вывод"),
        QT_TRANSLATE_NOOP("t", "Комментарий"), QT_TRANSLATE_NOOP("t", "Оценка"),  QT_TRANSLATE_NOOP("t", "Вердикт"),
        QT_TRANSLATE_NOOP("t", "Свой порог"),  QT_TRANSLATE_NOOP("t", "Эталон"),  QT_TRANSLATE_NOOP("t", "Время"),
        QT_TRANSLATE_NOOP("t", "Цепь"),
    };
    if (section < 0 || section >= column_count) return {};
    return QCoreApplication::translate("t", titles[section]);
}

void ResultsTable::_refresh_row(int pin) {
    if (_has_nets) {
        // The other pins of its net may change their flag with it.
        const std::optional<PinResult>& result = _session.test_run().result(static_cast<std::size_t>(pin));
        _nets->set_curve(static_cast<std::size_t>(pin),
                         result ? std::optional<Measurement>(result->recorded) : std::nullopt);
        emit dataChanged(index(0, net), index(rowCount() - 1, net));
    }
    emit dataChanged(index(pin, 0), index(pin, column_count - 1));
}

void ResultsTable::_refresh_verdicts() {
    _check_nets();
    // The pass threshold decides what the references can tell as well.
    if (rowCount() > 0) emit dataChanged(index(0, verdict), index(rowCount() - 1, net));
}

void ResultsTable::_refresh_sights() {
    if (rowCount() > 0) emit dataChanged(index(0, resolving), index(rowCount() - 1, resolving));
}

void ResultsTable::_reset() {
    beginResetModel();
    _check_nets();
    endResetModel();
}

QString net_differs_text() {
    return QCoreApplication::translate("t", "отличается от своей цепи");
}

bool filter_keeps(ResultsFilterKind kind, Verdict verdict, bool blind) {
    switch (kind) {
        case ResultsFilterKind::blind:
            return blind;
        case ResultsFilterKind::failed_and_suspect:
            return verdict == Verdict::fail || verdict == Verdict::suspect;
        case ResultsFilterKind::untested:
            return verdict == Verdict::untested;
        case ResultsFilterKind::all:
            break;
    }
    return true;
}

std::optional<int> next_pin_kept(const BenchSession& session, ResultsFilterKind kind, int after) {
    const TestRun& run = session.test_run();
    const int count = static_cast<int>(run.pin_count());
    for (int step = 1; step <= count; ++step) {
        const int pin = ((after + step) % count + count) % count;
        if (filter_keeps(kind, run.verdict(static_cast<std::size_t>(pin)))) return pin;
    }
    return std::nullopt;
}

ResultsFilter::ResultsFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    // Rows come and go with their verdicts as pins are recorded.
    setDynamicSortFilter(true);
}

void ResultsFilter::set_kind(ResultsFilterKind kind) {
    _kind = kind;
    invalidateFilter();
}

bool ResultsFilter::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
    const QModelIndex index = sourceModel()->index(source_row, 0, source_parent);
    // Only the blind filter asks for the estimates, which cost comparisons the first time.
    const bool blind = _kind == ResultsFilterKind::blind && index.data(ResultsTable::blind_role).toBool();
    return filter_keeps(_kind, static_cast<Verdict>(index.data(ResultsTable::verdict_role).toInt()), blind);
}

}  // namespace ivora
