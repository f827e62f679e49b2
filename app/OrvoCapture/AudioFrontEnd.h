#pragma once
// The microphone's echo canceller shaped by whether there is anything to
// cancel against: a recording's gate holds the user's wish and whether the
// system audio flows as reference, and the gated canceller passes the raw
// microphone through, with the canceller's own timing, while the gate is
// closed.

#include "OrvoPipeline/EchoCanceller.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace OrvoCapture {

// One recording's flags, shared by its backend (which switches them) and the
// run's gated canceller; every read and write is under the gate's lock.
class EchoReferenceGate {
  public:
    static constexpr const char* pausedNote =
        "Echo cancellation paused while System audio was off (no reference to cancel against)";

    bool isOpen() const;
    // Each given value is stored; an absent one leaves its flag as it is.
    void set(std::optional<bool> enabled, std::optional<bool> systemAudio);
    // The pause note once the canceller passed audio through for want of a
    // reference while cancellation was wanted; it stays for the whole run.
    std::vector<std::string> notes() const;

    // The gated canceller's report that it passed audio through; sets the
    // pause mark only when cancellation is wanted and the reference is off.
    void passedThrough();

  private:
    mutable std::mutex lock_;
    bool enabled_ = true;
    bool systemAudio_ = true;
    bool pausedForSystemAudio_ = false;
};

// Runs the real canceller on every block, so its state and latency stay as
// they are, and returns either its output or the microphone samples it was
// given, aligned with that output. Belongs to one pipeline task.
class GatedEchoCanceller final : public OrvoPipeline::EchoCanceller {
  public:
    GatedEchoCanceller(std::shared_ptr<OrvoPipeline::EchoCanceller> inner,
                       std::shared_ptr<EchoReferenceGate> gate);

    std::vector<float> process(std::span<const float> microphone,
                               std::span<const float> reference) override;
    std::vector<float> flush() override;

    // Microphone samples not yet matched by the inner canceller's output.
    std::size_t pendingSamples() const { return captured_.size(); }

  private:
    std::vector<float> pick(std::vector<float> out);

    std::shared_ptr<OrvoPipeline::EchoCanceller> inner_;
    std::shared_ptr<EchoReferenceGate> gate_;
    std::vector<float> captured_;
};

}  // namespace OrvoCapture
