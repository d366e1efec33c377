// The dock's questions read on the browser's thread and answered on the asker's.
#include "history/run_browser_thread.h"

#include "core/logging.h"
#include "history/run_browser.h"

namespace ivora::history {

RunBrowserThread::RunBrowserThread(HistoryLocation location, QObject* parent)
    : QObject(parent),
      _location(std::move(location)),
      _reader(new QObject),
      // It connects on the first question, so on the thread.
      _browser(std::make_unique<RunBrowser>(_location)) {
    _reader->moveToThread(&_thread);
    _thread.start();
}

RunBrowserThread::~RunBrowserThread() {
    for (std::atomic<quint64>& newest : _newest) newest = _next_ticket++;
    // The connection is closed on the thread that made it.
    QMetaObject::invokeMethod(
        _reader,
        [this] {
            _browser.reset();
            QThread::currentThread()->quit();
        },
        Qt::QueuedConnection);
    _thread.wait();
    delete _reader;
}

bool RunBrowserThread::busy() const {
    for (std::size_t kind = 0; kind < _newest.size(); ++kind) {
        if (_settled[kind] != _newest[kind]) return true;
    }
    return false;
}

void RunBrowserThread::forget_questions() {
    const bool was_busy = busy();
    for (std::size_t kind = 0; kind < _newest.size(); ++kind) _settled[kind] = _newest[kind] = _next_ticket++;
    if (was_busy) emit busy_changed(false);
}

void RunBrowserThread::_settle(Question question, quint64 ticket) {
    const bool was_busy = busy();
    _settled[std::size_t(question)] = ticket;
    if (was_busy && !busy()) emit busy_changed(false);
}

void RunBrowserThread::_log(const std::optional<HistoryProblem>& problem) {
    if (problem && !_problem_logged) qCWarning(ivoraLog) << problem->detail;
    if (!problem && _problem_logged) qCInfo(ivoraLog) << "history" << _location.shown_form() << "is read again";
    _problem_logged = problem.has_value();
}

// `read` runs on the thread with the browser; `answer` gets its value on this
// object's thread, unless a newer question of the kind was asked meanwhile.
template <typename Read, typename Answer>
void RunBrowserThread::_ask(Question question, Read read, Answer answer) {
    const std::size_t kind = std::size_t(question);
    const quint64 ticket = _next_ticket++;
    const bool was_busy = busy();
    _newest[kind] = ticket;
    if (!was_busy) emit busy_changed(true);
    const auto deliver = [this, question, ticket](auto hand_over) {
        QMetaObject::invokeMethod(
            this,
            [this, question, ticket, hand_over] {
                if (_newest[std::size_t(question)] != ticket) return;
                _settle(question, ticket);
                hand_over();
            },
            Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(
        _reader,
        [this, kind, ticket, read, answer, deliver, question] {
            if (_newest[kind] != ticket) return;  // superseded before it began
            HistoryProblem problem;
            try {
                auto value = read(*_browser);
                _log(std::nullopt);
                deliver([answer, value] { answer(value); });
                return;
            } catch (const HistoryUnreachable& error) {
                problem = {true, QString::fromUtf8(error.what())};
            } catch (const HistoryError& error) {
                problem = {false, QString::fromUtf8(error.what())};
            }
            _log(problem);
            deliver([this, question, problem] { emit failed(question, problem); });
        },
        Qt::QueuedConnection);
}

void RunBrowserThread::ask_recent_runs(const QString& board_hash) {
    _ask(
        Question::recent_runs, [board_hash](RunBrowser& browser) { return browser.recent_runs(board_hash); },
        [this](const std::vector<RunSummary>& runs) { emit recent_runs_read(runs); });
}

void RunBrowserThread::ask_results(const QString& run_key) {
    _ask(
        Question::results, [run_key](RunBrowser& browser) { return browser.results(run_key); },
        [this, run_key](const std::vector<PinResult>& results) { emit results_read(run_key, results); });
}

void RunBrowserThread::ask_failure_counts(const std::vector<QString>& run_keys) {
    _ask(
        Question::failure_counts, [run_keys](RunBrowser& browser) { return browser.failure_counts(run_keys); },
        [this](const std::map<int, PinFailures>& counts) { emit failure_counts_read(counts); });
}

}  // namespace ivora::history
