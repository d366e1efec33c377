// The next unit from the history dock's serial field: a serial number
// confirmed there (typed, or scanned with its Return) goes to the bench's
// unit, which asks here whether to save the walked board's unsaved results
// ("Сохранить…" writes them beside the plan under the old serial number,
// "Не сохранять", "Отмена" keeps the unit); the focus then goes back to the
// plot, so that the bench keys work at once.
#pragma once

#include "session/bench_unit.h"

#include <QObject>

class QWidget;

namespace ivora {

class BenchSession;
class HistoryDock;

class NextUnitPrompt : public QObject {
    Q_OBJECT

public:
    // Everything outlives the prompt, which becomes `window`'s child;
    // `window` is the dialogs' parent, `plot` takes the focus.
    NextUnitPrompt(QWidget& window, QWidget& plot, BenchSession& session, BenchUnit& unit, HistoryDock& dock);

private:
    void _confirm(const QString& serial);
    BenchUnit::Answer _ask(const QString& old_serial, const QString& new_serial) const;
    bool _save_copy(const QString& old_serial) const;

    QWidget& _window;
    QWidget& _plot;
    BenchSession& _session;
    BenchUnit& _unit;
};

}  // namespace ivora
