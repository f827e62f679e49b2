/*
 * Finds who speaks when in a whole recording by working on overlapping windows and merging their
 * answers. Audio is brought to 16 kHz and cut into windows; a first pass gets each window's local
 * activity, a second its embeddings, and clustering then links local speakers across windows. The
 * per-window activity is added up on one global frame grid, where the averaged speaker count
 * decides how many clusters are on in each frame, and runs of active frames become segments.
 * Window index i means the same window in the starts, segmentations, embeddings and hard clusters,
 * so these must stay in step.
 */
#include "ZadidiRIR/Community1DiarizationPipeline.h"

#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "ZadidiRIR/Community1BundleManifest.h"
#include "ZadidiRIR/Community1Clustering.h"
#include "ZadidiRIR/DiarizationHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <system_error>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using AudioCommon::DiarizedSegment;

namespace {

// Short names for the sizes the networks fix; windows cut here must match them or the models
// throw.
constexpr std::int64_t windowSamples = Community1CoreMLModels::windowSamples;
constexpr std::int64_t frames = Community1CoreMLModels::frames;
constexpr std::int64_t localSpeakers = Community1CoreMLModels::speakers;
// The single-precision grid constants, widened exactly where the grid is
// computed in double precision.
constexpr float frameStepF = 0.016875f;
// Half of the 0.0619375 s frame duration, not half of the step: neighbouring frames overlap.
constexpr float halfFrameF = 0.03096875f;
constexpr double frameStepD = frameStepF;
constexpr double halfFrameD = halfFrameF;

// Round to nearest, ties to even.
std::int64_t roundEven(double value) {
    // With the default rounding mode 0.5 becomes 0, 1.5 becomes 2 and 2.5 becomes 2. std::round
    // would give 1, 2 and 3 and so change the speaker counts.
    return static_cast<std::int64_t>(std::nearbyint(value));
}

}  // namespace

// Joins two progress ranges into one: the download fills 0 to 0.75 and fromLocal the rest.
std::shared_ptr<Community1DiarizationPipeline> Community1DiarizationPipeline::fromPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::string& modelId,
    const std::optional<fs::path>& cacheDir, bool offlineMode, const Community1Config& config,
    MLXCommon::MLComputeUnits computeUnits, const AudioCommon::ModelLoadProgress& progressHandler) {
    const std::string downloading = "Downloading Community-1 bundle...";
    AudioCommon::reportProgress(progressHandler, 0.0, downloading);
    // A given cache directory is used as the bundle folder itself; the model id is not appended.
    const fs::path folder =
        cacheDir ? *cacheDir : AudioCommon::HuggingFaceDownloader::getCacheDirectory(modelId);
    AudioCommon::HuggingFaceDownloader::downloadWeights(
        modelId, folder,
        {"segmentation.mlmodelc/**", "embedding.mlmodelc/**", "plda.safetensors", "config.json"},
        offlineMode, std::nullopt, [&](double fraction) {
            AudioCommon::reportProgress(progressHandler, fraction * 0.75, downloading);
        });
    return fromLocal(folder, coreML, config, computeUnits,
                     [&](double fraction, const std::string& text) {
                         // The 0.25 that fromLocal reports before loading the networks, for
                         // example, arrives as 0.8125.
                         AudioCommon::reportProgress(progressHandler, 0.75 + fraction * 0.25, text);
                     });
}

// Checks and reads the manifest and the PLDA weights before the networks, so a bundle that lacks
// them fails before any model is loaded.
std::shared_ptr<Community1DiarizationPipeline> Community1DiarizationPipeline::fromLocal(
    const fs::path& directory, const MLXCommon::CoreMLLoader& coreML,
    const Community1Config& config, MLXCommon::MLComputeUnits computeUnits,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    AudioCommon::reportProgress(progressHandler, 0.0, "Validating Community-1 bundle...");
    Community1BundleManifest manifest = Community1BundleManifest::load(directory);
    // Must be resolved before the manifest is moved into the models below.
    const fs::path pldaFile = manifest.resolvedFile(directory, "plda.weights");
    std::error_code error;
    if (!fs::is_regular_file(pldaFile, error)) {
        throw Community1Error::invalidBundle("missing PLDA weights at " + pldaFile.string());
    }
    Community1PLDA plda = Community1PLDA::load(pldaFile);
    AudioCommon::reportProgress(progressHandler, 0.25, "Loading Community-1 Core ML models...");
    Community1CoreMLModels models(directory, std::move(manifest), computeUnits, coreML);
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return std::make_shared<Community1DiarizationPipeline>(std::move(models), std::move(plda),
                                                           config);
}

