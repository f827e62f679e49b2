/*
 * Runs the diarizer's pre-encoder and head as ATen computations on a network loaded from an
 * artifact folder or handed in ready made. Both calls check their flat input against the fixed
 * geometry, wrap it as a tensor without copying, run the network without gradients and copy the
 * result into plain vectors. The network and silence embedding are set at construction and only
 * read afterwards.
 */
#include "ZadidiRIR/Nemotron3MLXBackend.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/SafeTensors.h"
#include "ZadidiRIR/Nemotron3MLXNetwork.h"

#include <ATen/ATen.h>

#include <system_error>

namespace ZadidiRIR {

namespace fs = std::filesystem;
namespace geometry = Nemotron3Geometry;

namespace {

// Converts to contiguous float first, because the raw pointer range is only right for that layout.
// The vector owns its values, so nothing returned refers to the caller's borrowed input.
std::vector<float> copied(const at::Tensor& tensor) {
    const at::Tensor values = tensor.to(at::kFloat).contiguous();
    return std::vector<float>(values.data_ptr<float>(), values.data_ptr<float>() + values.numel());
}

// Checks the configuration before reading the weights, so an unsupported quantization fails
// without opening the large file.
Nemotron3LoadedNetwork loaded(const fs::path& directory) {
    const Nemotron3ArtifactConfiguration configuration =
        Nemotron3ArtifactConfiguration::load(directory);
    const auto& q = configuration.quantization;
    if (q.groupSize != 64 || q.bits != 8 || q.mode != "affine") {
        throw Nemotron3DiarizationError::invalidConfiguration(
            "MLX runtime requires affine group-64 INT8 weights");
    }
    const fs::path file = directory / "model.safetensors";
    std::error_code error;
    // With the error_code overload a failed lookup does not throw; it returns false and is
    // reported as a missing artifact.
    if (!fs::exists(file, error)) throw Nemotron3DiarizationError::missingArtifact(file);
    return loadNemotron3Network(MLXCommon::readSafeTensors(file), Nemotron3NetworkShape{}, file);
}

}  // namespace

Nemotron3MLXBackend::Nemotron3MLXBackend(const fs::path& directory) {
    Nemotron3LoadedNetwork network = loaded(directory);
    network_ = std::move(network.network);
    silence_ = std::move(network.learnedSilenceEmbedding);
}

// The geometry is checked here because the size checks in preencode and predictHead use the
// constants, not the network's own shape.
Nemotron3MLXBackend::Nemotron3MLXBackend(std::shared_ptr<const Nemotron3MLXNetwork> network,
                                         std::vector<float> learnedSilenceEmbedding)
    : network_(std::move(network)), silence_(std::move(learnedSilenceEmbedding)) {
    platform::precondition(network_ != nullptr, "Nemotron3MLXBackend: no network");
    const Nemotron3NetworkShape& shape = network_->shape();
    platform::precondition(
        shape.width == geometry::embeddingWidth && shape.speakers == geometry::speakers &&
            shape.positions == geometry::packedFrames && shape.melBins == geometry::melBins &&
            shape.stack == 8 && shape.upsample == geometry::subFrames,
        "Nemotron3MLXBackend: the network must have the exported geometry");
    platform::precondition(static_cast<std::int64_t>(silence_.size()) == geometry::embeddingWidth,
                           "Nemotron3MLXBackend: the silence embedding must hold 512 values");
}

Nemotron3MLXBackend::~Nemotron3MLXBackend() = default;

std::vector<float> Nemotron3MLXBackend::preencode(std::span<const float> chunk) {
    if (static_cast<std::int64_t>(chunk.size()) != geometry::chunkValues) {
        throw Nemotron3DiarizationError::runtime("MLX pre-encoder expects 3040 × 128 values");
    }
    at::NoGradGuard noGrad;
    // from_blob borrows the caller's memory, and the const_cast only satisfies its signature. The
    // window becomes [1, 3040, 128] and comes back as 380 rows of 512 values, flattened.
    const at::Tensor x = at::from_blob(const_cast<float*>(chunk.data()),
                                       {1, geometry::windowFrames, geometry::melBins}, at::kFloat);
    return copied(network_->encoder().preEncode()(x));
}

// A valid length of 0 is accepted. The output keeps its full fixed size whatever the length, with
// zeros for the rows after it.
Nemotron3HeadOutput Nemotron3MLXBackend::predictHead(std::span<const float> packed,
                                                     std::int64_t validLength) {
    if (static_cast<std::int64_t>(packed.size()) != geometry::packedValues || validLength < 0 ||
        validLength > geometry::packedFrames) {
        throw Nemotron3DiarizationError::runtime("MLX head received invalid packed embeddings");
    }
    at::NoGradGuard noGrad;
    const at::Tensor x =
        at::from_blob(const_cast<float*>(packed.data()),
                      {1, geometry::packedFrames, geometry::embeddingWidth}, at::kFloat);
    const Nemotron3HeadTensors out = network_->inferHeadOnValidRows(x, validLength);
    // The fields are filled by position, so high has to stay the first member of the result.
    return {copied(out.high), copied(out.low)};
}

}  // namespace ZadidiRIR
