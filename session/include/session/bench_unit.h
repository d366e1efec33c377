// The unit on the bench: the serial number and operator of the run going on,
// kept in the window's own store across restarts (never in a settings file),
// and the change to the next unit when another serial number is confirmed:
// the walked board's unsaved results are offered for saving first, then the
// history's run ends and the board starts again without results.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QSettings;

namespace ivora {

class BenchSession;
class RunHistory;

class BenchUnit : public QObject {
    Q_OBJECT

public:
    // What the operator answers when a new unit comes while results are unsaved.
    enum class Answer { save, discard, cancel };
    enum class Change {
        same,       // the serial number of the unit already on the bench
        next_unit,  // a new unit, without results
        kept        // the operator kept the unit (cancelled, or its results were not saved)
    };
    using SaveOffer = std::function<Answer()>;
    // Saves the walked board; false when nothing was saved.
    using Saver = std::function<bool()>;

    // `session` and `history` outlive the unit.
    BenchUnit(BenchSession& session, RunHistory& history);

    RunHistory& history() const { return _history; }
    const QString& serial_number() const;
    const QString& operator_name() const;

    // Takes the serial number and operator back from `store` (outliving the
    // unit) and keeps every later change there.
    void keep_in(QSettings& store);

    // A serial number typed or scanned and confirmed (trimmed). `offer` is
    // asked only while the board holds unsaved results, `save` only when the
    // answer is to save.
    Change confirm_serial_number(const QString& serial, const SaveOffer& offer, const Saver& save);
    // Keeps the serial number and operator as they are now (the operator
    // is set on the history directly).
    void remember();

    // Where the walked board of unit `serial` is proposed to be saved: beside
    // the board file (else in `folder`), named after the board and the serial
    // number, with every character a file name may not hold (or that could
    // lead elsewhere, such as "/" or "..") made "_".
    static QString copy_path(const std::optional<QString>& board_path, const QString& serial, const QString& folder);

signals:
    // The serial number or operator changed.
    void changed();

private:
    BenchSession& _session;
    RunHistory& _history;
    QSettings* _store_to = nullptr;
};

}  // namespace ivora
