// The memory a conversion of a publisher's recognizer checkpoint takes: a
// checkpoint with the real token table (151936 x 1024 in bf16, the largest
// tensor of the 0.6B model) and two decoder layers of the real widths is
// converted at 8 and at 4 bits, and the growth of the process's peak
// resident memory during the conversion is printed beside the largest
// tensor's size and its converted form. Tensors are streamed one at a time
// and their mapped pages handed back once written, so the growth should
// stay near 1.5 times the largest tensor plus its output.

#include "AudioCommon/CheckpointConversion.h"
#include "MLXCommon/SafeTensors.h"
#include "Qwen3ASR/CheckpointConverter.h"

#include <ATen/ATen.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t vocabulary = 151936;
constexpr std::int64_t hidden = 1024;
constexpr std::int64_t intermediate = 3072;

// Resident and peak resident memory in bytes, from the kernel's account.
std::int64_t statusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key + ":", 0) == 0) return std::atoll(line.c_str() + key.size() + 1) * 1024;
    return 0;
}

// Starts the peak over from the present.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void writeCheckpoint(const fs::path& folder) {
    fs::create_directories(folder);
    MLXCommon::TensorMap tensors;
    auto add = [&](const std::string& name, std::vector<std::int64_t> shape) {
        tensors["thinker." + name] = (at::randn(shape) * 0.02).to(at::kBFloat16);
    };
    add("model.embed_tokens.weight", {vocabulary, hidden});
    add("model.norm.weight", {hidden});
    for (int layer = 0; layer < 2; ++layer) {
        const std::string p = "model.layers." + std::to_string(layer) + ".";
        add(p + "self_attn.q_proj.weight", {2048, hidden});
        add(p + "self_attn.k_proj.weight", {1024, hidden});
        add(p + "self_attn.v_proj.weight", {1024, hidden});
        add(p + "self_attn.o_proj.weight", {hidden, 2048});
        add(p + "self_attn.q_norm.weight", {128});
        add(p + "self_attn.k_norm.weight", {128});
        add(p + "input_layernorm.weight", {hidden});
        add(p + "post_attention_layernorm.weight", {hidden});
        add(p + "mlp.gate_proj.weight", {intermediate, hidden});
        add(p + "mlp.up_proj.weight", {intermediate, hidden});
        add(p + "mlp.down_proj.weight", {hidden, intermediate});
    }
    add("audio_tower.conv2d1.weight", {480, 1, 3, 3});
    add("audio_tower.conv2d2.weight", {480, 480, 3, 3});
    MLXCommon::writeSafeTensors(folder / "model.safetensors", tensors);
    for (const char* name : {"config.json", "merges.txt", "tokenizer_config.json", "vocab.json"})
        std::ofstream(folder / name) << "{}";
}

void BM_ConvertRecognizer(benchmark::State& state) {
    const int bits = static_cast<int>(state.range(0));
    const fs::path root =
        fs::temp_directory_path() / ("orvo-conversion-bench-" + std::to_string(::getpid()));
    const fs::path source = root / "source";
    writeCheckpoint(source);
    AudioCommon::CheckpointConversion request;
    request.source = source;
    request.bits = bits;
    for (const auto& entry : fs::directory_iterator(source))
        request.files.push_back({entry.path().filename().string(), {}, {}});
    double growth = 0;
    for (auto _ : state) {
        request.target = root / ("converted-" + std::to_string(bits));
        fs::remove_all(request.target);
        const std::int64_t before = statusBytes("VmRSS");
        resetPeak();
        Qwen3ASR::CheckpointConverter::convert(request);
        growth = static_cast<double>(statusBytes("VmHWM") - before);
    }
    const double largest = static_cast<double>(vocabulary * hidden * 2);
    const double output =
        static_cast<double>(vocabulary * hidden * bits / 8 + 2 * vocabulary * hidden / 64 * 2);
    state.counters["largest_MB"] = largest / 1e6;
    state.counters["its_output_MB"] = output / 1e6;
    state.counters["peak_growth_MB"] = growth / 1e6;
    state.counters["growth_over_largest"] = growth / largest;
    state.counters["bound_MB"] = (1.5 * largest + output) / 1e6;
    fs::remove_all(root);
}

BENCHMARK(BM_ConvertRecognizer)->Arg(8)->Arg(4)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
