// Steady-state processing must not allocate: this binary counts every global
// allocation made while a test asks it to.
#include "AmbrelAECFrontend/AmbrelAECFrontend.h"
#include "EchoScene.h"
#include "TestHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Gates the count, so that allocations by gtest and by the set-up stay out of it.
std::atomic<bool> counting{false};
std::atomic<std::size_t> allocations{0};

void* allocate(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    // malloc may return null for zero bytes, but operator new must return a usable pointer or
    // throw, so an empty request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}
void* operator new[](std::size_t size) {
    return allocate(size);
}
// Turns a failed allocation into the null that callers of this form expect; an exception leaving a
// noexcept function would end the process.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* p) noexcept {
    // Each form of new above takes its memory from malloc, so each form of delete must return it
    // with free.
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace AmbrelAECFrontend::testing;

TEST(AmbrelAECFrontendAllocation, SteadyStateAllocatesNothing) {
    const EchoScene scene = echoScene(3, 1000);
    const Handle h = zeroWeightHandle();
    std::vector<float> residual(256), echo(256);
    // The first call makes this thread's working arrays.
    ASSERT_TRUE(ambrel_aec_daf_process(h.get(), scene.microphone.data(), scene.reference.data(),
                                       256, residual.data(), echo.data()));
    allocations = 0;
    counting = true;
    // Through several delay estimates, the lock at 56448 and a reset.
    bool ok = true;
    for (std::size_t at = 256; at + 256 <= scene.microphone.size(); at += 256) {
        // The results are gathered in a bool so that no gtest macro runs while counting; after a
        // first refusal the && skips the remaining calls.
        ok = ok &&
             ambrel_aec_daf_process(h.get(), scene.microphone.data() + at,
                                    scene.reference.data() + at, 256, residual.data(), echo.data());
        if (at == 40960) ambrel_aec_daf_reset(h.get());
    }
    counting = false;
    EXPECT_TRUE(ok);
    EXPECT_EQ(allocations.load(), 0u);

    // The counter itself works.
    counting = true;
    // Starts from the zero just checked and makes one allocation, so that zero cannot come from a
    // counter that is not counting.
    auto* probe = new int(1);
    counting = false;
    delete probe;
    EXPECT_EQ(allocations.load(), 1u);
}

}  // namespace
