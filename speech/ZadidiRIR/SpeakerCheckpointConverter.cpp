/*
 * Rewrites two PyTorch checkpoints and two NumPy archives as three weight files and a config.json
 * in one target folder. convert() drives the work: it checks the request and hashes its files,
 * then has segmentationWeights(), embeddingWeights() and pldaWeights() build their tensors in
 * memory, and opens the target folder only once all three have succeeded. Both network builders
 * read through Names, which hides whether the source's names carry the framework prefix, and end
 * in checkAgainst(), which compares the result with a newly built network. The manifest is
 * committed last, after the weights and the config.
 */
#include "ZadidiRIR/SpeakerCheckpointConverter.h"

#include "MLXCommon/ConversionError.h"
#include "MLXCommon/ConvertedFolder.h"
#include "MLXCommon/NumpyArchive.h"
#include "MLXCommon/PyTorchCheckpoint.h"
#include "MLXCommon/SafeTensorsWriter.h"
#include "ZadidiRIR/Community1BundleManifest.h"
#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"

#include "Error/Error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace ZadidiRIR::SpeakerCheckpointConverter {

namespace fs = std::filesystem;
using MLXCommon::ConversionError;
using MLXCommon::TensorRecord;

namespace {

// The sinc filterbank's fixed settings: its lowest cut-off, narrowest band
// and the rate its frequencies are in.
constexpr double sincMinimumLowHz = 50;
constexpr double sincMinimumBandHz = 50;
constexpr double sincSampleRate = 16000;

constexpr const char* frameworkPrefix = "state_dict.";
constexpr const char* embeddingPrefix = "resnet.";

// What the training framework records beside the weights: the task's
// settings and its two enums, never needed here.
const std::vector<MLXCommon::PickledClass>& checkpointClasses() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const std::vector<MLXCommon::PickledClass> classes{
        {"pyannote.audio.core.task", "Specifications"},
        {"pyannote.audio.core.task", "Problem"},
        {"pyannote.audio.core.task", "Resolution"},
    };
    return classes;
}

// Text for error messages: {60, 5, 80} gives "[60, 5, 80]", and a scalar's empty shape gives "[]".
std::string shapeText(at::IntArrayRef shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i)
        text += (i == 0 ? "" : ", ") + std::to_string(shape[i]);
    return text + "]";
}

// The source's tensors by the names the publisher's network gives them.
class Names {
  public:
    // One record that starts with the framework prefix is enough for the prefix to be put before
    // every later lookup. The map points into the source's records and source_ is a reference, so
    // the source must outlive this object.
    Names(const MLXCommon::TensorSource& source, std::string file, const std::string& inner)
        : source_(source), file_(std::move(file)) {
        bool framed = false;
        for (const TensorRecord& record : source.records()) {
            records_.emplace(record.name, &record);
            framed = framed || record.name.starts_with(frameworkPrefix);
        }
        // The framework's part comes first, then the network's own: with both, "conv1.weight" is
        // looked up as "state_dict.resnet.conv1.weight".
        prefix_ = (framed ? std::string(frameworkPrefix) : std::string()) + inner;
    }

    bool holds(const std::string& name) const { return records_.count(prefix_ + name) != 0; }

    // A float tensor of the given rank, as float32.
    at::Tensor take(const std::string& name, std::size_t rank) const {
        const std::string full = prefix_ + name;
        const auto found = records_.find(full);
        if (found == records_.end()) throw ConversionError::missingTensor(full, file_);
        const TensorRecord& record = *found->second;
        // The four floating types are accepted because each is converted to float32 below; an
        // integer tensor under the expected name is refused, not converted.
        if (record.dtype != at::kFloat && record.dtype != at::kHalf &&
            record.dtype != at::kBFloat16 && record.dtype != at::kDouble)
            throw ConversionError::unsupportedTensor(full, "is not a float tensor");
        if (record.shape.size() != rank)
            throw ConversionError::unsupportedTensor(
                full,
                "has shape " + shapeText(record.shape) + ", not of rank " + std::to_string(rank));
        // Rank and type were checked on the record alone, so the tensor's data is read only once
        // it is known to be usable.
        return source_.read(full).to(at::kFloat).contiguous();
    }

