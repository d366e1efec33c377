#include "model/verdict.h"

#include <gtest/gtest.h>

namespace ivora {

TEST(Verdict, KeysRoundTripAndUnknownKeysAreRefused) {
    for (const Verdict verdict : {Verdict::untested, Verdict::pass, Verdict::suspect, Verdict::fail}) {
        EXPECT_EQ(verdict_from_key(verdict_key(verdict)), verdict);
    }
    EXPECT_EQ(verdict_key(Verdict::suspect), "suspect");
    EXPECT_FALSE(verdict_from_key("PASS").has_value());
    EXPECT_FALSE(verdict_from_key("").has_value());
}

}  // namespace ivora
