#pragma once
// Turns the publisher's voice activity checkpoint into the folder the Silero
// network's loader reads: the 16 kHz branch of its ONNX model (the
// initializers of the If node's branch, read without running an operator)
// or its 16 kHz safetensors file. The convolution kernels go from
// [out, in, kernel] to the network's [out, kernel, in], the LSTM cell's two
// biases become the one the step adds, and every tensor is written as
// float32 under the network's own names, each checked against the shape
// the network has.

#include "AudioCommon/CheckpointConversion.h"
#include "MLXCommon/SafeTensorsWriter.h"
#include "MLXCommon/TensorSource.h"

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace ZadidiRIR::SileroCheckpointConverter {

inline constexpr int version =
    AudioCommon::converterVersion(AudioCommon::CheckpointKind::voiceActivity);
inline constexpr const char* weightsFile = "model.safetensors";

// One tensor of the network's checkpoint and where it comes from.
struct Step {
    enum class Operation { copy, transposeKernel, sumBiases };
    std::string name;                  // the network's name
    std::vector<std::string> sources;  // two for sumBiases, else one
    Operation operation = Operation::copy;
    std::vector<std::int64_t> shape;  // as written
};

// The steps for a source holding either form of the checkpoint, in the
// order written. Throws MLXCommon::ConversionError (unsupportedTensor) for
// a tensor the network needs that the source lacks, holds twice, or holds
// in another shape or a type that is not float.
std::vector<Step> plan(const MLXCommon::TensorSource& source);

// The conversion: the source file checked against its size and hash before
// anything is written, the weights converted, the manifest written, the
// folder put in place. The request lists one weights file, ".onnx" or
// ".safetensors". Throws MLXCommon::ConversionError, CheckpointError or
// SafeTensorsError for a file that cannot be read, and
// platform::CancellationError; in every case nothing is left behind and the
// publisher's file stays.
void convert(const AudioCommon::CheckpointConversion& request,
             const AudioCommon::ConversionProgress& progress = {}, std::stop_token stop = {});

}  // namespace ZadidiRIR::SileroCheckpointConverter