    // A vector of `size` values.
    at::Tensor vector(const std::string& name, std::int64_t size) const {
        // The exact length is checked here because a one-value tensor would otherwise broadcast
        // silently in later arithmetic, such as the sum of two biases.
        at::Tensor values = take(name, 1);
        if (values.size(0) != size)
            throw ConversionError::unsupportedTensor(
                prefix_ + name,
                "has " + std::to_string(values.size(0)) + " values, not " + std::to_string(size));
        return values;
    }

  private:
    const MLXCommon::TensorSource& source_;
    std::string file_;
    std::string prefix_;
    std::map<std::string, const TensorRecord*> records_;
};

// Every tensor at the shape the network built at these sizes holds, and
// every one of its parameters given: the loader then cannot refuse the file.
void checkAgainst(const MLXCommon::Module& network, const NamedTensors& tensors) {
    // Undefined parameters are left out of the map, so such an optional slot is not demanded from
    // the checkpoint, and a tensor offered for it is refused as unknown.
    std::map<std::string, at::Tensor> parameters;
    for (auto& [name, tensor] : network.namedParameters())
        if (tensor.defined()) parameters.emplace(name, tensor);
    std::set<std::string> given;
    for (const auto& [name, tensor] : tensors) {
        const auto found = parameters.find(name);
        // The failed insert catches a name given twice. Without it a repeated tensor would pass
        // the shape check and be written twice.
        if (found == parameters.end() || !given.insert(name).second)
            throw ConversionError::unsupportedTensor(name, "is not a tensor of the network");
        if (found->second.sizes() != tensor.sizes())
            throw ConversionError::unsupportedTensor(
                name, "has shape " + shapeText(tensor.sizes()) + ", the network takes " +
                          shapeText(found->second.sizes()));
    }
    // The loop above proves that what is given fits; this one proves that nothing is lacking. Both
    // are needed, since a short list of correct tensors passes the first.
    for (const auto& [name, tensor] : parameters)
        if (given.count(name) == 0)
            throw ConversionError::unsupportedTensor(name, "is not made from the checkpoint");
}

// The band-pass kernels [2F, 2H + 1] of the learned cut-offs: F even
// (cosine) filters, then F odd (sine) ones, each scaled by its band's width.
at::Tensor sincKernels(const Names& names) {
    const at::Tensor lowHz = names.take("sincnet.conv1d.0.filterbank.low_hz_", 2);
    const at::Tensor bandHz = names.take("sincnet.conv1d.0.filterbank.band_hz_", 2);
    const at::Tensor window = names.take("sincnet.conv1d.0.filterbank.window_", 1);
    const at::Tensor n = names.take("sincnet.conv1d.0.filterbank.n_", 2);
    // The products below need cut-offs of shape [F, 1] and taps of shape [1, H] to give [F, H].
    // The window must have H values too, or a single value would broadcast across the taps
    // unnoticed.
    if (lowHz.size(1) != 1 || bandHz.sizes() != lowHz.sizes() || n.size(0) != 1 ||
        n.size(1) != window.size(0))
        throw ConversionError::unsupportedTensor("sincnet.conv1d.0.filterbank",
                                                 "has cut-offs and taps of unmatched shapes");
    // The learned values may be negative, so their magnitude is added to the minimum. A stored low
    // of -30 and band of 100 give low = 50 + 30 = 80 and high = 80 + 50 + 100 = 230, a width of
    // 150. The clamp stops the upper edge at 8000, half the sample rate.
    const at::Tensor low = sincMinimumLowHz + lowHz.abs();
    const at::Tensor high =
        at::clamp(low + sincMinimumBandHz + bandHz.abs(), sincMinimumLowHz, sincSampleRate / 2);
    const at::Tensor width = (high - low);  // [F, 1]
    const at::Tensor phaseLow = low.matmul(n);
    const at::Tensor phaseHigh = high.matmul(n);
    const at::Tensor halfTaps = n / 2;
    // Only the left half of each kernel is computed, as the difference of two sines (or cosines)
    // over n / 2. The centre tap is not among these, as n = 0 there would divide zero by zero.
    const at::Tensor evenLeft = (phaseHigh.sin() - phaseLow.sin()) / halfTaps * window;
    const at::Tensor oddLeft = (phaseLow.cos() - phaseHigh.cos()) / halfTaps * window;
    // The centre is the limit of the sine formula as n goes to 0, 2 * (high - low). The right half
    // mirrors the left, so H = 2 gives [a, b, c, b, a].
    const at::Tensor even = at::cat({evenLeft, 2 * width, evenLeft.flip({1})}, 1);
    // The sine filters are antisymmetric: the centre is zero and the mirrored half changes sign,
    // [a, b, 0, -b, -a].
    const at::Tensor odd = at::cat({oddLeft, at::zeros_like(width), -oddLeft.flip({1})}, 1);
    // Dividing by 2 * width makes the centre tap of each even filter 1, whatever its band. The
    // even block has to stay before the odd one, since the next layer's weights are tied to the
    // channel order.
    return at::cat({even / (2 * width), odd / (2 * width)}, 0);
}

