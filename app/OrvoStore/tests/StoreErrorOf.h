#pragma once
// The store error a call throws, for tests that compare it with the expected one.

#include "OrvoStore/OrvoStore.h"
#include "testing/ErrorOf.h"

#include <functional>

namespace OrvoStore::test {

// A call that throws nothing fails the test.
inline StoreError errorOf(const std::function<void()>& body) {
    return platform::testing::errorOf(body, StoreError::storeNotEmpty());
}

}  // namespace OrvoStore::test
