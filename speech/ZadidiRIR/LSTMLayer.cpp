#include "ZadidiRIR/LSTMLayer.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/TensorThreads.h"
#include "MLXCommon/WorkerPool.h"
#include "ZadidiRIR/PanelProduct.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ZadidiRIR {

namespace {

void requireMatchingStacks(const LSTMStack& fwd, const LSTMStack& bwd) {
    if (bwd.layers().size() < fwd.layers().size()) {
        platform::programmingError(
            "runBiLSTM: the backward stack has fewer layers than the forward one");
    }
}

// One direction of one layer for `count` consecutive sequences from
// `first`: projected [B, T, 4H] holds bias + Wx x of every step; the hidden
// states go to out [B, T, 2H] at column `column`, where the next step reads
// them back as its recurrent input.
void runDirection(const float* projected, const PanelWeights& wh, bool backward, int first,
                  int count, int steps, int hidden, int column, float* out) {
    const int H = hidden;
    const std::ptrdiff_t outRow = 2 * H;
    const std::ptrdiff_t sequenceOut = static_cast<std::ptrdiff_t>(steps) * outRow;
    const std::ptrdiff_t sequenceIn = static_cast<std::ptrdiff_t>(steps) * 4 * H;
    std::vector<float> gates(static_cast<std::size_t>(count) * wh.padded);
    std::vector<float> cell(static_cast<std::size_t>(count) * H, 0.0f);
    for (int s = 0; s < steps; ++s) {
        const int t = backward ? steps - 1 - s : s;
        if (s == 0) {
            // A fresh sequence: no recurrent term, the cell is i * g alone.
            std::fill(gates.begin(), gates.end(), 0.0f);
        } else {
            const int previous = backward ? t + 1 : t - 1;
            const float* h = out + first * sequenceOut + previous * outRow + column;
            multiplyPanels(wh, h, static_cast<int>(sequenceOut), count, gates.data(), wh.padded);
        }
        for (int b = 0; b < count; ++b) {
            const float* p =
                projected + (first + b) * sequenceIn + static_cast<std::ptrdiff_t>(t) * 4 * H;
            const float* g = gates.data() + static_cast<std::ptrdiff_t>(b) * wh.padded;
            float* c = cell.data() + static_cast<std::ptrdiff_t>(b) * H;
            float* h = out + (first + b) * sequenceOut + t * outRow + column;
            lstmCellStep(p, H, g, H, c, h, H);
        }
    }
}

// bias + x Wxᵀ of both directions' layers into projected[d] [rows, 4H]:
// bands of rows written in place by the library's product, the bias copied
// in first, the bands of both directions one job on the tensor threads.
void projectInputs(const at::Tensor& x, const LSTMLayer* const layers[2],
                   const at::Tensor projected[2], int threads) {
    const std::int64_t rows = x.size(0);
    const double work = 2.0 * static_cast<double>(rows) * x.size(1) * projected[0].size(1);
    // Bands of at least 16 rows, as many for each direction as threads.
    const std::int64_t bands =
        threads <= 1 || work < 2e6 ? 1 : std::clamp<std::int64_t>(rows / 16, 1, threads);
    MLXCommon::tensorPool().run(2 * bands, threads, [&](std::int64_t piece) {
        const int d = static_cast<int>(piece % 2);
        const std::int64_t band = piece / 2;
        const std::int64_t first = rows * band / bands, last = rows * (band + 1) / bands;
        if (last <= first) return;
        at::Tensor target = projected[d].narrow(0, first, last - first);
        at::addmm_out(target, layers[d]->bias(), x.narrow(0, first, last - first),
                      layers[d]->wx().t());
    });
}

// Inference tensors keep no version counter, and nothing changes them.
std::int64_t versionOf(const at::Tensor& t) {
    return t.is_inference() ? 0 : static_cast<std::int64_t>(t._version());
}

}  // namespace

LSTMLayer::LSTMLayer(std::int64_t inputSize, std::int64_t hiddenSize) : hiddenSize_(hiddenSize) {
    const float s = 1.0f / std::sqrt(static_cast<float>(hiddenSize));
    registerParameter("Wx", at::empty({4 * hiddenSize, inputSize}, at::kFloat).uniform_(-s, s));
    registerParameter("Wh", at::empty({4 * hiddenSize, hiddenSize}, at::kFloat).uniform_(-s, s));
    registerParameter("bias", at::empty({4 * hiddenSize}, at::kFloat).uniform_(-s, s));
}

