// The 300-bin waveform of a 60-minute meeting with two AAC tracks, beside a
// plain decode of the same two files in the same run. The files are made
// once with the ffmpeg tool.

#include "Media/AudioFileReader.h"
#include "OrvoStore/WaveformExtractor.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sets the cost of a waveform computation against the cost of decoding its input. Both benchmarks
// take their paths from one function-local static, so whichever runs first creates the files,
// before its timed loop starts, and the other finds them ready.
const std::vector<fs::path>& tracks() {
    static const std::vector<fs::path> files = [] {
        const auto dir = fs::temp_directory_path() / "orvo-waveform-bench";
        fs::create_directories(dir);
        std::vector<fs::path> out;
        for (const auto& [name, hz] : {std::pair{"me.m4a", 220}, std::pair{"others.m4a", 330}}) {
            const auto path = dir / name;
            // A file already on disk is used as it is, so after a change to the command below the
            // old files have to be deleted before it takes effect.
            if (!fs::exists(path)) {
                const std::string command =
                    "ffmpeg -nostdin -loglevel error -y -f lavfi -i 'aevalsrc=0.3*sin(2*PI*" +
                    std::to_string(hz) + "*t)*(1+sin(t/7))/2:s=48000:d=3600' -c:a aac -b:a 64k '" +
                    path.string() + "'";
                if (std::system(command.c_str()) != 0)
                    throw std::runtime_error("ffmpeg failed: " + command);
            }
            out.push_back(path);
        }
        return out;
    }();
    return files;
}

void Waveform300Bins(benchmark::State& state) {
    const auto& files = tracks();
    for (auto _ : state)
        benchmark::DoNotOptimize(OrvoStore::WaveformExtractor::compute(files, 300));
}

void PlainDecode(benchmark::State& state) {
    const auto& files = tracks();
    for (auto _ : state) {
        std::int64_t frames = 0;
        for (const auto& file : files) {
            platform::media::AudioFileReader reader(file);
            platform::media::PlanarAudio block;
            while (true) {
                block.clear();
                // At 48,000 Hz, 3,600 seconds are 172.8 million frames, about 2,637 full blocks a
                // file. A count of zero ends the file.
                const auto n = reader.read(65'536, block);
                if (n == 0) break;
                frames += static_cast<std::int64_t>(n);
            }
        }
        benchmark::DoNotOptimize(frames);
    }
}

// The count is fixed because one pass already covers two hours of audio.
BENCHMARK(Waveform300Bins)->Unit(benchmark::kSecond)->Iterations(2);
BENCHMARK(PlainDecode)->Unit(benchmark::kSecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
