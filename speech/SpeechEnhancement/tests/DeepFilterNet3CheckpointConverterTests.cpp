/*
 * Converts release folders built from generated tensors and checks the result three ways: layer by
 * layer against libtorch's operators, through the strict loader and enhancer, and by the errors
 * raised for bad input. Tensors and settings are written to a ReleaseFolder, and from there either
 * the checkpoint is read back and its weights converted in memory, or a request drives the whole
 * conversion into a target folder. Any change to tensors or settings has to come before the
 * ReleaseFolder is built, because conversion reads the files. The failure tests also check what is
 * left on disk.
 */
#include "SpeechEnhancement/DeepFilterNet3CheckpointConverter.h"

#include "AudioCommon/ConversionManifest.h"
#include "DeepFilterNet3Folder.h"
#include "DeepFilterNet3ReleaseFixture.h"
#include "MLXCommon/CheckpointError.h"
#include "MLXCommon/ConversionError.h"
#include "MLXCommon/PyTorchCheckpoint.h"
#include "SpeechEnhancement/DeepFilterNet3Blocks.h"
#include "SpeechEnhancement/DeepFilterNet3WeightLoader.h"
#include "SpeechEnhancement/MLXDeepFilterNet3Network.h"
#include "testing/CommaDecimalLocale.h"
#include "testing/ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

