/*
 * Checks the text format of the network weights: what is written reads back the same, loose white
 * space is accepted, and malformed or wrongly wired files are refused with a telling reason. Most
 * inputs start from the text of synthetic weights, which lines splits and joinLines puts together
 * again around an edit. Wiring faults are made on the weights object instead and then written out,
 * so their text is otherwise well formed.
 */
#include "OrvoPipeline/RNNoiseWeights.h"
#include "SyntheticRNNoise.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace OrvoPipeline {
namespace {

using W = RNNoiseWeights;

// getline drops the newline, and a final newline adds no empty entry, so joinLines(lines(text))
// restores a text that ends in a newline. A carriage return stays in its line.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

std::string joinLines(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += part + "\n";
    return text;
}

TEST(RNNoiseWeights, TextRoundTrips) {
    for (const W& weights :
         {synthetic::constantGainWeights(synthetic::passBias), synthetic::randomWeights()}) {
        const std::string text = weights.text();
        // One header, four lines for each of the three GRU layers and three for each of the three
        // dense layers: 1 + 12 + 9 = 22. A GRU has the extra line for its recurrent weights.
        EXPECT_EQ(lines(text).size(), 1u + 4 * 3 + 3 * 3);
        EXPECT_EQ(W::parse(text).text(), text);
    }
}

TEST(RNNoiseWeights, AcceptsLooseWhiteSpace) {
    std::vector<std::string> parts = lines(synthetic::constantGainWeights(0).text());
    // Each line now starts with blanks and ends in a space and carriage return, as a file with
    // Windows line endings would.
    for (std::string& line : parts) line = "  " + line + " \r";
    const std::string text = joinLines(parts) + "\n \n\t";
    const W weights = W::parse(text);
    // Writing the parsed weights again gives the plain form, which shows that the extra white
    // space left no trace in the values.
    EXPECT_EQ(weights.text(), synthetic::constantGainWeights(0).text());
}

TEST(RNNoiseWeights, TrainedSizesAreReadInFileOrder) {
    const W weights = W::parse(synthetic::randomWeights().text());
    struct Expected {
        int inputs, neurons;
    };
    // The input counts follow from the wiring: the noise GRU takes 42 features + 24 + 24 = 90, and
    // the denoise GRU takes 42 + 24 + 48 = 114. A layer read out of order would break these pairs.
    const Expected expected[] = {{42, 24}, {24, 24}, {90, 48}, {114, 96}, {96, 22}, {24, 1}};
    for (std::size_t i = 0; i < W::layerCount; ++i) {
        EXPECT_EQ(weights.layers[i].inputs, expected[i].inputs) << i;
        EXPECT_EQ(weights.layers[i].neurons, expected[i].neurons) << i;
    }
    // Dense and GRU layers differ by the factor of three, one set of weights for each gate: here
    // 90 x 48 x 3 = 12960 input weights.
    EXPECT_EQ(weights.layers[W::noiseGru].inputWeights.size(), 90u * 48 * 3);
    EXPECT_EQ(weights.layers[W::noiseGru].recurrentWeights.size(), 48u * 48 * 3);
    EXPECT_EQ(weights.layers[W::noiseGru].bias.size(), 48u * 3);
}

TEST(RNNoiseWeights, RefusesMalformedText) {
    const W good = synthetic::constantGainWeights(0);
    const std::vector<std::string> base = lines(good.text());
    // Line indices: 0 header, 1..3 input dense, 4..7 VAD GRU, 8..11 noise GRU,
    // 12..15 denoise GRU, 16..18 denoise output, 19..21 VAD output.
    struct Case {
        const char* name;
        std::function<std::string()> text;
        const char* reason;
    };
    auto edited = [&](std::size_t index, std::string line) {
        // index and line are captured by value because edited's parameters are gone when the case
        // runs. base is captured by reference and must outlive the cases, which it does as a local
        // of the test.
        return [&base, index, line] {
            std::vector<std::string> copy = base;
            copy[index] = line;
            return joinLines(copy);
        };
    };
    auto rewired = [&](std::function<void(W&)> change) {
        // Works on a copy of good each time, so one case's change cannot leak into the next.
        return [good, change] {
            W copy = good;
            change(copy);
            return copy.text();
        };
    };
    // Keeps the arrays the right length for the new shape, so only the wiring is wrong.
    auto reshape = [](W& w, std::size_t index, int inputs, int neurons) {
        W::Layer& layer = w.layers[index];
        // A GRU stores three gates and a dense layer one. Reshaping the noise GRU to 48 inputs and
        // 5 neurons gives 48 x 5 x 3 = 720 input weights, 5 x 5 x 3 = 75 recurrent weights and 15
        // biases.
        const std::size_t gates = W::kind(index) == W::LayerKind::gru ? 3 : 1;
        layer.inputs = inputs;
        layer.neurons = neurons;
        layer.inputWeights.assign(std::size_t(inputs) * neurons * gates, 0);
        if (gates == 3) layer.recurrentWeights.assign(std::size_t(neurons) * neurons * 3, 0);
        layer.bias.assign(std::size_t(neurons) * gates, 0);
    };
    const std::vector<Case> cases = {
        {"empty", [] { return std::string(); }, "ends after line 0"},
        {"other version", edited(0, "rnnoise-nu model file version 2"), "header"},
        {"no header",
         [&] {
             return joinLines({base.begin() + 1, base.end()});
         },
         "header"},
        {"truncated",
         [&] {
             // Ten lines end at index 9, halfway through the noise GRU's four.
             return joinLines({base.begin(), base.begin() + 10});
         },
         "ends after"},
        {"band bias short", edited(18, base[18].substr(0, base[18].rfind(' '))),
         "line 19 (denoise output bias) holds 21 integers, not 22"},
        {"weights line long", edited(2, base[2] + " 5"), "not 168"},
        {"not an integer", edited(3, "0 0 1.5 0"), "\"1.5\""},
        {"letters", edited(3, "0 0 x 0"), "\"x\""},
        {"overflowing integer", edited(3, "0 0 99999999999 0"), "\"99999999999\""},
        {"count zero", edited(1, "42 0 0"), "outside 1..128"},
        {"count above 128", edited(1, "42 129 0"), "outside 1..128"},
        {"unknown activation", edited(1, "42 4 3"), "unknown activation 3"},
        {"shape line short", edited(1, "42 4"), "holds 2 integers, not 3"},
        {"text after the last layer", [&] { return joinLines(base) + "7\n"; },
         "follows the last layer"},
        {"input dense not 42 inputs", rewired([&](W& w) { reshape(w, W::inputDense, 41, 4); }),
         "input dense takes 41 inputs where the network gives it 42"},
        {"VAD GRU inputs", rewired([&](W& w) { reshape(w, W::vadGru, 5, 3); }),
         "voice-activity GRU takes 5 inputs"},
        {"noise GRU inputs", rewired([&](W& w) { reshape(w, W::noiseGru, 48, 5); }),
         "noise GRU takes 48 inputs where the network gives it 49"},
        {"denoise GRU inputs", rewired([&](W& w) { reshape(w, W::denoiseGru, 51, 6); }),
         "denoise GRU takes 51 inputs where the network gives it 50"},
        {"denoise output inputs", rewired([&](W& w) { reshape(w, W::denoiseOutput, 7, 22); }),
         "denoise output takes 7 inputs"},
        {"21 bands", rewired([&](W& w) { reshape(w, W::denoiseOutput, 6, 21); }),
         "denoise output has 21 neurons, not 22"},
        {"two VAD outputs", rewired([&](W& w) { reshape(w, W::vadOutput, 3, 2); }),
         "voice-activity output has 2 neurons, not 1"},
    };
    for (const Case& c : cases) {
        try {
            W::parse(c.text());
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const W::FormatError& error) {
            // Only a fragment of the reason is compared, so the wording around it may change. An
            // exception of another type is not caught here and fails the whole test.
            EXPECT_NE(error.reason().find(c.reason), std::string::npos)
                << c.name << ": " << error.reason();
        }
    }
}

}  // namespace
}  // namespace OrvoPipeline
