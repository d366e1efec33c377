// The channel fit of our comparison library: the gain, offset and delays by
// which two measuring channels within their bounds most nearly explain the
// difference of two aligned loops (see the note at the top of tensa.cpp).
#pragma once

#include <cstddef>
#include <vector>

namespace tensa {

struct Point {
    double u = 0.0;
    double w = 0.0;
};

// Two curves on common instants, in noise units: their signed difference and
// their mean, on which the channels act.
struct Aligned {
    Point difference;
    Point mean;
};

// What one channel may be off the ideal one (SetChannelBounds): gain as a
// share of the point's value, offset as a share of the full scale (mains
// pick-up on the voltage is bounded alike), the current's delay behind the
// voltage in samples. Two channels may differ by twice each.
struct ChannelBounds {
    double gain = 0.02;
    double offset = 0.01;
    double delay = 1.0 / 3.0;

    bool one_channel() const { return gain == 0.0 && offset == 0.0 && delay == 0.0; }
};

// The unknowns of the channel fit: gain, offset of each axis, the delay
// common to both and the current's against the voltage.
enum Unknown { voltage_gain, voltage_offset, current_gain, current_offset, common_delay, relative_delay, unknowns };

// Least squares in unknowns scaled to their bounds, so that every bound is 1.
class ChannelFit {
public:
    ChannelFit(const std::vector<Aligned>& aligned, const Point& full_scale, const ChannelBounds& bounds);

    // Takes the difference the fitted channels make away from every point.
    void subtract_from(std::vector<Aligned>& aligned) const;

private:
    void solve();

    double _bound[unknowns];
    double _normal[unknowns][unknowns] = {};
    double _right[unknowns] = {};
    double _solution[unknowns] = {};
};

}  // namespace tensa
