/*
 * Turns a batch of audio windows into speech probabilities and returns the recurrent state for the
 * next call. The constructor registers each layer under its checkpoint name, which loadWeights
 * relies on to match tensors to layers. forward pads the signal, takes spectral magnitudes,
 * shortens the time axis in the encoder, runs the LSTM and maps its last hidden state to one
 * probability.
 */
#include "ZadidiRIR/SileroVADNetwork.h"

#include "MLXCommon/CommonWeightLoader.h"

#include <string>

namespace ZadidiRIR {

namespace {

// Names the convolutions "0" to "3" below their parent. These are the same objects encoder_ holds,
// so weights loaded by name reach the layers forward runs.
struct ConvList final : MLXCommon::Module {
    explicit ConvList(const std::array<std::shared_ptr<MLXCommon::Conv1d>, 4>& layers) {
        for (std::size_t i = 0; i < layers.size(); ++i)
            registerModule(std::to_string(i), layers[i]);
    }
};

}  // namespace

SileroVADNetwork::SileroVADNetwork()
    : stft_(std::make_shared<MLXCommon::Conv1d>(1, 258, 256, 128, 0, false)),
      encoder_{std::make_shared<MLXCommon::Conv1d>(129, 128, 3, 1, 1),
               std::make_shared<MLXCommon::Conv1d>(128, 64, 3, 2, 1),
               std::make_shared<MLXCommon::Conv1d>(64, 64, 3, 2, 1),
               std::make_shared<MLXCommon::Conv1d>(64, 128, 3, 1, 1)},
      lstm_(std::make_shared<LSTMLayer>(128, 128)),
      decoder_(std::make_shared<MLXCommon::Conv1d>(128, 1, 1)) {
    registerModule("stft", stft_);
    registerModule("encoder", std::make_shared<ConvList>(encoder_));
    registerModule("lstm", lstm_);
    registerModule("decoder", decoder_);
}

std::tuple<at::Tensor, at::Tensor, at::Tensor> SileroVADNetwork::forward(
    const at::Tensor& x, const std::optional<at::Tensor>& h,
    const std::optional<at::Tensor>& c) const {
    // 576 samples grow to 640, which a 256-wide window stepping by 128 cuts into 4 frames; the
    // encoder leaves 4, 2, 1 and 1 of them, so the LSTM sees one step.
    at::Tensor signal = reflectionPadRight(x.unsqueeze(-1), 64);
    at::Tensor spectrum = (*stft_)(signal);  // [B, F, 258]
    at::Tensor real = spectrum.narrow(2, 0, 129);
    at::Tensor imaginary = spectrum.narrow(2, 129, 129);
    at::Tensor m = at::sqrt(real * real + imaginary * imaginary);
    for (const auto& conv : encoder_) m = at::relu((*conv)(m));
    std::optional<MLXCommon::LSTMState> state;
    // If only one of h and c is given, it is ignored and the state stays empty.
    if (h && c) state = MLXCommon::LSTMState{h->squeeze(0), c->squeeze(0)};
    auto [outputs, last] = lstm_->run(m, state);
    at::Tensor hidden = last->h;
    at::Tensor head = (*decoder_)(at::relu(hidden.unsqueeze(1)));  // [B, 1, 1]
    // Squeezing axes by number keeps the batch axis even when B is 1.
    at::Tensor probability = at::sigmoid(head).squeeze(2).squeeze(1);
    return {probability, hidden.unsqueeze(0), last->c.unsqueeze(0)};
}

at::Tensor reflectionPadRight(const at::Tensor& x, std::int64_t padding) {
    const std::int64_t n = x.size(1);
    // For n = 576 and padding 64 the indices run from 574 down to 511; padding of n or more would
    // make them negative.
    if (padding <= 0 || padding >= n) return x;
    // Indices n-2, n-3, ..., n-1-padding.
    at::Tensor indices = at::arange(n - 2, n - 2 - padding, -1, at::kLong);
    return at::cat({x, x.index_select(1, indices)}, 1);
}

namespace SileroWeightLoader {

void loadWeights(SileroVADNetwork& network, const std::filesystem::path& folder) {
    MLXCommon::CommonWeightLoader::loadWeightsStrictly(network, folder);
}

}  // namespace SileroWeightLoader

}  // namespace ZadidiRIR
