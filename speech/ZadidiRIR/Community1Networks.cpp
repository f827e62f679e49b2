/*
 * Wraps two libtorch networks as `MLXCommon::MLModel` objects and registers factories that build
 * them from a bundle folder. A factory makes the network, loads its weights and hands it to the
 * wrapper, so a prediction finds a network that is ready to run. A prediction goes from named
 * arrays to checked float tensors, through the network without gradient tracking, and back to a
 * plain float array. The embedding path adds mel features in front of the trunk and mask-weighted
 * pooling behind it.
 */
#include "ZadidiRIR/Community1Networks.h"

#include "AudioCommon/AudioModelError.h"
#include "ZadidiRIR/Community1CoreMLModels.h"
#include "ZadidiRIR/MelFeatureExtractor.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include <string>

namespace ZadidiRIR {

namespace {

using MLXCommon::MLFeatureDescription;
using MLXCommon::MLFeatures;
using MLXCommon::MLMultiArray;

// A named input as a float tensor of rank 3, whatever its element type.
at::Tensor inputTensor(const MLFeatures& inputs, const std::string& name,
                       const std::string& network) {
    // Input faults (absent name, wrong rank, elements that cannot be read as floats) leave here as
    // `inferenceFailed` with the network's name, so the prediction methods need only check sizes.
    auto found = inputs.find(name);
    if (found == inputs.end()) {
        throw AudioCommon::AudioModelError::inferenceFailed(network,
                                                            "missing '" + name + "' input");
    }
    const MLMultiArray& array = found->second;
    if (array.shape.size() != 3) {
        throw AudioCommon::AudioModelError::inferenceFailed(network,
                                                            "'" + name + "' must have rank 3");
    }
    // Filled inside the try block but declared before it, because the tensor is built after the
    // conversion has succeeded.
    std::vector<float> values;
    try {
        values = MLXCommon::contiguousFloats(array);
    } catch (const std::exception& error) {
        throw AudioCommon::AudioModelError::inferenceFailed(network,
                                                            AudioCommon::describeError(error));
    }
    // `at::tensor` copies the values, so the result does not depend on the local vector. The
    // reshape needs exactly as many values as the product of the shape: [2, 1, 4] takes 8.
    return at::tensor(values, at::kFloat).reshape(array.shape);
}

MLMultiArray outputArray(const at::Tensor& tensor) {
    // The copy below walks a raw pointer over `numel()` elements, which is right only for float
    // elements laid out in row-major order; a transposed or sliced view has to be made contiguous
    // first.
    const at::Tensor c = tensor.to(at::kFloat).contiguous();
    return MLMultiArray{c.sizes().vec(),
                        std::vector<float>(c.data_ptr<float>(), c.data_ptr<float>() + c.numel())};
}

// Serves the segmentation model under the names "waveform" and "log_probabilities". The compute
// units are stored and reported back; they do not steer the libtorch run here.
class SegmentationNetwork final : public MLXCommon::MLModel {
  public:
    SegmentationNetwork(std::shared_ptr<SegmentationModel> model, MLXCommon::MLComputeUnits units)
        : model_(std::move(model)), units_(units) {}

    std::vector<MLFeatureDescription> inputDescriptions() const override {
        return {{"waveform", {-1, 1, -1}}};
    }
    std::vector<MLFeatureDescription> outputDescriptions() const override {
        return {{"log_probabilities", {-1, -1, 7}}};
    }
    MLXCommon::MLComputeUnits computeUnits() const override { return units_; }

    MLFeatures prediction(const MLFeatures& inputs) override {
        const at::Tensor waveform = inputTensor(inputs, "waveform", name);
        if (waveform.size(1) != 1) {
            throw AudioCommon::AudioModelError::inferenceFailed(name, "'waveform' must be mono");
        }
        // Inference needs no autograd graph; without the guard, parameters that require gradients
        // would make the forward pass keep its intermediate tensors.
        at::NoGradGuard noGrad;
        // The `logits` of the model are passed on as they come; no softmax is applied on this
        // path.
        return {{"log_probabilities", outputArray(model_->forward(waveform).logits)}};
    }
    using MLModel::prediction;

  private:
    static constexpr const char* name = "Community-1 segmentation network";
    std::shared_ptr<SegmentationModel> model_;
    MLXCommon::MLComputeUnits units_;
};

// Turns a batch of waveforms and their speaker masks into one embedding per speaker. The windows
// of a batch are handled one after the other by `embedWindow`, and their results are stacked.
class EmbeddingNetwork final : public MLXCommon::MLModel {
  public:
    EmbeddingNetwork(std::shared_ptr<WeSpeakerNetwork> network, MLXCommon::MLComputeUnits units)
        : network_(std::move(network)), units_(units) {}

    std::vector<MLFeatureDescription> inputDescriptions() const override {
        return {{"waveform", {-1, 1, -1}}, {"weights", {-1, -1, -1}}};
    }
    std::vector<MLFeatureDescription> outputDescriptions() const override {
        return {{"embedding", {-1, -1, WeSpeakerNetwork::embeddingDimension}}};
    }
    MLXCommon::MLComputeUnits computeUnits() const override { return units_; }

