// The comparison library and product tables the tools score curves with.
#pragma once

#include "measurement/ivc_comparator.h"
#include "measurement/test_run.h"
#include "product/ivora.h"

namespace ivora::board_tool {

struct Scoring {
    IVCComparator comparator;
    Ivora product;

    CurveScorer scorer(ChannelChoice channels = ChannelChoice::automatic) {
        return comparator_scorer(comparator, product, channels);
    }
};

}  // namespace ivora::board_tool
