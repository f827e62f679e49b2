#pragma once
// The speech models' threads as the user's settings give them: a count from
// 1 to the machine's physical cores stored under "OrvoModelThreads", or
// "auto" (also what a missing, an unknown or a larger value reads as) for
// "Automatic", the physical cores less one for the interface and the audio,
// at most 8. The engine splits the count between the recognizer and the
// speaker models, each on a pool of its own, from the next model call on;
// other model work takes the whole count.

#include "OrvoEngine/SpeechEngine.h"
#include "OrvoUI/Model/Settings.h"
#include "Process/ProcessorCores.h"

#include <filesystem>
#include <string_view>

namespace Orvo {

inline constexpr std::string_view modelThreadsKey = "OrvoModelThreads";

// The machine's physical cores (see platform::process::physicalCores).
using platform::process::physicalCores;

// The stored choice's count on a machine of `cores`; 0 ("Automatic") for
// "auto", a missing value and one that is not a count from 1 to `cores`.
int savedModelThreads(const OrvoUI::Model::Settings& settings, int cores);
// Stores `threads` (0: "Automatic").
void saveModelThreads(OrvoUI::Model::Settings& settings, int threads);

// The saved count given to the engine's models; returns it. Any thread.
int applyModelThreads(const OrvoUI::Model::Settings& settings, OrvoEngine::SpeechEngine& engine,
                      int cores);

}  // namespace Orvo