std::shared_ptr<const PanelWeights> LSTMLayer::recurrentPanels() const {
    const std::lock_guard lock(panelLock_);
    const at::Tensor& stored = wh();
    if (!panels_ || !panelSource_.is_same(stored) || versionOf(stored) != panelVersion_) {
        panels_ = std::make_shared<const PanelWeights>(packPanels(stored.t(), at::Tensor()));
        panelSource_ = stored;
        panelVersion_ = versionOf(stored);
    }
    return panels_;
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
    std::int64_t sequences = 1;
    for (std::size_t axis = 0; axis + 2 < shape.size(); ++axis) sequences *= shape[axis];
    // Counted, not inferred: a sequence of no steps has no elements to infer from.
    at::Tensor batched = x.reshape({sequences, steps, x.size(-1)});
    at::Tensor out = run(batched, std::nullopt).first;
    shape.back() = hiddenSize_;
    return out.reshape(shape);
}

LSTMStack::LSTMStack(std::vector<std::shared_ptr<LSTMLayer>> layers) : layers_(std::move(layers)) {
    registerModule("layers", std::make_shared<MLXCommon::ModuleList<LSTMLayer>>(layers_));
}

at::Tensor runBiLSTM(const at::Tensor& x, const LSTMStack& fwd, const LSTMStack& bwd) {
    requireMatchingStacks(fwd, bwd);
    at::Tensor current = x;
    for (std::size_t k = 0; k < fwd.layers().size(); ++k) {
        at::Tensor forward = (*fwd.layers()[k])(current);
        at::Tensor backward = (*bwd.layers()[k])(current.flip({-2})).flip({-2});
        current = at::cat({forward, backward}, -1);
    }
    return current;
}

at::Tensor runBiLSTMBatched(const at::Tensor& x, const LSTMStack& fwd, const LSTMStack& bwd) {
    requireMatchingStacks(fwd, bwd);
    if (x.dim() != 3 || x.scalar_type() != at::kFloat || !x.device().is_cpu() ||
        fwd.layers().empty()) {
        return runBiLSTM(x, fwd, bwd);
    }
    const auto batch = static_cast<int>(x.size(0));
    const auto steps = static_cast<int>(x.size(1));
    // Groups of up to four sequences share each weight read; smaller groups
    // when that leaves threads idle. A direction's steps stay on one thread
    // even when threads are left over: every step reads the whole previous
    // hidden state, and one window's layer cut across threads met at a
    // barrier at each of its steps, which cost more than the step's
    // arithmetic whenever the system descheduled one of them, and moved each
    // piece's weights from core to core as the threads took the pieces in
    // turn.
    const int units = 2 * batch;
    const int threads = MLXCommon::tensorThreads();
    const int group = std::clamp((units + threads - 1) / threads, 1, 4);
    const int groups = (batch + group - 1) / group;
    // The buffers of one layer serve the next wherever the sizes agree:
    // fresh ones each layer faulted their pages in again.
    at::Tensor current = x.contiguous();
    at::Tensor projected[2], spare;
    for (std::size_t k = 0; k < fwd.layers().size(); ++k) {
        const LSTMLayer* layers[2] = {fwd.layers()[k].get(), bwd.layers()[k].get()};
        const auto H = static_cast<int>(layers[0]->hiddenSize());
        const std::int64_t rows = static_cast<std::int64_t>(batch) * steps;
        std::shared_ptr<const PanelWeights> wh[2];
        for (int d = 0; d < 2; ++d) {
            if (!projected[d].defined() || projected[d].size(1) != 4 * H)
                projected[d] = at::empty({rows, 4 * H}, x.options());
            wh[d] = layers[d]->recurrentPanels();
        }
        projectInputs(current.view({rows, current.size(2)}), layers, projected, threads);
        const float* inputs[2] = {projected[0].data_ptr<float>(), projected[1].data_ptr<float>()};
        at::Tensor out = spare.defined() && spare.size(2) == 2 * H
                             ? spare
                             : at::empty({batch, steps, 2 * H}, x.options());
        float* target = out.data_ptr<float>();
        MLXCommon::tensorPool().run(2 * groups, threads, [&](std::int64_t unit) {
            const int d = static_cast<int>(unit % 2);
            const int first = static_cast<int>(unit / 2) * group;
            runDirection(inputs[d], *wh[d], d == 1, first, std::min(group, batch - first), steps, H,
                         d * H, target);
        });
        // The input of this layer is free once its products are made, unless
        // it is the caller's.
        if (k > 0) spare = current;
        current = out;
    }
    return current;
}

}  // namespace ZadidiRIR
