#pragma once
// The "config.json" of a Community-1 bundle as the Linux build ships it:
// the networks' default feature names.

namespace ZadidiRIR::testing {

inline constexpr const char* linuxBundleManifest = R"({
  "model_type": "pyannote-community-1-coreml", "sample_rate": 16000,
  "segmentation": {"model": "segmentation.mlmodelc", "input_name": "waveform",
                   "output_name": "log_probabilities"},
  "embedding": {"model": "embedding.mlmodelc", "waveform_input_name": "waveform",
                "weights_input_name": "weights", "output_name": "embedding"},
  "plda": {"dimension": 128, "weights": "plda.safetensors"}})";

}  // namespace ZadidiRIR::testing
