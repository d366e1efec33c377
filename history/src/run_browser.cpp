// Questions of the history dock over one store connection.
#include "history/run_browser.h"

#include "history/failure_map.h"

namespace ivora::history {

RunBrowser::RunBrowser(HistoryLocation location) : _location(std::move(location)) {}

RunBrowser::~RunBrowser() = default;

template <typename Question>
auto RunBrowser::_ask(Question question) {
    try {
        if (!_store) _store = std::make_unique<HistoryStore>(_location);
        return question(*_store);
    } catch (const HistoryError&) {
        _store.reset();
        throw;
    }
}

std::vector<RunSummary> RunBrowser::recent_runs(const QString& board_hash) {
    return _ask([&](HistoryStore& store) { return store.runs({board_hash, QString(), recent_run_count}); });
}

std::vector<PinResult> RunBrowser::results(const QString& run_key) {
    return _ask([&](HistoryStore& store) { return store.pin_results(run_key); });
}

std::vector<PinFailureStyle> RunBrowser::failure_map(const Board& board, const std::vector<QString>& run_keys) {
    const std::map<int, PinFailures> counts =
        run_keys.empty() ? std::map<int, PinFailures>{}
                         : _ask([&](HistoryStore& store) { return store.failure_counts(run_keys); });
    std::vector<PinFailureStyle> styles;
    for (const PinFailures& failures : failures_per_pin(board, counts))
        styles.push_back({failure_colour(failures), failures});
    return styles;
}

}  // namespace ivora::history
