/*
 * Tracks the cache ceilings of live leases and keeps the limit at the smallest of them, or at the
 * baseline if that is lower. acquire and release change the map under one lock and leave the
 * arithmetic to updateLimit. A lease shares ownership of the coordinator, which therefore outlives
 * it.
 */
#include "Qwen3ASR/Qwen3ASRCacheLimitCoordinator.h"

#include "MLXCommon/Memory.h"

#include <algorithm>

namespace Qwen3ASR {

Qwen3ASRCacheLimitCoordinator::Lease::Lease(
    std::shared_ptr<Qwen3ASRCacheLimitCoordinator> coordinator, std::uint64_t id)
    : coordinator_(std::move(coordinator)), id_(id) {}

Qwen3ASRCacheLimitCoordinator::Lease::~Lease() {
    release();
}

void Qwen3ASRCacheLimitCoordinator::Lease::release() {
    if (released_) return;
    released_ = true;
    coordinator_->release(id_);
}

Qwen3ASRCacheLimitCoordinator::Qwen3ASRCacheLimitCoordinator(
    std::function<std::int64_t()> getLimit, std::function<void(std::int64_t)> setLimit)
    : getLimit_(std::move(getLimit)), setLimit_(std::move(setLimit)) {}

std::shared_ptr<Qwen3ASRCacheLimitCoordinator> Qwen3ASRCacheLimitCoordinator::make(
    std::function<std::int64_t()> getLimit, std::function<void(std::int64_t)> setLimit) {
    // The constructor is private, so std::make_shared could not call it; shared ownership is
    // needed because acquire calls shared_from_this.
    return std::shared_ptr<Qwen3ASRCacheLimitCoordinator>(
        new Qwen3ASRCacheLimitCoordinator(std::move(getLimit), std::move(setLimit)));
}

const std::shared_ptr<Qwen3ASRCacheLimitCoordinator>& Qwen3ASRCacheLimitCoordinator::shared() {
    static const std::shared_ptr<Qwen3ASRCacheLimitCoordinator> instance =
        make([] { return MLXCommon::Memory::cacheLimit(); },
             [](std::int64_t bytes) { MLXCommon::Memory::setCacheLimit(bytes); });
    return instance;
}

std::unique_ptr<Qwen3ASRCacheLimitCoordinator::Lease> Qwen3ASRCacheLimitCoordinator::acquire(
    std::int64_t ceiling) {
    if (ceiling < 1) return nullptr;
    std::lock_guard guard(lock_);
    // With no claims left, the limit in force now becomes the baseline to return to.
    if (ceilings_.empty()) {
        const std::int64_t current = getLimit_();
        baselineLimit_ = current;
        appliedLimit_ = current;
    }
    const std::uint64_t id = nextId_++;
    ceilings_[id] = ceiling;
    updateLimit();
    return std::make_unique<Lease>(shared_from_this(), id);
}

void Qwen3ASRCacheLimitCoordinator::release(std::uint64_t id) {
    std::lock_guard guard(lock_);
    if (ceilings_.erase(id) == 0) return;
    // Must come before the resets below: with the map empty, this call restores the baseline they
    // erase.
    updateLimit();
    if (ceilings_.empty()) {
        baselineLimit_.reset();
        appliedLimit_.reset();
    }
}

// Expects lock_ to be held. The getter and setter run under it too, so neither may call acquire or
// release.
void Qwen3ASRCacheLimitCoordinator::updateLimit() {
    const std::int64_t current = getLimit_();
    std::int64_t base = current;
    // A limit other than the one last applied was set from outside and becomes the new baseline.
    // With 100 as baseline and 40 applied, an outside change to 200 is lowered to 40 again at the
    // next claim, and 200 is what the last release restores.
    if (!appliedLimit_ || *appliedLimit_ != current) {
        baselineLimit_ = current;
    } else {
        base = baselineLimit_.value_or(current);
    }
    std::int64_t target = base;
    if (!ceilings_.empty()) {
        std::int64_t smallest = ceilings_.begin()->second;
        for (const auto& [id, ceiling] : ceilings_) smallest = std::min(smallest, ceiling);
        // A ceiling only lowers the limit: with a base of 100, ceilings 60 and 40 give 40, while a
        // single ceiling of 150 leaves 100.
        if (smallest < base) target = smallest;
    }
    if (current != target) setLimit_(target);
    appliedLimit_ = target;
}

}  // namespace Qwen3ASR
