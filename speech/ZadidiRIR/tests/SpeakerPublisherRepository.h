#pragma once
// The publisher's speaker-diarization repository as the tests write it: the
// segmentation and embedding checkpoints saved as the training framework
// saves them (weights under "state_dict", the task's settings as objects of
// its own classes) with the real key names at small sizes, and the PLDA's
// NumPy archives. Test-only; the programs that use it link libzip.

#include "MLXCommon/testing/CheckpointFixtures.h"
#include "ZadidiRIR/Community1Networks.h"
#include "ZadidiRIR/SpeakerCheckpointConverter.h"

#include <ATen/ATen.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ZadidiRIR::testing {

using Tensors = std::vector<std::pair<std::string, at::Tensor>>;
using MLXCommon::testing::PickleBytes;
namespace fs = std::filesystem;

inline constexpr const char* taskModule = "pyannote.audio.core.task";

// Small networks of the published structure: four sinc filter pairs of 21
// taps, two LSTM layers of 4 units, a ResNet of 2 base channels.
inline Community1NetworkSizes speakerTestSizes() {
    Community1NetworkSizes sizes;
    sizes.segmentation = SegmentationConfig({8, 6, 6}, {21, 5, 5}, {10, 1, 1}, 4, 2, 4, 2);
    sizes.embeddingChannels = 2;
    return sizes;
}

inline at::Tensor noisyWeights(std::vector<std::int64_t> shape, double offset = 0.0) {
    return (at::randn(shape, at::kFloat) * 0.5 + offset).contiguous();
}

// The segmentation checkpoint's state dict at the small sizes, by the
// publisher's names.
inline Tensors segmentationState() {
    Tensors t;
    t.emplace_back("sincnet.wav_norm1d.weight", noisyWeights({1}, 1.0));
    t.emplace_back("sincnet.wav_norm1d.bias", noisyWeights({1}));
    t.emplace_back("sincnet.conv1d.0.filterbank.low_hz_", at::rand({4, 1}) * 2000 + 30);
    t.emplace_back("sincnet.conv1d.0.filterbank.band_hz_", at::rand({4, 1}) * 500 + 100);
    t.emplace_back("sincnet.conv1d.0.filterbank.window_", at::rand({10}) + 0.1);
    t.emplace_back("sincnet.conv1d.0.filterbank.n_",
                   (at::arange(-10, 0, at::kFloat) * 2 * M_PI / 16000).reshape({1, 10}));
    t.emplace_back("sincnet.conv1d.1.weight", noisyWeights({6, 8, 5}));
    t.emplace_back("sincnet.conv1d.1.bias", noisyWeights({6}));
    t.emplace_back("sincnet.conv1d.2.weight", noisyWeights({6, 6, 5}));
    t.emplace_back("sincnet.conv1d.2.bias", noisyWeights({6}));
    for (const auto& [k, c] : {std::pair{0, 8}, std::pair{1, 6}, std::pair{2, 6}}) {
        t.emplace_back("sincnet.norm1d." + std::to_string(k) + ".weight", noisyWeights({c}, 1.0));
        t.emplace_back("sincnet.norm1d." + std::to_string(k) + ".bias", noisyWeights({c}));
    }
    for (int k = 0; k < 2; ++k) {
        for (const std::string suffix : {"", "_reverse"}) {
            const std::string l = "_l" + std::to_string(k) + suffix;
            t.emplace_back("lstm.weight_ih" + l, noisyWeights({16, k == 0 ? 6 : 8}));
            t.emplace_back("lstm.weight_hh" + l, noisyWeights({16, 4}));
            t.emplace_back("lstm.bias_ih" + l, noisyWeights({16}));
            t.emplace_back("lstm.bias_hh" + l, noisyWeights({16}));
        }
    }
    t.emplace_back("linear.0.weight", noisyWeights({4, 8}));
    t.emplace_back("linear.0.bias", noisyWeights({4}));
    t.emplace_back("linear.1.weight", noisyWeights({4, 4}));
    t.emplace_back("linear.1.bias", noisyWeights({4}));
    t.emplace_back("classifier.weight", noisyWeights({7, 4}));
    t.emplace_back("classifier.bias", noisyWeights({7}));
    return t;
}

inline void addBatchNorm(Tensors& t, const std::string& name, std::int64_t channels) {
    t.emplace_back(name + ".weight", noisyWeights({channels}, 1.0));
    t.emplace_back(name + ".bias", noisyWeights({channels}));
    t.emplace_back(name + ".running_mean", noisyWeights({channels}));
    t.emplace_back(name + ".running_var", at::rand({channels}) + 0.5);
    t.emplace_back(name + ".num_batches_tracked", at::tensor({std::int64_t{100}}).reshape({}));
}

