/*
 * Converts a PyTorch checkpoint of the noise suppressor into the folder of weights and auxiliary
 * arrays for this network. convert picks the configuration and the single best checkpoint from the
 * request, and readConfig refuses settings the network cannot run. Checkpoint then looks up and
 * checks the source tensors, and Mapping renames, permutes and folds them. auxiliaryData gathers
 * the filter banks and computes the window and starting states, which npzBytes packs into an
 * archive. The target folder is opened only once all of this has succeeded, and committing it
 * comes last.
 */
#include "SpeechEnhancement/DeepFilterNet3CheckpointConverter.h"

#include "Error/Error.h"
#include "MLXCommon/ConversionError.h"
#include "MLXCommon/ConvertedFolder.h"
#include "MLXCommon/PyTorchCheckpoint.h"
#include "SpeechEnhancement/DeepFilterNet3Weights.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

namespace SpeechEnhancement::DeepFilterNet3CheckpointConverter {

namespace fs = std::filesystem;
using MLXCommon::ConversionError;

namespace {

// PyTorch's default for the batch normalisations the release uses.
constexpr double batchNormEpsilon = 1e-5;
constexpr const char* weightsFile = "model.safetensors";
constexpr const char* auxiliaryFile = "auxiliary.npz";

// Carriage returns count as blanks, so files with Windows line ends parse the same. Text made only
// of blanks gives an empty string.
std::string trimmed(std::string_view text) {
    const auto begin = text.find_first_not_of(" \t\r");
    if (begin == std::string_view::npos) return {};
    const auto end = text.find_last_not_of(" \t\r");
    return std::string(text.substr(begin, end - begin + 1));
}

std::string lowered(std::string text) {
    // The character goes through unsigned char because std::tolower is undefined for negative
    // values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "section.key" (both lower case) to the value as written.
std::map<std::string, std::string> iniValues(std::string_view text) {
    std::map<std::string, std::string> values;
    std::string section;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const std::string t = trimmed(line);
        // Comments are recognised only at the start of a line; one that follows a value stays part
        // of that value.
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        // A lone bracket cannot be both '[' and ']', so the text here has at least two characters
        // and size - 2 cannot wrap.
        if (t.front() == '[' && t.back() == ']') {
            section = lowered(trimmed(std::string_view(t).substr(1, t.size() - 2)));
            continue;
        }
        // The first separator of either kind splits the line, so "a = b:c" has the value "b:c".
        // Lines without one are skipped.
        const auto equals = t.find_first_of("=:");
        if (equals == std::string::npos) continue;
        // "SR = 48000" under "[DF]" is stored as "df.sr" with "48000". A repeated key keeps its
        // last value, and a key before any section starts with a dot.
        values[section + "." + lowered(trimmed(std::string_view(t).substr(0, equals)))] =
            trimmed(std::string_view(t).substr(equals + 1));
    }
    return values;
}

// Returns the error instead of throwing it, so that the throw stays visible at each check.
ConversionError badSetting(const std::string& key, const std::string& why) {
    return ConversionError::unsupportedTensor(std::string(configFile) + " " + key, why);
}

// Checks the file's settings against the values the network is built for. Each require method
// accepts an absent key and throws for a present one that differs, so keys must be passed in lower
// case, as iniValues stores them.
class Settings {
  public:
    explicit Settings(std::string_view text) : values_(iniValues(text)) {}

