/*
 * Feeds a track's audio to a streaming Sortformer session and returns a snapshot of the speaker
 * spans after each push. The adapter counts the seconds pushed so far to tell how much of the
 * timeline is settled. Samples must come in order, and finish closes the stream with everything
 * confirmed.
 */
#include "OrvoSpeech/SortformerAdapter.h"

#include <cassert>
#include <limits>
#include <string>
#include <utility>

namespace OrvoSpeech {

SortformerAdapter::SortformerAdapter(std::unique_ptr<ZadidiRIR::SortformerStreamingSession> session)
    : session_(std::move(session)) {
    assert(session_ && "an open streaming session");
}

OrvoDomain::DiarizationSnapshot SortformerAdapter::snapshot(
    const ZadidiRIR::DiarizationResult& result, double confirmedUntil) {
    OrvoDomain::DiarizationSnapshot out;
    out.spans.reserve(result.segments.size());
    for (const auto& segment : result.segments) {
        out.spans.push_back(
            {{static_cast<double>(segment.startTime), static_cast<double>(segment.endTime)},
             segment.speakerId});
    }
    out.numSpeakers = result.numSpeakers;
    out.confirmedUntil = confirmedUntil;
    return out;
}

OrvoDomain::DiarizationSnapshot SortformerAdapter::push(std::span<const float> samples) {
    // Counts at 16 kHz, so 8000 samples add half a second.
    pushedSeconds_ += static_cast<double>(samples.size()) / 16000.0;
    const ZadidiRIR::DiarizationResult result = session_->push(samples);
    // The newest pendingLookahead seconds may still change, so the confirmed time trails the
    // pushed time by that much. Early in a track the difference is negative and is reported as 0.
    const double confirmed = pushedSeconds_ - pendingLookahead;
    return snapshot(result, confirmed < 0 ? 0 : confirmed);
}

OrvoDomain::DiarizationSnapshot SortformerAdapter::finish() {
    // After the end no span can change, and infinity puts any time before the confirmed limit
    // without needing the track's length.
    return snapshot(session_->finish(), std::numeric_limits<double>::infinity());
}

std::unique_ptr<ZadidiRIR::SortformerStreamingSession> SortformerAdapter::load(
    const MLXCommon::CoreMLLoader& coreML, bool offline) {
    return ZadidiRIR::SortformerStreamingSession::fromPretrained(
        coreML, std::string(ZadidiRIR::SortformerDiarizer::defaultModelId), std::nullopt, offline,
        ZadidiRIR::SortformerConfig::streaming(), MLXCommon::MLComputeUnits::cpuAndNeuralEngine);
}

}  // namespace OrvoSpeech
