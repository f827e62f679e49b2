#pragma once
// The Silero voice activity model as the pipeline's voice activity stage:
// a streaming processor of its own over the model, its events turned into
// the pipeline's. One track, from its start to its end.

#include "AudioCommon/SpeechModels.h"
#include "MLXCommon/CoreMLLoader.h"
#include "OrvoPipeline/VoiceActivityDetector.h"
#include "ZadidiRIR/SileroVADModel.h"
#include "ZadidiRIR/StreamingVADProcessor.h"
#include "ZadidiRIR/VADConfig.h"

#include <memory>

namespace OrvoSpeech {

class SileroVADAdapter final : public OrvoPipeline::VoiceActivityDetector {
  public:
    // Any chunk scorer serves; the application passes a loaded Silero model
    // and VADConfig::sileroDefault(). No end-of-turn model.
    SileroVADAdapter(std::shared_ptr<AudioCommon::StreamingVADProvider> model,
                     const ZadidiRIR::VADConfig& config);

    // Events in the processor's order, times in seconds of audio it has
    // consumed since creation.
    std::vector<OrvoPipeline::VADEvent> process(std::span<const float> samples) override;
    // Closes a speech region that is still open.
    std::vector<OrvoPipeline::VADEvent> flush() override;

    // The engine's default repository from the speech model cache (offline:
    // only files already there). Throws the loading error.
    static std::shared_ptr<ZadidiRIR::SileroVADModel> load(const MLXCommon::CoreMLLoader& coreML,
                                                           ZadidiRIR::SileroVADEngine engine,
                                                           bool offline);

    // One speech-package event as the pipeline's, times widened to double.
    static OrvoPipeline::VADEvent convert(const ZadidiRIR::VADEvent& event);

  private:
    ZadidiRIR::StreamingVADProcessor processor_;
};

}  // namespace OrvoSpeech
