/*
 * Tests the conversion of a publisher's speaker checkpoints into loadable model files. A fixture
 * writes four source files from seeded random tensors and keeps the network weights and PLDA
 * matrices as the reference. The tests then convert with reduced test sizes and either load the
 * result through the real loaders, recompute tensors from the reference, or damage one source and
 * check the error and what remains on disk. Each test starts from freshly written sources, and the
 * target folder appears only once a conversion has run.
 */
#include "ZadidiRIR/SpeakerCheckpointConverter.h"

#include "AudioCommon/ConversionManifest.h"
#include "MLXCommon/CheckpointError.h"
#include "MLXCommon/ConversionError.h"
#include "MLXCommon/SafeTensors.h"
#include "ZadidiRIR/Community1BundleManifest.h"
#include "ZadidiRIR/Community1PLDA.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/WeSpeakerNetwork.h"
#include "ZadidiRIR/tests/SpeakerPublisherRepository.h"
#include "ZadidiRIR/tests/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>

namespace ZadidiRIR {
namespace {

namespace fs = std::filesystem;
namespace Converter = SpeakerCheckpointConverter;
using namespace ZadidiRIR::testing;

// Members are public because the damage cases further down reach them through a fixture reference
// from outside the class.
class SpeakerCheckpointConverterTest : public ::testing::Test {
  public:
    // Seeding comes first, so the weights and the archives drawn after it are the same on every
    // run.
    void SetUp() override {
        at::manual_seed(3);
        segmentation = segmentationState();
        embedding = embeddingState();
        writeAll();
    }

    // Can be called again to undo damage to the files. The checkpoints come back from the stored
    // tensors, but the means, the LDA matrix and mu are drawn afresh, so no test may expect those
    // to match an earlier write.
    void writeAll() {
        writeFrameworkCheckpoint(source() / Converter::segmentationCheckpoint, segmentation);
        writeFrameworkCheckpoint(source() / Converter::embeddingCheckpoint, embedding);
        writeNpz(source() / Converter::transformArchive, {{"mean1", at::randn({256})},
                                                          {"mean2", at::randn({128})},
                                                          {"lda", at::randn({256, 128}) / 16}});
        writeNpz(source() / Converter::pldaArchive,
                 {{"mu", at::randn({128})}, {"tr", plda.tr}, {"psi", plda.psi}});
    }

    // The target has a parent folder of its own, apart from the sources, so anything left beside
    // it can be found by looking in that parent.
    fs::path source() const { return folder.path() / "publisher"; }
    fs::path target() const { return folder.path() / "models" / "speakers"; }

    // Returned by value with no revision set; a test that needs another setting changes its own
    // copy.
    AudioCommon::CheckpointConversion request() const {
        AudioCommon::CheckpointConversion r;
        r.kind = AudioCommon::CheckpointKind::speakers;
        r.source = source();
        r.files = {{Converter::segmentationCheckpoint, std::nullopt, std::nullopt},
                   {Converter::embeddingCheckpoint, std::nullopt, std::nullopt},
                   {Converter::transformArchive, std::nullopt, std::nullopt},
                   {Converter::pldaArchive, std::nullopt, std::nullopt}};
        r.sourceRepository = "pyannote/speaker-diarization-community-1";
        r.bits = 0;
        r.target = target();
        return r;
    }

    void convert() const { Converter::convert(request(), {}, {}, speakerTestSizes()); }

    // Looks a tensor up in the in-memory reference, not on disk. A misspelt name throws, so it
    // cannot pass as an empty tensor.
    at::Tensor source(const Tensors& tensors, const std::string& name) const {
        for (const auto& [key, value] : tensors)
            if (key == name) return value;
        throw std::runtime_error("fixture: no " + name);
    }

    // Reads the file again on each call. Looking a name up with at() then throws if the converter
    // did not write it, which fails the test.
    std::map<std::string, at::Tensor> converted(const std::string& file) const {
        std::map<std::string, at::Tensor> tensors;
        for (auto& [name, tensor] : MLXCommon::readSafeTensors(target() / file))
            tensors.emplace(name, tensor);
        return tensors;
    }

