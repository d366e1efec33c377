// The recorder's thread: it owns the connections, so that Qt's rule of one
// thread per connection holds, the journal and the retry timer.
#include "history/history_recorder.h"

#include "core/logging.h"
#include "history/history_store.h"
#include "history/result_journal.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <memory>

namespace ivora::history {

namespace {

// Entries read from the journal per round; each is still delivered alone, and
// what was handed over meanwhile is journalled between rounds.
constexpr int journal_batch = 100;

// After a lock held by another writer: soon, at a spread-out moment, so that
// writers that met at a lock do not meet again.
int busy_retry_ms() {
    return 50 + QRandomGenerator::global()->bounded(100);
}

}  // namespace

class RecorderWorker : public QObject {
public:
    RecorderWorker(HistoryRecorder& recorder, const HistoryLocation& target, const QString& journal_path,
                   int retry_interval_ms)
        : _recorder(recorder),
          _target(target),
          _target_text(target.shown_form()),
          _journal_path(journal_path),
          _retry_interval_ms(retry_interval_ms),
          _retry(this) {
        _retry.setSingleShot(true);
        QObject::connect(&_retry, &QTimer::timeout, this, &RecorderWorker::deliver);
    }

    // Runs first on the thread: opens the journal, takes the identity last
    // found at the target and counts what earlier sessions left.
    void start() {
        if (!_journal_path.isEmpty()) _open_journal();
        if (_journal) {
            try {
                _identity = _journal->known_identity(_target_text);
            } catch (const HistoryError& error) {
                _journal_failed(error);
            }
        }
        _count_journal();
        if (_elsewhere > 0)
            qCWarning(ivoraLog) << _elsewhere << "results in the history journal" << _journal_path
                                << "are for other histories; ivora-board history --pending lists them";
        _publish();
    }

    void take(const RunRecord& run, const std::optional<PinResult>& pin) {
        _memory.push_back({0, {_identity, _target_text}, run, pin});
        _publish();
        _recorder._handed_over--;
        _journal_memory();
        _plan_delivery();
        _publish();
    }

    // One round: what waits in memory into the journal, then the oldest
    // entries for this history out of it.
    void deliver() {
        _delivery_planned = false;
        _journal_memory();
        if (_journalled == 0 && _memory.empty()) return;  // nothing to connect for
        bool more = false;
        try {
            _reach();
            more = _deliver_journalled();
            _deliver_from_memory();
            if (_fault != HistoryFault::none) qCInfo(ivoraLog) << "history" << _target_text << "takes results again";
            _fault = HistoryFault::none;
        } catch (const HistoryError& error) {
            _delivery_failed(error);
        }
        _count_journal();
        _publish();
        if (more) _plan_delivery();
    }

    void stop() {
        _journal_memory();
        // What is in memory alone (no journal file, or one that failed) is
        // written now if the history took results so far.
        if (!_memory.empty() && _fault == HistoryFault::none) deliver();
        _retry.stop();  // after the last attempts, which plan another on failure
        if (!_memory.empty())
            qCCritical(ivoraLog) << _memory.size()
                                 << "history results could be neither written nor journalled; they are kept only in "
                                    "the board's results";
        _store.reset();
        _journal.reset();
    }

private:
    bool _for_target(const JournalTarget& target) const {
        return target.identity.isEmpty() ? target.location == _target_text : target.identity == _identity;
    }

    void _open_journal() {
        try {
            _journal = std::make_unique<ResultJournal>(_journal_path);
            if (_journal_fault != HistoryFault::none)
                qCInfo(ivoraLog) << "history journal" << _journal_path << "is written again";
            _journal_fault = HistoryFault::none;
        } catch (const HistoryError& error) {
            _journal_failed(error);
        }
    }

    void _journal_failed(const HistoryError& error) {
        if (error.fault() != _journal_fault)
            qCWarning(ivoraLog) << error.what() << "- results wait in memory until the journal can be written";
        _journal_fault = error.fault();
        _journal.reset();
        _plan_retry(_retry_interval_ms);
    }

    void _journal_memory() {
        if (_memory.empty() || _journal_path.isEmpty()) return;
        if (!_journal) _open_journal();
        if (!_journal) return;
        try {
            while (!_memory.empty()) {
                _journal->push(_memory.front());
                if (_for_target(_memory.front().target)) ++_journalled;
                _memory.pop_front();
            }
        } catch (const HistoryError& error) {
            _journal_failed(error);
        }
    }

    // Connects when not connected, and binds what waits for the target's
    // location to the identity found there.
    void _reach() {
        if (_store) return;
        auto store = std::make_unique<HistoryStore>(_target, current_schema_version, writer_busy_timeout_ms);
        const QString found = store->identity();
        if (!_identity.isEmpty() && found != _identity)
            qCWarning(ivoraLog) << "history" << _target_text << "is another database than before; the results kept for "
                                << "the earlier one stay in the journal (ivora-board history --pending lists them)";
        _identity = found;
        _store = std::move(store);
        for (JournalEntry& entry : _memory) {
            if (entry.target.identity.isEmpty() && entry.target.location == _target_text) entry.target.identity = found;
        }
        if (!_journal) return;
        try {
            _journal->bind(_target_text, found);
        } catch (const HistoryError& error) {
            _journal_failed(error);
        }
    }

