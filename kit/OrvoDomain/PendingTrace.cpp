/*
 * Formats doubles as short decimal text and builds one trace line from them. The digits and the
 * exponent come from std::to_chars; the code then places the decimal point itself, so the layout
 * does not depend on the locale.
 */
#include "OrvoDomain/PendingTrace.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace OrvoDomain {

std::string shortestDoubleText(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    // Shortest round-trip digits and exponent, from "d.ddde±x".
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                       std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const auto e = text.find('e');
    std::string digits;
    for (char ch : text.substr(0, e)) {
        if (ch != '.') digits += ch;
    }
    // The exponent text carries a sign, such as "+20", which atoi accepts and std::from_chars
    // would not.
    const int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    // The value is 0.<digits> x 10^pointPosition.
    const int pointPosition = exponent + 1;

    // signbit also sees negative zero, which prints as "-0.0".
    std::string out = std::signbit(value) ? "-" : "";
    // 0.0001 has pointPosition -3 and stays plain; 0.00001 has -4 and becomes "1e-05".
    if (value != 0 && (pointPosition < -3 || std::fabs(value) > 0x1.0p54)) {
        out += digits[0];
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int shown = std::abs(exponent);
        out += exponent < 0 ? "e-" : "e+";
        if (shown < 10) out += '0';
        out += std::to_string(shown);
        return out;
    }
    if (pointPosition <= 0) {
        // For 0.05 the digits are "5" and pointPosition is -1, so one zero is put between "0." and
        // the digits.
        out += "0." + std::string(static_cast<std::size_t>(-pointPosition), '0') + digits;
    } else if (static_cast<std::size_t>(pointPosition) >= digits.size()) {
        // For 1500 the digits are "15" and pointPosition is 4, so two zeros are added before ".0".
        out += digits + std::string(static_cast<std::size_t>(pointPosition) - digits.size(), '0') +
               ".0";
    } else {
        const auto point = static_cast<std::size_t>(pointPosition);
        out += digits.substr(0, point) + "." + digits.substr(point);
    }
    return out;
}

std::string pendingTraceLine(std::string_view kind, std::int64_t pending, std::int64_t target,
                             double cos, double expected, double speech, double now) {
    std::string line = "DBGPEND ";
    line += kind;
    line += ' ';
    line += std::to_string(pending) + "->" + std::to_string(target);
    line += " cos " + shortestDoubleText(cos);
    line += " exp " + shortestDoubleText(expected);
    line += " speech " + shortestDoubleText(speech);
    line += " now " + shortestDoubleText(now);
    line += '\n';
    return line;
}

}  // namespace OrvoDomain
