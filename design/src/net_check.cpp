// Majorities of agreeing curves within each net.
#include "design/net_check.h"

#include <algorithm>
#include <map>

namespace ivora::design {

std::vector<const NetResult*> NetCheck::flagged_nets() const {
    std::vector<const NetResult*> found;
    for (const NetResult& net : nets)
        if (!net.flagged.empty()) found.push_back(&net);
    return found;
}

NetCheck check_nets(const Board& board, const CurveScorer& scorer, double threshold) {
    const std::vector<PinLocation> locations = pin_locations(board);
    NetCheck check;
    check.differs.assign(locations.size(), false);
    std::map<std::string, NetResult> by_name;
    for (std::size_t i = 0; i < locations.size(); ++i) {
        const Pin& pin = board.elements[locations[i].element].pins[locations[i].pin];
        if (!pin.net) continue;
        NetResult& net = by_name[*pin.net];
        net.net = *pin.net;
        net.pins.push_back(i);
        if (test_result(pin)) net.measured.push_back(i);
    }
    auto curve = [&](std::size_t index) -> const Measurement& {
        return *test_result(board.elements[locations[index].element].pins[locations[index].pin]);
    };
    for (auto& [name, net] : by_name) {
        const std::size_t n = net.measured.size();
        if (n >= 2) {
            // agree[i][j]: the curves of the i-th and j-th measured pins are alike.
            std::vector<std::vector<bool>> agree(n, std::vector<bool>(n, true));
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t j = i + 1; j < n; ++j) {
                    const double score = scorer(curve(net.measured[i]), curve(net.measured[j]));
                    agree[i][j] = agree[j][i] = score < threshold;
                }
            // The pin most others agree with stands for the net's curve.
            std::size_t centre = 0;
            std::size_t best = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t count = std::size_t(std::count(agree[i].begin(), agree[i].end(), true));
                if (count > best) {
                    best = count;
                    centre = i;
                }
            }
            net.split = 2 * best <= n;
            for (std::size_t i = 0; i < n; ++i)
                if (net.split || !agree[centre][i]) net.flagged.push_back(net.measured[i]);
            for (std::size_t index : net.flagged) check.differs[index] = true;
        }
        check.nets.push_back(std::move(net));
    }
    return check;
}

}  // namespace ivora::design
