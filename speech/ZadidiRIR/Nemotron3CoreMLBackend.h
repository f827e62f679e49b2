#pragma once
// The second end-to-end diarizer's two compiled graphs (pre-encoder and
// head) behind the model runner, with the checkpoint's silence embedding
// read from its raw file. Immutable once built.

#include "MLXCommon/CoreMLLoader.h"
#include "ZadidiRIR/Nemotron3Artifact.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace ZadidiRIR {

class Nemotron3CoreMLBackend final : public Nemotron3InferenceBackend {
  public:
    static constexpr std::string_view preEncoderFolder = "Nemotron3PreEncoder.mlmodelc";
    static constexpr std::string_view headFolder = "Nemotron3Head.mlmodelc";
    static constexpr std::string_view silenceFile = "learnable_silence.f32";

    // Checks "config.json", the two graph folders (in that order), loads
    // both graphs, then reads the 2048-byte silence file. Throws
    // Nemotron3DiarizationError, or passes on a read or decoding error.
    Nemotron3CoreMLBackend(const MLXCommon::CoreMLLoader& coreML,
                           const std::filesystem::path& directory,
                           MLXCommon::MLComputeUnits computeUnits);

    const std::vector<float>& learnedSilenceEmbedding() const override { return silence_; }
    // runtime() for a wrong value count or a missing output; a failed
    // prediction passes on unchanged.
    std::vector<float> preencode(std::span<const float> chunk) override;
    Nemotron3HeadOutput predictHead(std::span<const float> packedEmbeddings,
                                    std::int64_t validLength) override;

  private:
    std::shared_ptr<MLXCommon::MLModel> preencoder_;
    std::shared_ptr<MLXCommon::MLModel> head_;
    std::vector<float> silence_;
};

}  // namespace ZadidiRIR