    // Tells an absent key from an empty value: the empty one is returned as text and then fails
    // the checks.
    std::optional<std::string> text(const std::string& key) const {
        const auto found = values_.find(key);
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }
    // An integer setting, the network's value when absent; any other value
    // than the network's is refused.
    void requireInteger(const std::string& key, std::int64_t networkValue) const {
        const auto value = text(key);
        if (!value) return;
        std::int64_t parsed = 0;
        // The whole value has to be consumed: "480x" parses as 480 but stops before the end and is
        // refused, as is a number too large for 64 bits.
        const auto [end, error] =
            std::from_chars(value->data(), value->data() + value->size(), parsed);
        if (error != std::errc() || end != value->data() + value->size())
            throw badSetting(key, "is not a whole number");
        if (parsed != networkValue)
            throw badSetting(
                key, "is " + *value + "; this network runs " + std::to_string(networkValue));
    }
    void requireNumber(const std::string& key, double networkValue) const {
        const auto value = text(key);
        if (!value) return;
        // Read as written, whatever decimal point the process locale has.
        double parsed = 0;
        // from_chars also reads "inf" and "nan", hence the extra test for a finite number.
        const auto [end, error] =
            std::from_chars(value->data(), value->data() + value->size(), parsed);
        if (error != std::errc() || end != value->data() + value->size() || !std::isfinite(parsed))
            throw badSetting(key, "is not a number");
        // The tolerance is absolute up to 1 and relative above it: 1e-6 for a network value of
        // 0.5, 3.5e-5 for 35.
        if (std::abs(parsed - networkValue) > 1e-6 * std::max(1.0, std::abs(networkValue)))
            throw badSetting(
                key, "is " + *value + "; this network runs " + std::to_string(networkValue));
    }
    void requireFlag(const std::string& key, bool networkValue) const {
        const auto value = text(key);
        if (!value) return;
        // Any other spelling is an error rather than false, so a typing mistake cannot pass for a
        // switched-off flag.
        const std::string v = lowered(*value);
        const bool on = v == "true" || v == "1" || v == "yes" || v == "on";
        const bool off = v == "false" || v == "0" || v == "no" || v == "off";
        if (!on && !off) throw badSetting(key, "is not true or false");
        if (on != networkValue)
            throw badSetting(key, std::string("must be ") + (networkValue ? "true" : "false") +
                                      " for this network");
    }
    // Only the file's value is lowered, so networkValue must be given in lower case.
    void requireWord(const std::string& key, const std::string& networkValue) const {
        const auto value = text(key);
        if (value && lowered(*value) != networkValue)
            throw badSetting(key, "is " + *value + "; this network runs " + networkValue);
    }
    void requireList(const std::string& key, const std::string& networkValue) const {
        auto value = text(key);
        if (!value) return;
        // Spaces and parentheses are dropped, so "(1, 3)" matches "1,3". What remains is compared
        // as text, order included.
        value->erase(std::remove_if(value->begin(), value->end(),
                                    [](char c) { return c == ' ' || c == '(' || c == ')'; }),
                     value->end());
        if (*value != networkValue)
            throw badSetting(key, "is " + *value + "; this network runs " + networkValue);
    }

  private:
    std::map<std::string, std::string> values_;
};

// Formats a shape for error messages, {64, 1, 3} as "[64, 1, 3]".
std::string shapeText(const std::vector<std::int64_t>& shape) {
    std::string text = "[";
    for (std::size_t i = 0; i < shape.size(); ++i)
        text += (i ? ", " : "") + std::to_string(shape[i]);
    return text + "]";
}

// The checkpoint's tensors by name, with the older "clc" spelling of the
// deep-filter layers read as "df", as the publisher's own loader does.
class Checkpoint {
  public:
    // Keeps a reference to the source and pointers to its records, so the source must outlive this
    // object and leave its records in place.
    explicit Checkpoint(const MLXCommon::TensorSource& source) : source_(source) {
        for (const MLXCommon::TensorRecord& record : source.records()) {
            std::string name = record.name;
            // "df_dec.clc_convp" is filed as "df_dec.df_convp". The search resumes at the replaced
            // spot and so catches later occurrences too.
            for (auto at = name.find("clc"); at != std::string::npos; at = name.find("clc", at))
                name.replace(at, 3, "df");
            // emplace leaves an existing entry alone, so the first record wins if two names become
            // equal after the renaming.
            records_.emplace(std::move(name), &record);
        }
    }

    // A float32 copy of the tensor, checked for presence, type and shape.
    at::Tensor take(const std::string& name, const std::vector<std::int64_t>& shape) const {
        const auto found = records_.find(name);
        if (found == records_.end())
            throw ConversionError::unsupportedTensor(name, "is missing from the checkpoint");
        const MLXCommon::TensorRecord& record = *found->second;
        // Integer tensors are refused rather than cast; the four float types listed here are
        // converted to float32 below.
        if (record.dtype != at::kFloat && record.dtype != at::kHalf &&
            record.dtype != at::kBFloat16 && record.dtype != at::kDouble)
            throw ConversionError::unsupportedTensor(name, "is not a float tensor");
        if (record.shape != shape)
            throw ConversionError::unsupportedTensor(
                name, "has shape " + shapeText(record.shape) + ", not " + shapeText(shape));
        // Reads by the record's own name, since the source does not know the renamed one. The
        // clone gives the result its own memory even when the conversion had nothing to change.
        return source_.read(record.name).to(at::kFloat).contiguous().clone();
    }

