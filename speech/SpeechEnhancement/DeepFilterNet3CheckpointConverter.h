#pragma once
// Turns the publisher's release of the noise suppressor ("config.ini" and a
// PyTorch checkpoint under "checkpoints/") into the folder the libtorch
// network reads: "model.safetensors" in the network's names and layouts,
// with every batch normalisation folded into the convolution before it, the
// recurrent layers' biases joined as the network applies them, and the
// heads it does not run (the SNR estimate, the filter's mix) left out; and
// "auxiliary.npz" with the checkpoint's ERB banks, the Vorbis window and the
// normalisations' starting states. The checkpoint is read as tensor records
// only, never run.

#include "AudioCommon/CheckpointConversion.h"
#include "MLXCommon/SafeTensors.h"
#include "MLXCommon/TensorSource.h"
#include "SpeechEnhancement/DeepFilterNet3Config.h"
#include "SpeechEnhancement/DeepFilterNet3WeightLoader.h"

#include <stop_token>
#include <string_view>

namespace SpeechEnhancement::DeepFilterNet3CheckpointConverter {

inline constexpr int version = AudioCommon::converterVersion(AudioCommon::CheckpointKind::denoiser);
inline constexpr const char* configFile = "config.ini";
// The checkpoint's folder in the release; the one file in it ending so is
// the checkpoint.
inline constexpr const char* checkpointFolder = "checkpoints";
inline constexpr std::string_view checkpointSuffix = ".ckpt.best";

// The settings of "config.ini" ([df] and [deepfilternet]) the network
// depends on, over the defaults for what it leaves out. Throws
// MLXCommon::ConversionError (unsupportedTensor naming the key) for a value
// that is not a number, or a model this network does not run: another
// model than deepfilternet3, other sizes than the network's, or options it
// has no layers for.
DeepFilterNet3Config readConfig(std::string_view text);

// The network's tensors from the checkpoint's. Throws
// MLXCommon::ConversionError (unsupportedTensor) for a tensor that is
// missing, of another shape than the configuration gives it, or not float;
// tensors the network does not use are left out.
MLXCommon::TensorMap convertWeights(const MLXCommon::TensorSource& source,
                                    const DeepFilterNet3Config& config);

// The auxiliary arrays: the checkpoint's "erb_fb" and "mask.erb_inv_fb",
// the Vorbis window, the mean normalisation starting at -60 dB falling to
// -90 dB over the bands and the unit normalisation at 0.001 falling to
// 0.0001 over the deep-filter bins.
DeepFilterNet3WeightLoader::AuxiliaryData auxiliaryData(const MLXCommon::TensorSource& source,
                                                        const DeepFilterNet3Config& config);

// The arrays as a NumPy archive, float32 vectors in stored ZIP members.
std::string npzBytes(const DeepFilterNet3WeightLoader::AuxiliaryData& data);

// The whole conversion: the listed files checked against their sizes and
// hashes, the configuration read, the weights converted, both files and
// the manifest written, the folder put in place. Throws
// MLXCommon::ConversionError, MLXCommon::CheckpointError for a checkpoint
// that cannot be read, and platform::CancellationError; in every case
// nothing is left behind and the publisher's files stay.
void convert(const AudioCommon::CheckpointConversion& request,
             const AudioCommon::ConversionProgress& progress = {}, std::stop_token stop = {});

}  // namespace SpeechEnhancement::DeepFilterNet3CheckpointConverter
