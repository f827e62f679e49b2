#include "MLXCommon/EncodecLSTM.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace MLXCommon {

EncodecLSTMCell::EncodecLSTMCell(std::int64_t inputSize, std::int64_t hiddenSize)
    : hiddenSize_(hiddenSize) {
    registerParameter("Wx", at::zeros({4 * hiddenSize, inputSize}, at::kFloat));
    registerParameter("Wh", at::zeros({4 * hiddenSize, hiddenSize}, at::kFloat));
    registerParameter("bias", at::zeros({4 * hiddenSize}, at::kFloat));
}

at::Tensor EncodecLSTMCell::operator()(const at::Tensor& x) const {
    const at::Tensor wh = parameter("Wh").to(x.scalar_type()).t();
    // One product for the input side of every step; only the recurrent
    // product runs step by step.
    at::Tensor projected = at::matmul(x, parameter("Wx").to(x.scalar_type()).t()) +
                           parameter("bias").to(x.scalar_type());
    const std::int64_t batch = x.size(0);
    const std::int64_t steps = x.size(1);
    const std::int64_t h = hiddenSize_;
    at::Tensor hidden = at::zeros({batch, h}, x.options());
    at::Tensor cell = at::zeros({batch, h}, x.options());
    std::vector<at::Tensor> outputs;
    outputs.reserve(static_cast<std::size_t>(steps));
    for (std::int64_t t = 0; t < steps; ++t) {
        at::Tensor gates = projected.select(1, t) + at::matmul(hidden, wh);
        at::Tensor i = at::sigmoid(gates.narrow(1, 0, h));
        at::Tensor f = at::sigmoid(gates.narrow(1, h, h));
        at::Tensor z = at::tanh(gates.narrow(1, 2 * h, h));
        at::Tensor o = at::sigmoid(gates.narrow(1, 3 * h, h));
        cell = f * cell + i * z;
        hidden = o * at::tanh(cell);
        outputs.push_back(hidden);
    }
    if (outputs.empty()) return at::zeros({batch, 0, h}, x.options());
    return at::stack(outputs, 1);
}

EncodecLSTM::EncodecLSTM(std::int64_t dimension, std::int64_t numLayers) {
    if (numLayers < 0) {
        std::fprintf(stderr, "EncodecLSTM: negative number of layers\n");
        std::abort();
    }
    // Registered under "lstm" with the list index, as in the checkpoints
    // ("lstm.0.Wx").
    for (std::int64_t i = 0; i < numLayers; ++i) {
        lstm_.push_back(std::make_shared<EncodecLSTMCell>(dimension, dimension));
    }
    struct CellList final : Module {
        explicit CellList(const std::vector<std::shared_ptr<EncodecLSTMCell>>& cells) {
            for (std::size_t i = 0; i < cells.size(); ++i)
                registerModule(std::to_string(i), cells[i]);
        }
    };
    registerModule("lstm", std::make_shared<CellList>(lstm_));
}

at::Tensor EncodecLSTM::operator()(const at::Tensor& x) const {
    at::Tensor y = x;
    for (const auto& cell : lstm_) y = (*cell)(y);
    return y + x;
}

}  // namespace MLXCommon
