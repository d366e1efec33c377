// The recorder's thread: it owns the connections, so that Qt's rule of one
// thread per connection holds, and the retry timer.
#include "history/history_recorder.h"

#include "core/logging.h"
#include "history/history_store.h"
#include "history/result_queue.h"

#include <QTimer>

#include <memory>

namespace ivora::history {

namespace {

// Entries read from the local queue per round; each is still sent alone.
constexpr int queue_batch = 100;

}  // namespace

class RecorderWorker : public QObject {
public:
    RecorderWorker(HistoryRecorder& recorder, const HistoryLocation& target, const QString& queue_path,
                   int retry_interval_ms)
        : _recorder(recorder), _target(target), _queue_path(queue_path), _retry(this) {
        _retry.setSingleShot(true);
        _retry.setInterval(retry_interval_ms);
        QObject::connect(&_retry, &QTimer::timeout, this, &RecorderWorker::send_queue);
    }

    // Runs first on the thread: opens the queue and counts what a previous
    // session left in it.
    void open_queue() {
        if (!_target.is_server()) return;
        try {
            _queue = std::make_unique<ResultQueue>(_queue_path);
            _recorder._queued = _queue->size();
        } catch (const HistoryError& error) {
            // Without a queue, take() writes each result straight to the server.
            qCWarning(ivoraLog) << error.what();
        }
    }

    void take(const RunRecord& run, const std::optional<PinResult>& pin) {
        if (_queue) {
            _keep_in_queue(run, pin);
            _recorder._handed_over--;
            _plan_sending();
        } else {
            _write_directly(run, pin);
            _recorder._handed_over--;
        }
        _publish();
    }

    // Sends one batch of the queue, oldest first. The next batch is planned
    // behind what was handed over meanwhile, so new results reach the queue
    // file without waiting for a long resend.
    void send_queue() {
        _sending_planned = false;
        if (!_queue) return;
        try {
            const std::vector<QueuedResult> entries = _queue->oldest(queue_batch);
            std::size_t sent = 0;
            while (sent < entries.size() && _send(entries[sent])) ++sent;
            // A crash before this line only sends those entries again, which replaces them.
            if (sent > 0) _queue->remove_up_to(entries[sent - 1].id);
            _recorder._queued -= int(sent);
            _publish();
            if (sent < entries.size()) return;
            if (entries.size() == std::size_t(queue_batch)) return _plan_sending();
        } catch (const HistoryError& error) {
            _report(error);
            return;
        }
        if (_server_away) qCWarning(ivoraLog) << "history server" << _target.shown_form() << "is reachable again";
        _server_away = false;
    }

    void stop() {
        _retry.stop();
        _store.reset();
        _queue.reset();
    }

private:
    void _keep_in_queue(const RunRecord& run, const std::optional<PinResult>& pin) {
        try {
            _queue->push(run, pin);
            _recorder._queued++;
        } catch (const HistoryError& error) {
            qCWarning(ivoraLog) << error.what() << "- sending the result without the queue";
            _write_directly(run, pin);
        }
    }

    // Without a queue (a local history, or a queue file that failed) the
    // result is written at once, and a failure is reported.
    void _write_directly(const RunRecord& run, const std::optional<PinResult>& pin) {
        try {
            _write(run, pin);
        } catch (const HistoryError& error) {
            _report(error);
        }
    }

    void _write(const RunRecord& run, const std::optional<PinResult>& pin) {
        if (!_store) _store = std::make_unique<HistoryStore>(_target);
        if (pin)
            _store->write_pin(run, *pin);
        else
            _store->write_run(run);
    }

    void _plan_sending() {
        if (_sending_planned || _retry.isActive()) return;
        _sending_planned = true;
        QMetaObject::invokeMethod(
            this, [this] { send_queue(); }, Qt::QueuedConnection);
    }

    // False when the server did not take the entry; a retry is planned then.
    bool _send(const QueuedResult& entry) {
        try {
            _write(entry.run, entry.pin);
            return true;
        } catch (const HistoryError& error) {
            if (!_server_away) qCWarning(ivoraLog) << error.what() << "- results wait in the local queue";
            _server_away = true;
            _store.reset();
            _retry.start();
            return false;
        }
    }

    // Signals reach the recorder's own thread, where its users live.
    void _publish() {
        QMetaObject::invokeMethod(
            &_recorder, [recorder = &_recorder, count = _recorder.waiting()] { emit recorder->waiting_changed(count); },
            Qt::QueuedConnection);
    }

    void _report(const HistoryError& error) {
        QMetaObject::invokeMethod(
            &_recorder,
            [recorder = &_recorder, message = QString::fromStdString(error.what())] {
                emit recorder->write_failed(message);
            },
            Qt::QueuedConnection);
    }

    HistoryRecorder& _recorder;
    HistoryLocation _target;
    QString _queue_path;
    QTimer _retry;  // first, so that it is still there when the worker moves to its thread
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<ResultQueue> _queue;
    bool _server_away = false;
    bool _sending_planned = false;
};

HistoryRecorder::HistoryRecorder(const HistoryLocation& target, const QString& queue_path, int retry_interval_ms,
                                 QObject* parent)
    : QObject(parent), _worker(new RecorderWorker(*this, target, queue_path, retry_interval_ms)) {
    _worker->moveToThread(&_thread);
    _thread.start();
    // The count is known before the first status bar update; sending may wait
    // for the server and so runs after.
    QMetaObject::invokeMethod(
        _worker, [worker = _worker] { worker->open_queue(); }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        _worker, [worker = _worker] { worker->send_queue(); }, Qt::QueuedConnection);
}

HistoryRecorder::~HistoryRecorder() {
    // Queued calls run in order, so everything handed over is taken before this.
    QMetaObject::invokeMethod(
        _worker,
        [worker = _worker] {
            worker->stop();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    _thread.wait();
    delete _worker;
}

void HistoryRecorder::record_run(const RunRecord& run) {
    _hand_over(run, std::nullopt);
}

void HistoryRecorder::record_pin(const RunRecord& run, const PinResult& pin) {
    _hand_over(run, pin);
}

void HistoryRecorder::_hand_over(const RunRecord& run, const std::optional<PinResult>& pin) {
    _handed_over++;
    QMetaObject::invokeMethod(
        _worker, [worker = _worker, run, pin] { worker->take(run, pin); }, Qt::QueuedConnection);
}

QString HistoryRecorder::default_queue_path() {
    return user_data_file("history_queue.sqlite");
}

}  // namespace ivora::history
