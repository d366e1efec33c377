// The results of the session's test run as a table, one row per pin of the
// plan: number, element, pin, comment, score, verdict, the pin's own pass
// threshold, what its reference can see ("различает изменение ≥ 30 %", or a
// warning on a blind, open-like or short-like one), the time recorded and,
// for plans imported with nets, the pin's net with the net check
// ("отличается от своей цепи" where its curve differs from the other pins of
// its net). A recorded pin changes its one row (and the net column of its
// net's pins); a new run (another board, a changed plan) resets the table. A
// filter keeps the failed and suspect pins, the untested or the blind ones.
#pragma once

#include "design/net_check.h"
#include "model/verdict.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <memory>
#include <optional>

namespace ivora {

class BenchSession;

class ResultsTable : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        number,
        element,
        pin_in_element,
        comment,
        score,
        verdict,
        own_threshold,
        resolving,
        time,
        net,
        column_count
    };
    // The verdict of a row, for filters and colours.
    static constexpr int verdict_role = Qt::UserRole;
    // Whether the pin's curve differs from its net (a bool).
    static constexpr int net_differs_role = Qt::UserRole + 1;
    // Whether the pin's reference is blind, open-like or short-like (a bool).
    static constexpr int blind_role = Qt::UserRole + 2;

    // `session` (not owned) outlives the table.
    explicit ResultsTable(const BenchSession& session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Whether any pin of the plan has a net (else the net column stays empty).
    bool has_nets() const { return _has_nets; }
    const design::NetChecker& net_check() const { return *_nets; }

private:
    void _refresh_row(int pin);
    void _refresh_verdicts();
    void _refresh_sights();
    void _reset();
    void _check_nets();
    QVariant _text(int pin, int column) const;
    QVariant _warning(int pin, int role) const;

    const BenchSession& _session;
    std::unique_ptr<design::NetChecker> _nets;
    bool _has_nets = false;
};

// "отличается от своей цепи", the net check's flag as tables and reports show it.
QString net_differs_text();

// Which rows a results filter keeps.
enum class ResultsFilterKind { all, failed_and_suspect, untested, blind };

// `blind`: whether the pin's reference is blind, open-like or short-like.
bool filter_keeps(ResultsFilterKind kind, Verdict verdict, bool blind = false);

// The next pin after `after` (going round the end of the plan) that a filter
// of failed and suspect or of untested pins keeps, or nothing when none
// does; the pin itself comes last.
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
