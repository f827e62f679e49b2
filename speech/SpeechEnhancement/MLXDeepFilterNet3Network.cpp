/*
 * Turns a checkpoint into named layers once, then maps a run of feature frames to ERB gains and
 * deep-filter coefficients. The constructor passes the weights through Checked, which compares
 * them with the table for the configuration, and fills Layers from the converted copies. predict
 * encodes the two inputs separately, merges them into one embedding per frame, and feeds that to
 * two decoders, one for the gains and one for the coefficients. The encoder outputs are kept
 * because the decoders add them back in. predict changes no member, so one call leaves nothing
 * behind for the next.
 */
#include "SpeechEnhancement/MLXDeepFilterNet3Network.h"

#include "Error/ProgrammingError.h"
#include "MLXCommon/WeightLoadingError.h"
#include "SpeechEnhancement/DeepFilterNet3Blocks.h"
#include "SpeechEnhancement/DeepFilterNet3Weights.h"

#include <c10/core/InferenceMode.h>

#include <cstring>
#include <set>

namespace SpeechEnhancement {

using namespace DeepFilterNet3Blocks;

MLXDeepFilterNet3Error MLXDeepFilterNet3Error::missingWeight(const std::string& name) {
    return MLXDeepFilterNet3Error(Kind::missingWeight, name, {},
                                  "MLX DeepFilterNet3 weight missing: " + name);
}

// The shape recorded here is the one found in the checkpoint, not the one the table asked for.
MLXDeepFilterNet3Error MLXDeepFilterNet3Error::badShape(const std::string& name,
                                                        const std::vector<std::int64_t>& shape) {
    return MLXDeepFilterNet3Error(Kind::badShape, name, shape,
                                  "MLX DeepFilterNet3 weight " + name + " has unexpected shape " +
                                      MLXCommon::shapeDescription(shape));
}

MLXDeepFilterNet3Error MLXDeepFilterNet3Error::unexpectedWeight(const std::string& name) {
    return MLXDeepFilterNet3Error(Kind::unexpectedWeight, name, {},
                                  "MLX DeepFilterNet3 weight not used: " + name);
}

MLXDeepFilterNet3Error MLXDeepFilterNet3Error::unsupportedType(const std::string& name,
                                                               const std::string& type) {
    return MLXDeepFilterNet3Error(
        Kind::unsupportedType, name, {},
        "MLX DeepFilterNet3 weight " + name + " has unsupported element type " + type);
}

// Tensors are reference counted, so the ones stored here stay alive after the Checked object that
// made them is gone. A tensor left undefined means the layer has no such part, as with linearOut
// of dfGru.
struct MLXDeepFilterNet3Network::Layers {
    InputConv erbConv0;
    SepConv erbConv1, erbConv2, erbConv3;
    InputConv dfConv0;
    SepConv dfConv1;
    at::Tensor dfFcEmb;
    SqueezedGRU encEmbGru;
    SqueezedGRU erbDecEmbGru;
    Pathway conv3p;
    SepConv convt3;
    Pathway conv2p;
    SepConvT convt2;
    Pathway conv1p;
    SepConvT convt1;
    Pathway conv0p;
    at::Tensor conv0OutW, conv0OutBias;
    at::Tensor dfConvpConv, dfConvpPw, dfConvpPwBias;
    SqueezedGRU dfGru;
    at::Tensor dfSkip;
    at::Tensor dfOut;
    std::int64_t bytes = 0;
};

namespace {

// The checked checkpoint: every tensor of the table, as float32 copies (none
// views the file's mapping).
class Checked {
  public:
    // Checks in a fixed order: missing names first, then element type and shape tensor by tensor
    // in table order, and names outside the table last. A checkpoint for another configuration is
    // therefore reported by its first missing name, even if its shapes differ too.
    Checked(const std::map<std::string, at::Tensor>& weights, const DeepFilterNet3Config& config) {
        const std::vector<DeepFilterNet3WeightSpec> table = deepFilterNet3Weights(config);
        for (const DeepFilterNet3WeightSpec& spec : table)
            if (!weights.contains(spec.name))
                throw MLXDeepFilterNet3Error::missingWeight(spec.name);
        std::set<std::string> used;
        for (const DeepFilterNet3WeightSpec& spec : table) {
            const at::Tensor& tensor = weights.at(spec.name);
            const at::ScalarType type = tensor.scalar_type();
            if (type != at::kFloat && type != at::kHalf && type != at::kBFloat16)
                throw MLXDeepFilterNet3Error::unsupportedType(spec.name, at::toString(type));
            if (tensor.sizes().vec() != spec.shape)
                throw MLXDeepFilterNet3Error::badShape(spec.name, tensor.sizes().vec());
            // The last argument forces a copy even when the tensor is float32 already; without it,
            // `to` would return the same storage and the network would depend on the caller's
            // memory.
            tensors_[spec.name] = tensor.to(at::kFloat, false, true).contiguous();
            used.insert(spec.name);
        }
        for (const auto& [name, tensor] : weights)
            if (!used.contains(name)) throw MLXDeepFilterNet3Error::unexpectedWeight(name);
    }

