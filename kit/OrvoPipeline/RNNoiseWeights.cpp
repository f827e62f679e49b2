/*
 * Turns the text form of a six-layer network into integer arrays and back. Parsing goes line by
 * line: a header, then for each layer a shape line, a weights line, a recurrent line for GRU
 * layers only, and a bias line. The length of each array line follows from the shape read just
 * before it, so the reading order is fixed. Once all layers are in, validation compares each
 * layer's input count with the layers that feed it. Writing uses the same order, so validated
 * weights survive a round trip.
 */
#include "OrvoPipeline/RNNoiseWeights.h"

#include <fmt/format.h>
#include <charconv>

namespace OrvoPipeline {

namespace {

// Used in error messages only; the order must match LayerIndex, because parse and validate use
// that index here.
constexpr std::array<const char*, RNNoiseWeights::layerCount> layerNames = {
    "input dense", "voice-activity GRU", "noise GRU",
    "denoise GRU", "denoise output",     "voice-activity output"};

// The newline is left out because LineReader splits on it. The carriage return is included, so
// files with CRLF line ends parse alike.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Reads the text line by line; blank-only lines count as lines so an empty
// array (which a checked model never has) cannot shift the layout.
class LineReader {
  public:
    // Only a view is kept, so the text must outlive the reader.
    explicit LineReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return position_ >= text_.size(); }
    // The number of the line that next() returned last, counted from 1; 0 before the first call.
    int lineNumber() const { return line_; }

    std::string_view next() {
        if (atEnd()) throw RNNoiseWeights::FormatError(fmt::format("ends after line {}", line_));
        const std::size_t end = text_.find('\n', position_);
        const std::size_t stop = end == std::string_view::npos ? text_.size() : end;
        std::string_view line = text_.substr(position_, stop - position_);
        // Steps over the newline. With "a\nb" the first call returns "a" and moves to 2, the
        // second returns "b" and moves to the end at 3. A final newline opens no further line.
        position_ = end == std::string_view::npos ? text_.size() : end + 1;
        ++line_;
        return line;
    }

    // Looks ahead without consuming anything, so lineNumber() stays at the last layer's line for
    // the error message.
    bool restIsWhiteSpace() const {
        for (std::size_t i = position_; i < text_.size(); ++i) {
            if (!isBlank(text_[i]) && text_[i] != '\n') return false;
        }
        return true;
    }

  private:
    std::string_view text_;
    std::size_t position_ = 0;
    int line_ = 0;
};

// Splits at blanks and converts each token; a blank line gives an empty vector.
std::vector<int> integers(std::string_view line, int lineNumber) {
    std::vector<int> values;
    std::size_t i = 0;
    while (true) {
        while (i < line.size() && isBlank(line[i])) ++i;
        if (i == line.size()) break;
        std::size_t end = i;
        while (end < line.size() && !isBlank(line[end])) ++end;
        const std::string_view token = line.substr(i, end - i);
        int value = 0;
        const auto [ptr, error] = std::from_chars(token.data(), token.data() + token.size(), value);
        // Both tests are needed: "12x" converts but stops at the x, while a value too large for
        // int sets the error code.
        if (error != std::errc() || ptr != token.data() + token.size()) {
            throw RNNoiseWeights::FormatError(
                fmt::format("line {} holds \"{}\", not an integer", lineNumber, token));
        }
        values.push_back(value);
        i = end;
    }
    return values;
}

// The whole line is converted before its length is compared, so a bad token is reported ahead of a
// wrong count.
std::vector<int> expectIntegers(LineReader& reader, std::size_t count, const char* layer,
                                const char* what) {
    const std::string_view line = reader.next();
    std::vector<int> values = integers(line, reader.lineNumber());
    if (values.size() != count) {
        throw RNNoiseWeights::FormatError(fmt::format("line {} ({} {}) holds {} integers, not {}",
                                                      reader.lineNumber(), layer, what,
                                                      values.size(), count));
    }
    return values;
}

// An empty vector still writes its newline, which keeps the line layout intact.
void appendLine(std::string& out, const std::vector<int>& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out += ' ';
        out += std::to_string(values[i]);
    }
    out += '\n';
}

}  // namespace

RNNoiseWeights::LayerKind RNNoiseWeights::kind(std::size_t index) {
    return index == vadGru || index == noiseGru || index == denoiseGru ? LayerKind::gru
                                                                       : LayerKind::dense;
}

