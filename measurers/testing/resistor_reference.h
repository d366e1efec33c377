// Test support: the reference a resistor gives, from circuit physics.
#pragma once

#include "model/measurement.h"

#include <cmath>
#include <vector>

namespace ivora::test_support {

// A resistor under the probe sine through the internal resistance of
// `settings`, one period of 100 points, stored as a reference.
inline Measurement resistor_reference(double ohms, const MeasurementSettings& settings) {
    std::vector<double> voltages(100), currents(100);
    for (std::size_t k = 0; k < voltages.size(); ++k) {
        const double probe = settings.max_voltage * std::sin(2 * M_PI * static_cast<double>(k) / 100.0);
        currents[k] = probe / (ohms + settings.internal_resistance);
        voltages[k] = currents[k] * ohms;
    }
    return Measurement(settings, IVCurve(currents, voltages), std::nullopt, std::nullopt, true);
}

}  // namespace ivora::test_support
