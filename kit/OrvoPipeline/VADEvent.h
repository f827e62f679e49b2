#pragma once
// The unit of output of every voice-activity stage: speech began at a time,
// or a speech region closed with its span.

#include "OrvoDomain/TimeSpan.h"

#include <variant>

namespace OrvoPipeline {

struct VADEvent {
    struct SpeechStarted {
        double at = 0;
        friend bool operator==(const SpeechStarted&, const SpeechStarted&) = default;
    };
    struct SpeechEnded {
        OrvoDomain::TimeSpan span;
        friend bool operator==(const SpeechEnded&, const SpeechEnded&) = default;
    };

    std::variant<SpeechStarted, SpeechEnded> value;

    static VADEvent speechStarted(double at) { return VADEvent{SpeechStarted{at}}; }
    static VADEvent speechEnded(OrvoDomain::TimeSpan span) { return VADEvent{SpeechEnded{span}}; }

    const SpeechStarted* started() const { return std::get_if<SpeechStarted>(&value); }
    const SpeechEnded* ended() const { return std::get_if<SpeechEnded>(&value); }

    // Same case and equal times (so a NaN time never compares equal).
    friend bool operator==(const VADEvent&, const VADEvent&) = default;
};

}  // namespace OrvoPipeline
