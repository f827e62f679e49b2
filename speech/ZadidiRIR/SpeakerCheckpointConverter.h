#pragma once
// Turns the publisher's speaker-diarization repository into the folder the
// Community-1 networks and PLDA read. The segmentation checkpoint's sinc
// filterbank is computed into the first convolution's kernels, its
// convolutions laid out [out, kernel, in] and each LSTM direction's two
// biases summed; the embedding checkpoint's batch normalisations are folded
// into the convolutions before them, kernels laid out [out, kH, kW, in];
// the PLDA's generalised eigenproblem is solved once here, so the folder
// holds the transform VBx applies. Every tensor is checked against the
// network that will load it before anything is written.

#include "AudioCommon/CheckpointConversion.h"
#include "MLXCommon/TensorSource.h"
#include "ZadidiRIR/Community1Networks.h"

#include <ATen/ATen.h>

#include <stop_token>
#include <string>
#include <utility>
#include <vector>

namespace ZadidiRIR::SpeakerCheckpointConverter {

inline constexpr int version = AudioCommon::converterVersion(AudioCommon::CheckpointKind::speakers);

// The publisher's files, relative to the repository.
inline constexpr const char* segmentationCheckpoint = "segmentation/pytorch_model.bin";
inline constexpr const char* embeddingCheckpoint = "embedding/pytorch_model.bin";
inline constexpr const char* transformArchive = "plda/xvec_transform.npz";
inline constexpr const char* pldaArchive = "plda/plda.npz";

using NamedTensors = std::vector<std::pair<std::string, at::Tensor>>;

struct FoldedConvolution {
    at::Tensor weight;  // [out, in, kH, kW], as the source lays it out
    at::Tensor bias;    // [out]
};

// conv (no bias) then batch normalisation in inference, as one convolution:
// every output channel's kernel scaled by gamma / sqrt(var + eps), its bias
// beta - mean * that scale.
FoldedConvolution foldBatchNorm(const at::Tensor& weight, const at::Tensor& gamma,
                                const at::Tensor& beta, const at::Tensor& mean,
                                const at::Tensor& variance, double epsilon = 1e-5);

// The segmentation network's tensors under its names, from the checkpoint's
// (with or without the training framework's "state_dict." around them).
// `file` names the checkpoint in errors. Throws MLXCommon::ConversionError:
// missingTensor, unsupportedTensor (a rank, type or shape the network built
// at `sizes` does not take).
NamedTensors segmentationWeights(const MLXCommon::TensorSource& source, const std::string& file,
                                 const Community1NetworkSizes& sizes = {});
// The same for the embedding network.
NamedTensors embeddingWeights(const MLXCommon::TensorSource& source, const std::string& file,
                              const Community1NetworkSizes& sizes = {});
// The PLDA tensors Community1PLDA reads, from the two archives.
NamedTensors pldaWeights(const MLXCommon::TensorSource& transform,
                         const MLXCommon::TensorSource& plda);

// The whole conversion: the four source files checked against their sizes
// and hashes before anything is written, the three weight files and
// "config.json" written, the manifest last, the folder put in place.
// Throws MLXCommon::ConversionError, MLXCommon::CheckpointError for a
// checkpoint or archive that cannot be read, and platform::CancellationError;
// in every case nothing is left behind and the publisher's files stay.
void convert(const AudioCommon::CheckpointConversion& request,
             const AudioCommon::ConversionProgress& progress = {}, std::stop_token stop = {},
             const Community1NetworkSizes& sizes = {});

}  // namespace ZadidiRIR::SpeakerCheckpointConverter
