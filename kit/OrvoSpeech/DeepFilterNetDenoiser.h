#pragma once
// The DeepFilterNet3 enhancer as a streaming 16 kHz denoiser: the stream is
// cut into blocks, each enhanced from a fresh model state inside a window of
// left context and look-ahead at 48 kHz, and consecutive blocks cross-fade
// over the previous block's enhanced look-ahead. One track of one run.

#include "AudioCommon/SpeechModels.h"
#include "MLXCommon/CoreMLLoader.h"
#include "OrvoPipeline/Denoiser.h"
#include "SpeechEnhancement/SpeechEnhancer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace OrvoSpeech {

class DeepFilterNetDenoiser final : public OrvoPipeline::Denoiser {
  public:
    struct Config {
        double blockSeconds = 1.0;
        double contextSeconds = 1.0;
        double lookaheadSeconds = 0.1;

        friend bool operator==(const Config&, const Config&) = default;
    };

    // A seconds value whose sample count is not finite or does not fit 64
    // bits is AudioModelError::invalidConfiguration. A block is at least
    // 1600 samples (0.1 s).
    DeepFilterNetDenoiser(std::shared_ptr<AudioCommon::SpeechEnhancementModel> enhancer,
                          const Config& config);

    // Whole blocks whose look-ahead has arrived. When the enhancer fails on a
    // block, the blocks enhanced before it in this call are returned and the
    // failing one is tried again by the next call; the error is thrown only
    // when no block came out.
    std::vector<float> process(std::span<const float> samples) override;
    // Every sample not yet emitted, the last blocks with what look-ahead
    // remains; failures as in process().
    std::vector<float> flush() override;

    // The libtorch enhancer of the default repository (offline: only files
    // already in the speech model cache). Throws the loading error.
    static std::shared_ptr<SpeechEnhancement::SpeechEnhancer> load(
        const MLXCommon::CoreMLLoader& runner, bool offline);

    std::int64_t block() const { return block_; }
    std::int64_t context() const { return context_; }
    std::int64_t lookahead() const { return lookahead_; }
    std::int64_t emitted() const { return emitted_; }
    // Samples held in the input buffer.
    std::size_t buffered() const { return input_.size(); }

  private:
    std::vector<float> enhanceBlock(std::int64_t count);
    void trim();
    // Runs blocks while `more` says one is due; see process() for failures.
    template <class More, class Count>
    std::vector<float> run(More more, Count count);

    std::shared_ptr<AudioCommon::SpeechEnhancementModel> enhancer_;
    std::int64_t block_;
    std::int64_t context_;
    std::int64_t lookahead_;
    std::vector<float> input_;
    std::int64_t inputStart_ = 0;
    std::int64_t emitted_ = 0;
    std::vector<float> previousTail_;
};

}  // namespace OrvoSpeech