    testing::TemporaryFolder folder;
    Tensors segmentation;
    Tensors embedding;
    PldaSource plda;
};

TEST_F(SpeakerCheckpointConverterTest, WritesAFolderTheNetworksAndThePldaLoad) {
    // Collects every progress value, so that the last one can be checked to be exactly 1.
    std::vector<double> fractions;
    Converter::convert(
        request(), [&](double f) { fractions.push_back(f); }, {}, speakerTestSizes());

    EXPECT_TRUE(AudioCommon::isCompleteConversion(target(), Converter::version));
    const auto manifest = AudioCommon::readConversionManifest(target());
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->sourceRepository, "pyannote/speaker-diarization-community-1");
    EXPECT_EQ(manifest->sourceFiles.size(), 4u);
    for (const std::string& file : Community1BundleManifest::bundleFiles())
        EXPECT_TRUE(fs::is_regular_file(target() / file)) << file;
    // Voiceprints are tied to the embedding weights: without a revision,
    // their checkpoint's hash names them.
    const auto config =
        nlohmann::json::parse(MLXCommon::testing::fileBytes(target() / "config.json"));
    std::string embeddingHash;
    for (const auto& file : manifest->sourceFiles)
        if (file.path == Converter::embeddingCheckpoint) embeddingHash = file.sha256;
    EXPECT_EQ(config.at("source_revision"), embeddingHash);
    // Must be an ASSERT: taking the last element of an empty vector is undefined, so the test has
    // to stop here.
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.back(), 1.0);

    // Files are found through the bundle's own keys, which checks the written configuration along
    // with the weights.
    const Community1BundleManifest bundle = Community1BundleManifest::load(target());
    // Built with the same sizes the conversion was given; with others the weight shapes would not
    // fit.
    SegmentationModel segmenter(speakerTestSizes().segmentation);
    EXPECT_NO_THROW(SegmentationWeightLoader::loadWeights(
        segmenter, bundle.resolvedFile(target(), "segmentation.model")));
    WeSpeakerNetwork embedder(speakerTestSizes().embeddingChannels);
    EXPECT_NO_THROW(WeSpeakerWeightLoader::loadWeights(
        embedder, bundle.resolvedFile(target(), "embedding.model")));
    EXPECT_NO_THROW(Community1PLDA::load(bundle.resolvedFile(target(), "plda.weights")));
    // The publisher's files stay.
    EXPECT_TRUE(fs::is_regular_file(source() / Converter::segmentationCheckpoint));
}

TEST_F(SpeakerCheckpointConverterTest, NamesTheEmbeddingWeightsByThePublishersRevision) {
    // A revision given in the request takes the place of the checkpoint hash in the configuration,
    // and the conversion manifest has to record it too.
    auto revised = request();
    revised.revision = "0123456789abcdef0123456789abcdef01234567";
    Converter::convert(revised, {}, {}, speakerTestSizes());
    const auto config =
        nlohmann::json::parse(MLXCommon::testing::fileBytes(target() / "config.json"));
    EXPECT_EQ(config.at("source_revision"), *revised.revision);
    EXPECT_EQ(AudioCommon::readConversionManifest(target())->revision, revised.revision);
}

TEST_F(SpeakerCheckpointConverterTest, LaysOutTheSegmentationNetwork) {
    convert();
    // PyTorch's LSTM adds an input bias and a hidden bias in every gate, so a single summed bias
    // computes the same. The suffix _l1_reverse corresponds to layer 1 of the backward stack.
    auto out = converted("segmentation.mlmodelc/model.safetensors");

    // Each direction's two biases are one.
    EXPECT_TRUE(at::allclose(out.at("lstm_bwd.layers.1.bias"),
                             source(segmentation, "lstm.bias_ih_l1_reverse") +
                                 source(segmentation, "lstm.bias_hh_l1_reverse")));
    EXPECT_TRUE(
        at::equal(out.at("lstm_fwd.layers.0.Wx"), source(segmentation, "lstm.weight_ih_l0")));
    // Convolutions [out, in, k] become [out, k, in].
    EXPECT_TRUE(at::equal(out.at("sincnet.conv.2.weight"),
                          source(segmentation, "sincnet.conv1d.2.weight").permute({0, 2, 1})));

    // The sinc kernels: 4 even filters, symmetric with 1 at their centre,
    // then 4 odd ones, antisymmetric with 0 there; no bias.
    const at::Tensor sinc = out.at("sincnet.conv.0.weight").squeeze(-1);
    // Stops the test on a wrong size, since the slices below assume 8 filters of 21 taps, whose
    // centre is tap 10.
    ASSERT_EQ(sinc.sizes(), (at::IntArrayRef{8, 21}));
    const at::Tensor even = sinc.narrow(0, 0, 4), odd = sinc.narrow(0, 4, 4);
    // Flipping dimension 1 mirrors the taps, so tap 0 is compared with tap 20, 1 with 19 and so
    // on.
    EXPECT_TRUE(at::allclose(even, even.flip({1})));
    EXPECT_TRUE(at::allclose(odd, -odd.flip({1})));
    EXPECT_TRUE(at::allclose(even.select(1, 10), at::ones({4})));
    EXPECT_TRUE(at::allclose(odd.select(1, 10), at::zeros({4})));
    EXPECT_TRUE(at::equal(out.at("sincnet.conv.0.bias"), at::zeros({8})));
    // An even filter's taps are (sin(w_high n) - sin(w_low n)) / (n / 2) *
    // window / (2 * width), with w = 2 pi f / 16000 as n carries it.
    const double low =
        50 +
        std::abs(source(segmentation, "sincnet.conv1d.0.filterbank.low_hz_")[0][0].item<double>());
    // Learned edges may have either sign, hence the absolute values. Both the low edge and the
    // width get 50 Hz added, and the high edge stops at 8000, half the sample rate. Learned values
    // of 30 and -100 give a low edge of 80 and a high edge of 80 + 50 + 100 = 230.
    const double high = std::min(
        8000.0,
        low + 50 +
            std::abs(
                source(segmentation, "sincnet.conv1d.0.filterbank.band_hz_")[0][0].item<double>()));
    // Index 0 is the tap farthest from the centre, so n is not zero and the division below is
    // defined.
    const double n = source(segmentation, "sincnet.conv1d.0.filterbank.n_")[0][0].item<double>();
    const double window =
        source(segmentation, "sincnet.conv1d.0.filterbank.window_")[0].item<double>();
    // As n nears 0 the sine difference over n / 2 tends to 2 * (high - low), so dividing by that
    // width is what makes the centre tap 1.
    const double expected =
        (std::sin(high * n) - std::sin(low * n)) / (n / 2) * window / (2 * (high - low));
    EXPECT_NEAR(sinc[0][0].item<double>(), expected, 1e-5);
}