// The embedding checkpoint's state dict at base width 2.
inline Tensors embeddingState() {
    Tensors t;
    t.emplace_back("resnet.conv1.weight", noisyWeights({2, 1, 3, 3}));
    addBatchNorm(t, "resnet.bn1", 2);
    const int blocks[] = {3, 4, 6, 3};
    std::int64_t in = 2;
    for (int stage = 0; stage < 4; ++stage) {
        const std::int64_t out = 2 << stage;
        for (int b = 0; b < blocks[stage]; ++b) {
            const std::string block =
                "resnet.layer" + std::to_string(stage + 1) + "." + std::to_string(b);
            t.emplace_back(block + ".conv1.weight", noisyWeights({out, in, 3, 3}));
            addBatchNorm(t, block + ".bn1", out);
            t.emplace_back(block + ".conv2.weight", noisyWeights({out, out, 3, 3}));
            addBatchNorm(t, block + ".bn2", out);
            if (in != out) {
                t.emplace_back(block + ".shortcut.0.weight", noisyWeights({out, in, 1, 1}));
                addBatchNorm(t, block + ".shortcut.1", out);
            }
            in = out;
        }
    }
    t.emplace_back("resnet.seg_1.weight", noisyWeights({256, 320}));
    t.emplace_back("resnet.seg_1.bias", noisyWeights({256}));
    return t;
}

// A checkpoint as the training framework saves it: the weights under
// "state_dict", the task's settings as an object of its own class beside
// them. `settingsClass` names that class.
inline void writeFrameworkCheckpoint(const fs::path& path, const Tensors& tensors,
                                     const std::pair<std::string, std::string>& settingsClass = {
                                         taskModule, "Specifications"}) {
    const auto saved = MLXCommon::testing::saveStateDict(tensors);
    // The saved dict without its protocol header and its stop.
    const std::string stateDict = saved.pickle.substr(2, saved.pickle.size() - 3);
    PickleBytes pickle;
    pickle.proto(2).op('}').mark();
    pickle.text("state_dict").raw(stateDict);
    pickle.text("pyannote.audio").op('}').mark().text("specifications");
    pickle.global(settingsClass.first, settingsClass.second).op(')').op(0x81);
    pickle.op('}').mark().text("problem").global(taskModule, "Problem").mark().integer(1).op('t');
    pickle.op('R').text("duration").integer(10).op('u').op('b');
    pickle.op('u');
    pickle.op('u').op('.');
    fs::create_directories(path.parent_path());
    MLXCommon::testing::writeZip(
        path, MLXCommon::testing::checkpointMembers(pickle.bytes(), saved.storages));
}

inline std::string npyMember(const at::Tensor& values) {
    const at::Tensor doubles = values.to(at::kDouble).contiguous();
    std::string shape = "(";
    for (const std::int64_t size : doubles.sizes()) shape += std::to_string(size) + ", ";
    shape += ")";
    std::string header = "{'descr': '<f8', 'fortran_order': False, 'shape': " + shape + ", }";
    // Padded so that the data starts on a 64-byte boundary, as NumPy writes it.
    header.resize((10 + header.size() + 1 + 63) / 64 * 64 - 10 - 1, ' ');
    header += '\n';
    std::string bytes = "\x93NUMPY\x01";
    bytes.push_back('\0');
    bytes.push_back(static_cast<char>(header.size() & 0xff));
    bytes.push_back(static_cast<char>(header.size() >> 8));
    bytes += header;
    bytes.append(static_cast<const char*>(doubles.data_ptr()),
                 static_cast<std::size_t>(doubles.numel()) * sizeof(double));
    return bytes;
}

inline void writeNpz(const fs::path& path, const Tensors& arrays) {
    MLXCommon::testing::ZipMembers members;
    for (const auto& [name, values] : arrays)
        members.emplace_back(name + ".npy", npyMember(values));
    fs::create_directories(path.parent_path());
    MLXCommon::testing::writeZip(path, members);
}

struct PldaSource {
    at::Tensor tr = std::get<0>(at::linalg_qr(at::randn({128, 128}, at::kDouble))) *
                    (at::rand({128}, at::kDouble) * 1.5 + 0.5);
    at::Tensor psi = at::rand({128}, at::kDouble) * 9 + 0.1;
};

// Every file of the repository under `folder`, with random weights.
inline void writeSpeakerRepository(const fs::path& folder) {
    writeFrameworkCheckpoint(folder / SpeakerCheckpointConverter::segmentationCheckpoint,
                             segmentationState());
    writeFrameworkCheckpoint(folder / SpeakerCheckpointConverter::embeddingCheckpoint,
                             embeddingState());
    const PldaSource plda;
    writeNpz(folder / SpeakerCheckpointConverter::transformArchive,
             {{"mean1", at::randn({256})},
              {"mean2", at::randn({128})},
              {"lda", at::randn({256, 128}) / 16}});
    writeNpz(folder / SpeakerCheckpointConverter::pldaArchive,
             {{"mu", at::randn({128})}, {"tr", plda.tr}, {"psi", plda.psi}});
}

}  // namespace ZadidiRIR::testing
