/*
 * Answers diarizer predictions with plain arithmetic, so streaming code can be tested without a
 * compiled network. The constructor fills two fixed matrices from sines and cosines. A prediction
 * numbers the call, checks its inputs, turns mel frames into embeddings with the first matrix,
 * then scores cached, queued and new embeddings with the second. Only the call count and the
 * recorded chunk lengths change between calls, so equal inputs give equal outputs whatever came
 * before, unless the failure hook steps in. Arrays are flat and row-major throughout.
 */
#pragma once
// A deterministic stand-in for the compiled streaming diarizer. It checks
// the six inputs' names, shapes and types, and answers like the network
// would in layout: per encoder frame (subsamplingFactor mel frames) an
// embedding from a fixed projection of the frame's mel means, and for every
// row it is given (cache rows, FIFO rows, then the chunk's frames) speaker
// probabilities from a sigmoid of fixed projections, so a state that feeds
// the wrong rows changes the outputs. It can be told to fail chosen calls.

#include "MLXCommon/MLModel.h"
#include "ZadidiRIR/SortformerConfig.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZadidiRIR::testing {

class SortformerStandIn final : public MLXCommon::MLModel {
  public:
    std::int64_t calls = 0;  // predictions asked for, failed ones included
    // Called with the call's number (from 0); true makes that call throw.
    std::function<bool(std::int64_t call)> fails;
    // The chunk lengths given, one per successful call.
    std::vector<std::int64_t> chunkLengths;

    // The config is copied, so later changes to the caller's object do not alter the expected
    // shapes.
    explicit SortformerStandIn(const SortformerConfig& config)
        : config_(config),
          mels_(config.nMels),
          dim_(config.fcDModel),
          speakers_(config.maxSpeakers),
          embedding_(static_cast<std::size_t>(dim_ * mels_)),
          speaker_(static_cast<std::size_t>(speakers_ * dim_)) {
        // Row j holds the weights of embedding value j. The factor j % 7 + 1 repeats every seven
        // rows, and the 0.7 phase step keeps such rows apart. Dividing by the root of the mel
        // count holds each row's norm to at most 1.
        for (std::int64_t j = 0; j < dim_; ++j) {
            for (std::int64_t m = 0; m < mels_; ++m) {
                embedding_[static_cast<std::size_t>(j * mels_ + m)] =
                    std::sin(0.7 * static_cast<double>(j + 1) +
                             0.13 * static_cast<double>(m * (j % 7 + 1))) /
                    std::sqrt(static_cast<double>(mels_));
            }
        }
        // The same scaling, with the factor 3, holds each speaker's row to a norm of at most 3.
        for (std::int64_t s = 0; s < speakers_; ++s) {
            for (std::int64_t j = 0; j < dim_; ++j) {
                speaker_[static_cast<std::size_t>(s * dim_ + j)] =
                    3.0 * std::cos(1.9 * static_cast<double>(s + 1) * static_cast<double>(j + 1)) /
                    std::sqrt(static_cast<double>(dim_));
            }
        }
    }

    // Empty lists: the input checks sit in prediction, so nothing about shapes can be learned
    // here.
    std::vector<MLXCommon::MLFeatureDescription> inputDescriptions() const override { return {}; }
    std::vector<MLXCommon::MLFeatureDescription> outputDescriptions() const override { return {}; }
    MLXCommon::MLComputeUnits computeUnits() const override {
        return MLXCommon::MLComputeUnits::cpuAndNeuralEngine;
    }

