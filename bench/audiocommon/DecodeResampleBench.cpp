// Decode + resample speed of a 10-minute 48 kHz stereo recording to 16 kHz
// mono, reported as seconds of audio handled per second.

#include "AudioCommon/AudioFileLoader.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

// Must equal the d=600 in the ffmpeg source below, because report() turns iterations into seconds
// of audio with this number.
constexpr double kSeconds = 600;

// The map is keyed by extension alone, so the codec matters just for the first call with a given
// extension; two codecs under "wav" would share one file. The returned reference stays valid
// because std::map does not move its entries when others are added.
const fs::path& recording(const std::string& extension, const std::string& codec) {
    static std::map<std::string, fs::path> made;
    auto found = made.find(extension);
    if (found != made.end()) return found->second;
    const fs::path dir = fs::temp_directory_path() / "orvo-bench-audio";
    fs::create_directories(dir);
    const fs::path path = dir / ("ten-minutes." + extension);
    // A file left in the temporary folder by an earlier run is used as it is, so a changed recipe
    // takes effect after the old file is deleted.
    if (!fs::exists(path)) {
        const std::string command =
            "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
            "'aevalsrc=0.3*sin(2*PI*440*t)+0.05*random(0)|0.3*sin(2*PI*660*t):s=48000:d=600' " +
            codec + " '" + path.string() + "'";
        if (std::system(command.c_str()) != 0) std::abort();
    }
    return made.emplace(extension, path).first->second;
}

void report(benchmark::State& state) {
    // kIsRate divides the value by the measured time: 3 iterations in 2 s give 600 * 3 / 2 = 900.
    state.counters["audio_s_per_s"] = benchmark::Counter(
        kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void LoadTo16kMono(benchmark::State& state, const std::string& extension, const std::string& codec,
                   AudioCommon::ResampleQuality quality) {
    // Fetched ahead of the loop, so that the ffmpeg run is not timed.
    const fs::path& path = recording(extension, codec);
    for (auto _ : state) {
        auto mono = AudioCommon::AudioFileLoader::load(path, 16000, quality);
        benchmark::DoNotOptimize(mono.data());
    }
    report(state);
}

void StreamTo16kMono(benchmark::State& state) {
    const fs::path& path = recording("wav", "-c:a pcm_s16le");
    for (auto _ : state) {
        // The iterator is used up by one pass, so each iteration opens the stream again and that
        // cost is part of the result.
        auto iterator =
            AudioCommon::AudioFileLoader::stream(path, {16000, 1.0, {}, {}}).makeIterator();
        std::size_t samples = 0;
        while (auto chunk = iterator.next()) samples += chunk->samples.size();
        benchmark::DoNotOptimize(samples);
    }
    report(state);
}

}  // namespace

BENCHMARK_CAPTURE(LoadTo16kMono, wav_standard, std::string("wav"), std::string("-c:a pcm_s16le"),
                  AudioCommon::ResampleQuality::standard)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTo16kMono, wav_mastering, std::string("wav"), std::string("-c:a pcm_s16le"),
                  AudioCommon::ResampleQuality::mastering)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LoadTo16kMono, m4a_standard, std::string("m4a"),
                  std::string("-c:a aac -b:a 128k"), AudioCommon::ResampleQuality::standard)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StreamTo16kMono)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
