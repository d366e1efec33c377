// Records runs and pin results into the history without ever making the
// caller wait: every write happens on a thread of its own. Each result is
// first kept in the bench's journal (see ResultJournal), bound to the history
// it is meant for, and then delivered, in order, one transaction per pin; it
// leaves the journal only once its history has it. While the history does not
// take results (a server away, a file locked, read-only or damaged, a schema
// newer than this program) they wait and are tried again every
// `retry_interval_ms`, soon after when another writer held the file's lock.
// When the journal itself cannot be written, results wait in memory and are
// journalled as soon as it can be. A result delivered twice replaces itself,
// so a resend never doubles one; results for another history are never sent
// here.
#pragma once

#include "history/history_location.h"
#include "history/history_records.h"

#include <QMetaType>
#include <QMutex>
#include <QObject>
#include <QThread>

#include <atomic>
#include <optional>

namespace ivora::history {

class RecorderWorker;

// What the status bar says about results not yet in the history.
struct HistoryBacklog {
    bool server = false;                              // the history is a server, not a file
    int waiting = 0;                                  // results for this history not yet in it
    HistoryFault fault = HistoryFault::none;          // why they wait; none while they are being written
    int unjournalled = 0;                             // of them, held in memory only
    HistoryFault journal_fault = HistoryFault::none;  // why the journal could not take them
    int elsewhere = 0;                                // results in the journal for other histories

    // Something the operator should see: results that wait for a reason.
    bool alarming() const { return fault != HistoryFault::none || unjournalled > 0; }
    bool operator==(const HistoryBacklog& other) const;
};

// "история: ждут записи N (сервер недоступен)", in the interface's language;
// empty when nothing waits.
QString backlog_text(const HistoryBacklog& backlog);

class HistoryRecorder : public QObject {
    Q_OBJECT

public:
    // `journal_path` is the journal file; empty keeps results in memory only.
    HistoryRecorder(const HistoryLocation& target, const QString& journal_path, int retry_interval_ms = 2000,
                    QObject* parent = nullptr);
    // Waits for what was handed over to be written or journalled.
    ~HistoryRecorder() override;

    // Both return at once; they may be called from any thread.
    void record_run(const RunRecord& run);
    void record_pin(const RunRecord& run, const PinResult& pin);

    // Results handed over and not yet in the history.
    int waiting() const { return _handed_over + backlog().waiting; }
    HistoryBacklog backlog() const;
    // The longest one write into the history took so far, waiting for
    // another writer's lock included, in milliseconds.
    double slowest_write_ms() const { return _slowest_write_us / 1000.0; }

    // The journal file in the user's data folder (it keeps the name of the
    // queue it grew from, whose results it takes over).
    static QString default_journal_path();

signals:
    // The backlog after a change, sent on the recorder's thread.
    void backlog_changed(const ivora::history::HistoryBacklog& backlog);

private:
    friend class RecorderWorker;
    void _hand_over(const RunRecord& run, const std::optional<PinResult>& pin);
    void _publish(const HistoryBacklog& backlog);

    QThread _thread;
    RecorderWorker* _worker;
    std::atomic<int> _handed_over{0};
    std::atomic<qint64> _slowest_write_us{0};
    mutable QMutex _backlog_lock;
    HistoryBacklog _backlog;
};

}  // namespace ivora::history

Q_DECLARE_METATYPE(ivora::history::HistoryBacklog)
