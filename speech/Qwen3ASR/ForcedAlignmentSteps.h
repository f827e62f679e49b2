#pragma once
// What both forced aligners do alike around their networks: the prompt that
// frames the audio and the slotted text, the limit the audio's duration puts
// on the slot classes, and the word times read from the classes.

#include "AudioCommon/RecognitionResults.h"
#include "Qwen3ASR/TextPreprocessor.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qwen3ASR::ForcedAlignmentSteps {

// Index of the first audio placeholder of the prompt.
inline constexpr std::int64_t audioStart = 9;
// Prompt ids besides the audio placeholders and the slotted text: the slotted
// text starts at audioTokens + promptOverhead.
inline constexpr std::int64_t promptOverhead = 15;

// An empty system turn, the user turn with `audioTokens` placeholders between
// the audio markers, and the assistant turn holding the slotted text. A
// slotted id outside the 32-bit range is AudioModelError (inferenceFailed,
// "prompt"), as in the recognizer's prompt.
std::vector<std::int32_t> promptIds(std::int64_t audioTokens, const SlottedText& slotted);

// The raw slot classes held to min(classifyNum - 1, ceil(duration /
// segmentTime)), so that no slot lies past the audio, then made monotonic.
std::vector<std::int64_t> correctedClasses(std::vector<std::int64_t> raw, std::int64_t classifyNum,
                                           float duration, float segmentTime);

// Word j spans the classes at 2j and 2j + 1 in steps of segmentTime, held to
// the duration and never ending before it starts; words without both slots
// are left out.
std::vector<AudioCommon::AlignedWord> alignedWords(const std::vector<std::int64_t>& corrected,
                                                   const std::vector<std::string>& words,
                                                   float segmentTime, float duration);

}  // namespace Qwen3ASR::ForcedAlignmentSteps