// PyTorch stores a 1-d kernel as [out, in, k], so [60, 80, 5] becomes [60, 5, 80]. The permutation
// alone only changes strides; contiguous() moves the values into the new order.
at::Tensor conv1dKernel(const Names& names, const std::string& name) {
    return names.take(name, 3).permute({0, 2, 1}).contiguous();  // [out, k, in]
}

at::Tensor convolutionLayout(const at::Tensor& weight) {
    return weight.permute({0, 2, 3, 1}).contiguous();  // [out, kH, kW, in]
}

// The convolution `conv` followed by the batch normalisation `norm`.
void addFolded(NamedTensors& out, const Names& names, const std::string& conv,
               const std::string& norm, const std::string& target) {
    // The output channel count is read from the kernel and then demanded of all four normalisation
    // vectors, so a normalisation that belongs to another layer fails here with its own name in
    // the error.
    const at::Tensor weight = names.take(conv + ".weight", 4);
    const std::int64_t channels = weight.size(0);
    const FoldedConvolution folded = foldBatchNorm(weight, names.vector(norm + ".weight", channels),
                                                   names.vector(norm + ".bias", channels),
                                                   names.vector(norm + ".running_mean", channels),
                                                   names.vector(norm + ".running_var", channels));
    out.emplace_back(target + ".weight", convolutionLayout(folded.weight));
    out.emplace_back(target + ".bias", folded.bias);
}

// The bundle's manifest. "source_revision" names the embedding network's
// weights, which voiceprints are tied to: the publisher's commit when the
// request knows it, else the embedding checkpoint's own hash, so that other
// weights never pass for these.
std::string configText(const std::string& sourceRevision) {
    // The ordered JSON type keeps the keys as written here; the default one would sort them by
    // name.
    nlohmann::ordered_json json = {
        {"model_type", "pyannote-community-1-coreml"},
        {"sample_rate", 16000},
        {"source_revision", sourceRevision},
        {"segmentation",
         {{"model", "segmentation.mlmodelc"},
          {"input_name", "waveform"},
          {"output_name", "log_probabilities"}}},
        {"embedding",
         {{"model", "embedding.mlmodelc"},
          {"waveform_input_name", "waveform"},
          {"weights_input_name", "weights"},
          {"output_name", "embedding"}}},
        {"plda", {{"dimension", Community1Config::pldaDimension}, {"weights", "plda.safetensors"}}},
    };
    return json.dump(2) + "\n";
}