namespace SpeechEnhancement {
namespace {

namespace fs = std::filesystem;
namespace Converter = DeepFilterNet3CheckpointConverter;
using MLXCommon::ConversionError;
using testing::PublisherTensors;
using testing::ReleaseFolder;

const DeepFilterNet3Config& releaseNetworkConfig() {
    return DeepFilterNet3Config::defaultConfig();
}

// Builds the request the whole-folder tests share. It refers to the release by path, so the
// release object has to stay in scope until the conversion has run.
AudioCommon::CheckpointConversion releaseRequest(const ReleaseFolder& release,
                                                 const fs::path& target) {
    AudioCommon::CheckpointConversion request;
    request.kind = AudioCommon::CheckpointKind::denoiser;
    request.source = release.folder.path();
    // The order matters to the missing-file test, which removes the first entry to drop the
    // settings and the last to drop the checkpoint.
    request.files = {{"config.ini", std::nullopt, std::nullopt},
                     {"checkpoints/model_120.ckpt.best", std::nullopt, std::nullopt}};
    request.sourceRepository = "DeepFilterNet/DeepFilterNet3";
    request.bits = 0;
    request.target = target;
    return request;
}

// Goes through a checkpoint file on disk, so reading the archive is exercised along with the
// conversion. The folder and the checkpoint are both local, so the returned tensors are used after
// both are gone.
MLXCommon::TensorMap convertedRelease(const PublisherTensors& tensors) {
    const ReleaseFolder release(tensors);
    const MLXCommon::PyTorchCheckpoint checkpoint(release.folder /
                                                  "checkpoints/model_120.ckpt.best");
    return Converter::convertWeights(checkpoint, releaseNetworkConfig());
}

// Normalises in inference mode: training is false and momentum zero, so the stored running
// statistics are used and left unchanged. The result is (x - mean) / sqrt(variance + 1e-5) *
// weight + bias per channel. Folding this into a convolution must use the same 1e-5, or channels
// with small variance drift apart.
at::Tensor publisherNorm(const at::Tensor& x, PublisherTensors& t, const std::string& prefix) {
    return at::batch_norm(
        x, testing::tensorNamed(t, prefix + ".weight"), testing::tensorNamed(t, prefix + ".bias"),
        testing::tensorNamed(t, prefix + ".running_mean"),
        testing::tensorNamed(t, prefix + ".running_var"), false, 0.0, 1e-5, false);
}

// Gives the largest absolute difference of any element. The subtraction broadcasts, so equal
// shapes are not implied by a small result. A NaN carries through the maximum and fails the
// less-than checks.
double layerDifference(const at::Tensor& a, const at::Tensor& b) {
    return (a - b).abs().max().item<double>();
}

// What the publisher's layers compute, by libtorch's own operators over the
// checkpoint's tensors, against our blocks over the converted ones.
TEST(DeepFilterNet3CheckpointConverter, ConvertedLayersComputeWhatThePublishersDo) {
    using namespace DeepFilterNet3Blocks;
    PublisherTensors t = testing::publisherTensors();
    const MLXCommon::TensorMap w = convertedRelease(t);
    at::manual_seed(3);

    // The input convolution with its normalisation folded in.
    const at::Tensor erb = at::randn({1, 1, 6, 32});
    // Padding is listed from the last dimension backwards, so {0, 0, 2, 0} adds two frames before
    // the first and none after, which keeps the layer causal. The convolution itself pads one bin
    // on both sides. A three-by-three kernel then keeps 6 frames and 32 bins: 6 + 2 - 2 = 6 and 32
    // + 2 - 2 = 32.
    const at::Tensor theirs0 = at::relu(
        publisherNorm(at::conv2d(at::constant_pad_nd(erb, {0, 0, 2, 0}),
                                 testing::tensorNamed(t, "enc.erb_conv0.1.weight"), at::Tensor(),
                                 at::IntArrayRef{1, 1}, at::IntArrayRef{0, 1}),
                      t, "enc.erb_conv0.2"));
    // Normalisation subtracts a mean, so the folded layer needs a bias although the publisher's
    // convolution has none. The two empty tensors mean there is no pointwise stage.
    const at::Tensor ours0 = inputConv(erb, {convWeight(w.at("enc.erb_conv0.conv.weight")),
                                             w.at("enc.erb_conv0.conv.bias"),
                                             {},
                                             {},
                                             1});
    EXPECT_LT(layerDifference(ours0, theirs0), 1e-4);

    // The transposed upsampling: depthwise, pointwise, normalisation.
    const at::Tensor x = at::randn({1, 64, 4, 8});
    // The arguments after the missing bias are stride, padding, output padding and groups. With a
    // kernel of three bins the width doubles exactly: (8 - 1) * 2 - 2 * 1 + 2 + 1 + 1 = 16.
    // Without the output padding it would be 15.
    at::Tensor theirsT = at::conv_transpose2d(x, testing::tensorNamed(t, "erb_dec.convt2.0.weight"),
                                              at::Tensor(), at::IntArrayRef{1, 2},
                                              at::IntArrayRef{0, 1}, at::IntArrayRef{0, 1}, 64);
    theirsT = at::conv2d(theirsT, testing::tensorNamed(t, "erb_dec.convt2.1.weight"));
    theirsT = at::relu(publisherNorm(theirsT, t, "erb_dec.convt2.2"));
    const at::Tensor oursT =
        sepConvT(x, {flippedConvWeight(w.at("erb_dec.convt2.dwt.weight")),
                     convWeight(w.at("erb_dec.convt2.pw.weight")), w.at("erb_dec.convt2.pw.bias")});
    // Shapes are compared first and stop the test on a mismatch, since the difference below could
    // otherwise broadcast.
    ASSERT_EQ(oursT.sizes(), theirsT.sizes());
    EXPECT_LT(layerDifference(oursT, theirsT), 1e-4);

    // The second recurrent layer of the deep-filter decoder over a few frames.
    const at::Tensor frames = at::randn({5, 256}) * 0.5;
    // The recurrent state starts at zero and is fed from one frame to the next, so an error in an
    // early frame also shows in later ones.
    at::Tensor h = at::zeros({1, 256});
    std::vector<at::Tensor> states;
    for (std::int64_t i = 0; i < frames.size(0); ++i) {
        // The cell expects a batch dimension, so each frame of 256 values becomes one row and each
        // new state is one row to concatenate.
        h = at::gru_cell(frames[i].unsqueeze(0), h,
                         testing::tensorNamed(t, "df_dec.df_gru.gru.weight_ih_l1"),
                         testing::tensorNamed(t, "df_dec.df_gru.gru.weight_hh_l1"),
                         testing::tensorNamed(t, "df_dec.df_gru.gru.bias_ih_l1"),
                         testing::tensorNamed(t, "df_dec.df_gru.gru.bias_hh_l1"));
        states.push_back(h);
    }
    const std::string layer = "df_dec.df_gru.gru.layers.1";
    // The publisher keeps two biases per gate. For reset and update they are only ever added
    // together, so one vector can hold the sum. The candidate's recurrent bias is scaled by the
    // reset gate and stays apart as bhn.
    const at::Tensor ours = gruLayer(frames, {w.at(layer + ".Wx"), w.at(layer + ".Wh"),
                                              w.at(layer + ".b"), w.at(layer + ".bhn"), 256});
    EXPECT_LT(layerDifference(ours, at::cat(states, 0)), 1e-5);
}

TEST(DeepFilterNet3CheckpointConverter, WritesALoadableFolderWithItsManifest) {
    const ReleaseFolder release;
    platform::testing::TemporaryFolder cache("orvo-dfn3-cache");
    const fs::path target = cache / "kestrova/DeepFilterNet3-MLX";
    std::vector<double> fractions;
    // The callback collects every reported fraction. They must never decrease, and the last must
    // be exactly 1.0, so a caller can treat that value as the end.
    Converter::convert(releaseRequest(release, target),
                       [&](double fraction) { fractions.push_back(fraction); });

    ASSERT_TRUE(AudioCommon::isCompleteConversion(target, Converter::version));
    const auto manifest = AudioCommon::readConversionManifest(target);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->sourceRepository, "DeepFilterNet/DeepFilterNet3");
    EXPECT_EQ(manifest->sourceFiles.size(), 2u);
    EXPECT_EQ(manifest->bits, 0);
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);

