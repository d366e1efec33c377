// Post-processing applied to every measured curve before it is shown:
// resampling through a cubic spline and circular smoothing.
#pragma once

#include "model/measurement.h"

namespace ivora {

// Drops the first sample, fits not-a-knot cubic splines to voltages and
// currents over the sample index (values and parameters in 32-bit precision)
// and evaluates them at `final_num_points` evenly spaced parameters.
// Needs at least five input points (ValueError otherwise).
IVCurve interpolate_curve(const IVCurve& curve, int final_num_points);

// Replaces every sample by the mean of the `kernel_size` samples centred on it,
// indices taken round the end: the curve is a closed loop. ValueError
// "kernel_size should be odd" for an even kernel.
IVCurve smooth_curve(IVCurve curve, int kernel_size);

}  // namespace ivora
