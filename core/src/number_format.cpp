// Shortest round-trip number texts.
#include "core/number_format.h"

#include <charconv>
#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ivora {

std::string format_number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";

    // The shortest digits with a decimal exponent, e.g. "4.75e+02".
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, result.ptr);
    const auto e_pos = scientific.find('e');
    const int exponent = std::atoi(scientific.c_str() + e_pos + 1);
    std::string digits;
    bool negative = false;
    for (std::size_t i = 0; i < e_pos; ++i) {
        const char c = scientific[i];
        if (c == '-') negative = true;
        else if (c != '.') digits += c;
    }

    std::string text = negative ? "-" : "";
    if (exponent < -4 || exponent >= 16) {
        text += digits.substr(0, 1);
        if (digits.size() > 1) text += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) text += "0";
        text += std::to_string(magnitude);
        return text;
    }
    if (exponent < 0) {
        text += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
        return text;
    }
    const auto integer_digits = static_cast<std::size_t>(exponent + 1);
    if (digits.size() <= integer_digits) {
        text += digits + std::string(integer_digits - digits.size(), '0') + ".0";
    } else {
        text += digits.substr(0, integer_digits) + "." + digits.substr(integer_digits);
    }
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