    // A name outside the table makes `at` throw std::out_of_range, so a layer added to the
    // constructor needs its tensors in deepFilterNet3Weights as well.
    const at::Tensor& operator[](const std::string& name) const { return tensors_.at(name); }

    SepConv sep(const std::string& prefix, std::int64_t fstride) const {
        return {convWeight((*this)[prefix + ".dw.weight"]),
                convWeight((*this)[prefix + ".pw.weight"]), (*this)[prefix + ".pw.bias"], fstride};
    }
    SepConvT sepT(const std::string& prefix) const {
        return {flippedConvWeight((*this)[prefix + ".dwt.weight"]),
                convWeight((*this)[prefix + ".pw.weight"]), (*this)[prefix + ".pw.bias"]};
    }
    Pathway path(const std::string& prefix) const {
        return {(*this)[prefix + ".dw.weight"].reshape({-1}), (*this)[prefix + ".dw.bias"]};
    }
    // Without `output` the closing linear weight stays undefined and is not looked up, since the
    // table of such a block need not list it. The last value of each layer is its hidden size,
    // taken from the second dimension of Wh.
    SqueezedGRU gru(const std::string& block, std::int64_t layers, bool output) const {
        SqueezedGRU result;
        result.linearIn = (*this)[block + ".linear_in.weight"];
        for (std::int64_t i = 0; i < layers; ++i) {
            const std::string prefix = deepFilterNet3GruPrefix(block, layers, i);
            const at::Tensor& wh = (*this)[prefix + ".Wh"];
            result.layers.push_back({(*this)[prefix + ".Wx"], wh, (*this)[prefix + ".b"],
                                     (*this)[prefix + ".bhn"], wh.size(1)});
        }
        if (output) result.linearOut = (*this)[block + ".linear_out.weight"];
        return result;
    }

    std::int64_t bytes() const {
        std::int64_t total = 0;
        // Four bytes per element because tensors_ holds float32, so a half-precision checkpoint
        // counts double its size on disk.
        for (const auto& [name, tensor] : tensors_) total += tensor.numel() * 4;
        return total;
    }

