#pragma once
// A recognizer for tests of what holds and frees the shared one: it only
// counts its unloads.

#include "OrvoSpeech/Qwen3Transcriber.h"

#include <atomic>

namespace OrvoCapture::fakes {

class CountingModel final : public OrvoSpeech::Qwen3Model {
  public:
    std::atomic<int> unloads{0};
    Qwen3ASR::Qwen3Transcription transcribe(std::span<const float>, std::int64_t,
                                            const Qwen3ASR::Qwen3DecodingOptions&,
                                            std::stop_token) override {
        return {unloads == 0 ? "loaded" : "", 1, false};
    }
    void unload() override { ++unloads; }
    bool isLoaded() const override { return unloads == 0; }
};

}  // namespace OrvoCapture::fakes
