/*
 * Holds the steps before and after an aligner's network, as functions without shared state.
 * promptIds builds the input ids; the raw classes that come out go through correctedClasses, and
 * its result goes to alignedWords, which pairs them up as word times.
 */
#include "Qwen3ASR/ForcedAlignmentSteps.h"

#include "Qwen3ASR/Qwen3Decoding.h"
#include "Qwen3ASR/TimestampCorrection.h"

#include <algorithm>
#include <cmath>

namespace Qwen3ASR::ForcedAlignmentSteps {

std::vector<std::int32_t> promptIds(std::int64_t audioTokens, const SlottedText& slotted) {
    using namespace Qwen3ASRTokens;
    // These nine ids put the first placeholder at index 9, which is audioStart; with the six after
    // the audio they make up promptOverhead, 15. Changing either list means changing those
    // constants.
    std::vector<std::int32_t> ids = {imStartTokenId, systemTokenId,  newlineTokenId,
                                     imEndTokenId,   newlineTokenId, imStartTokenId,
                                     userTokenId,    newlineTokenId, audioStartTokenId};
    // A negative count is raised to 0 first, since the cast would turn it into a huge size.
    ids.insert(ids.end(), static_cast<std::size_t>(std::max<std::int64_t>(audioTokens, 0)),
               audioTokenId);
    for (std::int32_t id : {audioEndTokenId, imEndTokenId, newlineTokenId, imStartTokenId,
                            assistantTokenId, newlineTokenId})
        ids.push_back(id);
    for (std::int64_t id : slotted.tokenIds) ids.push_back(promptTokenId(id));
    return ids;
}

std::vector<std::int64_t> correctedClasses(std::vector<std::int64_t> raw, std::int64_t classifyNum,
                                           float duration, float segmentTime) {
    // With 1 s of audio, steps of 0.08 s and 5000 classes, 12.5 rounds up to 13, so a raw class of
    // 40 becomes 13.
    const auto highest = std::min<std::int64_t>(
        classifyNum - 1, static_cast<std::int64_t>(std::ceil(duration / segmentTime)));
    for (auto& index : raw) index = std::min(index, highest);
    return TimestampCorrection::enforceMonotonicity(raw);
}

std::vector<AudioCommon::AlignedWord> alignedWords(const std::vector<std::int64_t>& corrected,
                                                   const std::vector<std::string>& words,
                                                   float segmentTime, float duration) {
    std::vector<AudioCommon::AlignedWord> aligned;
    for (std::size_t j = 0; 2 * j + 1 < corrected.size() && j < words.size(); ++j) {
        const float start = std::min(duration, segmentTime * static_cast<float>(corrected[2 * j]));
        // Class 13 in steps of 0.08 s is 1.04 s, cut back to a duration of 1 s.
        const float end = std::max(
            start, std::min(duration, segmentTime * static_cast<float>(corrected[2 * j + 1])));
        aligned.push_back({words[j], start, end});
    }
    return aligned;
}

}  // namespace Qwen3ASR::ForcedAlignmentSteps