Community1DiarizationPipeline::Community1DiarizationPipeline(Community1CoreMLModels models,
                                                             Community1PLDA plda,
                                                             const Community1Config& config)
    : models_(std::move(models)), plda_(std::move(plda)), config_(config) {}

// Every start lies inside the audio, which window relies on.
std::vector<std::int64_t> Community1DiarizationPipeline::chunkStarts(std::int64_t sampleCount) {
    if (sampleCount <= 0) return {};
    if (sampleCount < windowSamples) return {0};
    // Full windows after the first. 176000 samples give {0, 16000} with no remainder; 170000 give
    // 0 here but leave 10000 over, so a second start at 16000 is added and its last 6000 samples
    // are padding.
    const std::int64_t whole = (sampleCount - windowSamples) / windowStep;
    std::vector<std::int64_t> starts;
    for (std::int64_t i = 0; i <= whole; ++i) starts.push_back(i * windowStep);
    if ((sampleCount - windowSamples) % windowStep != 0) starts.push_back((whole + 1) * windowStep);
    return starts;
}

std::int64_t Community1DiarizationPipeline::frameStart(std::int64_t window) {
    // The half frame cancels out apart from double rounding. One second is 59.26 steps, so window
    // 1 starts at frame 59, window 2 at 119 and window 3 at 178; the spacing is not constant and
    // each start must be computed from its index, not by adding 59.
    return roundEven((static_cast<double>(window) + halfFrameD - halfFrameD) / frameStepD);
}

std::int64_t Community1DiarizationPipeline::frameCount(std::int64_t windows) {
    // The last window ends 10 s after its start: one window gives 592.59, rounded to 593, plus 1.
    // As a window has only 589 frames, the final frames of the grid are covered by none.
    return roundEven((static_cast<double>(windows - 1) + 10.0 + halfFrameD - halfFrameD) /
                     frameStepD) +
           1;
}

float Community1DiarizationPipeline::frameTime(std::int64_t frame) {
    return static_cast<float>(frame) * frameStepF + halfFrameF;
}

// Uses the same frameStart as reconstruct, so both place a local frame on the same global one.
std::vector<std::int64_t> Community1DiarizationPipeline::speakerCount(
    const Segmentations& segmentations) {
    const std::int64_t total = frameCount(static_cast<std::int64_t>(segmentations.size()));
    std::vector<double> sums(static_cast<std::size_t>(total), 0.0);
    std::vector<double> coverage(sums.size(), 0.0);
    for (std::size_t i = 0; i < segmentations.size(); ++i) {
        const std::int64_t start = frameStart(static_cast<std::int64_t>(i));
        for (std::size_t j = 0; j < segmentations[i].size(); ++j) {
            const std::int64_t g = start + static_cast<std::int64_t>(j);
            // Frames that fall outside the grid are dropped, not clamped, so they cannot pile up
            // on its edge.
            if (g < 0 || g >= total) continue;
            double row = 0;
            for (float v : segmentations[i][j]) row += v;
            sums[static_cast<std::size_t>(g)] += row;
            coverage[static_cast<std::size_t>(g)] += 1;
        }
    }
    std::vector<std::int64_t> counts(sums.size(), 0);
    for (std::size_t g = 0; g < counts.size(); ++g) {
        // The test avoids dividing by zero on uncovered frames. Where two windows cover a frame
        // and one hears a speaker, the mean 0.5 rounds to 0; with one and two speakers heard, 1.5
        // rounds to 2.
        if (coverage[g] > 0) counts[g] = roundEven(sums[g] / coverage[g]);
    }
    return counts;
}