  private:
    const MLXCommon::TensorSource& source_;
    std::map<std::string, const MLXCommon::TensorRecord*> records_;
};

// Builds the network's tensors from the checkpoint's, each shape taken
// from the network's own table.
class Mapping {
  public:
    Mapping(const Checkpoint& checkpoint, const DeepFilterNet3Config& config)
        : checkpoint_(checkpoint) {
        // The table fixes both the names and the shapes, so each tensor taken from the checkpoint
        // through it is checked against what the network expects.
        for (DeepFilterNet3WeightSpec& spec : deepFilterNet3Weights(config))
            shapes_.emplace(spec.name, std::move(spec.shape));
    }

    const std::vector<std::int64_t>& shape(const std::string& name) const {
        // Throws std::out_of_range for a name the table lacks, so a misspelt target name stops the
        // conversion instead of adding a stray tensor.
        return shapes_.at(name);
    }

    // A convolution kept as it is, in the network's [out, kt, kf, in] order.
    void conv(const std::string& name, const std::string& source) {
        out_[name] = toLayout(checkpoint_.take(source, sourceShape(name)));
    }
    // A convolution followed by a batch normalisation, folded into one with
    // a bias.
    void folded(const std::string& name, const std::string& bias, const std::string& source,
                const std::string& norm) {
        const at::Tensor weight = checkpoint_.take(source, sourceShape(name));
        // One scale and one shift per output channel, which is why the weight's first dimension
        // gives the count.
        const auto [scale, shift] = normalisation(norm, weight.size(0));
        // The scale is spread over the first dimension, which is the output channel both before
        // and after toLayout.
        out_[name] = toLayout(weight * scale.view({-1, 1, 1, 1}));
        out_[bias] = shift;
    }
    void same(const std::string& name, const std::string& source) {
        out_[name] = checkpoint_.take(source, shape(name));
    }
    // PyTorch's recurrent layer: the reset and update gates' two biases
    // added, the candidate's hidden bias kept apart, inside the reset
    // product as the network applies it.
    void recurrent(const std::string& block, const std::string& source, std::int64_t layers) {
        for (std::int64_t i = 0; i < layers; ++i) {
            const std::string prefix = deepFilterNet3GruPrefix(block, layers, i);
            const std::string l = std::to_string(i);
            // The hidden size comes from the network's table, not from the checkpoint, so a layer
            // of another width fails the shape checks below.
            const std::int64_t hidden = shape(prefix + ".bhn")[0];
            // PyTorch stacks the rows as reset, update, candidate, the order gruLayer reads, so
            // both weight matrices are copied without reordering.
            out_[prefix + ".Wx"] =
                checkpoint_.take(source + ".weight_ih_l" + l, shape(prefix + ".Wx"));
            out_[prefix + ".Wh"] =
                checkpoint_.take(source + ".weight_hh_l" + l, shape(prefix + ".Wh"));
            const at::Tensor input = checkpoint_.take(source + ".bias_ih_l" + l, {3 * hidden});
            const at::Tensor state = checkpoint_.take(source + ".bias_hh_l" + l, {3 * hidden});
            // With a hidden size of 2 and state biases 1 to 6, the values 1 to 4 are added to the
            // first four input biases. The zeros leave the last two unchanged, and 5 and 6 become
            // bhn.
            out_[prefix + ".b"] =
                input + at::cat({state.slice(0, 0, 2 * hidden), at::zeros({hidden})});
            out_[prefix + ".bhn"] = state.slice(0, 2 * hidden).contiguous();
        }
    }

    // Callable only on an expiring Mapping, because it moves the tensors out and leaves nothing to
    // use afterwards.
    MLXCommon::TensorMap result() && { return std::move(out_); }

