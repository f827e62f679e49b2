#pragma once
// One chunk of the second end-to-end diarizer, as the offline pass and the
// streaming session both run it: the mel window padded to the pre-encoder's
// fixed input, speaker cache, FIFO and chunk packed into the head's input,
// the head's 10 ms rows of the chunk's core kept, and the streaming state
// updated from its 80 ms rows. Every check comes before anything is kept or
// the state changes, so a failed chunk leaves both as they were.

#include "ZadidiRIR/Nemotron3Artifact.h"
#include "ZadidiRIR/SortformerStateUpdater.h"
#include "ZadidiRIR/SortformerStreamingState.h"

#include <cstdint>
#include <span>
#include <vector>

namespace ZadidiRIR {

// Texts of the failures, which differ between the two callers.
struct Nemotron3ChunkTexts {
    bool countPreEncoderValues = false;  // "pre-encoder returned N values"
    const char* preEncoder = "";
    const char* head = "";
    const char* coreSlice = "";
};

inline constexpr Nemotron3ChunkTexts nemotron3OfflineTexts{
    true, "", "head returned an unexpected output shape",
    "10 ms core slice exceeds the head output"};
inline constexpr Nemotron3ChunkTexts nemotron3StreamTexts{
    false, "stream pre-encoder returned an unexpected shape",
    "stream head returned an unexpected shape", "stream core slice exceeds head output"};

// `mel` holds W frames of 128 values (core then right context, W <= 3040);
// `coreFrames` K and `rightFrames` N are mel frames. Appends 8K speaker
// values to `probabilities`.
void runNemotron3Chunk(Nemotron3InferenceBackend& backend, const SortformerStateUpdater& updater,
                       SortformerStreamingState& state, std::span<const float> mel,
                       std::int64_t coreFrames, std::int64_t rightFrames,
                       const Nemotron3ChunkTexts& texts, std::vector<float>& probabilities);

// The streaming-state updater of a backend: its silence embedding when it
// holds exactly fcDModel values, otherwise none.
SortformerStateUpdater nemotron3Updater(const SortformerConfig& config,
                                        const Nemotron3InferenceBackend& backend);

// The checked arithmetic of the geometry: an overflow is a programming error.
std::int64_t nemotron3Add(std::int64_t a, std::int64_t b);
std::int64_t nemotron3Multiply(std::int64_t a, std::int64_t b);

}  // namespace ZadidiRIR
