#pragma once
// What the transcriber needs of a loaded recognizer. The speech package's
// model sits behind it in one source file, so the kit's headers carry no
// tensor code and tests can stand in for the model.

#include "Qwen3ASR/Qwen3DecodingOptions.h"

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>

namespace Qwen3ASR {
class Qwen3ASRModel;
}

namespace OrvoSpeech {

class Qwen3Model {
  public:
    virtual ~Qwen3Model() = default;

    // The recognized text with its token count. Never fails: an unloaded
    // model or a failed decoding gives the empty text; only a requested
    // `stop` ends it, with platform::CancellationError.
    virtual Qwen3ASR::Qwen3Transcription transcribe(std::span<const float> audio,
                                                    std::int64_t sampleRate,
                                                    const Qwen3ASR::Qwen3DecodingOptions& options,
                                                    std::stop_token stop) = 0;
    // Frees the weights; the model cannot be used again.
    virtual void unload() = 0;
    virtual bool isLoaded() const = 0;
};

// The speech package's recognizer behind the interface.
std::shared_ptr<Qwen3Model> makeQwen3Model(std::shared_ptr<Qwen3ASR::Qwen3ASRModel> model);

}  // namespace OrvoSpeech
