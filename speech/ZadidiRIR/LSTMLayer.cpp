#include "ZadidiRIR/LSTMLayer.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/PooledProducts.h"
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

// The recurrent weights of one direction, [4H, H], cut into blocks of
// `unitsPerBlock` units whose four gates sit side by side in one 64-wide
// panel, so that one chunk of a time step makes a block's gate sums and
// takes its cell step without waiting for another's.
constexpr int unitsPerBlock = 16;

std::vector<PanelWeights> packUnitBlocks(const at::Tensor& wh, int hidden) {
    const at::Tensor rows = wh.t();  // [H inputs, 4H outputs]
    std::vector<PanelWeights> blocks;
    for (int first = 0; first < hidden; first += unitsPerBlock) {
        std::vector<at::Tensor> gates;
        for (int gate = 0; gate < 4; ++gate)
            gates.push_back(rows.narrow(1, gate * hidden + first, unitsPerBlock));
        blocks.push_back(packPanels(at::cat(gates, 1), at::Tensor()));
    }
    return blocks;
}

// The most sequences a stepped layer takes: its chunks make their results
// on the stack.
constexpr int mostSteppedSequences = 8;

// Both directions of one layer over every sequence, each time step cut into
// one chunk per direction and block of units, the steps shared by the
// tensor threads: one window's layer is two sequences, too few to keep more
// than two threads busy, and a step's product is too short for a job of its
// own. The same numbers as runDirection: every gate sum adds the same
// products in the same order. A chunk may run twice (WorkerPool::runSteps),
// so it makes its cells and hidden states aside, reading the cells of the
// step before from the other of two sets.
void runSteppedLayer(const float* const projected[2], const at::Tensor weights[2], int batch,
                     int steps, int hidden, float* out) {
    const int H = hidden;
    const int blocks = H / unitsPerBlock;
    constexpr int panel = 4 * unitsPerBlock;
    const std::ptrdiff_t outRow = 2 * H;
    const std::ptrdiff_t sequenceOut = static_cast<std::ptrdiff_t>(steps) * outRow;
    const std::ptrdiff_t sequenceIn = static_cast<std::ptrdiff_t>(steps) * 4 * H;
    const std::vector<PanelWeights> wh[2] = {packUnitBlocks(weights[0], H),
                                             packUnitBlocks(weights[1], H)};
    // [parity][direction][sequence][unit]; a fresh sequence starts from zeros.
    const std::ptrdiff_t cellSet = static_cast<std::ptrdiff_t>(2) * batch * H;
    std::vector<float> cells(static_cast<std::size_t>(2 * cellSet), 0.0f);
    MLXCommon::tensorPool().runSteps(
        steps, 2 * blocks, MLXCommon::tensorThreads(),
        [&](std::int64_t s, std::int64_t chunk, const auto& deliver) {
            const int d = static_cast<int>(chunk / blocks);
            const int block = static_cast<int>(chunk % blocks);
            const int unit = block * unitsPerBlock;
            const bool backward = d == 1;
            const int t = backward ? steps - 1 - static_cast<int>(s) : static_cast<int>(s);
            float sums[mostSteppedSequences * panel] = {};
            float cell[mostSteppedSequences * unitsPerBlock];
            float state[mostSteppedSequences * unitsPerBlock];
            if (s > 0) {
                // A fresh sequence's first step has no recurrent term.
                const int previous = backward ? t + 1 : t - 1;
                const float* h = out + previous * outRow + d * H;
                multiplyPanels(wh[d][static_cast<std::size_t>(block)], h,
                               static_cast<int>(sequenceOut), batch, sums, panel);
            }
            const float* before = cells.data() + ((s + 1) % 2) * cellSet;
            float* after = cells.data() + (s % 2) * cellSet;
            const auto cellOf = [&](int b) {
                return (static_cast<std::ptrdiff_t>(d) * batch + b) * H + unit;
            };
            for (int b = 0; b < batch; ++b) {
                const float* p =
                    projected[d] + b * sequenceIn + static_cast<std::ptrdiff_t>(t) * 4 * H + unit;
                float* c = cell + b * unitsPerBlock;
                std::copy_n(before + cellOf(b), unitsPerBlock, c);
                lstmCellStep(p, H, sums + b * panel, unitsPerBlock, c, state + b * unitsPerBlock,
                             unitsPerBlock);
            }
            if (!deliver()) return;
            for (int b = 0; b < batch; ++b) {
                std::copy_n(cell + b * unitsPerBlock, unitsPerBlock, after + cellOf(b));
                std::copy_n(state + b * unitsPerBlock, unitsPerBlock,
                            out + b * sequenceOut + t * outRow + d * H + unit);
            }
        });
}

}  // namespace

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
    // when that leaves threads idle.
    const int units = 2 * batch;
    const int threads = MLXCommon::tensorThreads();
    const int group = std::clamp((units + threads - 1) / threads, 1, 4);
    const int groups = (batch + group - 1) / group;
    // Fewer sequences than threads: the threads share each time step.
    const bool stepped = units < threads && batch <= mostSteppedSequences;
    at::Tensor current = x.contiguous();
    for (std::size_t k = 0; k < fwd.layers().size(); ++k) {
        const LSTMLayer* layers[2] = {fwd.layers()[k].get(), bwd.layers()[k].get()};
        const auto H = static_cast<int>(layers[0]->hiddenSize());
        const bool stepLayer = stepped && H % unitsPerBlock == 0;
        at::Tensor projected[2];
        PanelWeights wh[2];
        for (int d = 0; d < 2; ++d) {
            const LSTMLayer& layer = *layers[d];
            projected[d] = MLXCommon::pooledLinear(current.reshape({-1, current.size(2)}),
                                                   layer.wx(), layer.bias())
                               .contiguous();
            if (!stepLayer) wh[d] = packPanels(layer.wh().t(), at::Tensor());
        }
        const float* inputs[2] = {projected[0].data_ptr<float>(), projected[1].data_ptr<float>()};
        at::Tensor out = at::empty({batch, steps, 2 * H}, x.options());
        float* target = out.data_ptr<float>();
        if (stepLayer) {
            const at::Tensor weights[2] = {layers[0]->wh(), layers[1]->wh()};
            runSteppedLayer(inputs, weights, batch, steps, H, target);
            current = out;
            continue;
        }
        MLXCommon::tensorPool().run(2 * groups, threads, [&](std::int64_t unit) {
            const int d = static_cast<int>(unit % 2);
            const int first = static_cast<int>(unit / 2) * group;
            runDirection(inputs[d], wh[d], d == 1, first, std::min(group, batch - first), steps, H,
                         d * H, target);
        });
        current = out;
    }
    return current;
}

}  // namespace ZadidiRIR
