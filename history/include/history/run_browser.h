// What the history dock asks of the history, on the thread that shows it: the
// recent runs of a board type, the results of one run and the failure map
// over chosen runs. The database is opened on the first question and opened
// again after a failure, so that a server that comes back is seen again.
#pragma once

#include "history/history_store.h"
#include "model/board.h"

#include <QColor>
#include <QString>

#include <memory>
#include <vector>

namespace ivora::history {

// The failure-map marker of one pin.
struct PinFailureStyle {
    QColor colour;
    PinFailures failures;
};

class RunBrowser {
public:
    static constexpr int recent_run_count = 50;

    explicit RunBrowser(HistoryLocation location);
    ~RunBrowser();

    const HistoryLocation& location() const { return _location; }

    // Newest first. HistoryError when the history cannot be read.
    std::vector<RunSummary> recent_runs(const QString& board_hash);
    std::vector<PinResult> results(const QString& run_key);
    // One style per pin of `board`, in board order (the order of the markers).
    std::vector<PinFailureStyle> failure_map(const Board& board, const std::vector<QString>& run_keys);

private:
    template <typename Question>
    auto _ask(Question question);

    HistoryLocation _location;
    std::unique_ptr<HistoryStore> _store;
};

}  // namespace ivora::history
