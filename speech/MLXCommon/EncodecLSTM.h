#pragma once
// A stack of unidirectional LSTM layers with a skip connection around the
// whole stack. Gate order in Wx, Wh and bias: input, forget, cell candidate,
// output. No state is carried from one call to the next.

#include "MLXCommon/Module.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace MLXCommon {

class EncodecLSTMCell final : public Module {
  public:
    EncodecLSTMCell(std::int64_t inputSize, std::int64_t hiddenSize);
    // [B, T, I] -> [B, T, H]
    at::Tensor operator()(const at::Tensor& x) const;
    std::int64_t hiddenSize() const { return hiddenSize_; }

  private:
    std::int64_t hiddenSize_;
};

class EncodecLSTM final : public Module {
  public:
    EncodecLSTM(std::int64_t dimension, std::int64_t numLayers);
    // [B, T, D] -> cells in order, plus the input.
    at::Tensor operator()(const at::Tensor& x) const;
    const std::vector<std::shared_ptr<EncodecLSTMCell>>& lstm() const { return lstm_; }

  private:
    std::vector<std::shared_ptr<EncodecLSTMCell>> lstm_;
};

}  // namespace MLXCommon
