// The channel fit: normal equations summed in one pass, solved with the
// unknowns beyond their bounds held at them.
#include "channel_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tensa {

namespace {

// The common delay of both axes is free, but the fit is linear in it, so it is
// held to where that holds: the first harmonics have already lined the loops up.
constexpr double common_delay_bound = 1.0;
// Rounds of the fit in which unknowns beyond their bounds are held at them.
constexpr int fit_rounds = 6;

// What the normal equations need of one axis: sums over the loop of the mean
// m, its motion t per sample and the difference d, and of their products.
struct AxisSums {
    double mm = 0.0, m = 0.0, mt = 0.0, t = 0.0, tt = 0.0, dm = 0.0, d = 0.0, dt = 0.0;

    void add(double mean, double motion, double difference) {
        mm += mean * mean;
        m += mean;
        mt += mean * motion;
        t += motion;
        tt += motion * motion;
        dm += difference * mean;
        d += difference;
        dt += difference * motion;
    }
};

// How far the mean loop moves in one sample at instant k (central difference, round the period).
Point motion_at(const std::vector<Aligned>& aligned, std::size_t k) {
    const std::size_t count = aligned.size();
    const Point& before = aligned[k == 0 ? count - 1 : k - 1].mean;
    const Point& after = aligned[k + 1 == count ? 0 : k + 1].mean;
    return {0.5 * (after.u - before.u), 0.5 * (after.w - before.w)};
}

}  // namespace

ChannelFit::ChannelFit(const std::vector<Aligned>& aligned, const Point& full_scale, const ChannelBounds& bounds)
    : _bound{2.0 * bounds.gain,  2.0 * bounds.offset * full_scale.u,
             2.0 * bounds.gain,  2.0 * bounds.offset * full_scale.w,
             common_delay_bound, 2.0 * bounds.delay} {
    AxisSums u;
    AxisSums w;
    for (std::size_t k = 0; k < aligned.size(); ++k) {
        const Point motion = motion_at(aligned, k);
        u.add(aligned[k].mean.u, motion.u, aligned[k].difference.u);
        w.add(aligned[k].mean.w, motion.w, aligned[k].difference.w);
    }
    // The voltage axis sees the relative delay with one sign, the current axis with the other.
    const double n = static_cast<double>(aligned.size());
    double normal[unknowns][unknowns] = {};
    normal[voltage_gain][voltage_gain] = u.mm;
    normal[voltage_gain][voltage_offset] = u.m;
    normal[voltage_gain][common_delay] = u.mt;
    normal[voltage_gain][relative_delay] = -0.5 * u.mt;
    normal[voltage_offset][voltage_offset] = n;
    normal[voltage_offset][common_delay] = u.t;
    normal[voltage_offset][relative_delay] = -0.5 * u.t;
    normal[current_gain][current_gain] = w.mm;
    normal[current_gain][current_offset] = w.m;
    normal[current_gain][common_delay] = w.mt;
    normal[current_gain][relative_delay] = 0.5 * w.mt;
    normal[current_offset][current_offset] = n;
    normal[current_offset][common_delay] = w.t;
    normal[current_offset][relative_delay] = 0.5 * w.t;
    normal[common_delay][common_delay] = u.tt + w.tt;
    normal[common_delay][relative_delay] = 0.5 * (w.tt - u.tt);
    normal[relative_delay][relative_delay] = 0.25 * (u.tt + w.tt);
    const double right[unknowns] = {u.dm, u.d, w.dm, w.d, u.dt + w.dt, 0.5 * (w.dt - u.dt)};
    // In units of their bounds every unknown lies within [-1, 1].
    double largest_diagonal = 0.0;
    for (int i = 0; i < unknowns; ++i) {
        for (int j = i; j < unknowns; ++j) _normal[i][j] = _normal[j][i] = normal[i][j] * _bound[i] * _bound[j];
        _right[i] = right[i] * _bound[i];
        largest_diagonal = std::max(largest_diagonal, _normal[i][i]);
    }
    // A trace of ridge keeps unknowns the loops say nothing about (the gain
    // of a flat axis) at zero instead of undetermined.
    for (int i = 0; i < unknowns; ++i) _normal[i][i] += 1e-12 * largest_diagonal + 1e-300;
    solve();
}

void ChannelFit::subtract_from(std::vector<Aligned>& aligned) const {
    double p[unknowns];
    for (int i = 0; i < unknowns; ++i) p[i] = _solution[i] * _bound[i];
    const double voltage_delay = p[common_delay] - 0.5 * p[relative_delay];
    const double current_delay = p[common_delay] + 0.5 * p[relative_delay];
    // Each point needs its neighbours' means, which this leaves as they are.
    for (std::size_t k = 0; k < aligned.size(); ++k) {
        const Point motion = motion_at(aligned, k);
        aligned[k].difference.u -= p[voltage_gain] * aligned[k].mean.u + p[voltage_offset] + voltage_delay * motion.u;
        aligned[k].difference.w -= p[current_gain] * aligned[k].mean.w + p[current_offset] + current_delay * motion.w;
    }
}

// The normal equations of the unknowns not held at a bound, by Gaussian
// elimination with partial pivoting; those held go to the right-hand side.
// The solution is linear in the differences, so swapping the curves negates
// every unknown and changes nothing else.
void ChannelFit::solve() {
    bool held[unknowns] = {};
    for (int round = 0; round < fit_rounds; ++round) {
        double matrix[unknowns][unknowns + 1];
        int free_unknowns[unknowns];
        int count = 0;
        for (int i = 0; i < unknowns; ++i) {
            if (held[i]) continue;
            free_unknowns[count] = i;
            double right = _right[i];
            for (int j = 0; j < unknowns; ++j) {
                if (held[j]) right -= _normal[i][j] * _solution[j];
            }
            matrix[count][unknowns] = right;
            ++count;
        }
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < count; ++c) matrix[r][c] = _normal[free_unknowns[r]][free_unknowns[c]];
            matrix[r][count] = matrix[r][unknowns];
        }
        for (int c = 0; c < count; ++c) {
            int pivot = c;
            for (int r = c + 1; r < count; ++r) {
                if (std::abs(matrix[r][c]) > std::abs(matrix[pivot][c])) pivot = r;
            }
            for (int k = 0; k <= count; ++k) std::swap(matrix[c][k], matrix[pivot][k]);
            for (int r = c + 1; r < count; ++r) {
                const double factor = matrix[r][c] / matrix[c][c];
                for (int k = c; k <= count; ++k) matrix[r][k] -= factor * matrix[c][k];
            }
        }
        for (int r = count - 1; r >= 0; --r) {
            double value = matrix[r][count];
            for (int c = r + 1; c < count; ++c) value -= matrix[r][c] * _solution[free_unknowns[c]];
            _solution[free_unknowns[r]] = value / matrix[r][r];
        }
        bool beyond = false;
        for (int r = 0; r < count; ++r) {
            double& value = _solution[free_unknowns[r]];
            if (!std::isfinite(value)) {
                // Loops too large to fit (samples near the top of the range) are scored unfitted.
                std::fill(_solution, _solution + unknowns, 0.0);
                return;
            }
            if (std::abs(value) > 1.0) {
                value = value > 0.0 ? 1.0 : -1.0;
                held[free_unknowns[r]] = true;
                beyond = true;
            }
        }
        if (!beyond) return;
    }
}

}  // namespace tensa
