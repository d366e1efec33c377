// Records runs and pin results into the history without ever making the
// caller wait: every write happens on a thread of its own. When the history is
// a shared server, each result is first kept in the local queue and then sent,
// in order, one transaction per pin; while the server is away the queue grows,
// and it is sent again every `retry_interval_ms` until the server is back. A
// result sent twice replaces itself, so a resend never doubles one.
#pragma once

#include "history/history_location.h"
#include "history/history_records.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <optional>

namespace ivora::history {

class RecorderWorker;

class HistoryRecorder : public QObject {
    Q_OBJECT

public:
    // `queue_path` is the local queue file, used only for a server.
    HistoryRecorder(const HistoryLocation& target, const QString& queue_path, int retry_interval_ms = 2000,
                    QObject* parent = nullptr);
    // Waits for what was handed over to be written or queued.
    ~HistoryRecorder() override;

    // Both return at once; they may be called from any thread.
    void record_run(const RunRecord& run);
    void record_pin(const RunRecord& run, const PinResult& pin);

    // Results handed over and not yet in the history: for "history: N results
    // waiting" in the status bar.
    int waiting() const { return _handed_over + _queued; }

    // The queue file beside the default history, in the user's data folder.
    static QString default_queue_path();

signals:
    // The waiting count after a change, on the recorder's thread.
    void waiting_changed(int count);
    // A result that could not be written and is not kept for a retry: the
    // history file failed, or the server did while no queue file could be used.
    void write_failed(const QString& message);

private:
    friend class RecorderWorker;
    void _hand_over(const RunRecord& run, const std::optional<PinResult>& pin);

    QThread _thread;
    RecorderWorker* _worker;
    std::atomic<int> _handed_over{0};
    std::atomic<int> _queued{0};
};

}  // namespace ivora::history
