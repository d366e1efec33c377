// What the history dock asks of the history, on the thread that asks (see
// RunBrowserThread for the dock's own): the recent runs of a board type, the
// results of one run and the failure counts over chosen runs. The database is
// opened on the first question and opened again after a failure, so that a
// server that comes back is seen again; a question that fails over a
// connection that answered before is asked once more over a new one, since a
// server restarted meanwhile leaves the old connection dead.
#pragma once

#include "history/history_store.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace ivora::history {

class RunBrowser {
public:
    static constexpr int recent_run_count = 50;

    explicit RunBrowser(HistoryLocation location);
    ~RunBrowser();

    // Newest first. HistoryError when the history cannot be read.
    std::vector<RunSummary> recent_runs(const QString& board_hash);
    std::vector<PinResult> results(const QString& run_key);
    // Per pin index over the given runs; nothing is read for no runs.
    std::map<int, PinFailures> failure_counts(const std::vector<QString>& run_keys);

private:
    template <typename Question>
    auto _ask(Question question);

    HistoryLocation _location;
    std::unique_ptr<HistoryStore> _store;
};

}  // namespace ivora::history