// Sums, per frame and cluster, the activity of the windows that cover the frame, then switches on
// the highest sums. The sums need no averaging, as they are only compared within one frame.
// `hardClusters` needs a row for each window.
std::vector<std::vector<float>> Community1DiarizationPipeline::reconstruct(
    const Segmentations& segmentations, const std::vector<std::vector<std::int64_t>>& hardClusters,
    const std::vector<std::int64_t>& speakerCount, std::int64_t clusterCount) {
    const auto total = static_cast<std::int64_t>(speakerCount.size());
    std::int64_t n = clusterCount;
    // A frame may ask for more speakers than there are clusters; extra columns with zero scores
    // are added so that it can still have that many.
    for (std::int64_t c : speakerCount) n = std::max(n, c);
    const auto speakers = static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
    std::vector<std::vector<double>> scores(static_cast<std::size_t>(total),
                                            std::vector<double>(speakers, 0.0));
    const double none = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < segmentations.size(); ++i) {
        const std::int64_t start = frameStart(static_cast<std::int64_t>(i));
        for (std::size_t j = 0; j < segmentations[i].size(); ++j) {
            const std::int64_t g = start + static_cast<std::int64_t>(j);
            if (g < 0 || g >= total) continue;
            // Minus infinity marks clusters to which none of this window's speakers belongs; they
            // are skipped when adding, since one infinite term would ruin the sum.
            std::vector<double> row(speakers, none);
            const std::vector<float>& activity = segmentations[i][j];
            for (std::size_t k = 0; k < activity.size() && k < hardClusters[i].size(); ++k) {
                const std::int64_t c = hardClusters[i][k];
                if (c < 0 || c >= n) continue;
                // Two local speakers in the same cluster count once: activities 1 and 1 give 1,
                // not 2, so a window split over two slots gets no double vote.
                row[static_cast<std::size_t>(c)] =
                    std::max(row[static_cast<std::size_t>(c)], static_cast<double>(activity[k]));
            }
            for (std::size_t c = 0; c < speakers; ++c) {
                if (std::isfinite(row[c])) scores[static_cast<std::size_t>(g)][c] += row[c];
            }
        }
    }
    std::vector<std::vector<float>> activity(static_cast<std::size_t>(total),
                                             std::vector<float>(speakers, 0.0f));
    std::vector<std::size_t> order(speakers);
    for (std::size_t g = 0; g < activity.size(); ++g) {
        std::iota(order.begin(), order.end(), 0);
        // Stability settles ties in favour of the lower cluster index, which keeps the output
        // repeatable. Scores {2, 5, 2} with a count of 2 switch on clusters 1 and 0.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return scores[g][a] > scores[g][b]; });
        const auto active = static_cast<std::size_t>(
            std::clamp<std::int64_t>(speakerCount[g], 0, static_cast<std::int64_t>(speakers)));
        for (std::size_t r = 0; r < active; ++r) activity[g][order[r]] = 1.0f;
    }
    return activity;
}

// Walks each column separately, so turns of different speakers may overlap. A turn runs from the
// time of its first active frame to that of the first inactive one. The width is taken from row 0,
// so all rows must be equally long.
std::vector<DiarizedSegment> Community1DiarizationPipeline::toSegments(
    const std::vector<std::vector<float>>& activity) {
    std::vector<DiarizedSegment> segments;
    if (activity.empty()) return segments;
    const std::size_t speakers = activity[0].size();
    const auto total = static_cast<std::int64_t>(activity.size());
    for (std::size_t s = 0; s < speakers; ++s) {
        bool active = activity[0][s] > 0.5f;
        float start = frameTime(0);
        for (std::int64_t g = 1; g < total; ++g) {
            const float value = activity[static_cast<std::size_t>(g)][s];
            const float t = frameTime(g);
            if (!active && value > 0.5f) {
                // A value of exactly 0.5 meets neither test and leaves the state as it was.
                active = true;
                start = t;
            } else if (active && value < 0.5f) {
                if (start < t) segments.push_back({start, t, static_cast<std::int64_t>(s)});
                active = false;
            }
        }
        // A turn still open at the end closes at the last frame's own time, so a speaker who
        // starts only in that frame yields no segment.
        const float last = frameTime(total - 1);
        if (active && last > start) segments.push_back({start, last, static_cast<std::int64_t>(s)});
    }
    std::stable_sort(segments.begin(), segments.end(), [](const auto& a, const auto& b) {
        if (a.startTime != b.startTime) return a.startTime < b.startTime;
        return a.speakerId < b.speakerId;
    });
    return segments;
}

std::vector<float> Community1DiarizationPipeline::window(std::span<const float> audio,
                                                         std::int64_t start) const {
    std::vector<float> samples(static_cast<std::size_t>(windowSamples), 0.0f);
    const auto begin = static_cast<std::size_t>(start);
    // `start` must not exceed the audio's length, or the unsigned subtraction would wrap. Samples
    // past the end stay zero.
    const std::size_t count = std::min<std::size_t>(samples.size(), audio.size() - begin);
    std::copy_n(audio.begin() + static_cast<std::ptrdiff_t>(begin), count, samples.begin());
    return samples;
}