// The plan and the appends walk the same list, so each tensor's data meets the entry that declares
// its name and shape. A stop request is seen between tensors, and then finish() is not reached.
void writeTensors(const fs::path& path, const NamedTensors& tensors, const std::stop_token& stop) {
    std::vector<MLXCommon::PlannedTensor> plan;
    for (const auto& [name, tensor] : tensors)
        plan.push_back({name, MLXCommon::SafeTensorsDType::F32, tensor.sizes().vec()});
    MLXCommon::SafeTensorsWriter writer(path, plan);
    for (const auto& [name, tensor] : tensors) {
        if (stop.stop_requested()) throw platform::CancellationError();
        writer.append(tensor.to(at::kFloat).contiguous());
    }
    writer.finish();
}

}  // namespace

// Batch normalisation computes gamma * (x - mean) / sqrt(variance + epsilon) + beta, which is
// linear in x once the statistics are fixed. With gamma 3, variance 4, mean 2 and beta 1, the
// scale is about 1.5, so the kernel is multiplied by 1.5 and the bias becomes 1 - 2 * 1.5 = -2.
FoldedConvolution foldBatchNorm(const at::Tensor& weight, const at::Tensor& gamma,
                                const at::Tensor& beta, const at::Tensor& mean,
                                const at::Tensor& variance, double epsilon) {
    const at::Tensor scale = gamma / at::sqrt(variance + epsilon);
    std::vector<std::int64_t> perChannel(static_cast<std::size_t>(weight.dim()), 1);
    // The scale is reshaped to [out, 1, 1, 1] for a 4-d kernel. Left as [out], it would broadcast
    // along the last axis, the kernel's width, instead of the output channels.
    perChannel[0] = -1;
    return {(weight * scale.reshape(perChannel)).contiguous(), (beta - mean * scale).contiguous()};
}

// Goes through the network from input to output and renames as it goes. Where only the rank is
// checked on reading, a wrong size is caught by checkAgainst() at the end.
NamedTensors segmentationWeights(const MLXCommon::TensorSource& source, const std::string& file,
                                 const Community1NetworkSizes& sizes) {
    const Names names(source, file, "");
    const SegmentationConfig& config = sizes.segmentation;
    NamedTensors out;
    out.emplace_back("sincnet.wav_norm.weight", names.vector("sincnet.wav_norm1d.weight", 1));
    out.emplace_back("sincnet.wav_norm.bias", names.vector("sincnet.wav_norm1d.bias", 1));
    const at::Tensor sinc = sincKernels(names);
    // The added last axis is the single input channel, which brings the computed kernels to the
    // same [out, k, in] layout that conv1dKernel() gives the other convolutions.
    out.emplace_back("sincnet.conv.0.weight", sinc.unsqueeze(-1).contiguous());
    // The filterbank has no bias; the convolution that takes its kernels does.
    out.emplace_back("sincnet.conv.0.bias", at::zeros({sinc.size(0)}, at::kFloat));
    // Starts at 1 because convolution 0 was made from the filterbank above; the normalisations
    // below start at 0, since the filterbank has one as well.
    for (std::size_t k = 1; k < config.sincnetFilters().size(); ++k) {
        const std::string from = "sincnet.conv1d." + std::to_string(k);
        const std::string to = "sincnet.conv." + std::to_string(k);
        const at::Tensor weight = conv1dKernel(names, from + ".weight");
        out.emplace_back(to + ".weight", weight);
        out.emplace_back(to + ".bias", names.vector(from + ".bias", weight.size(0)));
    }
    for (std::size_t k = 0; k < config.sincnetFilters().size(); ++k) {
        const std::string from = "sincnet.norm1d." + std::to_string(k);
        const std::string to = "sincnet.norm." + std::to_string(k);
        out.emplace_back(to + ".weight", names.take(from + ".weight", 1));
        out.emplace_back(to + ".bias", names.take(from + ".bias", 1));
    }
    // PyTorch keeps both directions in one LSTM and marks the backward tensors with a suffix:
    // "lstm.weight_ih_l0_reverse" becomes "lstm_bwd.layers.0.Wx".
    for (const auto& [direction, suffix] :
         {std::pair{"lstm_fwd", ""}, std::pair{"lstm_bwd", "_reverse"}}) {
        for (int k = 0; k < config.lstmNumLayers(); ++k) {
            const std::string layer = "_l" + std::to_string(k) + suffix;
            const std::string to = std::string(direction) + ".layers." + std::to_string(k);
            // The rows of the input matrix cover all gates together, so their number is also the
            // length both bias vectors must have before they are added.
            const at::Tensor input = names.take("lstm.weight_ih" + layer, 2);
            out.emplace_back(to + ".Wx", input);
            out.emplace_back(to + ".Wh", names.take("lstm.weight_hh" + layer, 2));
            // One bias per gate: the input's and the hidden state's add up.
            out.emplace_back(to + ".bias", names.vector("lstm.bias_ih" + layer, input.size(0)) +
                                               names.vector("lstm.bias_hh" + layer, input.size(0)));
        }
    }
    for (int k = 0; k < config.linearNumLayers(); ++k) {
        const std::string name = "linear." + std::to_string(k);
        out.emplace_back(name + ".weight", names.take(name + ".weight", 2));
        out.emplace_back(name + ".bias", names.take(name + ".bias", 1));
    }
    out.emplace_back("classifier.weight", names.take("classifier.weight", 2));
    out.emplace_back("classifier.bias", names.take("classifier.bias", 1));
    checkAgainst(SegmentationModel(config), out);
    return out;
}