    // The strict loader takes every tensor, and the enhancer runs on it.
    const auto [network, aux] = DeepFilterNet3WeightLoader::loadMLX(target, releaseNetworkConfig());
    EXPECT_GT(network->parameterBytes(), 0);
    PublisherTensors t = testing::publisherTensors();
    const at::Tensor erbFb = testing::tensorNamed(t, "erb_fb");
    // The size is asserted before the comparison because std::equal takes its length from the
    // first range alone and would read past a shorter tensor.
    ASSERT_EQ(aux.erbFb.size(), static_cast<std::size_t>(erbFb.numel()));
    EXPECT_TRUE(std::equal(aux.erbFb.begin(), aux.erbFb.end(), erbFb.data_ptr<float>()));
    const auto enhancer = testing::loadMLX(target);
    // One second at 48 kHz of a steady sine with amplitude 0.1, enough to run the converted
    // weights over many frames.
    std::vector<float> noise(48000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = 0.1f * static_cast<float>(std::sin(0.37 * static_cast<double>(i)));
    const std::vector<float> out = enhancer->enhance(noise, 48000);
    // The emptiness check is needed beside the next one, because all_of holds for an empty range.
    EXPECT_FALSE(out.empty());
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return std::isfinite(v); }));
}

TEST(DeepFilterNet3CheckpointConverter, AuxiliaryArraysAreTheAnalysisTheNetworkWasTrainedOn) {
    PublisherTensors t = testing::publisherTensors();
    const ReleaseFolder release(t);
    const MLXCommon::PyTorchCheckpoint checkpoint(release.folder /
                                                  "checkpoints/model_120.ckpt.best");
    const auto aux = Converter::auxiliaryData(checkpoint, releaseNetworkConfig());
    // The inverse filter bank must come through unchanged, value for value, not be recomputed from
    // the forward one.
    const at::Tensor inverse = testing::tensorNamed(t, "mask.erb_inv_fb");
    EXPECT_TRUE(std::equal(aux.erbInvFb.begin(), aux.erbInvFb.end(), inverse.data_ptr<float>()));
    // A window that overlap-adds to one at half overlap, symmetric, zero-free.
    ASSERT_EQ(aux.window.size(), 960u);
    // Squares are summed because the window counts twice, once in analysis and once in synthesis.
    // Sample i of one frame meets sample i + 480 of the frame before it, and their squares must
    // add to one for the signal to keep its level. Symmetry pairs index 0 with 959.
    for (std::size_t i = 0; i < 480; ++i) {
        EXPECT_NEAR(aux.window[i] * aux.window[i] + aux.window[i + 480] * aux.window[i + 480], 1.0,
                    1e-6);
        EXPECT_FLOAT_EQ(aux.window[i], aux.window[959 - i]);
    }
    EXPECT_GT(aux.window.front(), 0.0f);
    // The first and last entries pin the ends of the starting states: -60 to -90 for the mean and
    // 0.001 to 0.0001 for the unit norm.
    EXPECT_FLOAT_EQ(aux.meanNormState.front(), -60.0f);
    EXPECT_FLOAT_EQ(aux.meanNormState.back(), -90.0f);
    EXPECT_FLOAT_EQ(aux.unitNormState.front(), 0.001f);
    EXPECT_FLOAT_EQ(aux.unitNormState.back(), 0.0001f);

    // The archive reads back through the loader's own reader.
    platform::testing::TemporaryFolder folder("orvo-dfn3-npz");
    // Written and read again, the arrays are compared with exact equality below, since storing
    // floats in the archive must lose nothing.
    const fs::path file = folder.write("auxiliary.npz", Converter::npzBytes(aux));
    const auto back = DeepFilterNet3WeightLoader::loadAuxiliaryData(file);
    EXPECT_EQ(back.erbFb, aux.erbFb);
    EXPECT_EQ(back.erbInvFb, aux.erbInvFb);
    EXPECT_EQ(back.window, aux.window);
    EXPECT_EQ(back.meanNormState, aux.meanNormState);
    EXPECT_EQ(back.unitNormState, aux.unitNormState);
}