  private:
    std::map<std::string, at::Tensor> tensors_;
};

// [1, C, T, F] -> [T, F * C], the channels-last flattening the linear layers read.
at::Tensor channelsLastRows(const at::Tensor& x) {
    // Channels vary fastest within a row: with C = 2 and F = 3 a row reads f0c0, f0c1, f1c0, f1c1,
    // f2c0, f2c1. The linear weights depend on this order, and unflatten has to undo exactly the
    // same one.
    return x[0].permute({1, 2, 0}).reshape({x.size(2), -1});
}

// [T, F * C] -> [1, C, T, F].
at::Tensor unflatten(const at::Tensor& x, std::int64_t bins, std::int64_t channels) {
    return x.reshape({1, x.size(0), bins, channels}).permute({0, 3, 1, 2});
}

// Frame t sees the features of frame t + lookahead; the last frames see zeros.
at::Tensor shiftAhead(const at::Tensor& x, std::int64_t lookahead) {
    const std::int64_t frames = x.size(2);
    if (lookahead <= 0 || lookahead >= frames) return x;
    // The frame count is unchanged: with 5 frames and a lookahead of 2, frames 2, 3 and 4 move to
    // the front and two zero frames follow.
    return at::cat({x.slice(2, lookahead), at::zeros({1, x.size(1), lookahead, x.size(3)})}, 2);
}

}  // namespace

MLXDeepFilterNet3Network::MLXDeepFilterNet3Network(const std::map<std::string, at::Tensor>& weights,
                                                   const DeepFilterNet3Config& config)
    : layers_(std::make_unique<Layers>()), config_(config) {
    platform::precondition(config.encGruLayers >= 1,
                           "MLXDeepFilterNet3Network: the encoder needs a recurrent layer");
    const Checked w(weights, config);
    Layers& l = *layers_;
    // The empty braces leave the pointwise weight and bias undefined: this convolution is a single
    // stage with its own bias. dfConv0 below is the reverse, with no bias on the first stage and
    // one on the pointwise stage.
    l.erbConv0 = {
        convWeight(w["enc.erb_conv0.conv.weight"]), w["enc.erb_conv0.conv.bias"], {}, {}, 1};
    l.erbConv1 = w.sep("enc.erb_conv1", 2);
    l.erbConv2 = w.sep("enc.erb_conv2", 2);
    l.erbConv3 = w.sep("enc.erb_conv3", 1);
    l.dfConv0 = {convWeight(w["enc.df_conv0.conv.weight"]),
                 {},
                 convWeight(w["enc.df_conv0.pw.weight"]),
                 w["enc.df_conv0.pw.bias"],
                 2};
    l.dfConv1 = w.sep("enc.df_conv1", 2);
    l.dfFcEmb = w["enc.df_fc_emb.weight"];
    l.encEmbGru = w.gru("enc.emb_gru", config.encGruLayers, true);
    l.erbDecEmbGru = w.gru("erb_dec.emb_gru", config.erbDecGruLayers, true);
    l.conv3p = w.path("erb_dec.conv3p");
    l.convt3 = w.sep("erb_dec.convt3", 1);
    l.conv2p = w.path("erb_dec.conv2p");
    l.convt2 = w.sepT("erb_dec.convt2");
    l.conv1p = w.path("erb_dec.conv1p");
    l.convt1 = w.sepT("erb_dec.convt1");
    l.conv0p = w.path("erb_dec.conv0p");
    l.conv0OutW = convWeight(w["erb_dec.conv0_out.conv.weight"]);
    l.conv0OutBias = w["erb_dec.conv0_out.conv.bias"];
    l.dfConvpConv = convWeight(w["df_dec.df_convp.conv.weight"]);
    l.dfConvpPw = convWeight(w["df_dec.df_convp.pw.weight"]);
    l.dfConvpPwBias = w["df_dec.df_convp.pw.bias"];
    // This block has no closing projection; predict adds the dfSkip branch to the raw recurrent
    // output, so dfSkip must produce the hidden size of the last layer.
    l.dfGru = w.gru("df_dec.df_gru", config.dfGruLayers, false);
    l.dfSkip = w["df_dec.df_skip.weight"];
    l.dfOut = w["df_dec.df_out.weight"];
    l.bytes = w.bytes();
}

// Defined here because the unique_ptr can only destroy Layers where that type is complete, and the
// header merely declares it.
MLXDeepFilterNet3Network::~MLXDeepFilterNet3Network() = default;

std::int64_t MLXDeepFilterNet3Network::parameterBytes() const {
    return layers_->bytes;
}

DeepFilterNet3Output MLXDeepFilterNet3Network::predict(const std::vector<float>& erbFeats,
                                                       const std::vector<float>& specReal,
                                                       const std::vector<float>& specImag,
                                                       std::int64_t numFrames) const {
    const std::int64_t frames = numFrames;
    const std::int64_t bands = config_.erbBands;
    const std::int64_t bins = config_.dfBins;
    const std::int64_t order = config_.dfOrder;
    const auto count = [](const std::vector<float>& v) {
        return static_cast<std::int64_t>(v.size());
    };
    platform::precondition(frames >= 0 && count(erbFeats) == frames * bands &&
                               count(specReal) == frames * bins && count(specImag) == frames * bins,
                           "MLXDeepFilterNet3Network: inputs do not hold numFrames frames");
    // Leaves before any tensor is made, so the code below can count on at least one frame.
    if (frames == 0) return {};

    c10::InferenceMode inference;
    const Layers& l = *layers_;
    const auto tensorOf = [&](const std::vector<float>& v, std::int64_t width) {
        // from_blob neither copies nor owns the data; the tensors borrow the caller's vectors for
        // the length of this call. The const_cast only satisfies its signature.
        return at::from_blob(const_cast<float*>(v.data()), {frames, width}, at::kFloat);
    };
    const std::int64_t lookahead = config_.convLookahead;
    const at::Tensor erb =
        shiftAhead(tensorOf(erbFeats, bands).view({1, 1, frames, bands}), lookahead);
    // Real and imaginary parts become the two channels of a [1, 2, T, D] tensor. It is shifted by
    // the same lookahead as the ERB input, so that row t of both encoders describes the same
    // moment when they are added.
    const at::Tensor spec = shiftAhead(
        at::stack({tensorOf(specReal, bins), tensorOf(specImag, bins)}, 0).unsqueeze(0), lookahead);

    const at::Tensor e0 = inputConv(erb, l.erbConv0);
    const at::Tensor e1 = sepConv(e0, l.erbConv1);
    const at::Tensor e2 = sepConv(e1, l.erbConv2);
    const at::Tensor e3 = sepConv(e2, l.erbConv3);
    const at::Tensor c0 = inputConv(spec, l.dfConv0);
    const at::Tensor c1 = sepConv(c0, l.dfConv1);

    const at::Tensor cemb = at::relu(groupedLinear(channelsLastRows(c1), l.dfFcEmb));
    // The sum needs rows of equal width, so dfFcEmb has to map the flattened c1 to the F * C of
    // e3.
    const at::Tensor emb = squeezedGru(channelsLastRows(e3) + cemb, l.encEmbGru);

    const at::Tensor d = unflatten(squeezedGru(emb, l.erbDecEmbGru), e3.size(3), e3.size(1));
    // Walks back up the encoder, adding e3, e2, e1 and e0 in turn. Each step must return the
    // channels and width of the next encoder output, which is why the two stride-2 steps, erbConv2
    // and erbConv1, are answered by the transposed convt2 and convt1.
    const at::Tensor d3 = sepConv(pathway(e3, l.conv3p) + d, l.convt3);
    const at::Tensor d2 = sepConvT(pathway(e2, l.conv2p) + d3, l.convt2);
    const at::Tensor d1 = sepConvT(pathway(e1, l.conv1p) + d2, l.convt1);
    const at::Tensor x = pathway(e0, l.conv0p) + d1;
    // One zero bin is added on each side of the frequency axis so that the kernel can reach the
    // edge bands. The sigmoid keeps each gain between 0 and 1, and the contiguous layout is needed
    // by the memcpy below.
    const at::Tensor mask =
        at::sigmoid(convolve(at::constant_pad_nd(x, {1, 1}), l.conv0OutW, l.conv0OutBias))
            .contiguous();  // [1, 1, T, E]

    const at::Tensor c = squeezedGru(emb, l.dfGru) + groupedLinear(emb, l.dfSkip);
    // Zero frames go only in front, so the convolution looks at the past and still returns T
    // frames: a time kernel of 5 gets 4 frames of padding, and T + 4 - 4 = T.
    const std::int64_t pastFrames = l.dfConvpConv.size(2) - 1;
    at::Tensor p =
        convolve(at::constant_pad_nd(c0, {0, 0, pastFrames, 0}), l.dfConvpConv, at::Tensor(), 2);
    p = at::relu(convolve(p, l.dfConvpPw, l.dfConvpPwBias));  // [1, 2O, T, D]
    // Both terms are [T, D, 2O] when added; only the recurrent one is bounded by tanh. The last
    // axis then splits into (tap, part) pairs, so channel 7 becomes tap 3, imaginary part. The
    // permutation puts taps first, and contiguous() makes memory follow that order before it is
    // copied out.
    const at::Tensor coefs = (at::tanh(groupedLinear(c, l.dfOut)).view({frames, bins, 2 * order}) +
                              p[0].permute({1, 2, 0}))
                                 .view({frames, bins, order, 2})
                                 .permute({2, 0, 1, 3})
                                 .contiguous();

    DeepFilterNet3Output out;
    out.erbMask.resize(static_cast<std::size_t>(frames * bands));
    std::memcpy(out.erbMask.data(), mask.data_ptr<float>(), out.erbMask.size() * sizeof(float));
    out.coefs.resize(static_cast<std::size_t>(coefs.numel()));
    std::memcpy(out.coefs.data(), coefs.data_ptr<float>(), out.coefs.size() * sizeof(float));
    return out;
}

}  // namespace SpeechEnhancement
