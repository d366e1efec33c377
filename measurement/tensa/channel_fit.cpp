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

// What one unit of each scaled unknown adds to the difference on either axis.
void columns(const Point& mean, const Point& motion, const double* bound, double* u, double* w) {
    u[voltage_gain] = bound[voltage_gain] * mean.u;
    u[voltage_offset] = bound[voltage_offset];
    u[current_gain] = u[current_offset] = 0.0;
    u[common_delay] = bound[common_delay] * motion.u;
    u[relative_delay] = -0.5 * bound[relative_delay] * motion.u;
    w[voltage_gain] = w[voltage_offset] = 0.0;
    w[current_gain] = bound[current_gain] * mean.w;
    w[current_offset] = bound[current_offset];
    w[common_delay] = bound[common_delay] * motion.w;
    w[relative_delay] = 0.5 * bound[relative_delay] * motion.w;
}

}  // namespace

ChannelFit::ChannelFit(const std::vector<Aligned>& aligned, const std::vector<Point>& motion, const Point& full_scale,
                       const ChannelBounds& bounds) {
    const double bound[unknowns] = {2.0 * bounds.gain,  2.0 * bounds.offset * full_scale.u,
                                    2.0 * bounds.gain,  2.0 * bounds.offset * full_scale.w,
                                    common_delay_bound, 2.0 * bounds.delay};
    for (std::size_t k = 0; k < aligned.size(); ++k) {
        double u[unknowns];
        double w[unknowns];
        columns(aligned[k].mean, motion[k], bound, u, w);
        for (int i = 0; i < unknowns; ++i) {
            _right[i] += u[i] * aligned[k].difference.u + w[i] * aligned[k].difference.w;
            for (int j = i; j < unknowns; ++j) _normal[i][j] += u[i] * u[j] + w[i] * w[j];
        }
    }
    double largest_diagonal = 0.0;
    for (int i = 0; i < unknowns; ++i) {
        for (int j = 0; j < i; ++j) _normal[i][j] = _normal[j][i];
        largest_diagonal = std::max(largest_diagonal, _normal[i][i]);
    }
    // A trace of ridge keeps unknowns the loops say nothing about (the gain
    // of a flat axis) at zero instead of undetermined.
    for (int i = 0; i < unknowns; ++i) _normal[i][i] += 1e-12 * largest_diagonal + 1e-300;
    std::copy(bound, bound + unknowns, _bound);
    solve();
}

Point ChannelFit::at(const Point& mean, const Point& motion) const {
    double u[unknowns];
    double w[unknowns];
    columns(mean, motion, _bound, u, w);
    Point fitted;
    for (int i = 0; i < unknowns; ++i) {
        fitted.u += u[i] * _solution[i];
        fitted.w += w[i] * _solution[i];
    }
    return fitted;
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
