// Not-a-knot cubic spline, solved for the second derivatives at the knots.
#include "core/cubic_spline.h"

#include "core/errors.h"

#include <algorithm>
#include <string>

namespace ivora {

namespace {

// Thomas algorithm for a tridiagonal system; `lower[0]` and `upper[n-1]` are unused.
std::vector<double> solve_tridiagonal(std::vector<double> lower, std::vector<double> diagonal,
                                      std::vector<double> upper, std::vector<double> rhs) {
    const std::size_t n = diagonal.size();
    for (std::size_t i = 1; i < n; ++i) {
        const double factor = lower[i] / diagonal[i - 1];
        diagonal[i] -= factor * upper[i - 1];
        rhs[i] -= factor * rhs[i - 1];
    }
    std::vector<double> solution(n);
    solution[n - 1] = rhs[n - 1] / diagonal[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) solution[i] = (rhs[i] - upper[i] * solution[i + 1]) / diagonal[i];
    return solution;
}

}  // namespace

CubicSpline::CubicSpline(std::vector<double> x, std::vector<double> y) : _x(std::move(x)), _y(std::move(y)) {
    const std::size_t n = _x.size();
    if (n != _y.size()) throw ValueError("Spline knots and values differ in number");
    if (n < 4) throw ValueError("A cubic spline needs at least 4 points, got " + std::to_string(n));
    for (std::size_t i = 1; i < n; ++i) {
        if (!(_x[i] > _x[i - 1])) throw ValueError("Spline knots must be strictly increasing");
    }

    std::vector<double> h(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) h[i] = _x[i + 1] - _x[i];

    // Interior equations for M_1 .. M_{n-2}; the not-a-knot conditions express
    // M_0 and M_{n-1} through their neighbours and are folded into the first
    // and last rows.
    const std::size_t m = n - 2;
    std::vector<double> lower(m), diagonal(m), upper(m), rhs(m);
    for (std::size_t row = 0; row < m; ++row) {
        const std::size_t i = row + 1;
        lower[row] = h[i - 1];
        diagonal[row] = 2.0 * (h[i - 1] + h[i]);
        upper[row] = h[i];
        rhs[row] = 6.0 * ((_y[i + 1] - _y[i]) / h[i] - (_y[i] - _y[i - 1]) / h[i - 1]);
    }
    const double h0 = h[0], h1 = h[1];
    const double ha = h[n - 3], hb = h[n - 2];
    // M_0 = ((h0 + h1) M_1 - h0 M_2) / h1
    diagonal[0] += h0 * (h0 + h1) / h1;
    upper[0] -= h0 * h0 / h1;
    // M_{n-1} = ((ha + hb) M_{n-2} - hb M_{n-3}) / ha
    diagonal[m - 1] += hb * (ha + hb) / ha;
    lower[m - 1] -= hb * hb / ha;

    const std::vector<double> interior = solve_tridiagonal(lower, diagonal, upper, rhs);
    _second_derivatives.resize(n);
    std::copy(interior.begin(), interior.end(), _second_derivatives.begin() + 1);
    _second_derivatives[0] = ((h0 + h1) * interior[0] - h0 * interior[1]) / h1;
    _second_derivatives[n - 1] = ((ha + hb) * interior[m - 1] - hb * interior[m - 2]) / ha;
}

double CubicSpline::operator()(double x) const {
    const std::size_t n = _x.size();
    // Interval [x_i, x_{i+1}] holding x; outside the knots the end pieces extend.
    std::size_t i = static_cast<std::size_t>(std::upper_bound(_x.begin(), _x.end(), x) - _x.begin());
    i = std::clamp<std::size_t>(i, 1, n - 1) - 1;
    const double h = _x[i + 1] - _x[i];
    const double a = _x[i + 1] - x;
    const double b = x - _x[i];
    const double m0 = _second_derivatives[i], m1 = _second_derivatives[i + 1];
    return (m0 * a * a * a + m1 * b * b * b) / (6.0 * h) + (_y[i] / h - m0 * h / 6.0) * a +
           (_y[i + 1] / h - m1 * h / 6.0) * b;
}

}  // namespace ivora