TEST(DeepFilterNet3CheckpointConverter, OlderDeepFilterNamesAreRead) {
    PublisherTensors renamed = testing::publisherTensors();
    // The prefix df_dec.df_ is 10 characters long, so substr(10) keeps the rest:
    // df_dec.df_out.weight becomes df_dec.clc_out.weight. The name is bound by reference, so the
    // list itself changes.
    for (auto& [name, tensor] : renamed)
        if (name.starts_with("df_dec.df_")) name = "df_dec.clc_" + name.substr(10);
    // The converted map must use the current name whichever spelling came in. The exact comparison
    // relies on publisherTensors giving the same values at each call.
    EXPECT_TRUE(
        convertedRelease(renamed)
            .at("df_dec.df_out.weight")
            .equal(convertedRelease(testing::publisherTensors()).at("df_dec.df_out.weight")));
}

TEST(DeepFilterNet3CheckpointConverter, ReadsDecimalSettingsUnderADecimalCommaLocale) {
    // The app converts under the user's locale, whose decimal point may be a comma.
    std::string ini = testing::releaseConfig();
    // The count is the length of the text searched for, 12 characters here. If the fixture no
    // longer contains it, find returns npos and replace throws, so the edit cannot be skipped
    // silently.
    ini.replace(ini.find("norm_tau = 1"), 12, "norm_tau = 1.00");
    ini.replace(ini.find("lsnr_max = 35"), 13, "lsnr_max = 35.0");
    const platform::testing::CommaDecimalLocale comma;
    // A parser that follows the locale would stop at the point in 1.00 and leave .00 unread. The
    // test asks that the text is accepted; it does not compare the parsed values.
    EXPECT_NO_THROW(Converter::readConfig(ini));
}

