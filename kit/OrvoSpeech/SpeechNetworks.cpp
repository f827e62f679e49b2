/*
 * Hands the caller's registry to two registration functions in turn, first the diarization
 * library's, then the enhancement library's.
 */
#include "OrvoSpeech/SpeechNetworks.h"

#include "SpeechEnhancement/AmbrelAECResidualMask.h"
#include "ZadidiRIR/Community1Networks.h"

namespace OrvoSpeech {

void registerSpeechNetworks(MLXCommon::MLNetworkRegistry& registry) {
    ZadidiRIR::registerCommunity1Networks(registry);
    SpeechEnhancement::registerAmbrelPassThroughMask(registry);
}

}  // namespace OrvoSpeech
