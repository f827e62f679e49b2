// The converted networks against the publisher's own package, on a folder
// tests/reference/speakers_reference.py wrote from randomly initialised
// networks of it (named by ORVO_SPEAKER_REFERENCE; skipped without one, as
// the package is a test-only environment of its own).

#include "MLXCommon/CoreMLLoader.h"
#include "MLXCommon/NumpyArchive.h"
#include "ZadidiRIR/Community1CoreMLModels.h"
#include "ZadidiRIR/Community1Networks.h"
#include "ZadidiRIR/Community1PLDA.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/SpeakerCheckpointConverter.h"
#include "ZadidiRIR/tests/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace ZadidiRIR {
namespace {

namespace fs = std::filesystem;
namespace Converter = SpeakerCheckpointConverter;

// Flattens a tensor of any type into row-major float32 values. The contiguous() step matters
// because the copy reads numel() values in a row from data_ptr, which on a strided view would pick
// up the wrong elements.
std::vector<float> floatsOf(const at::Tensor& tensor) {
    const at::Tensor c = tensor.to(at::kFloat).contiguous();
    return {c.data_ptr<float>(), c.data_ptr<float>() + c.numel()};
}

TEST(SpeakerReference, ConvertedNetworksComputeWhatThePublishersPackageDoes) {
    // An unset variable and an empty one are treated alike: the test is skipped, not failed.
    const char* given = std::getenv("ORVO_SPEAKER_REFERENCE");
    if (given == nullptr || *given == '\0')
        GTEST_SKIP() << "ORVO_SPEAKER_REFERENCE names no folder of speakers_reference.py";
    const fs::path source(given);
    testing::TemporaryFolder folder;
    AudioCommon::CheckpointConversion request;
    request.kind = AudioCommon::CheckpointKind::speakers;
    request.source = source;
    for (const char* file : {Converter::segmentationCheckpoint, Converter::embeddingCheckpoint,
                             Converter::transformArchive, Converter::pldaArchive})
        request.files.push_back({file, std::nullopt, std::nullopt});
    request.sourceRepository = "pyannote/speaker-diarization-community-1";
    request.bits = 0;
    request.target = folder.path() / "speakers";
    // Everything below loads from request.target, so the conversion has to finish before the first
    // load.
    Converter::convert(request);

    const MLXCommon::NumpyArchive reference(source / "reference.npz");
    const at::Tensor waveform = reference.read("waveform");
    // Stays in force to the end of the test, so no later tensor operation here records an autograd
    // graph.
    at::NoGradGuard noGrad;

    SegmentationModel segmentation;
    SegmentationWeightLoader::loadWeights(segmentation, request.target / "segmentation.mlmodelc");
    // The waveform goes in as one batch of one channel, and [0] takes the batch dimension off
    // again.
    const at::Tensor logits = segmentation.forward(waveform.reshape({1, 1, -1})).logits[0];
    // The reference holds log-probabilities while the network returns logits, so log_softmax over
    // the last dimension comes first. Taking the maximum makes the single worst value decide.
    const double segmentationError =
        (at::log_softmax(logits, -1) - reference.read("log_probabilities"))
            .abs()
            .max()
            .item<double>();

    auto registry = std::make_shared<MLXCommon::MLNetworkRegistry>();
    registerCommunity1Networks(*registry);
    const MLXCommon::CoreMLLoader loader(registry);
    MLXCommon::MLModelConfiguration configuration;
    const auto embedding = loader.loadNetwork(Community1CoreMLModels::embeddingNetwork,
                                              request.target / "embedding.mlmodelc", configuration);
    const at::Tensor masks = reference.read("masks");
    // One waveform goes in with three rows of weights, so a single prediction yields three
    // embeddings, reshaped below to 3 rows of 256.
    const auto outputs = embedding->prediction(
        {{"waveform", MLXCommon::MLMultiArray{{1, 1, waveform.size(0)}, floatsOf(waveform)}},
         {"weights", MLXCommon::MLMultiArray{{1, 3, masks.size(1)}, floatsOf(masks)}}});
    const at::Tensor ours =
        at::tensor(MLXCommon::contiguousFloats(outputs.at("embedding"))).reshape({3, 256});
    // Compares row by row along dimension 1. Cosine ignores length, so only the direction of each
    // embedding is checked.
    const at::Tensor cosine =
        at::cosine_similarity(ours, reference.read("embeddings"), 1).to(at::kDouble);
    const double leastCosine = cosine.min().item<double>();

    const Community1PLDA plda = Community1PLDA::load(request.target / "plda.safetensors");
    const at::Tensor vectors = reference.read("vectors");
    std::vector<std::vector<float>> given_;
    for (std::int64_t i = 0; i < vectors.size(0); ++i) given_.push_back(floatsOf(vectors[i]));
    const auto features = plda.transform(given_);
    const at::Tensor theirs = reference.read("features");
    double pldaError = 0;
    // Each basis vector is defined up to its sign.
    for (std::int64_t d = 0; d < theirs.size(1); ++d) {
        // The sign is chosen once per dimension from the dot product over all vectors. With ours
        // (0.5, -0.2) and theirs (-0.5, 0.2) the dot is -0.29, so the column is flipped and the
        // error is 0. A sign that differs between rows of one column still counts as an error.
        double dot = 0;
        for (std::size_t i = 0; i < features.size(); ++i)
            dot += features[i][static_cast<std::size_t>(d)] *
                   theirs[static_cast<std::int64_t>(i)][d].item<double>();
        const double sign = dot < 0 ? -1.0 : 1.0;
        for (std::size_t i = 0; i < features.size(); ++i)
            pldaError = std::max(pldaError,
                                 std::abs(sign * features[i][static_cast<std::size_t>(d)] -
                                          theirs[static_cast<std::int64_t>(i)][d].item<double>()));
    }

    // Printed before the checks, so the measured margins show on a passing run too.
    std::cout << "segmentation log-probabilities: max |difference| " << segmentationError
              << "\nembeddings: least cosine " << leastCosine
              << "\nPLDA features: max |difference| " << pldaError << "\n";
    EXPECT_LT(segmentationError, 1e-3);
    EXPECT_GE(leastCosine, 0.999);
    EXPECT_LT(pldaError, 1e-3);
}

}  // namespace
}  // namespace ZadidiRIR
