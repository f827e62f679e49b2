/*
 * Runs an LSTM over time from input projections computed beforehand. Each step adds the recurrent
 * product to its slice of `projected`, cuts the sum into four gates and replaces `state`, which
 * the next step reads.
 */
#include "MLXCommon/LSTMStep.h"

#include <vector>

namespace MLXCommon {

std::pair<at::Tensor, std::optional<LSTMState>> runLSTMSteps(const at::Tensor& projected,
                                                             const at::Tensor& wh,
                                                             std::optional<LSTMState> state) {
    const std::int64_t batch = projected.size(0);
    const std::int64_t steps = projected.size(1);
    const std::int64_t h = wh.size(1);
    // Converted and transposed once, so that [B, H] times [H, 4H] gives a row of gates per batch
    // entry.
    const at::Tensor whT = wh.to(projected.scalar_type()).t();
    std::vector<at::Tensor> outputs;
    outputs.reserve(static_cast<std::size_t>(steps));
    for (std::int64_t t = 0; t < steps; ++t) {
        at::Tensor gates = projected.select(1, t);
        if (state) gates = gates + at::matmul(state->h, whT);
        // With H = 2 the 8 columns split into 0-1, 2-3, 4-5 and 6-7.
        at::Tensor i = at::sigmoid(gates.narrow(1, 0, h));
        at::Tensor f = at::sigmoid(gates.narrow(1, h, h));
        at::Tensor z = at::tanh(gates.narrow(1, 2 * h, h));
        at::Tensor o = at::sigmoid(gates.narrow(1, 3 * h, h));
        at::Tensor cell = state ? f * state->c + i * z : i * z;
        at::Tensor hidden = o * at::tanh(cell);
        state = LSTMState{hidden, cell};
        outputs.push_back(hidden);
    }
    // at::stack rejects an empty list, so zero steps need their own result.
    if (outputs.empty()) return {at::zeros({batch, 0, h}, projected.options()), state};
    return {at::stack(outputs, 1), state};
}

}  // namespace MLXCommon