// Each convolution is merged with its normalisation through addFolded(), so no normalisation
// tensor appears in the result. The network is built first because it also decides which blocks
// have a shortcut.
NamedTensors embeddingWeights(const MLXCommon::TensorSource& source, const std::string& file,
                              const Community1NetworkSizes& sizes) {
    const Names names(source, file, embeddingPrefix);
    const WeSpeakerNetwork network(sizes.embeddingChannels);
    std::set<std::string> parameters;
    for (const auto& [name, tensor] : network.namedParameters()) parameters.insert(name);
    NamedTensors out;
    addFolded(out, names, "conv1", "bn1", "conv1");
    // Residual blocks in each of the four stages, 16 in all. The source counts stages from 1 and
    // blocks from 0, so the first block is "layer1.0".
    const int blocks[] = {3, 4, 6, 3};
    for (int stage = 0; stage < 4; ++stage) {
        for (int b = 0; b < blocks[stage]; ++b) {
            const std::string block = "layer" + std::to_string(stage + 1) + "." + std::to_string(b);
            addFolded(out, names, block + ".conv1", block + ".bn1", block + ".conv1");
            addFolded(out, names, block + ".conv2", block + ".bn2", block + ".conv2");
            // A block has a projection on its shortcut only where the network has a parameter for
            // it; asking the source for the others would fail as a missing tensor. In the source
            // the projection is a pair, 0 the convolution and 1 its normalisation.
            if (parameters.count(block + ".shortcut.weight") != 0)
                addFolded(out, names, block + ".shortcut.0", block + ".shortcut.1",
                          block + ".shortcut");
        }
    }
    out.emplace_back("embedding.weight", names.take("seg_1.weight", 2));
    out.emplace_back("embedding.bias", names.take("seg_1.bias", 1));
    checkAgainst(network, out);
    return out;
}