    MLFeatures prediction(const MLFeatures& inputs) override {
        const at::Tensor waveform = inputTensor(inputs, "waveform", name);
        const at::Tensor weights = inputTensor(inputs, "weights", name);
        // Both inputs must agree on the batch size, since window b is pooled with masks b. S may
        // differ from call to call, but F must be at least 1: the pooling looks up a mask frame
        // for each trunk frame.
        if (waveform.size(1) != 1 || weights.size(0) != waveform.size(0) || weights.size(2) < 1) {
            throw AudioCommon::AudioModelError::inferenceFailed(
                name, "'waveform' must be [B, 1, N] and 'weights' [B, S, F]");
        }
        at::NoGradGuard noGrad;
        std::vector<at::Tensor> batch;
        for (std::int64_t b = 0; b < waveform.size(0); ++b) {
            // Indexing drops the batch and channel dimensions, [B, 1, N] to [N]. The span borrows
            // this tensor's memory, so `samples` has to stay alive until `embedWindow` returns.
            const at::Tensor samples = waveform[b][0].contiguous();
            batch.push_back(
                embedWindow(std::span<const float>(samples.data_ptr<float>(),
                                                   static_cast<std::size_t>(samples.numel())),
                            weights[b]));
        }
        // B results of [S, 256] become [B, S, 256]; stacking works because the windows share S.
        return {{"embedding", outputArray(at::stack(batch))}};
    }
    using MLModel::prediction;

  private:
    // [S, F] mask weights -> [S, 256]: the trunk runs once, each speaker
    // pools its frames weighted by the mask frame each covers.
    at::Tensor embedWindow(std::span<const float> samples, const at::Tensor& masks) const {
        // Starts from zeros, so a speaker skipped below keeps a zero row and the result has S rows
        // whatever happens.
        const std::int64_t speakers = masks.size(0);
        at::Tensor embeddings = at::zeros({speakers, WeSpeakerNetwork::embeddingDimension});
        MelFeatureExtractor::Features features = extractor_.extractRaw(samples);
        // Audio that yields no mel frame gives zeros for all speakers and does not reach the
        // trunk.
        if (features.nFrames == 0) return embeddings;
        // `from_blob` neither copies nor owns the data: `features` must outlive `x` and stay
        // unchanged while the trunk runs.
        const at::Tensor x = at::from_blob(
            features.melSpec.data(), {1, features.nFrames, MelFeatureExtractor::nMels}, at::kFloat);
        // The trunk gets a batch of one, so index 0 removes that dimension.
        const at::Tensor frames = network_->frameFeatures(x)[0];  // [T', D]
        const std::int64_t pooled = frames.size(0), maskFrames = masks.size(1);
        std::vector<std::int64_t> covered(static_cast<std::size_t>(pooled));
        for (std::int64_t t = 0; t < pooled; ++t) {
            // Integer division spreads the mask over the trunk frames, rounding down. With 10 mask
            // frames and 4 trunk frames, t = 0, 1, 2, 3 reads mask frames 0, 2, 5, 7. The index
            // stays below `maskFrames` because t is below `pooled`.
            covered[static_cast<std::size_t>(t)] = t * maskFrames / pooled;
        }
        const at::Tensor frameWeights = masks.index_select(1, at::tensor(covered));  // [S, T']
        for (std::int64_t s = 0; s < speakers; ++s) {
            // The added dimension makes the weights [T', 1], so they broadcast over the D feature
            // columns.
            const at::Tensor w = frameWeights[s].unsqueeze(1);
            const at::Tensor total = w.sum();
            // No weight at all (a speaker never active): zeros, not 0/0.
            if (!(total.item<float>() > 0.0f)) continue;
            // Weighted mean and variance per feature column. For frame values 2, 4, 6 with weights
            // 1, 0, 1 the total is 2, the mean 4 and the variance (4 + 4) / 2 = 4.
            const at::Tensor mean = (w * frames).sum(0) / total;
            const at::Tensor variance = (w * (frames - mean).square()).sum(0) / total;
            // Mean and deviation are joined to one vector of 2 D values for the projection. The
            // small term keeps the root's argument above zero: a column that does not vary gives
            // 0.00001.
            embeddings[s].copy_(network_->project(at::cat({mean, at::sqrt(variance + 1e-10)})));
        }
        return embeddings;
    }

    static constexpr const char* name = "Community-1 embedding network";
    std::shared_ptr<WeSpeakerNetwork> network_;
    MelFeatureExtractor extractor_;
    MLXCommon::MLComputeUnits units_;
};

}  // namespace

void registerCommunity1Networks(MLXCommon::MLNetworkRegistry& registry,
                                const Community1NetworkSizes& sizes) {
    // The sizes are captured by value, so the factories stay valid after the caller's `sizes` is
    // gone. Nothing is built or read until the registry calls a factory with a folder.
    registry.registerNetwork(
        Community1CoreMLModels::segmentationNetwork,
        [config = sizes.segmentation](const std::filesystem::path& folder,
                                      const MLXCommon::MLModelConfiguration& configuration) {
            // Weights go in before the model is wrapped; a loader that throws therefore leaves no
            // half-loaded network behind.
            auto model = std::make_shared<SegmentationModel>(config);
            SegmentationWeightLoader::loadWeights(*model, folder);
            return std::make_shared<SegmentationNetwork>(std::move(model),
                                                         configuration.computeUnits);
        });
    // Same pattern for the embedding network, whose shape is set by the channel count alone.
    registry.registerNetwork(
        Community1CoreMLModels::embeddingNetwork,
        [channels = sizes.embeddingChannels](const std::filesystem::path& folder,
                                             const MLXCommon::MLModelConfiguration& configuration) {
            auto network = std::make_shared<WeSpeakerNetwork>(channels);
            WeSpeakerWeightLoader::loadWeights(*network, folder);
            return std::make_shared<EmbeddingNetwork>(std::move(network),
                                                      configuration.computeUnits);
        });
}

}  // namespace ZadidiRIR
