// The curve of a resistor under the default probe (5 V through 475 ohm), the
// load the test-run and report benchmarks fill their boards with.
#pragma once

#include "model/measurement.h"

#include <cmath>
#include <vector>

namespace ivora::bench {

// `points` samples of one probe period; `phase` keeps the pins' curves from
// being identical.
inline IVCurve resistor_curve(double ohms, double phase, int points) {
    std::vector<double> voltages(points), currents(points);
    for (int i = 0; i < points; ++i) {
        const double probe = 5.0 * std::sin(2 * M_PI * i / points + phase);
        currents[i] = probe / (ohms + 475.0);
        voltages[i] = currents[i] * ohms;
    }
    return IVCurve(currents, voltages);
}

}  // namespace ivora::bench
