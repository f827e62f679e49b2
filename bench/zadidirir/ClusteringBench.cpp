// Community-1 clustering at 300, 1800 and 3000 training embeddings: the
// centroid linkage, VBx and the whole cluster step, beside the time to fill
// the linkage's distance matrix alone (the floor any linkage pays), with the
// process's peak resident memory after each.

#include "../PlainFigures.h"
#include "ZadidiRIR/Community1Clustering.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ZadidiRIR;

// Point i is centre i % 8 plus noise of half the centres' spread, so the groups stay well apart:
// the squared distance averages about 128 within a group and 640 between groups. The fixed seed
// gives each benchmark the same points, and the 300 are the first 300 of the 3000.
std::vector<std::vector<float>> embeddings(std::size_t count) {
    std::mt19937 random(1);
    std::normal_distribution<float> normal;
    std::vector<std::vector<float>> centres(8, std::vector<float>(256));
    for (auto& c : centres)
        for (float& v : c) v = normal(random);
    std::vector<std::vector<float>> out;
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<float> e = centres[i % centres.size()];
        for (float& v : e) v += 0.5f * normal(random);
        out.push_back(e);
    }
    return out;
}

// A stand-alone model with zero means and plain matrices, so no trained file is needed.
Community1PLDA plda() {
    Community1PLDA p;
    p.xvectorMean1.assign(256, 0);
    p.xvectorMean2.assign(128, 0);
    p.xvectorLDA.assign(256 * 128, 0);
    p.pldaMean.assign(128, 0);
    p.pldaTransform.assign(128 * 128, 0);
    // Taken as rows of 128, the ones lie on the diagonal (i = 2 sets index 258). The projection
    // therefore keeps the first 128 of 256 components, and the second matrix is the identity.
    for (int i = 0; i < 128; ++i) p.xvectorLDA[i * 128 + i] = p.pldaTransform[i * 128 + i] = 1;
    p.phi.assign(128, 4.0f);
    return p;
}

// Linux gives VmHWM in kB, so "VmHWM: 204800 kB" becomes 200. It is the high-water mark of the
// whole process and does not fall when memory is freed, so a case also carries the peak of those
// run before it; run a case alone to read its own.
void peak(benchmark::State& state) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            state.counters["peak MB"] = std::stod(line.substr(6)) / 1024;
    }
}

void MatrixFill(benchmark::State& state) {
    const auto x = embeddings(static_cast<std::size_t>(state.range(0)));
    // Room for n points and the n - 1 clusters their merges create: 300 points need 599 rows. At
    // 3000 the 5999 x 5999 doubles take about 275 MB. Only the pairs of points are filled.
    const std::size_t n = x.size(), m = 2 * n - 1;
    for (auto _ : state) {
        // Allocated inside the loop so that obtaining and zeroing the memory counts in the time.
        std::vector<double> d(m * m, 0.0);
        for (std::size_t l = 0; l < n; ++l) {
            for (std::size_t r = l + 1; r < n; ++r) {
                double sum = 0;
                for (std::size_t k = 0; k < 256; ++k)
                    sum += (x[l][k] - x[r][k]) * (x[l][k] - x[r][k]);
                d[l * m + r] = d[r * m + l] = sum;
            }
        }
        benchmark::DoNotOptimize(d.data());
    }
    peak(state);
}

void Linkage(benchmark::State& state) {
    const auto x = embeddings(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(Community1Clustering::centroidLinkageLabels(x, 0.6f));
    peak(state);
}

void VBx(benchmark::State& state) {
    const auto x = embeddings(static_cast<std::size_t>(state.range(0)));
    const Community1PLDA p = plda();
    // Features, starting labels and the double copy of phi are made before the loop, so only vbx
    // is timed. The memory peak still includes the linkage.
    const auto features = p.transform(x);
    const auto labels = Community1Clustering::centroidLinkageLabels(x, 0.6f);
    const std::vector<double> phi(p.phi.begin(), p.phi.end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Community1Clustering::vbx(labels, features, phi, Community1Config::defaultConfig()));
    }
    peak(state);
}

void Cluster(benchmark::State& state) {
    const auto x = embeddings(static_cast<std::size_t>(state.range(0)));
    std::vector<std::vector<std::vector<float>>> windows, segmentations;
    std::vector<std::vector<float>> frames;
    // One speaker is active in each frame, by turns, so the three never overlap and hold 197, 196
    // and 196 of the 589 frames.
    for (int f = 0; f < 589; ++f) {
        std::vector<float> v(3, 0.0f);
        v[f % 3] = 1;
        frames.push_back(v);
    }
    // Three consecutive points make a window, and they come from three different centres. 300
    // points give 100 windows; a remainder of one or two would be dropped.
    for (std::size_t w = 0; w + 2 < x.size(); w += 3) {
        windows.push_back({x[w], x[w + 1], x[w + 2]});
        segmentations.push_back(frames);
    }
    const Community1PLDA p = plda();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Community1Clustering::cluster(
            windows, segmentations, p, Community1Config::defaultConfig(),
            Community1SpeakerBounds::inferred()));
    }
    peak(state);
}

// Each figure is a single pass. Sizes ascend so that a smaller case's memory peak is not raised by
// a larger one of the same benchmark.
BENCHMARK(MatrixFill)->Arg(300)->Arg(1800)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Linkage)->Arg(300)->Arg(1800)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(VBx)->Arg(300)->Arg(1800)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Cluster)->Arg(300)->Arg(1800)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

PLAIN_FIGURES_BENCHMARK_MAIN();
