#include "MLXCommon/EncodecLSTM.h"

#include "MLXCommon/LSTMStep.h"

#include "Error/ProgrammingError.h"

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
    // One product for the input side of every step; only the recurrent
    // product runs step by step, from a zero state.
    at::Tensor projected = at::matmul(x, parameter("Wx").to(x.scalar_type()).t()) +
                           parameter("bias").to(x.scalar_type());
    at::Tensor zeros = at::zeros({x.size(0), hiddenSize_}, x.options());
    return runLSTMSteps(projected, parameter("Wh"), LSTMState{zeros, zeros}).first;
}

EncodecLSTM::EncodecLSTM(std::int64_t dimension, std::int64_t numLayers) {
    if (numLayers < 0) {
        platform::programmingError("EncodecLSTM: negative number of layers");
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
