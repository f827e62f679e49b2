/*
 * Chooses for each block between the echo canceller's output and the raw microphone samples that
 * line up with it. process queues the microphone samples and runs the canceller, and pick takes as
 * many from the queue as came out, so the queue holds what the canceller still delays. The gate
 * carries the flags between the two sides and remembers when raw audio was used for want of a
 * reference.
 */
#include "OrvoCapture/AudioFrontEnd.h"

#include <algorithm>

namespace OrvoCapture {

bool EchoReferenceGate::isOpen() const {
    std::lock_guard guard(lock_);
    return enabled_ && systemAudio_;
}

void EchoReferenceGate::set(std::optional<bool> enabled, std::optional<bool> systemAudio) {
    std::lock_guard guard(lock_);
    if (enabled) enabled_ = *enabled;
    if (systemAudio) systemAudio_ = *systemAudio;
}

std::vector<std::string> EchoReferenceGate::notes() const {
    std::lock_guard guard(lock_);
    if (!pausedForSystemAudio_) return {};
    return {pausedNote};
}

void EchoReferenceGate::passedThrough() {
    std::lock_guard guard(lock_);
    // Cancellation switched off by the user is no pause worth a note.
    if (enabled_ && !systemAudio_) pausedForSystemAudio_ = true;
}

GatedEchoCanceller::GatedEchoCanceller(std::shared_ptr<OrvoPipeline::EchoCanceller> inner,
                                       std::shared_ptr<EchoReferenceGate> gate)
    : inner_(std::move(inner)), gate_(std::move(gate)) {}

std::vector<float> GatedEchoCanceller::process(std::span<const float> microphone,
                                               std::span<const float> reference) {
    captured_.insert(captured_.end(), microphone.begin(), microphone.end());
    return pick(inner_->process(microphone, reference));
}

std::vector<float> GatedEchoCanceller::flush() {
    return pick(inner_->flush());
}

std::vector<float> GatedEchoCanceller::pick(std::vector<float> out) {
    // The raw samples are consumed whether the gate is open or not, so the
    // captured list keeps the canceller's latency.
    const std::size_t length = out.size();
    // If 480 samples went in and 320 came out, 320 raw ones leave the queue and 160 wait for the
    // next output.
    const std::size_t k = std::min(length, captured_.size());
    std::vector<float> raw(captured_.begin(), captured_.begin() + static_cast<std::ptrdiff_t>(k));
    captured_.erase(captured_.begin(), captured_.begin() + static_cast<std::ptrdiff_t>(k));
    if (gate_->isOpen()) return out;
    // An output of no samples let nothing through, so it must not set off the note.
    if (length > 0) gate_->passedThrough();
    // The canceller may return more than was queued; silence fills the rest so the length is the
    // same with the gate open or closed.
    raw.resize(length, 0.0f);
    return raw;
}

}  // namespace OrvoCapture
