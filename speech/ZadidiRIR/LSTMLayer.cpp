#include "ZadidiRIR/LSTMLayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ZadidiRIR {

LSTMLayer::LSTMLayer(std::int64_t inputSize, std::int64_t hiddenSize) : hiddenSize_(hiddenSize) {
    const float s = 1.0f / std::sqrt(static_cast<float>(hiddenSize));
    registerParameter("Wx", at::empty({4 * hiddenSize, inputSize}, at::kFloat).uniform_(-s, s));
    registerParameter("Wh", at::empty({4 * hiddenSize, hiddenSize}, at::kFloat).uniform_(-s, s));
    registerParameter("bias", at::empty({4 * hiddenSize}, at::kFloat).uniform_(-s, s));
}

std::pair<at::Tensor, std::optional<MLXCommon::LSTMState>> LSTMLayer::run(
    const at::Tensor& x, std::optional<MLXCommon::LSTMState> state) const {
    at::Tensor projected = at::addmm(bias().to(x.scalar_type()), x.reshape({-1, x.size(-1)}),
                                     wx().to(x.scalar_type()).t())
                               .reshape({x.size(0), x.size(1), 4 * hiddenSize_});
    return MLXCommon::runLSTMSteps(projected, wh(), std::move(state));
}

at::Tensor LSTMLayer::operator()(const at::Tensor& x) const {
    // Leading axes fold into one batch axis for the step loop.
    std::vector<std::int64_t> shape = x.sizes().vec();
    const std::int64_t steps = x.size(-2);
    at::Tensor batched = x.reshape({-1, steps, x.size(-1)});
    at::Tensor out = run(batched, std::nullopt).first;
    shape.back() = hiddenSize_;
    return out.reshape(shape);
}

LSTMStack::LSTMStack(std::vector<std::shared_ptr<LSTMLayer>> layers) : layers_(std::move(layers)) {
    registerModule("layers", std::make_shared<MLXCommon::ModuleList<LSTMLayer>>(layers_));
}

at::Tensor runBiLSTM(const at::Tensor& x, const LSTMStack& fwd, const LSTMStack& bwd) {
    if (bwd.layers().size() < fwd.layers().size()) {
        std::fprintf(stderr,
                     "runBiLSTM: the backward stack has fewer layers than the forward one\n");
        std::abort();
    }
    at::Tensor current = x;
    for (std::size_t k = 0; k < fwd.layers().size(); ++k) {
        at::Tensor forward = (*fwd.layers()[k])(current);
        at::Tensor backward = (*bwd.layers()[k])(current.flip({-2})).flip({-2});
        current = at::cat({forward, backward}, -1);
    }
    return current;
}

}  // namespace ZadidiRIR
