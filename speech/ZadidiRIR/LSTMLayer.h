#pragma once
// The recurrent layers of the voice activity networks: one LSTM direction
// over a sequence (optionally carrying state, as the chunked Silero network
// does), an ordered stack of them, and a multi-layer bidirectional LSTM run
// over two stacks. Checkpoint keys: "Wx", "Wh", "bias"; in a stack
// "layers.<i>.Wx" and so on.

#include "MLXCommon/LSTMStep.h"
#include "MLXCommon/Module.h"
#include "ZadidiRIR/PanelProduct.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace ZadidiRIR {

class LSTMLayer final : public MLXCommon::Module {
  public:
    // Weights drawn uniformly from [-1/sqrt(H), 1/sqrt(H)]; loaders replace them.
    LSTMLayer(std::int64_t inputSize, std::int64_t hiddenSize);

    // [..., T, input] -> every hidden state [..., T, H], from a zero state.
    at::Tensor operator()(const at::Tensor& x) const;
    // [B, T, input] from the given state (none: a fresh sequence) -> hidden
    // states [B, T, H] and the state after the last step.
    std::pair<at::Tensor, std::optional<MLXCommon::LSTMState>> run(
        const at::Tensor& x, std::optional<MLXCommon::LSTMState> state) const;

    std::int64_t hiddenSize() const { return hiddenSize_; }
    const at::Tensor& wx() const { return parameter("Wx"); }
    const at::Tensor& wh() const { return parameter("Wh"); }
    const at::Tensor& bias() const { return parameter("bias"); }
    // Wh packed for the step loop: made once for each stored tensor (again
    // when another is loaded or it is changed in place), not at every call.
    std::shared_ptr<const PanelWeights> recurrentPanels() const;

  private:
    std::int64_t hiddenSize_;
    mutable std::mutex panelLock_;
    mutable at::Tensor panelSource_;
    mutable std::int64_t panelVersion_ = 0;
    mutable std::shared_ptr<const PanelWeights> panels_;
};

class LSTMStack final : public MLXCommon::Module {
  public:
    explicit LSTMStack(std::vector<std::shared_ptr<LSTMLayer>> layers);
    const std::vector<std::shared_ptr<LSTMLayer>>& layers() const { return layers_; }

  private:
    std::vector<std::shared_ptr<LSTMLayer>> layers_;
};

// Layer k of fwd over x and layer k of bwd over x reversed in time, joined
// forward half first, for every layer of fwd; [..., T, 2H]. An empty fwd
// returns x. bwd holding fewer layers than fwd is a programming error.
at::Tensor runBiLSTM(const at::Tensor& x, const LSTMStack& fwd, const LSTMStack& bwd);

// runBiLSTM for float input [B, T, in], the same numbers up to rounding,
// without libtorch's per-operation cost in the step loop: each layer's input
// side is one product per direction, then each direction runs its steps in
// plain loops for a group of sequences at once (every recurrent weight read
// once per step for the whole group), the groups spread over the tensor
// threads. Other input goes to runBiLSTM.
at::Tensor runBiLSTMBatched(const at::Tensor& x, const LSTMStack& fwd, const LSTMStack& bwd);

}  // namespace ZadidiRIR