TEST(SpeakerBatchNormFolding, EqualsTheConvolutionThenTheNormalisation) {
    at::manual_seed(5);
    const at::Tensor weight = at::randn({5, 3, 3, 3});
    const at::Tensor gamma = at::randn({5}), beta = at::randn({5}), mean = at::randn({5});
    // The offset keeps every variance well above zero, because normalising divides by its square
    // root.
    const at::Tensor variance = at::rand({5}) + 0.2;
    const at::Tensor x = at::randn({2, 3, 9, 7});

    // Normalising is linear once its statistics are fixed, so it can merge into the convolution:
    // the weight scales by gamma / sqrt(variance + eps), and the bias is beta minus the mean times
    // that factor. With gamma 2, beta 1, mean 3, variance 4 and eps ignored, the factor is 1 and
    // the bias -2; a convolution output of 5 gives 3 either way.
    const auto folded = Converter::foldBatchNorm(weight, gamma, beta, mean, variance);
    // The first false selects inference mode, so the given mean and variance are used and not
    // those of the batch. The 1e-5 is the eps that folding has to match.
    const at::Tensor expected = at::batch_norm(at::conv2d(x, weight, {}, 1, 1), gamma, beta, mean,
                                               variance, false, 0.1, 1e-5, false);
    EXPECT_TRUE(
        at::allclose(at::conv2d(x, folded.weight, folded.bias, 1, 1), expected, 1e-4, 1e-5));
}

TEST_F(SpeakerCheckpointConverterTest, FoldsEveryBatchNormIntoItsConvolution) {
    convert();
    auto out = converted("embedding.mlmodelc/model.safetensors");
    const at::Tensor x = at::randn({1, 4, 6, 5});
    // Two naming patterns: a shortcut's numbered convolution and norm merge under the plain
    // shortcut name, while a norm inside a block disappears into a convolution that keeps its
    // name.
    for (const auto& [conv, norm, target] :
         {std::tuple{"layer2.0.shortcut.0", "layer2.0.shortcut.1", "layer2.0.shortcut"},
          std::tuple{"layer4.2.conv2", "layer4.2.bn2", "layer4.2.conv2"}}) {
        const std::string c = std::string("resnet.") + conv, n = std::string("resnet.") + norm;
        const at::Tensor weight = source(embedding, c + ".weight");
        // The channel count is read from the weight, so one loop body serves layers of different
        // widths.
        const at::Tensor input = at::randn({1, weight.size(1), 6, 5});
        // Both sides run with the default stride and no padding. The network's own settings do not
        // matter, since only the weights are being compared.
        const at::Tensor expected =
            at::batch_norm(at::conv2d(input, weight), source(embedding, n + ".weight"),
                           source(embedding, n + ".bias"), source(embedding, n + ".running_mean"),
                           source(embedding, n + ".running_var"), false, 0.1, 1e-5, false);
        // Stored [out, kH, kW, in]: back to [out, in, kH, kW] to run it here.
        const at::Tensor stored = out.at(std::string(target) + ".weight").permute({0, 3, 1, 2});
        EXPECT_TRUE(at::allclose(at::conv2d(input, stored, out.at(std::string(target) + ".bias")),
                                 expected, 1e-4, 1e-5))
            << target;
    }
    EXPECT_TRUE(at::equal(out.at("embedding.weight"), source(embedding, "resnet.seg_1.weight")));
    // A ResNet block that keeps its input's shape adds that input directly, so no shortcut weight
    // may be made up for it.
    EXPECT_EQ(out.count("layer1.0.shortcut.weight"), 0u);
}