    // True when a full batch went, so that more may wait.
    bool _deliver_journalled() {
        if (!_journal) return false;
        std::vector<JournalEntry> entries;
        try {
            entries = _journal->oldest_for(_identity, _target_text, journal_batch);
        } catch (const HistoryError& error) {
            _journal_failed(error);
            return false;
        }
        for (const JournalEntry& entry : entries) {
            _write(entry);
            try {
                // Should this fail, the entry is only delivered again, which replaces it.
                _journal->remove(entry.id);
            } catch (const HistoryError& error) {
                _journal_failed(error);
                return false;
            }
            --_journalled;
        }
        return entries.size() == std::size_t(journal_batch);
    }

    // Results the journal could not take go straight to the history, unless
    // older ones for it are in the journal, which they must not overtake.
    void _deliver_from_memory() {
        if (_journalled > 0) return;
        for (auto entry = _memory.begin(); entry != _memory.end();) {
            if (!_for_target(entry->target)) {
                ++entry;
                continue;
            }
            _write(*entry);
            entry = _memory.erase(entry);
        }
    }

    void _write(const JournalEntry& entry) {
        QElapsedTimer clock;
        clock.start();
        const auto measure = qScopeGuard([&] {
            const qint64 took = clock.nsecsElapsed() / 1000;
            if (took > _recorder._slowest_write_us) _recorder._slowest_write_us = took;
        });
        if (entry.pin)
            _store->write_pin(entry.run, *entry.pin);
        else
            _store->write_run(entry.run);
    }

    void _delivery_failed(const HistoryError& error) {
        if (error.fault() != _fault) qCWarning(ivoraLog) << error.what() << "- results wait in the journal";
        _fault = error.fault();
        _store.reset();
        _plan_retry(_fault == HistoryFault::busy ? busy_retry_ms() : _retry_interval_ms);
    }

    void _plan_retry(int delay_ms) {
        if (_retry.isActive() && _retry.remainingTime() <= delay_ms) return;
        _retry.start(delay_ms);
    }

    void _plan_delivery() {
        if (_delivery_planned || _retry.isActive()) return;
        _delivery_planned = true;
        QMetaObject::invokeMethod(
            this, [this] { deliver(); }, Qt::QueuedConnection);
    }

    void _count_journal() {
        if (!_journal) return;
        try {
            int journalled = 0;
            int elsewhere = 0;
            for (const auto& [target, count] : _journal->counts())
                (_for_target(target) ? journalled : elsewhere) += count;
            _journalled = journalled;
            _elsewhere = elsewhere;
        } catch (const HistoryError& error) {
            _journal_failed(error);
        }
    }

    void _publish() {
        HistoryBacklog backlog;
        backlog.server = _target.is_server();
        backlog.unjournalled = int(_memory.size());
        backlog.waiting = _journalled + backlog.unjournalled;
        backlog.fault = _fault;
        // Results kept in memory by choice (no journal file) are no alarm.
        backlog.journal_fault = _journal_path.isEmpty() ? HistoryFault::none : _journal_fault;
        if (_journal_path.isEmpty()) backlog.unjournalled = 0;
        backlog.elsewhere = _elsewhere;
        _recorder._publish(backlog);
    }

    HistoryRecorder& _recorder;
    HistoryLocation _target;
    QString _target_text;
    QString _journal_path;
    int _retry_interval_ms;
    QTimer _retry;  // first, so that it is still there when the worker moves to its thread
    std::unique_ptr<HistoryStore> _store;
    std::unique_ptr<ResultJournal> _journal;
    QString _identity;                 // of the target, once known
    std::deque<JournalEntry> _memory;  // handed over, not yet journalled
    int _journalled = 0;               // journal entries for the target
    int _elsewhere = 0;                // journal entries for other targets
    HistoryFault _fault = HistoryFault::none;
    HistoryFault _journal_fault = HistoryFault::none;
    bool _delivery_planned = false;
};

HistoryRecorder::HistoryRecorder(const HistoryLocation& target, const QString& journal_path, int retry_interval_ms,
                                 QObject* parent)
    : QObject(parent), _worker(new RecorderWorker(*this, target, journal_path, retry_interval_ms)) {
    qRegisterMetaType<HistoryBacklog>();
    _backlog.server = target.is_server();
    _worker->moveToThread(&_thread);
    _thread.start();
    // The count is known before the first status bar update; delivering may
    // wait for the server and so runs after.
    QMetaObject::invokeMethod(
        _worker, [worker = _worker] { worker->start(); }, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        _worker, [worker = _worker] { worker->deliver(); }, Qt::QueuedConnection);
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

HistoryBacklog HistoryRecorder::backlog() const {
    QMutexLocker lock(&_backlog_lock);
    return _backlog;
}

void HistoryRecorder::_hand_over(const RunRecord& run, const std::optional<PinResult>& pin) {
    _handed_over++;
    QMetaObject::invokeMethod(
        _worker, [worker = _worker, run, pin] { worker->take(run, pin); }, Qt::QueuedConnection);
}

void HistoryRecorder::_publish(const HistoryBacklog& backlog) {
    {
        QMutexLocker lock(&_backlog_lock);
        if (_backlog == backlog) return;
        _backlog = backlog;
    }
    QMetaObject::invokeMethod(
        this, [this, backlog] { emit backlog_changed(backlog); }, Qt::QueuedConnection);
}

QString HistoryRecorder::default_journal_path() {
    return user_data_file("history_queue.sqlite");
}

}  // namespace ivora::history