    MLXCommon::MLFeatures prediction(const MLXCommon::MLFeatures& in) override {
        // The number is taken before the hook can throw, so a failed call uses one up: if call 0
        // fails, the retry is call 1.
        const std::int64_t call = calls++;
        if (fails && fails(call))
            throw std::runtime_error("stand-in failure on call " + std::to_string(call));
        const auto& chunk = floats(in, "chunk", {1, config_.coreMLInputFrames(), mels_});
        const auto& cache = floats(in, "spkcache", {1, config_.spkcacheLen, dim_});
        const auto& fifo = floats(in, "fifo", {1, config_.fifoLen, dim_});
        const std::int64_t chunkLength = length(in, "chunk_lengths");
        const std::int64_t cacheLength = length(in, "spkcache_lengths");
        const std::int64_t fifoLength = length(in, "fifo_lengths");
        // Recorded only after the hook and all input checks have passed, so this list can be
        // shorter than the call count.
        chunkLengths.push_back(chunkLength);

        const std::int64_t sub = config_.subsamplingFactor;
        // Frames past the given length are padding and are not read; the clamp keeps the loops
        // inside the chunk.
        const std::int64_t usable =
            std::clamp<std::int64_t>(chunkLength, 0, config_.coreMLInputFrames());
        // Rounds up, so a partial group still gives an embedding: with a factor of 8, 17 mel
        // frames give 3 and 0 give none.
        const std::int64_t frames = (usable + sub - 1) / sub;
        std::vector<float> embs(static_cast<std::size_t>(frames * dim_));
        std::vector<double> means(static_cast<std::size_t>(mels_));
        for (std::int64_t t = 0; t < frames; ++t) {
            const std::int64_t from = t * sub;
            // The last group may be short. Because the frame count was rounded up, it still has at
            // least one mel frame, so the mean below never divides by zero.
            const std::int64_t to = std::min(usable, from + sub);
            for (std::int64_t m = 0; m < mels_; ++m) {
                double sum = 0;
                for (std::int64_t f = from; f < to; ++f)
                    sum += chunk[static_cast<std::size_t>(f * mels_ + m)];
                // Centred on a quiet level, so silence and sound differ.
                means[static_cast<std::size_t>(m)] = sum / static_cast<double>(to - from) + 8.0;
            }
            for (std::int64_t j = 0; j < dim_; ++j) {
                double value = 0;
                for (std::int64_t m = 0; m < mels_; ++m) {
                    value += embedding_[static_cast<std::size_t>(j * mels_ + m)] *
                             means[static_cast<std::size_t>(m)];
                }
                // The hyperbolic tangent bounds each value to -1..1, and the 0.2 delays its
                // flattening so that different inputs stay distinct.
                embs[static_cast<std::size_t>(t * dim_ + j)] =
                    static_cast<float>(std::tanh(0.2 * value));
            }
        }

        std::vector<float> preds;
        preds.reserve(static_cast<std::size_t>((cacheLength + fifoLength + frames) * speakers_));
        // Appends one probability per speaker for each of the first count rows. Padding behind
        // those rows has no effect, so valid rows must sit at the front of the array.
        auto scoreRows = [&](const std::vector<float>& rows, std::int64_t count) {
            for (std::int64_t r = 0; r < count; ++r) {
                for (std::int64_t s = 0; s < speakers_; ++s) {
                    double value = 0;
                    for (std::int64_t j = 0; j < dim_; ++j) {
                        value += speaker_[static_cast<std::size_t>(s * dim_ + j)] *
                                 rows[static_cast<std::size_t>(r * dim_ + j)];
                    }
                    preds.push_back(static_cast<float>(1.0 / (1.0 + std::exp(-value))));
                }
            }
        };
        // A reader finds the chunk's part by offset, so this order is fixed: with 2 cache rows, 3
        // FIFO rows and 4 new frames, the chunk starts at row 5 of 9.
        scoreRows(cache, cacheLength);
        scoreRows(fifo, fifoLength);
        scoreRows(embs, frames);
        const std::int64_t rows = cacheLength + fifoLength + frames;
        MLXCommon::MLFeatures out;
        // The buffers can be moved out now, since scoring has finished reading the embeddings.
        out["speaker_preds_out"] = MLXCommon::MLMultiArray{{1, rows, speakers_}, std::move(preds)};
        out["chunk_pre_encoder_embs_out"] =
            MLXCommon::MLMultiArray{{1, frames, dim_}, std::move(embs)};
        out["chunk_pre_encoder_lengths_out"] = MLXCommon::MLMultiArray{
            {1}, std::vector<std::int32_t>{static_cast<std::int32_t>(frames)}};
        return out;
    }

  private:
    static const MLXCommon::MLMultiArray& feature(const MLXCommon::MLFeatures& in,
                                                  const char* name) {
        auto found = in.find(name);
        if (found == in.end()) throw std::logic_error(std::string("stand-in: no input ") + name);
        return found->second;
    }
    // Returns a reference into the caller's features, without a copy. Misuse throws a logic_error,
    // while a requested failure throws a runtime_error, so a test can tell them apart.
    static const std::vector<float>& floats(const MLXCommon::MLFeatures& in, const char* name,
                                            const std::vector<std::int64_t>& shape) {
        const auto& array = feature(in, name);
        if (array.shape != shape || !array.isFloat() || !array.isConsistent()) {
            throw std::logic_error(std::string("stand-in: input ") + name +
                                   " is not a float array of the model's shape");
        }
        return array.floats();
    }
    static std::int64_t length(const MLXCommon::MLFeatures& in, const char* name) {
        const auto& array = feature(in, name);
        if (array.shape != std::vector<std::int64_t>{1} ||
            array.dataType() != MLXCommon::MLMultiArrayDataType::int32 || !array.isConsistent()) {
            throw std::logic_error(std::string("stand-in: input ") + name +
                                   " is not one 32-bit integer");
        }
        return array.ints().front();
    }

    // The sizes are declared before the matrices because members are initialised in declaration
    // order, and the matrices are sized from them.
    SortformerConfig config_;
    std::int64_t mels_;
    std::int64_t dim_;
    std::int64_t speakers_;
    std::vector<double> embedding_;
    std::vector<double> speaker_;
};

}  // namespace ZadidiRIR::testing
