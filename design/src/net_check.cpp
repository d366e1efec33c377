// Majorities of agreeing curves within each net, updated pin by pin.
#include "design/net_check.h"

#include "core/errors.h"

#include <algorithm>

namespace ivora::design {

std::vector<const NetResult*> NetCheck::flagged_nets() const {
    std::vector<const NetResult*> found;
    for (const NetResult& net : nets)
        if (!net.flagged.empty()) found.push_back(&net);
    return found;
}

namespace {

std::vector<std::string> nets_of(const Board& board) {
    std::vector<std::string> nets;
    for (const Element& element : board.elements)
        for (const Pin& pin : element.pins) nets.push_back(pin.net.value_or(""));
    return nets;
}

}  // namespace

NetChecker::NetChecker(const Board& board, CurveScorer scorer, double threshold)
    : NetChecker(nets_of(board), std::move(scorer), threshold) {}

NetChecker::NetChecker(std::vector<std::string> net_of_pin, CurveScorer scorer, double threshold)
    : _scorer(std::move(scorer)), _threshold(threshold), _net_of(std::move(net_of_pin)) {
    _curves.resize(_net_of.size());
    for (std::size_t i = 0; i < _net_of.size(); ++i) {
        if (_net_of[i].empty()) continue;
        NetResult& net = _nets[_net_of[i]].result;
        net.net = _net_of[i];
        net.pins.push_back(i);
    }
}

void NetChecker::set_curve(std::size_t pin, std::optional<Measurement> curve) {
    // A pin without a net is never compared: its curve is not kept.
    if (_net_of.at(pin).empty()) return;
    _curves[pin] = std::move(curve);
    Net& net = _nets.at(_net_of[pin]);
    std::vector<std::size_t>& measured = net.result.measured;
    const auto at = std::find(measured.begin(), measured.end(), pin);
    if (at != measured.end()) {
        const std::size_t row = std::size_t(at - measured.begin());
        measured.erase(at);
        net.agree.erase(net.agree.begin() + std::ptrdiff_t(row));
        for (std::vector<bool>& other : net.agree) other.erase(other.begin() + std::ptrdiff_t(row));
    }
    if (_curves[pin]) {
        std::vector<bool> row;
        for (std::size_t k = 0; k < measured.size(); ++k) {
            const bool alike = _scorer(*_curves[measured[k]], *_curves[pin]) < _threshold;
            row.push_back(alike);
            net.agree[k].push_back(alike);
        }
        row.push_back(true);
        measured.push_back(pin);
        net.agree.push_back(std::move(row));
    }
    _judge(net);
}

void NetChecker::_judge(Net& net) {
    NetResult& result = net.result;
    result.flagged.clear();
    result.split = false;
    const std::size_t n = result.measured.size();
    if (n < 2) return;
    // The pin most others agree with stands for the net's curve.
    std::size_t centre = 0;
    std::size_t best = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t count = std::size_t(std::count(net.agree[i].begin(), net.agree[i].end(), true));
        if (count > best) {
            best = count;
            centre = i;
        }
    }
    result.split = 2 * best <= n;
    for (std::size_t i = 0; i < n; ++i)
        if (result.split || !net.agree[centre][i]) result.flagged.push_back(result.measured[i]);
    std::sort(result.flagged.begin(), result.flagged.end());
}

bool NetChecker::differs(std::size_t pin) const {
    if (_net_of.at(pin).empty()) return false;
    const std::vector<std::size_t>& flagged = _nets.at(_net_of[pin]).result.flagged;
    return std::find(flagged.begin(), flagged.end(), pin) != flagged.end();
}

NetCheck NetChecker::check() const {
    NetCheck check;
    check.differs.assign(_net_of.size(), false);
    for (const auto& [name, net] : _nets) {
        NetResult result = net.result;
        std::sort(result.measured.begin(), result.measured.end());
        for (std::size_t pin : result.flagged) check.differs[pin] = true;
        check.nets.push_back(std::move(result));
    }
    return check;
}

NetChecker run_net_check(const TestRun& run) {
    std::vector<std::string> nets;
    for (std::size_t i = 0; i < run.pin_count(); ++i) nets.push_back(run.pin(i).net.value_or(""));
    NetChecker checker(std::move(nets), run.scorer(), run.thresholds().pass);
    for (std::size_t i = 0; i < run.pin_count(); ++i)
        if (run.result(i)) checker.set_curve(i, run.result(i)->recorded);
    return checker;
}

NetCheck check_nets(const Board& board, const CurveScorer& scorer, double threshold) {
    NetChecker checker(board, scorer, threshold);
    const std::vector<PinLocation> locations = pin_locations(board);
    for (std::size_t i = 0; i < locations.size(); ++i)
        if (const Measurement* curve = test_result(board.elements[locations[i].element].pins[locations[i].pin]))
            checker.set_curve(i, *curve);
    return checker.check();
}

void store_net_flags(const NetCheck& check, Board& board) {
    const std::vector<PinLocation> locations = pin_locations(board);
    if (locations.size() != check.differs.size())
        throw ValueError("The net check is of another plan: " + std::to_string(check.differs.size()) +
                         " pins, the board has " + std::to_string(locations.size()));
    for (std::size_t i = 0; i < locations.size(); ++i)
        board.elements[locations[i].element].pins[locations[i].pin].differs_from_net = check.differs[i];
}

std::optional<MeasurementSettings> net_settings(const TestRun& run, std::size_t pin) {
    const Pin& own = run.pin(pin);
    if (!own.net || own.get_reference_measurement()) return std::nullopt;
    // Counted in plan order, so that the first of tied settings comes first.
    auto most_used = [&](auto settings_of) -> std::optional<MeasurementSettings> {
        std::vector<std::pair<MeasurementSettings, std::size_t>> counts;
        for (std::size_t i = 0; i < run.pin_count(); ++i) {
            if (i == pin || run.pin(i).net != own.net) continue;
            const std::optional<MeasurementSettings> settings = settings_of(i);
            if (!settings) continue;
            const auto known =
                std::find_if(counts.begin(), counts.end(), [&](const auto& count) { return count.first == *settings; });
            if (known == counts.end())
                counts.emplace_back(*settings, 1);
            else
                ++known->second;
        }
        if (counts.empty()) return std::nullopt;
        return std::max_element(counts.begin(), counts.end(),
                                [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    };
    auto reference_settings = [&](std::size_t i) -> std::optional<MeasurementSettings> {
        const std::optional<Measurement> reference = run.pin(i).get_reference_measurement();
        if (!reference) return std::nullopt;
        return reference->settings;
    };
    auto recorded_settings = [&](std::size_t i) -> std::optional<MeasurementSettings> {
        if (!run.result(i)) return std::nullopt;
        return run.result(i)->recorded.settings;
    };
    if (std::optional<MeasurementSettings> settings = most_used(reference_settings)) return settings;
    return most_used(recorded_settings);
}

}  // namespace ivora::design
