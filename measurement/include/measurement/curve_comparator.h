// What scoring needs of a curve comparator, so that a bench can be driven by
// the comparison library or by a test's own comparator.
#pragma once

#include "model/measurement.h"

namespace ivora {

class CurveComparator {
public:
    virtual ~CurveComparator() = default;

    // Noise amplitudes (volts, amperes) below which differences do not count,
    // for every later comparison.
    virtual void set_min_ivc(double min_var_v, double min_var_c) = 0;
    // Difference score: 0 for alike curves, up to 1 for curves with nothing in
    // common; NaN for curves that cannot be compared.
    virtual double compare_ivc(const IVCurve& first_ivc, const IVCurve& second_ivc) = 0;
};

}  // namespace ivora
