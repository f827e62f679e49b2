/*
 * Forwards the recognizer interface to a shared Qwen3ASRModel, adding no locking, so callers must
 * serialize their calls themselves. The wrapper class is local to this source, and makeQwen3Model
 * is the way to obtain one.
 */
#include "OrvoSpeech/Qwen3Model.h"

#include "Qwen3ASR/Qwen3ASRModel.h"

#include <cassert>
#include <utility>

namespace OrvoSpeech {

namespace {

class SpeechPackageModel final : public Qwen3Model {
  public:
    explicit SpeechPackageModel(std::shared_ptr<Qwen3ASR::Qwen3ASRModel> model)
        : model_(std::move(model)) {
        // The methods dereference the model without a check, so a null pointer must not get past
        // construction.
        assert(model_ && "a recognizer to wrap");
    }

    Qwen3ASR::Qwen3Transcription transcribe(std::span<const float> audio, std::int64_t sampleRate,
                                            const Qwen3ASR::Qwen3DecodingOptions& options,
                                            std::stop_token stop) override {
        // The reporting variant also returns the token count and whether the budget was reached,
        // which Qwen3Transcriber logs.
        return model_->transcribeReporting(audio, sampleRate, options, std::move(stop));
    }
    void unload() override { model_->unload(); }
    bool isLoaded() const override { return model_->isLoaded(); }

  private:
    std::shared_ptr<Qwen3ASR::Qwen3ASRModel> model_;
};

}  // namespace

std::shared_ptr<Qwen3Model> makeQwen3Model(std::shared_ptr<Qwen3ASR::Qwen3ASRModel> model) {
    return std::make_shared<SpeechPackageModel>(std::move(model));
}

}  // namespace OrvoSpeech
