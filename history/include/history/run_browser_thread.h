// The history dock's questions on a thread of their own, so that a server that
// is slow or away never holds the window: each question returns at once and is
// answered by a signal on the asker's thread. The thread keeps its own
// connection, as Qt's database connections belong to the thread that made
// them. A newer question of a kind supersedes the older ones of that kind:
// they are skipped when not yet begun and their answers are never given, so
// that no older answer is drawn over a newer one.
#pragma once

#include "history/history_location.h"
#include "history/history_store.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ivora::history {

class RunBrowser;

// Why a question found no answer.
struct HistoryProblem {
    // The history could not be opened: the server is away or refused, or the
    // file cannot be opened. Otherwise it was opened and could not be read.
    bool unreachable = false;
    QString detail;  // the driver's words, for a tool-tip and the log
};

class RunBrowserThread : public QObject {
    Q_OBJECT

public:
    enum class Question { recent_runs, results, failure_counts };

    explicit RunBrowserThread(HistoryLocation location, QObject* parent = nullptr);
    // Skips the questions not yet begun and waits for the one being read,
    // which the connection's time-out bounds. No answer is given after this.
    ~RunBrowserThread() override;

    const HistoryLocation& location() const { return _location; }

    // Each returns at once; call them from the thread that made this object.
    void ask_recent_runs(const QString& board_hash);
    void ask_results(const QString& run_key);
    void ask_failure_counts(const std::vector<QString>& run_keys);
    // Supersedes every question asked so far: for a board opened anew.
    void forget_questions();

    // Some question asked is not answered yet.
    bool busy() const;

signals:
    void recent_runs_read(const std::vector<RunSummary>& runs);
    void results_read(const QString& run_key, const std::vector<PinResult>& results);
    void failure_counts_read(const std::map<int, PinFailures>& counts);
    void failed(Question question, const HistoryProblem& problem);
    void busy_changed(bool busy);

private:
    template <typename Read, typename Answer>
    void _ask(Question question, Read read, Answer answer);
    void _settle(Question question, quint64 ticket);
    // On the thread: a problem only once until the history reads again.
    void _log(const std::optional<HistoryProblem>& problem);

    HistoryLocation _location;
    QThread _thread;
    QObject* _reader;  // lives on the thread, which alone touches _browser
    std::unique_ptr<RunBrowser> _browser;
    bool _problem_logged = false;  // on the thread
    quint64 _next_ticket = 1;
    // The newest question of each kind, read by the thread to skip older ones.
    std::array<std::atomic<quint64>, 3> _newest{};
    std::array<quint64, 3> _settled{};  // the newest answered or superseded
};

}  // namespace ivora::history
