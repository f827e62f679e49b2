#pragma once
// The error a call throws, for tests that compare it with an expected value.

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace platform::testing {

// Runs `body` and returns the `Error` it throws. A call that throws nothing
// fails the test and gives `otherwise`, so the comparison that follows fails
// too.
template <class Error>
Error errorOf(const std::function<void()>& body, const Error& otherwise) {
    try {
        body();
    } catch (const Error& error) {
        return error;
    }
    ADD_FAILURE() << "expected the call to throw";
    return otherwise;
}

}  // namespace platform::testing
