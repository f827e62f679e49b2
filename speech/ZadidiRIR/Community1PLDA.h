#pragma once
// The Community-1 PLDA transform: 256-value speaker embeddings become the
// 128-value features VBx clusters in (centring, length normalisation, LDA,
// a second centring and normalisation, the PLDA projection), with the
// between-speaker variances phi. Its weights are read by a reader of its
// own that checks every offset before touching data.

#include <filesystem>
#include <span>
#include <vector>

namespace ZadidiRIR {

struct Community1PLDA {
    std::vector<float> xvectorMean1;   // [256]
    std::vector<float> xvectorMean2;   // [128]
    std::vector<float> xvectorLDA;     // [256, 128]: [k, i] weighs input k for output i
    std::vector<float> pldaMean;       // [128]
    std::vector<float> pldaTransform;  // [128, 128]: [i, u] weighs input u for output i
    std::vector<float> phi;            // [128]

    // Reads the six F32 tensors of a safetensors file; other entries are
    // ignored. Throws Community1Error::invalidBundle.
    static Community1PLDA load(const std::filesystem::path& file);
    // Reads the same from bytes already in memory (the file's contents).
    static Community1PLDA parse(std::span<const unsigned char> bytes);

    // 128 features per embedding, in order. Only the first 256 values are
    // read; missing ones count as 0.
    std::vector<std::vector<double>> transform(
        const std::vector<std::vector<float>>& embeddings) const;
};

}  // namespace ZadidiRIR
