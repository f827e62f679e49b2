/*
 * Writes a release folder that a test can load or convert. publisherTensors returns the tensors as
 * an ordered list, tensorNamed gives access to one of them so that a test can change it, and
 * ReleaseFolder then puts the list and the settings text on disk. The shapes are literals that
 * agree with the numbers in releaseConfig, not values derived from them, so a change to one has to
 * be carried over to the other.
 */
#pragma once
// The noise suppressor's release as its publisher ships it, written by the
// tests: "config.ini" and a PyTorch checkpoint of the model's state dict
// under "checkpoints/", every tensor in the publisher's names and shapes
// (batch normalisations with their running statistics, the heads our
// network does not run, the ERB banks as buffers), seeded random values.

#include "MLXCommon/testing/CheckpointFixtures.h"
#include "testing/TemporaryFolder.h"

#include <ATen/ATen.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace SpeechEnhancement::testing {

using PublisherTensors = std::vector<std::pair<std::string, at::Tensor>>;

// Several values reappear in the tensor shapes: fft_size 960 gives 960 / 2 + 1 = 481 bins, conv_ch
// is the 64 channels, and df_order 5 gives 5 * 2 = 10 coefficient channels.
inline const char* releaseConfig() {
    return "[train]\n"
           "model = deepfilternet3\n"
           "\n"
           "[df]\n"
           "sr = 48000\n"
           "fft_size = 960\n"
           "hop_size = 480\n"
           "nb_erb = 32\n"
           "nb_df = 96\n"
           "norm_tau = 1\n"
           "lsnr_max = 35\n"
           "lsnr_min = -15\n"
           "min_nb_erb_freqs = 2\n"
           "df_order = 5\n"
           "df_lookahead = 2\n"
           "\n"
           "[deepfilternet]\n"
           "conv_lookahead = 2\n"
           "conv_ch = 64\n"
           "conv_depthwise = True\n"
           "convt_depthwise = True\n"
           "conv_kernel = 1,3\n"
           "convt_kernel = 1,3\n"
           "conv_kernel_inp = 3,3\n"
           "emb_hidden_dim = 256\n"
           "emb_num_layers = 3\n"
           "emb_gru_skip_enc = none\n"
           "emb_gru_skip = none\n"
           "df_hidden_dim = 256\n"
           "df_gru_skip = groupedlinear\n"
           "df_pathway_kernel_size_t = 5\n"
           "enc_concat = False\n"
           "df_num_layers = 2\n"
           "df_n_iter = 1\n"
           "linear_groups = 16\n"
           "enc_linear_groups = 32\n"
           "mask_pf = False\n";
}