TEST_F(SpeakerCheckpointConverterTest, SolvesThePldaOnce) {
    convert();
    auto out = converted("plda.safetensors");
    const at::Tensor transform = out.at("plda.transform").to(at::kDouble);
    const at::Tensor phi = out.at("plda.phi").to(at::kDouble);
    // The basis whitens the within-speaker covariance and diagonalises the
    // between-speaker one by falling phi.
    const at::Tensor within = at::linalg_inv(plda.tr.t().matmul(plda.tr));
    // Dividing the transposed matrix by psi scales its columns, so the inverse is tr^-1 diag(psi)
    // tr^-T. In the basis tr, the within covariance is therefore the identity and the between
    // covariance is diag(psi).
    const at::Tensor between =
        at::linalg_inv((plda.tr.t() / plda.psi.unsqueeze(0)).matmul(plda.tr));
    const at::Tensor eye = at::eye(128, at::kDouble);
    // Checked through products and not element by element, because a basis vector may change sign
    // and still solve the problem.
    EXPECT_TRUE(at::allclose(transform.matmul(within).matmul(transform.t()), eye, 1e-3, 1e-3));
    EXPECT_TRUE(
        at::allclose(transform.matmul(between).matmul(transform.t()), at::diag(phi), 1e-3, 1e-3));
    // Compares each of the first 127 values with its successor; equal neighbours are allowed.
    EXPECT_TRUE((phi.narrow(0, 0, 127) >= phi.narrow(0, 1, 127)).all().item<bool>());
    // With psi the eigenvalues of that problem, phi is psi sorted.
    EXPECT_TRUE(at::allclose(phi, std::get<0>(plda.psi.sort(0, true)), 1e-3, 1e-4));
}

// One way to break the sources: apply damages a file through the fixture, and check inspects the
// exception that the conversion then throws.
struct SpeakerDamage {
    const char* name;
    std::function<void(SpeakerCheckpointConverterTest&)> apply;
    std::function<void(const std::exception&)> check;
};

// The error arrives as a std::exception, so the cast tests its real type. On a mismatch the ASSERT
// returns from this function before the null pointer is used.
void expectSpeakerConversionError(const std::exception& error,
                                  MLXCommon::ConversionError::Kind kind, const std::string& names) {
    const auto* typed = dynamic_cast<const MLXCommon::ConversionError*>(&error);
    ASSERT_NE(typed, nullptr) << error.what();
    EXPECT_EQ(typed->kind(), kind);
    EXPECT_NE(std::string(error.what()).find(names), std::string::npos) << error.what();
}

// Works on a copy, so the fixture's reference stays whole for the next case. An unknown name
// removes nothing, and the case then fails because the conversion does not throw.
Tensors withoutTensor(Tensors tensors, const std::string& name) {
    std::erase_if(tensors, [&](const auto& entry) { return entry.first == name; });
    return tensors;
}

// Also changes a copy. The entry keeps its place and name, so the value is the only difference
// from a good checkpoint.
Tensors withTensor(Tensors tensors, const std::string& name, at::Tensor value) {
    for (auto& entry : tensors)
        if (entry.first == name) entry.second = value;
    return tensors;
}

