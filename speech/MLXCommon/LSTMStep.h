#pragma once
// The step loop shared by every LSTM of the speech networks: the input side
// of all steps comes in already projected, only the recurrent product runs
// step by step. Gate order in the rows: input, forget, cell candidate, output.

#include <ATen/ATen.h>

#include <optional>
#include <utility>

namespace MLXCommon {

// Hidden and cell state, each [B, H].
struct LSTMState {
    at::Tensor h;
    at::Tensor c;
};

// projected: [B, T, 4H] (bias + x · Wxᵀ); wh: [4H, H]. Without a state the
// first step has no recurrent term and its cell is i · ĝ alone (the same
// numbers as a zero state). Returns every hidden state, [B, T, H], and the
// state after the last step (the incoming one when T is 0).
std::pair<at::Tensor, std::optional<LSTMState>> runLSTMSteps(const at::Tensor& projected,
                                                             const at::Tensor& wh,
                                                             std::optional<LSTMState> state);

}  // namespace MLXCommon
