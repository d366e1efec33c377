// The results of the session's test run as a table, one row per pin of the
// plan: number, element, pin, comment, score, verdict, the pin's own pass
// threshold and the time recorded. A recorded pin changes its one row; a new
// run (another board, a changed plan) resets the table. A filter keeps the
// failed and suspect pins or the untested ones.
#pragma once

#include "model/verdict.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <optional>

namespace ivora {

class BenchSession;

class ResultsTable : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { number, element, pin_in_element, comment, score, verdict, own_threshold, time, column_count };
    // The verdict of a row, for filters and colours.
    static constexpr int verdict_role = Qt::UserRole;

    // `session` (not owned) outlives the table.
    explicit ResultsTable(const BenchSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void _refresh_row(int pin);
    void _refresh_verdicts();
    void _reset();
    QVariant _text(int pin, int column) const;

    const BenchSession& _session;
};

// Which rows a results filter keeps.
enum class ResultsFilterKind { all, failed_and_suspect, untested };

bool filter_keeps(ResultsFilterKind kind, Verdict verdict);

// The next pin after `after` (going round the end of the plan) that the
// filter keeps, or nothing when none does; the pin itself comes last.
std::optional<int> next_pin_kept(const BenchSession& session, ResultsFilterKind kind, int after);

class ResultsFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit ResultsFilter(QObject* parent = nullptr);
    ResultsFilterKind kind() const { return _kind; }
    void set_kind(ResultsFilterKind kind);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    ResultsFilterKind _kind = ResultsFilterKind::all;
};

}  // namespace ivora
