// Questions of the history dock over one store connection.
#include "history/run_browser.h"

namespace ivora::history {

RunBrowser::RunBrowser(HistoryLocation location) : _location(std::move(location)) {}

RunBrowser::~RunBrowser() = default;

template <typename Question>
auto RunBrowser::_ask(Question question) {
    // A connection that answered before may have died meanwhile (the server
    // restarted): the question is asked once more over a new one.
    for (bool again = bool(_store);; again = false) {
        try {
            if (!_store) _store = std::make_unique<HistoryStore>(_location);
            return question(*_store);
        } catch (const HistoryError&) {
            _store.reset();
            if (!again) throw;
        }
    }
}

std::vector<RunSummary> RunBrowser::recent_runs(const QString& board_hash) {
    return _ask([&](HistoryStore& store) { return store.runs({board_hash, QString(), recent_run_count}); });
}

std::vector<PinResult> RunBrowser::results(const QString& run_key) {
    return _ask([&](HistoryStore& store) { return store.pin_results(run_key); });
}

std::map<int, PinFailures> RunBrowser::failure_counts(const std::vector<QString>& run_keys) {
    if (run_keys.empty()) return {};
    return _ask([&](HistoryStore& store) { return store.failure_counts(run_keys); });
}

}  // namespace ivora::history
