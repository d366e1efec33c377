// Number texts for people and files: the shortest text that reads back as the
// same double, with ".0" on whole values and exponents from 1e16 and below 1e-4
// (475.0, 0.0001, 1e-05, 1e+16), "nan", "inf", "-inf" for the rest.
#pragma once

#include <string>

namespace ivora {

std::string format_number(double value);
// The same text appended to `out`, for writers of many numbers.
void append_number(double value, std::string& out);

// Rounds to the nearest integer, ties to the even neighbour (0.5 -> 0, 1.5 -> 2).
double round_half_even(double value);

}  // namespace ivora
