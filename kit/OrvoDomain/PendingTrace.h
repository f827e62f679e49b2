#pragma once
// The text of the speaker registry's pending-voice trace (ORVO_DEBUG_PENDING),
// kept byte for byte stable so traces of different runs can be compared.

#include <cstdint>
#include <string>
#include <string_view>

namespace OrvoDomain {

// The shortest decimal text that reads back as the same double; whole
// numbers keep ".0", very small and very large ones use an exponent with at
// least two digits ("1e-05", "2.5e+20"); "inf", "-inf", "nan".
std::string shortestDoubleText(double value);

// "DBGPEND <kind> <pending>-><target> cos <c> exp <e> speech <s> now <n>\n".
std::string pendingTraceLine(std::string_view kind, std::int64_t pending, std::int64_t target,
                             double cos, double expected, double speech, double now);

}  // namespace OrvoDomain
