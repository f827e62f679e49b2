#pragma once
// The speech models' threads as the user's settings give them: a count of
// 1, 2, 4 or 8 stored under "OrvoModelThreads", or "auto" (also what a
// missing or unknown value reads as) for the machine's own count, the
// physical cores less one for the interface and the audio, at most 8. The
// engine splits the count between the recognizer and the speaker models,
// each on a pool of its own, from the next model call on; other model work
// takes the whole count.

#include "OrvoEngine/SpeechEngine.h"
#include "OrvoUI/Model/Settings.h"

#include <string_view>

namespace Orvo {

inline constexpr std::string_view modelThreadsKey = "OrvoModelThreads";

// The stored choice's count; 0 (the machine's own count) for "auto", a
// missing or an unknown value.
int savedModelThreads(const OrvoUI::Model::Settings& settings);

// The saved count given to the engine's models; returns it. Any thread.
int applyModelThreads(const OrvoUI::Model::Settings& settings, OrvoEngine::SpeechEngine& engine);

}  // namespace Orvo
