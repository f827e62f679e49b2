#pragma once
// Turns the publisher's checkpoint of the recognizer or of the forced
// aligner into the folder their loaders read. The recognizer: the outer
// "thinker." taken off, the encoder's convolution kernels laid out as the
// encoder keeps them ([out, 3, 3, in]; its loader never transposes), the
// decoder's projections and token table quantized to the group-64 affine
// layout, norms and every other tensor kept in their float type, and the
// tied output head dropped. The aligner, whose loader takes either prefix
// and either kernel layout: its decoder quantized when a width is asked
// for, its classification head kept, and "quantize_config.json" naming the
// width. Tensors are streamed one at a time from the source into the
// output, so memory stays near the largest tensor and its converted form.

#include "AudioCommon/CheckpointConversion.h"
#include "MLXCommon/SafeTensorsWriter.h"
#include "MLXCommon/TensorSource.h"

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace Qwen3ASR::CheckpointConverter {

inline constexpr int version =
    AudioCommon::converterVersion(AudioCommon::CheckpointKind::recognizer);
inline constexpr int groupSize = 64;
inline constexpr const char* weightsFile = "model.safetensors";

// What one source tensor becomes.
struct Step {
    enum class Operation { copy, transposeKernel, quantize };
    std::string source;  // the name in the source
    std::string name;    // the name written ("….weight" for a quantized one)
    Operation operation = Operation::copy;
};

struct Layout {
    std::vector<Step> steps;  // in the order written
    std::vector<MLXCommon::PlannedTensor> tensors;
};

// The layout of the source's tensors for the kind at `bits` (0: the
// aligner's decoder kept float). Throws MLXCommon::ConversionError for a
// tensor that cannot take its operation (a kernel that is not 4-D, a matrix
// whose columns do not divide into groups, a type that is not float).
Layout plan(const MLXCommon::TensorSource& source, AudioCommon::CheckpointKind kind, int bits);

// Streams the source into a safetensors file at `path` by the layout.
// `advanced` hears the source bytes done after each tensor.
void write(const MLXCommon::TensorSource& source, const Layout& layout, int bits,
           const std::filesystem::path& path,
           const std::function<void(std::uint64_t bytes)>& advanced, const std::stop_token& stop);

// The whole conversion: the source files checked against their sizes and
// hashes before anything is written, the weights converted, the loader's
// configuration and tokenizer files copied, the manifest written, the
// folder put in place. Throws MLXCommon::ConversionError, SafeTensorsError
// for a weights file that cannot be read, and platform::CancellationError;
// in every case nothing is left behind and the publisher's files stay.
void convert(const AudioCommon::CheckpointConversion& request,
             const AudioCommon::ConversionProgress& progress = {}, std::stop_token stop = {});

}  // namespace Qwen3ASR::CheckpointConverter