// Checks six tensors from the two archives and replaces "tr" and "psi" by a basis and its
// eigenvalues, solved in double precision. The other four are only converted to float32.
NamedTensors pldaWeights(const MLXCommon::TensorSource& transform,
                         const MLXCommon::TensorSource& plda) {
    constexpr std::int64_t e = Community1Config::embeddingDimension;
    constexpr std::int64_t p = Community1Config::pldaDimension;
    const auto take = [](const MLXCommon::TensorSource& source, const std::string& name,
                         std::vector<std::int64_t> shape) {
        const auto& records = source.records();
        const auto found = std::find_if(records.begin(), records.end(),
                                        [&](const TensorRecord& r) { return r.name == name; });
        if (found == records.end()) throw ConversionError::missingTensor(name, "the PLDA");
        if (found->shape != shape)
            throw ConversionError::unsupportedTensor(
                name, "has shape " + shapeText(found->shape) + ", not " + shapeText(shape));
        // The inversions below lose accuracy, so they run on doubles. Non-finite input is refused
        // here, where the tensor at fault can still be named; after the algebra the error could
        // only point at "tr".
        const at::Tensor values = source.read(name).to(at::kDouble);
        if (!at::isfinite(values).all().item<bool>())
            throw ConversionError::unsupportedTensor(name, "holds values that are not finite");
        return values;
    };
    const at::Tensor mean1 = take(transform, "mean1", {e});
    const at::Tensor mean2 = take(transform, "mean2", {p});
    const at::Tensor lda = take(transform, "lda", {e, p});
    const at::Tensor mu = take(plda, "mu", {p});
    const at::Tensor tr = take(plda, "tr", {p, p});
    const at::Tensor psi = take(plda, "psi", {p});

    // Within- and between-speaker covariances, then the basis that
    // whitens the first and diagonalises the second (B v = phi W v), by
    // falling phi.
    at::Tensor phi;
    at::Tensor basis;
    try {
        // W is the inverse of tr^T tr. For B, dividing tr^T by psi as a row scales column j by 1 /
        // psi[j], which gives the inverse of tr^T diag(1 / psi) tr without building the diagonal
        // matrix.
        const at::Tensor within = at::linalg_inv(tr.t().matmul(tr));
        const at::Tensor between = at::linalg_inv((tr.t() / psi.unsqueeze(0)).matmul(tr));
        // With W = L L^T, the generalised problem becomes an ordinary symmetric one on L^-1 B
        // L^-T, which has the same eigenvalues phi.
        const at::Tensor lower = at::linalg_cholesky(within);
        const at::Tensor inverse = at::linalg_inv(lower);
        at::Tensor reduced = inverse.matmul(between).matmul(inverse.t());
        // Rounding leaves the product slightly asymmetric, while the eigensolver reads only one
        // triangle; averaging with the transpose uses both halves.
        reduced = (reduced + reduced.t()) / 2;
        auto [values, vectors] = at::linalg_eigh(reduced);
        // The solver returns eigenvalues in rising order, so [0.2, 1, 3] is turned into [3, 1,
        // 0.2].
        phi = values.flip({0});
        // L^-T maps the eigenvectors back, as columns; the transpose makes them rows, and the flip
        // puts them in the same order as phi. Flipping one without the other would pair each
        // direction with the wrong eigenvalue.
        basis = inverse.t().matmul(vectors).t().flip({0});
    } catch (const c10::Error&) {
        // A singular matrix or a failed Cholesky factorisation surfaces as a library exception; it
        // is turned into the converter's own error type, which callers are told to expect.
        throw ConversionError::unsupportedTensor("tr",
                                                 "does not give positive-definite "
                                                 "speaker covariances");
    }
    // Overflow or a division by zero can yield infinities or NaN without an exception, so the
    // results are tested as well.
    if (!at::isfinite(basis).all().item<bool>() || !at::isfinite(phi).all().item<bool>())
        throw ConversionError::unsupportedTensor("tr", "does not give a finite PLDA transform");
    return {{"xvector.mean1", mean1.to(at::kFloat)},  {"xvector.mean2", mean2.to(at::kFloat)},
            {"xvector.lda", lda.to(at::kFloat)},      {"plda.mean", mu.to(at::kFloat)},
            {"plda.transform", basis.to(at::kFloat)}, {"plda.phi", phi.to(at::kFloat)}};
}

