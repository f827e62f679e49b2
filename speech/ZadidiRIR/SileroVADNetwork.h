#pragma once
// The Silero voice activity network on libtorch, in the checkpoint's layout:
// a short-time Fourier transform written as a convolution ("stft"), four
// convolutions ("encoder.0" to "encoder.3"), one LSTM step carried from chunk
// to chunk ("lstm") and a one-unit head ("decoder"). Convolution weights are
// [out, kernel, in].

#include "MLXCommon/LSTMStep.h"
#include "MLXCommon/Layers.h"
#include "MLXCommon/Module.h"
#include "ZadidiRIR/LSTMLayer.h"

#include <ATen/ATen.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <tuple>

namespace ZadidiRIR {

class SileroVADNetwork final : public MLXCommon::Module {
  public:
    SileroVADNetwork();

    // x [B, N] (N = 576 for one chunk with its context), optional state
    // [1, B, 128] each -> (probability [B], hidden [1, B, 128], cell [1, B, 128]).
    std::tuple<at::Tensor, at::Tensor, at::Tensor> forward(
        const at::Tensor& x, const std::optional<at::Tensor>& h = std::nullopt,
        const std::optional<at::Tensor>& c = std::nullopt) const;

    const MLXCommon::Conv1d& stft() const { return *stft_; }
    const MLXCommon::Conv1d& encoder(std::size_t index) const { return *encoder_.at(index); }
    const LSTMLayer& lstm() const { return *lstm_; }
    const MLXCommon::Conv1d& decoder() const { return *decoder_; }

  private:
    std::shared_ptr<MLXCommon::Conv1d> stft_;
    std::array<std::shared_ptr<MLXCommon::Conv1d>, 4> encoder_;
    std::shared_ptr<LSTMLayer> lstm_;
    std::shared_ptr<MLXCommon::Conv1d> decoder_;
};

// Mirrors the end of axis 1 to the right without repeating the last sample:
// [a, b, c, d, e] with 2 gives [a, b, c, d, e, d, c]. A padding of 0 or
// less, or not smaller than the axis, returns the input unchanged.
at::Tensor reflectionPadRight(const at::Tensor& x, std::int64_t padding);

namespace SileroWeightLoader {

// Loads "model.safetensors" of the folder, all or nothing. Throws
// WeightLoadingError (noWeightsFound with the folder; a key, shape or type
// that does not fit the network, naming file and key) or SafeTensorsError.
void loadWeights(SileroVADNetwork& network, const std::filesystem::path& folder);

}  // namespace SileroWeightLoader

}  // namespace ZadidiRIR