  private:
    static at::Tensor toLayout(const at::Tensor& weight) {
        // The inverse of the permutation in convWeight. contiguous also puts the numbers in this
        // order in memory.
        return weight.permute({0, 2, 3, 1}).contiguous();
    }
    // The checkpoint's [out, in, kt, kf] of a network weight [out, kt, kf, in].
    std::vector<std::int64_t> sourceShape(const std::string& name) const {
        const auto& s = shape(name);
        // A network shape of [64, 1, 3, 1] is looked for as [64, 1, 1, 3] in the checkpoint.
        return {s[0], s[3], s[1], s[2]};
    }
    std::pair<at::Tensor, at::Tensor> normalisation(const std::string& norm,
                                                    std::int64_t channels) const {
        const at::Tensor gamma = checkpoint_.take(norm + ".weight", {channels});
        const at::Tensor beta = checkpoint_.take(norm + ".bias", {channels});
        const at::Tensor mean = checkpoint_.take(norm + ".running_mean", {channels});
        const at::Tensor variance = checkpoint_.take(norm + ".running_var", {channels});
        // Normalisation computes gamma * (y - mean) / sqrt(variance + epsilon) + beta, which is y
        // * scale + shift. Leaving epsilon aside, gamma 2, beta 1, mean 3 and variance 4 give
        // scale 1 and shift -2, so 5 becomes 3 either way. The running statistics are used because
        // the network only does inference.
        const at::Tensor scale =
            gamma / at::sqrt(variance.to(at::kDouble) + batchNormEpsilon).to(at::kFloat);
        return {scale, (beta - mean * scale).contiguous()};
    }

