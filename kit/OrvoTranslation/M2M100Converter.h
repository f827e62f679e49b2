#pragma once
// Turns the publisher's checkpoint of the translation model (its PyTorch
// "pytorch_model.bin" or "model.safetensors", "config.json" and tokenizer
// files) into the folder the translation loader reads: the weights as one
// float16 safetensors file under their own names, with the copies of the
// shared embedding and the sinusoidal position tables (which the network
// computes) left out, and the configuration and tokenizer files in "base".
// The width the model runs at is chosen when it is loaded, so one
// conversion serves 8 and 4 bits alike. Tensors are streamed one at a time.

#include "AudioCommon/CheckpointConversion.h"

#include <array>
#include <stop_token>

namespace OrvoTranslation::M2M100Converter {

// Raised whenever the converted layout changes, so that folders an older
// converter wrote are converted again.
inline constexpr int version = 1;
inline constexpr const char* weightsFile = "m2m100_model_fp16.safetensors";
inline constexpr const char* baseFolder = "base";
// Copied into "base": what the configuration and tokenizer readers open.
inline constexpr std::array<const char*, 4> baseFiles{
    "config.json", "vocab.json", "sentencepiece.bpe.model", "special_tokens_map.json"};
// The weights, in the order they are looked for among the request's files.
inline constexpr std::array<const char*, 2> weightFiles{"model.safetensors", "pytorch_model.bin"};

// The whole conversion: the request's files checked against their sizes and
// hashes before anything is written, every tensor of the configuration's
// layout checked for name, shape and float type before the first is
// written, the weights converted to float16, the base files copied, the
// manifest written and the folder put in place. `kind` and `bits` of the
// request are not looked at. Throws MLXCommon::ConversionError (a missing
// file, a wrong size or hash, a tensor missing, unexpected, misshapen, not
// float or beyond float16), MLXCommon::CheckpointError or SafeTensorsError
// for weights that cannot be read, M2M100Error for a bad "config.json", and
// platform::CancellationError; in every case nothing is left behind and the
// publisher's files stay.
void convert(const AudioCommon::CheckpointConversion& request,
             const AudioCommon::ConversionProgress& progress = {}, std::stop_token stop = {});

}  // namespace OrvoTranslation::M2M100Converter