TEST_F(SpeakerCheckpointConverterTest, RefusesDamagedSourcesAndLeavesNothingBehind) {
    using Kind = MLXCommon::ConversionError::Kind;
    const std::vector<SpeakerDamage> cases{
        {"a missing key",
         [](auto& t) {
             writeFrameworkCheckpoint(t.source() / Converter::segmentationCheckpoint,
                                      withoutTensor(t.segmentation, "lstm.weight_hh_l1"));
         },
         [](const std::exception& e) {
             // The expected text carries the state_dict prefix, so the message must give the
             // tensor's full path within the checkpoint.
             expectSpeakerConversionError(e, Kind::missingTensor, "state_dict.lstm.weight_hh_l1");
         }},
        {"a wrong shape",
         [](auto& t) {
             writeFrameworkCheckpoint(
                 t.source() / Converter::segmentationCheckpoint,
                 withTensor(t.segmentation, "linear.1.weight", noisyWeights({4, 5})));
         },
         [](const std::exception& e) {
             expectSpeakerConversionError(e, Kind::unsupportedTensor, "linear.1.weight");
         }},
        {"a batch norm of another width",
         [](auto& t) {
             // Adding 1 keeps the variances positive, which leaves the width as the only thing
             // wrong.
             writeFrameworkCheckpoint(
                 t.source() / Converter::embeddingCheckpoint,
                 withTensor(t.embedding, "resnet.layer3.1.bn1.running_var", at::rand({5}) + 1));
         },
         [](const std::exception& e) {
             expectSpeakerConversionError(e, Kind::unsupportedTensor,
                                          "resnet.layer3.1.bn1.running_var");
         }},
        {"a PLDA of another dimension",
         [](auto& t) {
             // Only mu shrinks to 64; tr and psi keep the fixture's 128, so the error has to point
             // at mu.
             writeNpz(t.source() / Converter::pldaArchive,
                      {{"mu", at::randn({64})}, {"tr", t.plda.tr}, {"psi", t.plda.psi}});
         },
         [](const std::exception& e) {
             expectSpeakerConversionError(e, Kind::unsupportedTensor, "mu");
         }},
        {"a foreign pickle global",
         [](auto& t) {
             // A pickle can name functions to be called while it is read. This one names a system
             // call that no tensor needs, and the reader must refuse it and say which name it
             // refused.
             writeFrameworkCheckpoint(t.source() / Converter::embeddingCheckpoint, t.embedding,
                                      {"os", "system"});
         },
         [](const std::exception& e) {
             const auto* typed = dynamic_cast<const MLXCommon::CheckpointError*>(&e);
             ASSERT_NE(typed, nullptr) << e.what();
             EXPECT_EQ(typed->kind(), MLXCommon::CheckpointError::Kind::forbidden);
             EXPECT_NE(std::string(e.what()).find("os.system"), std::string::npos);
         }},
        {"a missing archive", [](auto& t) { fs::remove(t.source() / Converter::transformArchive); },
         [](const std::exception& e) {
             expectSpeakerConversionError(e, Kind::missingFile, Converter::transformArchive);
         }},
    };
    for (const SpeakerDamage& damage : cases) {
        SCOPED_TRACE(damage.name);
        // Removing old output and rewriting all sources first means each case sees exactly one
        // kind of damage.
        fs::remove_all(folder.path() / "models");
        writeAll();
        damage.apply(*this);
        // Taken after the damage, so the later comparison shows only what the conversion itself
        // did to the file.
        const std::string before =
            MLXCommon::testing::fileBytes(source() / Converter::embeddingCheckpoint);
        // The flag is needed because a conversion that wrongly succeeds would skip the catch block
        // and its checks without a word.
        bool thrown = false;
        try {
            convert();
        } catch (const std::exception& error) {
            thrown = true;
            damage.check(error);
        }
        EXPECT_TRUE(thrown);
        EXPECT_FALSE(fs::exists(target()));
        // No hidden half-made folder beside it either.
        if (fs::exists(target().parent_path())) {
            // Both a missing parent and an empty one are accepted; an entry under any name counts
            // as a leftover.
            EXPECT_TRUE(fs::is_empty(target().parent_path()));
        }
        EXPECT_EQ(MLXCommon::testing::fileBytes(source() / Converter::embeddingCheckpoint), before);
    }
}

TEST_F(SpeakerCheckpointConverterTest, KeepsAnEarlierModelWhenTheNewOneFails) {
    convert();
    const std::string earlier = MLXCommon::testing::fileBytes(target() / "plda.safetensors");
    // Only the source is broken now; the target still holds the first conversion, which must
    // remain complete and readable after the second one throws.
    writeFrameworkCheckpoint(source() / Converter::segmentationCheckpoint,
                             withoutTensor(segmentation, "classifier.bias"));
    EXPECT_THROW(convert(), MLXCommon::ConversionError);
    EXPECT_TRUE(AudioCommon::isCompleteConversion(target(), Converter::version));
    EXPECT_EQ(MLXCommon::testing::fileBytes(target() / "plda.safetensors"), earlier);
}

}  // namespace
}  // namespace ZadidiRIR
