// The comparison library and product tables the tools score curves with.
#pragma once

#include "measurement/contact_detector.h"
#include "measurement/ivc_comparator.h"
#include "measurement/resolution.h"
#include "measurement/test_run.h"
#include "product/ivora.h"

#include <optional>

namespace ivora::board_tool {

struct Scoring {
    IVCComparator comparator;
    Ivora product;

    CurveScorer scorer(ChannelChoice channels = ChannelChoice::automatic) {
        return comparator_scorer(comparator, product, channels);
    }

    // What the reference of a pin of `run` can see at the pin's pass
    // threshold, judged against the computed open curve of its settings;
    // nothing for a pin without reference.
    std::optional<Resolution> resolution(const TestRun& run, std::size_t pin) {
        const std::optional<Measurement> reference = run.pin(pin).get_reference_measurement();
        if (!reference) return std::nullopt;
        return estimate_resolution(comparator, product, *reference, run.thresholds_of(pin).pass,
                                   open_circuit_curve(reference->settings));
    }
};

}  // namespace ivora::board_tool