    const Checkpoint& checkpoint_;
    std::map<std::string, std::vector<std::int64_t>> shapes_;
    MLXCommon::TensorMap out_;
};

// The CRC-32 that zip archives use, taken over the whole text. The table is built on the first
// call and shared by later ones.
std::uint32_t crc32(std::string_view bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            // Eight steps, one for each bit of the index, give the table entry that later handles
            // a whole byte at once.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char b : bytes) c = table[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the lowest byte first whatever the machine's own order: 0x0102 at width 2 becomes 02 01.
// Bytes beyond the width are dropped, so the value has to fit.
void put(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Builds a one-dimensional float32 array file in NumPy's format: magic and version, header length,
// header text, then the raw numbers.
std::string npyBytes(const std::vector<float>& values) {
    std::string header = "{'descr': '<f4', 'fortran_order': False, 'shape': (" +
                         std::to_string(values.size()) + ",), }";
    while ((header.size() + 11) % 64 != 0) header.push_back(' ');
    // Ten bytes precede the header and this newline ends it, hence the 11 above: a header padded
    // to 117 characters makes the data start at byte 128, a multiple of 64.
    header.push_back('\n');
    // The length is given because the text ends in a zero byte, which would otherwise be taken for
    // the terminator and lost.
    std::string out("\x93NUMPY\x01\x00", 8);
    put(out, header.size(), 2);
    out += header;
    const std::size_t at = out.size();
    out.resize(at + values.size() * sizeof(float));
    // Copies the floats as they lie in memory, which matches the declared '<f4' on a little-endian
    // machine.
    std::memcpy(out.data() + at, values.data(), values.size() * sizeof(float));
    return out;
}

// A file's size for the progress; 0 when it cannot be read.
std::uint64_t sizeOf(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return error ? 0 : size;
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ConversionError::missingFile(path.filename().string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// Returns the network's default configuration, not one built from the file: the text can only
// cause a refusal, never change a value.
DeepFilterNet3Config readConfig(std::string_view text) {
    const Settings s(text);
    const DeepFilterNet3Config c = DeepFilterNet3Config::defaultConfig();
    s.requireWord("train.model", "deepfilternet3");
    s.requireInteger("df.sr", c.sampleRate);
    s.requireInteger("df.fft_size", c.fftSize);
    s.requireInteger("df.hop_size", c.hopSize);
    s.requireInteger("df.nb_erb", c.erbBands);
    s.requireInteger("df.nb_df", c.dfBins);
    s.requireInteger("df.df_order", c.dfOrder);
    s.requireInteger("df.df_lookahead", c.dfLookahead);
    s.requireNumber("df.norm_tau", c.normTau);
    s.requireNumber("df.lsnr_max", c.lsnrMax);
    s.requireNumber("df.lsnr_min", c.lsnrMin);
    const std::string n = "deepfilternet.";
    s.requireInteger(n + "conv_lookahead", c.convLookahead);
    s.requireInteger(n + "conv_ch", c.convCh);
    s.requireInteger(n + "emb_hidden_dim", c.embHidden);
    // The file has a single count for the encoder's and the ERB decoder's recurrent layers, so the
    // network's two numbers are added before comparing.
    s.requireInteger(n + "emb_num_layers", c.encGruLayers + c.erbDecGruLayers);
    s.requireInteger(n + "df_hidden_dim", c.dfHidden);
    s.requireInteger(n + "df_num_layers", c.dfGruLayers);
    s.requireInteger(n + "linear_groups", c.linGroups);
    s.requireInteger(n + "enc_linear_groups", c.encLinGroups);
    s.requireInteger(n + "df_pathway_kernel_size_t", 5);
    s.requireInteger(n + "df_n_iter", 1);
    s.requireFlag(n + "conv_depthwise", true);
    s.requireFlag(n + "convt_depthwise", true);
    s.requireFlag(n + "enc_concat", false);
    s.requireFlag(n + "mask_pf", false);
    s.requireList(n + "conv_kernel", "1,3");
    s.requireList(n + "convt_kernel", "1,3");
    s.requireList(n + "conv_kernel_inp", "3,3");
    s.requireWord(n + "emb_gru_skip_enc", "none");
    s.requireWord(n + "emb_gru_skip", "none");
    s.requireWord(n + "df_gru_skip", "groupedlinear");
    return c;
}

MLXCommon::TensorMap convertWeights(const MLXCommon::TensorSource& source,
                                    const DeepFilterNet3Config& config) {
    const Checkpoint checkpoint(source);
    Mapping m(checkpoint, config);

    // The digits in the source names are positions within a block. Here the convolution is at 1
    // and its normalisation at 2; in other blocks they differ, so each call spells them out.
    m.folded("enc.erb_conv0.conv.weight", "enc.erb_conv0.conv.bias", "enc.erb_conv0.1.weight",
             "enc.erb_conv0.2");
    // Only the second convolution is followed by a normalisation, so the depthwise one is copied
    // as it is and has no bias. The suffix is a parameter because the network calls some of these
    // weights ".dw" and others ".dwt".
    const auto separable = [&](const std::string& name, const char* depthwise) {
        m.conv(name + depthwise, name + ".0.weight");
        m.folded(name + ".pw.weight", name + ".pw.bias", name + ".1.weight", name + ".2");
    };
    for (const char* layer : {"enc.erb_conv1", "enc.erb_conv2", "enc.erb_conv3", "enc.df_conv1"})
        separable(layer, ".dw.weight");
    // Every position is one higher than in the separable blocks, so the lambda does not fit and
    // the two steps are written out.
    m.conv("enc.df_conv0.conv.weight", "enc.df_conv0.1.weight");
    m.folded("enc.df_conv0.pw.weight", "enc.df_conv0.pw.bias", "enc.df_conv0.2.weight",
             "enc.df_conv0.3");
    m.same("enc.df_fc_emb.weight", "enc.df_fc_emb.0.weight");

    // output says whether the block has a closing linear layer; squeezedGru skips that layer when
    // its weight is undefined.
    const auto squeezed = [&](const std::string& block, std::int64_t layers, bool output) {
        m.same(block + ".linear_in.weight", block + ".linear_in.0.weight");
        m.recurrent(block, block + ".gru", layers);
        if (output) m.same(block + ".linear_out.weight", block + ".linear_out.0.weight");
    };
    squeezed("enc.emb_gru", config.encGruLayers, true);
    squeezed("erb_dec.emb_gru", config.erbDecGruLayers, true);

    for (const char* pathway :
         {"erb_dec.conv3p", "erb_dec.conv2p", "erb_dec.conv1p", "erb_dec.conv0p"}) {
        const std::string p = pathway;
        m.folded(p + ".dw.weight", p + ".dw.bias", p + ".0.weight", p + ".1");
    }
    // The kernels are stored unreversed; turning them round for use as plain convolutions is the
    // task of flippedConvWeight.
    separable("erb_dec.convt3", ".dw.weight");
    separable("erb_dec.convt2", ".dwt.weight");
    separable("erb_dec.convt1", ".dwt.weight");
    m.folded("erb_dec.conv0_out.conv.weight", "erb_dec.conv0_out.conv.bias",
             "erb_dec.conv0_out.0.weight", "erb_dec.conv0_out.1");

    m.conv("df_dec.df_convp.conv.weight", "df_dec.df_convp.1.weight");
    m.folded("df_dec.df_convp.pw.weight", "df_dec.df_convp.pw.bias", "df_dec.df_convp.2.weight",
             "df_dec.df_convp.3");
    // This block has no closing linear layer, so asking for one would fail on the name.
    squeezed("df_dec.df_gru", config.dfGruLayers, false);
    m.same("df_dec.df_skip.weight", "df_dec.df_skip.weight");
    m.same("df_dec.df_out.weight", "df_dec.df_out.0.weight");
    return std::move(m).result();
}

DeepFilterNet3WeightLoader::AuxiliaryData auxiliaryData(const MLXCommon::TensorSource& source,
                                                        const DeepFilterNet3Config& config) {
    const Checkpoint checkpoint(source);
    const std::int64_t bins = config.freqBins();
    // Reading straight through the pointer relies on take returning contiguous float32 data.
    const auto values = [](const at::Tensor& t) {
        return std::vector<float>(t.data_ptr<float>(), t.data_ptr<float>() + t.numel());
    };
    DeepFilterNet3WeightLoader::AuxiliaryData data;
    data.erbFb = values(checkpoint.take("erb_fb", {bins, config.erbBands}));
    data.erbInvFb = values(checkpoint.take("mask.erb_inv_fb", {config.erbBands, bins}));
    const auto n = static_cast<std::size_t>(config.fftSize);
    data.window.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The half-sample offset makes the window symmetric. For samples half a window apart the
        // inner sine turns into a cosine, so the squares of the two window values add up to 1.
        const double s =
            std::sin(std::numbers::pi * (static_cast<double>(i) + 0.5) / static_cast<double>(n));
        data.window[i] = static_cast<float>(std::sin(std::numbers::pi / 2 * s * s));
    }
    // Evenly spaced values with both ends included: three from -60 to -90 are -60, -75 and -90. A
    // count of 1 yields just the start, which avoids dividing by zero.
    const auto falling = [](std::int64_t count, double from, double to) {
        std::vector<float> out(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i)
            out[static_cast<std::size_t>(i)] = static_cast<float>(
                count == 1 ? from : from + (to - from) * static_cast<double>(i) / (count - 1));
        return out;
    };
    data.meanNormState = falling(config.erbBands, -60.0, -90.0);
    data.unitNormState = falling(config.dfBins, 0.001, 0.0001);
    return data;
}

// Builds an uncompressed zip archive in memory. Each member is written as header, name and body
// while its directory entry is gathered separately; the directory and the end record follow after
// the last member.
std::string npzBytes(const DeepFilterNet3WeightLoader::AuxiliaryData& data) {
    const std::array<std::pair<const char*, const std::vector<float>*>, 5> members{{
        {"erb_fb.npy", &data.erbFb},
        {"erb_inv_fb.npy", &data.erbInvFb},
        {"window.npy", &data.window},
        {"mean_norm_state.npy", &data.meanNormState},
        {"unit_norm_state.npy", &data.unitNormState},
    }};
    std::string out, directory;
    for (const auto& [name, values] : members) {
        const std::string body = npyBytes(*values);
        const std::uint32_t crc = crc32(body);
        // Taken before the member's header is written, because the directory entry must point to
        // the header and not to the data.
        const std::size_t offset = out.size();
        const std::string_view fileName(name);
        // Local header and directory entry share this run of fields, so writing both from one
        // place keeps them equal. The body size appears twice, as compressed and as original size,
        // which are the same for stored data. The fixed time makes equal input give equal bytes.
        const auto fields = [&](std::string& to) {
            put(to, 20, 2);  // version needed
            put(to, 0, 2);   // flags
            put(to, 0, 2);   // stored
            put(to, 0, 4);   // time and date
            put(to, crc, 4);
            put(to, body.size(), 4);
            put(to, body.size(), 4);
            put(to, fileName.size(), 2);
            put(to, 0, 2);  // extra
        };
        put(out, 0x04034b50, 4);
        fields(out);
        out += fileName;
        out += body;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);  // made by
        fields(directory);
        put(directory, 0, 2);  // comment
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, offset, 4);
        directory += fileName;
    }
    // The end record needs the directory's offset, so it is noted before the directory is
    // appended.
    const std::size_t start = out.size();
    out += directory;
    put(out, 0x06054b50, 4);
    // Two 2-byte disk numbers written as one zero. The member count also comes twice below, for
    // this disk and for the whole archive.
    put(out, 0, 4);
    put(out, members.size(), 2);
    put(out, members.size(), 2);
    put(out, directory.size(), 4);
    put(out, start, 4);
    put(out, 0, 2);
    return out;
}

void convert(const AudioCommon::CheckpointConversion& request,
             const AudioCommon::ConversionProgress& progress, std::stop_token stop) {
    if (request.kind != AudioCommon::CheckpointKind::denoiser)
        throw ConversionError::unsupportedTensor("model", "is not the noise suppressor");
    std::optional<std::string> checkpointPath;
    bool configListed = false;
    for (const auto& file : request.files) {
        const fs::path path(file.path);
        if (file.path == configFile) configListed = true;
        const std::string name = path.filename().string();
        // Only files directly inside the checkpoint folder count, and the name must be longer than
        // the suffix alone.
        if (path.parent_path() == checkpointFolder && name.size() > checkpointSuffix.size() &&
            name.ends_with(checkpointSuffix)) {
            // A second match is an error, since nothing here could tell which of the two is meant.
            if (checkpointPath)
                throw ConversionError::unsupportedTensor(checkpointFolder,
                                                         "holds more than one best checkpoint");
            checkpointPath = file.path;
        }
    }
    if (!configListed) throw ConversionError::missingFile(configFile);
    if (!checkpointPath)
        throw ConversionError::missingFile(std::string(checkpointFolder) + "/model_120" +
                                           std::string(checkpointSuffix));

    // Hashing reads every byte once, the conversion the checkpoint once more.
    const std::uint64_t total = std::max<std::uint64_t>(
        1, MLXCommon::sourceBytes(request) + sizeOf(request.source / *checkpointPath));
    std::uint64_t done = 0;
    // Capped at total, so the reported fraction stays at or below 1 even if more bytes are counted
    // than expected. total is at least 1, which rules out a division by zero.
    const auto advance = [&](std::uint64_t bytes) {
        done = std::min(total, done + bytes);
        if (progress) progress(static_cast<double>(done) / static_cast<double>(total));
    };

    AudioCommon::ConversionManifest manifest =
        MLXCommon::checkedManifest(request, version, 0, advance, stop);

    // The configuration is checked before the checkpoint is opened, so an unsupported model fails
    // early with the setting's name.
    const DeepFilterNet3Config config = readConfig(readText(request.source / configFile));
    const MLXCommon::PyTorchCheckpoint checkpoint(request.source / *checkpointPath);
    const MLXCommon::TensorMap weights = convertWeights(checkpoint, config);
    const DeepFilterNet3WeightLoader::AuxiliaryData aux = auxiliaryData(checkpoint, config);
    // The last chance to stop before the target folder is opened.
    if (stop.stop_requested()) throw platform::CancellationError();

    MLXCommon::ConvertedFolder folder(request.target);
    MLXCommon::writeSafeTensors(folder.path() / weightsFile, weights);
    // The weights were written directly to the path and not through folder.write, so they are
    // synced separately.
    folder.sync(weightsFile);
    folder.write(auxiliaryFile, npzBytes(aux));
    // The checkpoint's second reading is counted only here, so the progress stands still while the
    // tensors are converted.
    advance(sizeOf(request.source / *checkpointPath));
    if (stop.stop_requested()) throw platform::CancellationError();
    // Comes after both files are written and the final stop check; a stop requested later no
    // longer has an effect here. The manifest is moved and must not be used again.
    folder.commit(std::move(manifest));
    // The counted bytes can fall short of total, so the end is reported explicitly.
    if (progress) progress(1.0);
}

}  // namespace SpeechEnhancement::DeepFilterNet3CheckpointConverter