// The state dict of the released model, in its order.
inline PublisherTensors publisherTensors(std::uint64_t seed = 7) {
    // All the draws share this one generator, so inserting or moving a tensor changes the values
    // of those after it.
    at::manual_seed(seed);
    PublisherTensors t;
    const auto add = [&](std::string name, std::vector<std::int64_t> shape) {
        t.emplace_back(std::move(name), at::randn(shape, at::kFloat) * 0.2);
    };
    // Scale and variance are drawn from 0.5 up to 1.5, so they stay positive and dividing by the
    // standard deviation is well defined. The batch counter is an integer tensor among floats.
    const auto norm = [&](const std::string& prefix, std::int64_t channels) {
        t.emplace_back(prefix + ".weight", at::rand({channels}) + 0.5);
        t.emplace_back(prefix + ".bias", at::randn({channels}) * 0.1);
        t.emplace_back(prefix + ".running_mean", at::randn({channels}) * 0.1);
        t.emplace_back(prefix + ".running_var", at::rand({channels}) + 0.5);
        t.emplace_back(prefix + ".num_batches_tracked", at::tensor(std::int64_t{120}));
    };
    // Neither convolution has a bias of its own; the only offset comes from the normalisation
    // after them.
    const auto separable = [&](const std::string& prefix) {
        add(prefix + ".0.weight", {64, 1, 1, 3});
        add(prefix + ".1.weight", {64, 64, 1, 1});
        norm(prefix + ".2", 64);
    };
    // 768 is 3 * 256, the three gate blocks stacked. Each layer has two full bias vectors, whereas
    // the reference gru takes one full vector and one of hidden size. Input and hidden widths are
    // equal, so every layer has the same shapes.
    const auto gru = [&](const std::string& prefix, int layers) {
        for (int i = 0; i < layers; ++i) {
            const std::string l = std::to_string(i);
            add(prefix + ".weight_ih_l" + l, {768, 256});
            add(prefix + ".weight_hh_l" + l, {768, 256});
            add(prefix + ".bias_ih_l" + l, {768});
            add(prefix + ".bias_hh_l" + l, {768});
        }
    };
    t.emplace_back("erb_fb", at::rand({481, 32}));
    add("enc.erb_conv0.1.weight", {64, 1, 3, 3});
    norm("enc.erb_conv0.2", 64);
    for (const char* layer : {"enc.erb_conv1", "enc.erb_conv2", "enc.erb_conv3"}) separable(layer);
    // Has the same shape as the ERB input kernel although it reads two channels: with two groups,
    // each output sees one. The extra pointwise weight moves the normalisation from index 2 to 3.
    add("enc.df_conv0.1.weight", {64, 1, 3, 3});
    add("enc.df_conv0.2.weight", {64, 64, 1, 1});
    norm("enc.df_conv0.3", 64);
    separable("enc.df_conv1");
    // Takes 32 * 96 = 3072 inputs, which is 48 bins of 64 channels after the stride of 2, and
    // gives 32 * 16 = 512.
    add("enc.df_fc_emb.0.weight", {32, 96, 16});
    add("enc.emb_gru.linear_in.0.weight", {16, 32, 16});
    gru("enc.emb_gru.gru", 1);
    add("enc.emb_gru.linear_out.0.weight", {16, 16, 32});
    add("enc.lsnr_fc.0.weight", {1, 512});
    add("enc.lsnr_fc.0.bias", {1});
    add("erb_dec.emb_gru.linear_in.0.weight", {16, 32, 16});
    // These two layers and the encoder's one add up to emb_num_layers = 3.
    gru("erb_dec.emb_gru.gru", 2);
    add("erb_dec.emb_gru.linear_out.0.weight", {16, 16, 32});
    for (const char* stage : {"3", "2", "1"}) {
        add(std::string("erb_dec.conv") + stage + "p.0.weight", {64, 1, 1, 1});
        norm(std::string("erb_dec.conv") + stage + "p.1", 64);
        separable(std::string("erb_dec.convt") + stage);
    }
    add("erb_dec.conv0p.0.weight", {64, 1, 1, 1});
    norm("erb_dec.conv0p.1", 64);
    add("erb_dec.conv0_out.0.weight", {1, 64, 1, 3});
    norm("erb_dec.conv0_out.1", 1);
    t.emplace_back("mask.erb_inv_fb", at::rand({32, 481}));
    // Two groups split the 64 input channels into 32 each, and the kernel spans five frames and
    // one bin.
    add("df_dec.df_convp.1.weight", {10, 32, 5, 1});
    add("df_dec.df_convp.2.weight", {10, 10, 1, 1});
    norm("df_dec.df_convp.3", 10);
    add("df_dec.df_gru.linear_in.0.weight", {8, 64, 32});
    gru("df_dec.df_gru.gru", 2);
    add("df_dec.df_skip.weight", {16, 32, 16});
    // 16 groups of 60 outputs make 960 values per frame: 96 bins, 5 taps, 2 parts.
    add("df_dec.df_out.0.weight", {16, 16, 60});
    add("df_dec.df_fc_a.0.weight", {1, 256});
    add("df_dec.df_fc_a.0.bias", {1});
    return t;
}

// Returns a reference into the list, so assigning to it changes what gets written later; growing
// the list invalidates it. An unknown name throws, which keeps a misspelt name from passing
// unnoticed.
inline at::Tensor& tensorNamed(PublisherTensors& tensors, const std::string& name) {
    for (auto& [key, tensor] : tensors)
        if (key == name) return tensor;
    throw std::runtime_error("fixture: no tensor " + name);
}

// The release folder: "config.ini" and "checkpoints/model_120.ckpt.best".
struct ReleaseFolder {
    platform::testing::TemporaryFolder folder;
    explicit ReleaseFolder(const PublisherTensors& tensors = publisherTensors(),
                           const std::string& config = releaseConfig())
        : folder("orvo-dfn3-release") {
        folder.write("config.ini", config);
        // The subfolder has to exist before a checkpoint file can be created in it.
        std::filesystem::create_directories(folder / "checkpoints");
        MLXCommon::testing::writePyTorchCheckpoint(folder / "checkpoints/model_120.ckpt.best",
                                                   tensors);
    }
};

}  // namespace SpeechEnhancement::testing
