// Cubic interpolating spline with not-a-knot end conditions: the third
// derivative is continuous at the second and the second-to-last knot, so four
// or more points of one cubic polynomial give back that polynomial exactly.
#pragma once

#include <vector>

namespace ivora {

class CubicSpline {
public:
    // Knots must be strictly increasing; at least four points are needed.
    // Raises ValueError otherwise.
    CubicSpline(std::vector<double> x, std::vector<double> y);

    double operator()(double x) const;

private:
    std::vector<double> _x;
    std::vector<double> _y;
    std::vector<double> _second_derivatives;
};

}  // namespace ivora