TEST(DeepFilterNet3CheckpointConverter, RefusesWhatTheNetworkCannotRunAndLeavesNothing) {
    // Each case bends either the tensors or the settings text, then names the expected error kind
    // and a word the message must contain, so a user can tell which tensor or setting was refused.
    struct Case {
        const char* what;
        std::function<void(PublisherTensors&, std::string&)> bend;
        ConversionError::Kind kind;
        const char* named;
    };
    const Case cases[] = {
        {"a missing tensor",
         [](PublisherTensors& t, std::string&) {
             std::erase_if(t,
                           [](const auto& e) { return e.first == "erb_dec.convt1.2.running_var"; });
         },
         ConversionError::Kind::unsupportedTensor, "erb_dec.convt1.2.running_var"},
        {"another shape",
         [](PublisherTensors& t, std::string&) {
             testing::tensorNamed(t, "df_dec.df_gru.linear_in.0.weight") = at::zeros({16, 32, 16});
         },
         ConversionError::Kind::unsupportedTensor, "df_dec.df_gru.linear_in.0.weight"},
        {"integers",
         [](PublisherTensors& t, std::string&) {
             testing::tensorNamed(t, "enc.df_fc_emb.0.weight") = at::zeros({32, 96, 16}, at::kLong);
         },
         ConversionError::Kind::unsupportedTensor, "enc.df_fc_emb.0.weight"},
        {"a narrower model",
         [](PublisherTensors&, std::string& ini) {
             ini.replace(ini.find("conv_ch = 64"), 12, "conv_ch = 32");
         },
         ConversionError::Kind::unsupportedTensor, "conv_ch"},
        {"another model",
         [](PublisherTensors&, std::string& ini) {
             ini.replace(ini.find("deepfilternet3"), 14, "deepfilternet2");
         },
         ConversionError::Kind::unsupportedTensor, "model"},
        {"a word for a number",
         [](PublisherTensors&, std::string& ini) {
             // Text that is not a number must be reported under its own key instead of being read
             // as zero or left at the default.
             ini.replace(ini.find("nb_df = 96"), 10, "nb_df = many");
         },
         ConversionError::Kind::unsupportedTensor, "nb_df"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PublisherTensors tensors = testing::publisherTensors();
        std::string ini = testing::releaseConfig();
        // The bending comes before the folder is written, since the converter sees only the files.
        c.bend(tensors, ini);
        const ReleaseFolder release(tensors, ini);
        platform::testing::TemporaryFolder cache("orvo-dfn3-cache");
        const fs::path target = cache / "kestrova/DeepFilterNet3-MLX";
        fs::create_directories(target);
        // The target already holds a file, as when an earlier model is being replaced. The
        // temporary stream closes at the end of this statement, so the text is on disk before the
        // conversion starts.
        std::ofstream(target / "model.safetensors") << "the older model";
        // The second argument supplies an error reading "nothing thrown", so a conversion that
        // succeeds shows up in the checks below.
        const ConversionError error = platform::testing::errorOf<ConversionError>(
            [&] { Converter::convert(releaseRequest(release, target)); },
            ConversionError::notWritten("nothing thrown"));
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        // The older folder stays as it was, with nothing beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1);
        // A default-constructed iterator marks the end, so the distance counts entries. One entry
        // here and one in the parent mean that no partial output or working folder was left
        // behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(target), {}), 1);
    }
}

// Three failures in turn share one target, and the closing checks cover them all: none may create
// it.
TEST(DeepFilterNet3CheckpointConverter, MissingOrDamagedReleaseFiles) {
    platform::testing::TemporaryFolder cache("orvo-dfn3-cache");
    const fs::path target = cache / "kestrova/DeepFilterNet3-MLX";
    {
        const ReleaseFolder release;
        auto request = releaseRequest(release, target);
        // Only the list entry is removed; config.ini is still in the source folder. The converter
        // must go by the files the request names.
        request.files.erase(request.files.begin());
        const auto error = platform::testing::errorOf<ConversionError>(
            [&] { Converter::convert(request); }, ConversionError::notWritten("nothing thrown"));
        EXPECT_EQ(error.kind(), ConversionError::Kind::missingFile);
    }
    {
        const ReleaseFolder release;
        auto request = releaseRequest(release, target);
        request.files.pop_back();
        const auto error = platform::testing::errorOf<ConversionError>(
            [&] { Converter::convert(request); }, ConversionError::notWritten("nothing thrown"));
        EXPECT_EQ(error.kind(), ConversionError::Kind::missingFile);
    }
    {
        const ReleaseFolder release;
        // Overwrites the checkpoint with text that is no archive. The failure comes from the
        // checkpoint reader and keeps its own type, so callers have to expect CheckpointError as
        // well as ConversionError.
        release.folder.write("checkpoints/model_120.ckpt.best", "not a zip");
        EXPECT_THROW(Converter::convert(releaseRequest(release, target)),
                     MLXCommon::CheckpointError);
    }
    EXPECT_FALSE(fs::exists(target));
    // The parent may exist if it is empty. Its existence is tested first because a directory
    // iterator throws on a missing path.
    EXPECT_TRUE(!fs::exists(target.parent_path()) ||
                fs::directory_iterator(target.parent_path()) == fs::directory_iterator());
}

}  // namespace
}  // namespace SpeechEnhancement
