// Exact seeking in a 60-minute AAC recording (16 kHz mono, as the recorder
// writes a track): the time to land on a frame at ten positions through the
// file, beside a plain sequential decode of one second of the same file.

#include "Media/AudioFileReader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using platform::media::AudioFileReader;
using platform::media::PlanarAudio;

namespace {

constexpr int kRate = 16000;
constexpr double kMinutes = 60;

const fs::path& hourLong() {
    static const fs::path path = [] {
        const fs::path dir = fs::temp_directory_path() / "orvo-bench-audio";
        fs::create_directories(dir);
        const fs::path file = dir / "sixty-minutes.m4a";
        if (!fs::exists(file)) {
            const std::string command =
                "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                "'aevalsrc=0.3*sin(2*PI*440*t)+0.05*random(0):s=16000:d=3600' "
                "-c:a aac -b:a 32k -movflags +empty_moov+default_base_moof+frag_keyframe "
                "-frag_duration 1000000 '" +
                file.string() + "'";
            if (std::system(command.c_str()) != 0) std::abort();
        }
        return file;
    }();
    return path;
}

// Seeks to the given tenth of the file and reads one block there.
void SeekAndRead(benchmark::State& state) {
    AudioFileReader reader(hourLong());
    const auto target =
        static_cast<std::int64_t>(state.range(0) / 10.0 * kMinutes * 60 * kRate) + 12345;
    PlanarAudio block;
    for (auto _ : state) {
        reader.seek(target);
        for (auto& channel : block) channel.clear();
        benchmark::DoNotOptimize(reader.read(1024, block));
    }
    state.SetLabel("at " + std::to_string(state.range(0) * 6) + " min");
}
BENCHMARK(SeekAndRead)->DenseRange(0, 9)->Unit(benchmark::kMillisecond);

// One second decoded straight through, from the middle of the file.
void DecodeOneSecond(benchmark::State& state) {
    AudioFileReader reader(hourLong());
    const std::int64_t middle = static_cast<std::int64_t>(kMinutes * 30 * kRate);
    PlanarAudio block;
    for (auto _ : state) {
        state.PauseTiming();
        reader.seek(middle);
        state.ResumeTiming();
        for (auto& channel : block) channel.clear();
        benchmark::DoNotOptimize(reader.read(kRate, block));
    }
}
BENCHMARK(DecodeOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
