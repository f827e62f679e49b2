#pragma once
// The networks the model runner serves for the speech model catalogue's
// compiled bundles on this platform: the Community-1 segmentation and
// embedding networks and the echo canceller's pass-through residual mask.
// The composition root fills its runner's registry with them once.

#include "MLXCommon/CoreMLLoader.h"

namespace OrvoSpeech {

void registerSpeechNetworks(MLXCommon::MLNetworkRegistry& registry);

}  // namespace OrvoSpeech
