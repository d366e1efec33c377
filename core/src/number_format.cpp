// Shortest round-trip number texts.
#include "core/number_format.h"

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ivora {

void append_number(double value, std::string& out) {
    if (std::isnan(value)) {
        out += "nan";
        return;
    }
    if (std::isinf(value)) {
        out += value > 0 ? "inf" : "-inf";
        return;
    }

    // The shortest digits with a decimal exponent, e.g. "4.75e+02". Worked on
    // in fixed buffers: documents hold millions of numbers, and temporaries
    // per number would dominate writing them.
    char scientific[64];
    const char* const scientific_end =
        std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific).ptr;
    const char* p = scientific;
    if (*p == '-') {
        out += '-';
        ++p;
    }
    char digits[32];
    std::size_t count = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') digits[count++] = *p;
    }
    ++p;  // past 'e'
    if (*p == '+') ++p;
    int exponent = 0;
    std::from_chars(p, scientific_end, exponent);

    if (exponent < -4 || exponent >= 16) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits + 1, count - 1);
        }
        const int magnitude = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) out += '0';
        char magnitude_text[8];
        out.append(magnitude_text,
                   std::to_chars(magnitude_text, magnitude_text + sizeof magnitude_text, magnitude).ptr);
        return;
    }
    if (exponent < 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits, count);
        return;
    }
    const auto integer_digits = static_cast<std::size_t>(exponent + 1);
    if (count <= integer_digits) {
        out.append(digits, count);
        out.append(integer_digits - count, '0');
        out += ".0";
    } else {
        out.append(digits, integer_digits);
        out += '.';
        out.append(digits + integer_digits, count - integer_digits);
    }
}

std::string format_number(double value) {
    std::string text;
    append_number(value, text);
    return text;
}

double round_half_even(double value) {
    // nearbyint follows the current rounding mode, which is to-nearest-even by default.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return rounded;
}

}  // namespace ivora
