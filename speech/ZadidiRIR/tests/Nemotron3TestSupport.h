#pragma once
// The one "config.json" an artifact of the second end-to-end diarizer may
// hold, for tests to start from and spoil.

#include <nlohmann/json.hpp>

namespace ZadidiRIR::testing {

inline nlohmann::json nemotron3ArtifactConfig() {
    return {{"model_type", "nemotron3_diarization"},
            {"source_model", "nvidia/Nemotron-3-Diarization"},
            {"source_revision", "a435e9867d79e789e90053f9b6d6834053af564a"},
            {"dtype", "int8"},
            {"sample_rate", 16000},
            {"n_mels", 128},
            {"d_model", 512},
            {"tf_model", 192},
            {"num_layers", 31},
            {"num_heads", 8},
            {"num_speakers", 8},
            {"subsampling_factor", 8},
            {"upsample_factor", 8},
            {"spkcache_len", 264},
            {"fifo_len", 40},
            {"chunk_len", 340},
            {"right_context", 40},
            {"spkcache_update_period", 300},
            {"quantization", {{"group_size", 64}, {"bits", 8}, {"mode", "affine"}}}};
}

}  // namespace ZadidiRIR::testing
