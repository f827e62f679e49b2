/*
 * Checks how a noise-filter model loads its weights from a path, and what it keeps afterwards. The
 * failure tests pass a path to loadFailure and compare the kind, path and text of the error the
 * constructor throws. The other tests build a model from synthetic weights and ask it for a state,
 * once after the file has been replaced and deleted. Files live in a TemporaryFolder that each
 * test declares first, so it outlasts the model.
 */
#include "OrvoPipeline/RNNoiseModel.h"
#include "RNNoiseTestFiles.h"
#include "SyntheticRNNoise.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>

namespace OrvoPipeline {
namespace {

using Kind = RNNoiseModel::LoadError::Kind;

// Turns the constructor's exception into a value the caller can inspect. If the load succeeds,
// ADD_FAILURE marks the test as failed without stopping it, so an error must still be returned for
// the caller's checks to run on.
RNNoiseModel::LoadError loadFailure(const std::filesystem::path& path) {
    try {
        RNNoiseModel model(path);
    } catch (const RNNoiseModel::LoadError& error) {
        return error;
    }
    ADD_FAILURE() << path << " loaded";
    return RNNoiseModel::LoadError::invalid(path);
}

TEST(RNNoiseModel, MissingFileSaysWhereTheWeightsAreExpected) {
    synthetic::TemporaryFolder folder;
    const std::filesystem::path path = folder.path() / RNNoiseModel::fileName;
    const RNNoiseModel::LoadError error = loadFailure(path);
    EXPECT_EQ(error.kind(), Kind::missing);
    EXPECT_EQ(error.path(), path);
    EXPECT_EQ(error.description(), "RNNoise weights not found at " + path.string() +
                                       " \u2014 the noise filter expects its weights file, "
                                       "named weights_blob.bin, at that path");
    EXPECT_EQ(RNNoiseModel::fileName, "weights_blob.bin");
}

TEST(RNNoiseModel, BadFilesAreInvalidNotFatal) {
    synthetic::TemporaryFolder folder;
    const std::string good = synthetic::constantGainWeights(0).text();
    // Wired so that the filter, which checks only the voice-activity output,
    // would read and write past its buffers.
    RNNoiseWeights overrun = synthetic::constantGainWeights(0, {4, 3, 5, 6});
    overrun.layers[RNNoiseWeights::noiseGru].inputs = 100;
    // The array grows to match the claimed shape: 100 inputs x 5 neurons x 3 gates = 1500 weights.
    // The file is therefore well formed, and only the 100 inputs, where the preceding layers give
    // 42 + 4 + 3 = 49, can cause the refusal.
    overrun.layers[RNNoiseWeights::noiseGru].inputWeights.assign(100 * 5 * 3, 1);

    struct Case {
        const char* name;
        std::filesystem::path path;
    };
    std::filesystem::create_directory(folder.path() / "folder.bin");
    // The garbage text passes its length of 10 because it ends in two NUL bytes, which the
    // constructor without a length would drop.
    const std::array cases = {
        Case{"empty", folder.write("empty.bin", std::string())},
        Case{"truncated", folder.write("truncated.bin", good.substr(0, good.size() / 2))},
        Case{"garbage", folder.write("garbage.bin", std::string("\x89PNG\r\n\x1a\n\0\0", 10))},
        Case{"overrunning wiring", folder.write("overrun.bin", overrun.text())},
        Case{"a folder", folder.path() / "folder.bin"},
    };
    for (const Case& c : cases) {
        const RNNoiseModel::LoadError error = loadFailure(c.path);
        EXPECT_EQ(error.kind(), Kind::invalid) << c.name;
        EXPECT_EQ(error.description(),
                  "RNNoise weights at " + c.path.string() + " could not be loaded")
            << c.name;
        EXPECT_EQ(error.userDescription(), error.description()) << c.name;
    }
}

TEST(RNNoiseModel, KeepsTheCheckedWeightsAfterTheFileGoes) {
    synthetic::TemporaryFolder folder;
    const std::filesystem::path path =
        folder.write("weights_blob.bin", synthetic::constantGainWeights(synthetic::muteBias));
    RNNoiseModel model(path);
    // A changed or removed file must not reach the suppressors made later.
    folder.write("weights_blob.bin", "rnnoise-nu model file version 1\n42 200 0\n");
    // The text just written claims 200 neurons, above the parser's limit of 128, so neither
    // rereading nor reopening the path could give makeState its weights.
    std::filesystem::remove(path);

    auto state = model.makeState();
    std::array<float, RNNoiseState::frameSize> in{}, out{};
    // A sine of amplitude 0.3 averages 0.045 per squared sample, so audio that passed even partly
    // would far exceed the limit.
    double energy = 0;
    for (int frame = 0; frame < 4; ++frame) {
        for (int i = 0; i < RNNoiseState::frameSize; ++i) in[i] = 0.3f * std::sin(0.05 * i);
        state->processFrame(in, out);
        for (float x : out) energy += x * x;
    }
    EXPECT_LT(energy, 1e-6);  // the muting weights ran
}

TEST(RNNoiseModel, PathCharactersCannotChangeTheFilterGraph) {
    synthetic::TemporaryFolder folder;
    // Characters that separate options and filters in a filter description.
    const std::filesystem::path path =
        folder.write("we:ights,mix=0;[out]'x'\\.bin", synthetic::constantGainWeights(0));
    RNNoiseModel model(path);
    EXPECT_NE(model.makeState(), nullptr);
}

}  // namespace
}  // namespace OrvoPipeline