// Makes two full passes over the windows, because the speaker count of the whole recording decides
// whether embeddings are needed at all.
DiarizationResult Community1DiarizationPipeline::diarize(
    std::span<const float> input, std::int64_t sampleRate,
    const Community1SpeakerBounds& speakerBounds, const Progress& progressHandler) const {
    // Comes before the bounds check, so empty audio gives an empty result whatever bounds are
    // asked for.
    if (input.empty()) return {};
    // Checked here, not after both network passes, so a wrong request costs
    // nothing.
    speakerBounds.validate();
    // Declared outside the branch because `audio` may point into it for the rest of the run.
    std::vector<float> converted;
    std::span<const float> audio = input;
    if (sampleRate != Community1Config::sampleRate) {
        converted =
            AudioCommon::AudioFileLoader::resample(input, sampleRate, Community1Config::sampleRate);
        audio = converted;
    }
    if (audio.empty()) return {};
    const std::vector<std::int64_t> starts = chunkStarts(static_cast<std::int64_t>(audio.size()));
    const std::size_t count = starts.size();
    // Tested before the first prediction. The limit of 1000 windows is reached by 160000 + 999 *
    // 16000 samples, or 1009 s.
    if (count > maxWindows) {
        throw Community1Error::inference(
            "pipeline", "audio of " + std::to_string(count) + " windows is longer than the " +
                            std::to_string(maxWindows) + " windows one run can cluster");
    }
    // Steps are one per window in each pass plus one for clustering. With 3 windows there are 7,
    // and the first embedding reports 3/7.
    const auto divisor = static_cast<float>(2 * count + 1);
    auto goOn = [&](std::size_t step, const std::string& text) {
        return !progressHandler || progressHandler(static_cast<float>(step) / divisor, text);
    };
    const std::string of = "/" + std::to_string(count);

    Segmentations segmentations;
    segmentations.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!goOn(i, "Community-1 segmentation " + std::to_string(i + 1) + of)) return {};
        segmentations.push_back(models_.segment(window(audio, starts[i])));
    }
    const std::vector<std::int64_t> counts = speakerCount(segmentations);
    // Without a frame that has at least one speaker there is nothing to cluster, and the embedding
    // pass is saved.
    if (std::none_of(counts.begin(), counts.end(), [](std::int64_t c) { return c >= 1; })) {
        return {};
    }
    std::vector<std::vector<std::vector<float>>> embeddings;
    embeddings.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!goOn(count + i, "Community-1 embeddings " + std::to_string(i + 1) + of)) return {};
        // The window is cut again instead of being kept from the first pass, so only one padded
        // copy is held at a time.
        embeddings.push_back(models_.embed(window(audio, starts[i]), segmentations[i]));
    }
    if (!goOn(2 * count, "Community-1 VBx clustering")) return {};
    Community1ClusterResult clusters =
        Community1Clustering::cluster(embeddings, segmentations, plda_, config_, speakerBounds);
    if (clusters.centroids.empty()) return {};
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t k = 0; k < static_cast<std::size_t>(localSpeakers); ++k) {
            const bool silent = std::all_of(segmentations[i].begin(), segmentations[i].end(),
                                            [&](const auto& row) { return row[k] == 0.0f; });
            // Any negative cluster makes reconstruct skip the slot. This must come after
            // clustering, which fills the table, and before reconstruct reads it.
            if (silent) clusters.hardClusters[i][k] = -2;
        }
    }
    const auto activity = reconstruct(segmentations, clusters.hardClusters, counts,
                                      static_cast<std::int64_t>(clusters.centroids.size()));
    DiarizationHelpers::CompactedSpeakers compacted =
        DiarizationHelpers::compactSpeakerIdsAndEmbeddings(toSegments(activity), clusters.centroids,
                                                           Community1Config::embeddingDimension);
    // The work is done, so the answer is ignored here; a false no longer discards the result.
    if (progressHandler) progressHandler(1.0f, "Ready");
    DiarizationResult result;
    // Counted before the embeddings are moved out two lines below.
    result.numSpeakers = static_cast<std::int64_t>(compacted.speakerEmbeddings.size());
    result.segments = std::move(compacted.segments);
    result.speakerEmbeddings = std::move(compacted.speakerEmbeddings);
    return result;
}

// Follows the same path as a real window, feeding the first network's rows to the second, and
// drops the result; errors from either network reach the caller.
void Community1DiarizationPipeline::prewarm() const {
    const std::vector<float> silence(static_cast<std::size_t>(windowSamples), 0.0f);
    models_.embed(silence, models_.segment(silence));
}

}  // namespace ZadidiRIR
