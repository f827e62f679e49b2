/*
 * Loads checkpoint tensors into the networks in two stages. The files are first read in full and
 * their entries sorted by key prefix into components; then a strict plan matches each needed
 * component against its module, and only after that are tensors applied. Joining a decoder's
 * projections comes after its weights are in place. The three loaders share this path and differ
 * in the components they use, in the prefix they strip and in how much they print.
 */
#include "Qwen3ASR/WeightLoader.h"

#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/StrictWeightLoading.h"
#include "MLXCommon/WeightLoadingError.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace Qwen3ASR::WeightLoader {

namespace fs = std::filesystem;
using MLXCommon::CheckpointEntries;
using MLXCommon::CheckpointEntry;
using MLXCommon::StrictLoadPlan;

namespace {

// These are cut from the keys on reading and handed to the load plans as well, so both uses must
// stay the same.
constexpr const char* encoderPrefix = "audio_tower.";
constexpr const char* decoderPrefix = "model.";
constexpr const char* headPrefix = "lm_head.";
constexpr const char* outerPrefix = "thinker.";

// Flushes after each line so that progress shows at once even when standard output is a pipe or a
// file.
void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// [out, in, 3, 3] kernels become [out, 3, 3, in]. A kernel already in that
// layout stays (with three input channels both readings fit; it is transposed).
void orientKernels(CheckpointEntries& encoder) {
    for (const char* name : {"conv2d1.weight", "conv2d2.weight", "conv2d3.weight"}) {
        auto found = encoder.find(name);
        // A kernel that is absent or not four-dimensional is passed over here and left for the
        // strict plan to judge.
        if (found == encoder.end() || found->second.tensor.dim() != 4) continue;
        at::Tensor& kernel = found->second.tensor;
        // [64, 3, 3, 32] is kept, while [64, 32, 3, 3] is permuted to [64, 3, 3, 32]. The test on
        // the last size is needed because [64, 3, 3, 3] reads the same either way.
        const bool keptLayout = kernel.size(1) == 3 && kernel.size(2) == 3 && kernel.size(3) != 3;
        if (!keptLayout) kernel = kernel.permute({0, 2, 3, 1});
    }
}

// Entries by parameter name with the component prefix removed, which is the form the load plans
// are given.
struct Components {
    CheckpointEntries encoder;
    CheckpointEntries decoder;
    CheckpointEntries head;
};

// Reads every file; with stripOuter the "thinker." prefix is taken off first
// (a key held with and without it is held twice).
Components readComponents(const std::vector<fs::path>& files, bool announceFiles, bool stripOuter,
                          bool wantHead) {
    Components components;
    for (const fs::path& file : files) {
        if (announceFiles) say("Loading: " + file.filename().string());
        for (auto& [key, tensor] : MLXCommon::readSafeTensors(file)) {
            std::string name = key;
            if (stripOuter && startsWith(name, outerPrefix)) {
                name = name.substr(std::string(outerPrefix).size());
            }
            // Keeps the file and the key as stored, before any prefix is cut, so that an error can
            // name what is really in the checkpoint.
            CheckpointEntry entry{tensor, file, key};
            if (startsWith(name, encoderPrefix)) {
                MLXCommon::addCheckpointEntry(components.encoder,
                                              name.substr(std::string(encoderPrefix).size()),
                                              std::move(entry));
            } else if (startsWith(name, decoderPrefix)) {
                MLXCommon::addCheckpointEntry(components.decoder,
                                              name.substr(std::string(decoderPrefix).size()),
                                              std::move(entry));
            } else if (wantHead && startsWith(name, headPrefix)) {
                // Head keys are taken only on request. Keys that match no branch are skipped
                // silently, so strictness covers the components and not the whole file.
                MLXCommon::addCheckpointEntry(
                    components.head, name.substr(std::string(headPrefix).size()), std::move(entry));
            }
        }
    }
    return components;
}

}  // namespace

// Looks only at the folder itself, not at subfolders, and matches the extension by exact case.
std::vector<fs::path> safetensorFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".safetensors") files.push_back(entry.path());
    }
    if (files.empty()) throw MLXCommon::WeightLoadingError::noWeightsFound(folder);
    // Directory iteration has no defined order, so sorting makes loading repeatable. Names compare
    // as text: "model-10" comes before "model-2", while zero-padded numbers sort as expected.
    std::stable_sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

// Uses only the encoder's entries; decoder keys in the same files are read but play no part in the
// plan.
void loadWeights(Qwen3AudioEncoder& encoder, const fs::path& folder) {
    const std::vector<fs::path> files = safetensorFiles(folder);
    say("Found " + std::to_string(files.size()) + " safetensor files");
    Components components = readComponents(files, true, false, false);
    const StrictLoadPlan plan(encoder, components.encoder, folder, encoderPrefix);
    plan.apply();
    say("Applied weights to audio encoder (" + std::to_string(encoder.layers().size()) +
        " layers, " + std::to_string(plan.tensorCount()) + " tensors)");
}

void loadTextDecoderWeights(QuantizedTextModel& model, const fs::path& folder) {
    const std::vector<fs::path> files = safetensorFiles(folder);
    Components components = readComponents(files, false, false, false);
    const StrictLoadPlan plan(model, components.decoder, folder, decoderPrefix);
    plan.apply();
    // Must follow apply(), since before it the model does not yet hold the checkpoint's weights.
    model.joinProjections();
    say("Applied weights to text decoder (" + std::to_string(model.layers().size()) + " layers, " +
        std::to_string(plan.tensorCount()) + " tensors)");
}

void loadForcedAlignerWeights(Qwen3AudioEncoder& encoder, Qwen3TextModel& decoder,
                              MLXCommon::Linear& classifyHead, const fs::path& folder) {
    const std::vector<fs::path> files = safetensorFiles(folder);
    Components components = readComponents(files, true, true, true);
    orientKernels(components.encoder);
    // The three plans are built before the first is applied, so a mismatch found while building
    // the head's plan still leaves the encoder and decoder untouched. Moving an apply() up would
    // allow a half-loaded aligner.
    const StrictLoadPlan audio(encoder, components.encoder, folder, encoderPrefix);
    const StrictLoadPlan text(decoder, components.decoder, folder, decoderPrefix);
    const StrictLoadPlan head(classifyHead, components.head, folder, headPrefix);
    audio.apply();
    text.apply();
    decoder.joinProjections();
    head.apply();
    say("Audio tower: " + std::to_string(audio.tensorCount()) +
        ", Text decoder: " + std::to_string(text.tensorCount()) +
        ", Classify head: " + std::to_string(head.tensorCount()));
    say("Applied audio encoder weights (" + std::to_string(encoder.layers().size()) + " layers)");
    say(std::string(decoder.isQuantized() ? "Applied quantized" : "Applied float") +
        " text decoder weights (" + std::to_string(decoder.layers().size()) + " layers)");
    say("Applied classify head weights");
}

}  // namespace Qwen3ASR::WeightLoader
