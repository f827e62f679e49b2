#pragma once
// Outcome of the last start or stop of a capture source.

#include <string>

namespace AudioCommon {

struct CaptureState {
    enum class Kind { stopped, running, error };
    Kind kind = Kind::stopped;
    std::string message;  // of the start that failed

    static CaptureState stopped() { return {Kind::stopped, {}}; }
    static CaptureState running() { return {Kind::running, {}}; }
    static CaptureState error(std::string message) { return {Kind::error, std::move(message)}; }
    bool operator==(const CaptureState&) const = default;
};

// The microphone's name for it.
using MicrophoneState = CaptureState;

}  // namespace AudioCommon
