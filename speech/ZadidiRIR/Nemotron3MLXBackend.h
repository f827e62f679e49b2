#pragma once
// The second end-to-end diarizer on the tensor layer: the INT8 network of
// "model.safetensors" beside the artifact's "config.json". Immutable once
// loaded; one caller at a time.

#include "ZadidiRIR/Nemotron3Artifact.h"

#include <filesystem>
#include <memory>
#include <span>
#include <vector>

namespace ZadidiRIR {

class Nemotron3MLXNetwork;

class Nemotron3MLXBackend final : public Nemotron3InferenceBackend {
  public:
    // Validates "config.json" (quantization must be affine, group 64, 8
    // bits), then loads "model.safetensors" strictly. Throws
    // Nemotron3DiarizationError, or passes on a read or decoding error.
    explicit Nemotron3MLXBackend(const std::filesystem::path& directory);
    // A network already built; it must have the exported geometry (width
    // 512, 8 speakers, 684 positions, 128 mel bins), any layer count, and a
    // 512-value silence embedding, else the process stops.
    Nemotron3MLXBackend(std::shared_ptr<const Nemotron3MLXNetwork> network,
                        std::vector<float> learnedSilenceEmbedding);
    ~Nemotron3MLXBackend() override;

    const std::vector<float>& learnedSilenceEmbedding() const override { return silence_; }
    std::vector<float> preencode(std::span<const float> chunk) override;
    Nemotron3HeadOutput predictHead(std::span<const float> packedEmbeddings,
                                    std::int64_t validLength) override;

  private:
    std::shared_ptr<const Nemotron3MLXNetwork> network_;
    std::vector<float> silence_;
};

}  // namespace ZadidiRIR