// The order matters: cheap checks of the request, then hashing, then the conversion in memory,
// then writing. Bad input is thus found before the target is touched.
void convert(const AudioCommon::CheckpointConversion& request,
             const AudioCommon::ConversionProgress& report, std::stop_token stop,
             const Community1NetworkSizes& sizes) {
    if (request.kind != AudioCommon::CheckpointKind::speakers)
        throw ConversionError::unsupportedTensor("model", "is not the speaker networks");
    for (const char* name :
         {segmentationCheckpoint, embeddingCheckpoint, transformArchive, pldaArchive}) {
        const bool listed = std::any_of(request.files.begin(), request.files.end(),
                                        [&](const auto& file) { return file.path == name; });
        if (!listed) throw ConversionError::missingFile(name);
    }
    const std::uint64_t total = MLXCommon::sourceBytes(request);
    // Hashing reads every byte; the conversion is reported as one more pass.
    std::uint64_t done = 0;
    double reported = 0;
    // The total is doubled because hashing fills the first half and writing the second. For 300
    // source bytes, hashing ends at 300 / 600 = 0.5 and each of the three outputs adds 100, giving
    // 0.67, 0.83 and 1. The max() avoids dividing by zero for an empty source.
    const auto advanced = [&](std::uint64_t bytes) {
        done += bytes;
        const double fraction =
            std::min(1.0, static_cast<double>(done) /
                              static_cast<double>(2 * std::max<std::uint64_t>(total, 1)));
        // Steps below half a percent are held back, so a large file hashed in small pieces does
        // not flood the caller.
        if (report && fraction - reported >= 0.005) {
            reported = fraction;
            report(fraction);
        }
    };

    AudioCommon::ConversionManifest manifest =
        MLXCommon::checkedManifest(request, version, 0, advanced, stop);

    const auto stopped = [&] {
        if (stop.stop_requested()) throw platform::CancellationError();
    };
    // The temporary checkpoint lives until this whole statement ends, so the references Names
    // holds into it are valid throughout the call.
    const NamedTensors segmentation = segmentationWeights(
        MLXCommon::PyTorchCheckpoint(request.source / segmentationCheckpoint, checkpointClasses()),
        segmentationCheckpoint, sizes);
    stopped();
    const NamedTensors embedding = embeddingWeights(
        MLXCommon::PyTorchCheckpoint(request.source / embeddingCheckpoint, checkpointClasses()),
        embeddingCheckpoint, sizes);
    stopped();
    const NamedTensors plda =
        pldaWeights(MLXCommon::NumpyArchive(request.source / transformArchive),
                    MLXCommon::NumpyArchive(request.source / pldaArchive));
    stopped();

    MLXCommon::ConvertedFolder folder(request.target);
    const auto& files = Community1BundleManifest::bundleFiles();
    // The files are picked by position: 0 is the config, 1 the PLDA, 2 the segmentation and 3 the
    // embedding. A change of order in bundleFiles() would put weights under the wrong name.
    const std::vector<std::pair<std::string, const NamedTensors*>> outputs{
        {files[1], &plda}, {files[2], &segmentation}, {files[3], &embedding}};
    for (const auto& [name, tensors] : outputs) {
        std::error_code error;
        fs::create_directories((folder.path() / name).parent_path(), error);
        if (error) throw ConversionError::notWritten(name + ": " + error.message());
        writeTensors(folder.path() / name, *tensors, stop);
        folder.sync(name);
        // Integer division drops a remainder: 301 bytes count as 3 * 100, so the fraction can stop
        // just short of 1. The closing report supplies the exact end.
        advanced(total / outputs.size());
    }
    std::string sourceRevision = request.revision.value_or("");
    // A revision that is present but empty counts as unknown too, and the hash is then taken from
    // the manifest, so this must come before the manifest is moved away.
    if (sourceRevision.empty())
        for (const auto& file : manifest.sourceFiles)
            if (file.path == embeddingCheckpoint) sourceRevision = file.sha256;
    folder.write(files[0], configText(sourceRevision));
    // The last point at which a stop request is honoured here; after it the folder is committed.
    stopped();
    folder.commit(std::move(manifest));
    if (report) report(1.0);
}

}  // namespace ZadidiRIR::SpeakerCheckpointConverter
