#pragma once
// What a run wants of its audio clean-up: which denoiser on which tracks,
// which later stages hear the denoised audio, and echo cancellation.

#include "OrvoDomain/Track.h"

#include <array>
#include <optional>
#include <set>
#include <string_view>

namespace OrvoPipeline {

struct FrontEnd {
    enum class DenoiserKind { off, rnnoise, deepFilterNet };
    enum class EchoCancellerKind { off, ambrel };
    enum class DenoiseTarget {
        // Only voice activity detection hears the denoised audio; every other
        // stage gets the original audio held back to stay aligned with it.
        vad,
        // The denoised audio replaces the track's audio for every later stage.
        all,
    };

    DenoiserKind denoiser;
    std::set<OrvoDomain::Track> denoiseTracks;
    DenoiseTarget denoiseTarget;
    EchoCancellerKind echoCancellation;

    static const FrontEnd& off();
    // No denoiser; echo cancellation on the microphone track.
    static const FrontEnd& recommended();

    friend bool operator==(const FrontEnd&, const FrontEnd&) = default;
};

inline constexpr std::array<FrontEnd::DenoiserKind, 3> allDenoiserKinds = {
    FrontEnd::DenoiserKind::off, FrontEnd::DenoiserKind::rnnoise,
    FrontEnd::DenoiserKind::deepFilterNet};
inline constexpr std::array<FrontEnd::EchoCancellerKind, 2> allEchoCancellerKinds = {
    FrontEnd::EchoCancellerKind::off, FrontEnd::EchoCancellerKind::ambrel};
inline constexpr std::array<FrontEnd::DenoiseTarget, 2> allDenoiseTargets = {
    FrontEnd::DenoiseTarget::vad, FrontEnd::DenoiseTarget::all};

std::string_view rawValue(FrontEnd::DenoiserKind kind);
std::string_view rawValue(FrontEnd::EchoCancellerKind kind);
std::string_view rawValue(FrontEnd::DenoiseTarget target);

// Raw values are exact and case-sensitive ("deepFilterNet" is not one).
std::optional<FrontEnd::DenoiserKind> denoiserKindFromRawValue(std::string_view raw);
std::optional<FrontEnd::EchoCancellerKind> echoCancellerKindFromRawValue(std::string_view raw);
std::optional<FrontEnd::DenoiseTarget> denoiseTargetFromRawValue(std::string_view raw);

}  // namespace OrvoPipeline