RNNoiseWeights RNNoiseWeights::parse(std::string_view text) {
    LineReader reader(text);
    std::string_view first = reader.next();
    while (!first.empty() && isBlank(first.front())) first.remove_prefix(1);
    while (!first.empty() && isBlank(first.back())) first.remove_suffix(1);
    // Apart from surrounding blanks, the header has to match exactly.
    if (first != header) throw FormatError("the first line is not the version 1 header");

    RNNoiseWeights weights;
    for (std::size_t index = 0; index < layerCount; ++index) {
        Layer& layer = weights.layers[index];
        const char* name = layerNames[index];
        const std::vector<int> shape = expectIntegers(reader, 3, name, "shape");
        for (int i = 0; i < 2; ++i) {
            // Bounding the counts before they are multiplied keeps the products small: at 128 by
            // 128 with three gates, a line holds at most 49152 integers.
            if (shape[i] < 1 || shape[i] > maxCount) {
                throw FormatError(
                    fmt::format("{} has a count of {}, outside 1..{}", name, shape[i], maxCount));
            }
        }
        // Checked before the cast, so the stored value is one of the three enumerators.
        if (shape[2] < 0 || shape[2] > 2) {
            throw FormatError(fmt::format("{} has the unknown activation {}", name, shape[2]));
        }
        layer.inputs = shape[0];
        layer.neurons = shape[1];
        layer.activation = static_cast<Activation>(shape[2]);
        const std::size_t inputs = static_cast<std::size_t>(layer.inputs);
        const std::size_t neurons = static_cast<std::size_t>(layer.neurons);
        // A GRU stores three sets of values, a dense layer one. A GRU with 42 inputs and 24
        // neurons thus needs 42 * 24 * 3 = 3024 weights, 24 * 24 * 3 = 1728 recurrent weights and
        // 72 biases.
        const std::size_t gates = kind(index) == LayerKind::gru ? 3 : 1;
        layer.inputWeights = expectIntegers(reader, inputs * neurons * gates, name, "weights");
        if (gates == 3) {
            layer.recurrentWeights =
                expectIntegers(reader, neurons * neurons * 3, name, "recurrent weights");
        }
        layer.bias = expectIntegers(reader, neurons * gates, name, "bias");
    }
    if (!reader.restIsWhiteSpace()) {
        throw FormatError(
            fmt::format("text follows the last layer after line {}", reader.lineNumber()));
    }
    weights.validate();
    return weights;
}

// The layers are public and may be filled without parse, so counts, lengths and activation are
// checked again here.
void RNNoiseWeights::validate() const {
    const Layer& input = layers[inputDense];
    const Layer& vad = layers[vadGru];
    const Layer& noise = layers[noiseGru];
    const Layer& denoise = layers[denoiseGru];
    struct Rule {
        std::size_t layer;
        int inputs;
        int neurons;  // 0: any
    };
    // Input counts come from the neurons of the feeding layers. With 24 neurons in the input dense
    // layer, 24 in the voice-activity GRU and 48 in the noise GRU, the noise GRU must take 24 + 24
    // + 42 = 90 inputs and the denoise GRU 24 + 48 + 42 = 114.
    const Rule rules[] = {
        {inputDense, featureCount, 0},
        {vadGru, input.neurons, 0},
        {noiseGru, input.neurons + vad.neurons + featureCount, 0},
        {denoiseGru, vad.neurons + noise.neurons + featureCount, 0},
        {denoiseOutput, denoise.neurons, bandCount},
        {vadOutput, vad.neurons, 1},
    };
    for (const Rule& rule : rules) {
        const Layer& layer = layers[rule.layer];
        const char* name = layerNames[rule.layer];
        if (layer.inputs < 1 || layer.inputs > maxCount || layer.neurons < 1 ||
            layer.neurons > maxCount) {
            throw FormatError(fmt::format("{} has counts outside 1..{}", name, maxCount));
        }
        if (layer.inputs != rule.inputs) {
            throw FormatError(fmt::format("{} takes {} inputs where the network gives it {}", name,
                                          layer.inputs, rule.inputs));
        }
        if (rule.neurons != 0 && layer.neurons != rule.neurons) {
            throw FormatError(
                fmt::format("{} has {} neurons, not {}", name, layer.neurons, rule.neurons));
        }
        const std::size_t inputs = static_cast<std::size_t>(layer.inputs);
        const std::size_t neurons = static_cast<std::size_t>(layer.neurons);
        const bool gru = kind(rule.layer) == LayerKind::gru;
        const std::size_t gates = gru ? 3 : 1;
        // A dense layer must have no recurrent weights, since text() would drop them without
        // notice.
        if (layer.inputWeights.size() != inputs * neurons * gates ||
            layer.recurrentWeights.size() != (gru ? neurons * neurons * 3 : 0) ||
            layer.bias.size() != neurons * gates) {
            throw FormatError(fmt::format("{} has arrays of the wrong length", name));
        }
        if (static_cast<int>(layer.activation) < 0 || static_cast<int>(layer.activation) > 2) {
            throw FormatError(fmt::format("{} has an unknown activation", name));
        }
    }
}

// Checks nothing itself; call validate first on weights that did not come from parse.
std::string RNNoiseWeights::text() const {
    std::string out(header);
    out += '\n';
    for (std::size_t index = 0; index < layerCount; ++index) {
        const Layer& layer = layers[index];
        out += fmt::format("{} {} {}\n", layer.inputs, layer.neurons,
                           static_cast<int>(layer.activation));
        appendLine(out, layer.inputWeights);
        if (kind(index) == LayerKind::gru) appendLine(out, layer.recurrentWeights);
        appendLine(out, layer.bias);
    }
    return out;
}

}  // namespace OrvoPipeline
