#pragma once
// Whether a loopback port is held, as the tests of the browser sign-in ask
// before and after an attempt closes its listener.

#include "RedirectListener/RedirectListener.h"

#include <cstdint>

namespace platform::oauth::testing {

inline bool portAnswers(std::uint16_t port) {
    try {
        const RedirectListener probe(port);
        return false;
    } catch (const Error&) {
        return true;
    }
}

}  // namespace platform::oauth::testing
