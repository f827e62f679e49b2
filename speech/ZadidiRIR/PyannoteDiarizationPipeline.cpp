/*
 * Works out who speaks when in a recording by cutting it into overlapping ten-second windows,
 * marking up to three local speakers per window, and clustering voice embeddings so that local
 * speakers of different windows share one identity. Control runs from diarize, which converts the
 * rate and may run a speech detector first, into windowedPass, which segments, embeds, clusters
 * and then builds turns. Local speaker numbers mean something only inside their own window, so the
 * pair of window and local speaker is the key that ties tracks, embeddings and cluster labels
 * together. The networks are reached through small adapters over abstract interfaces, which
 * fromPretrained builds from downloaded models. An early stop, from a progress handler that
 * returns false or from finding nothing to work on, gives an empty result.
 */
#include "ZadidiRIR/PyannoteDiarizationPipeline.h"

#include "AudioCommon/HuggingFaceDownloader.h"
#include "Error/ProgrammingError.h"
#include "ZadidiRIR/DetectorAudio.h"
#include "ZadidiRIR/DiarizationHelpers.h"
#include "ZadidiRIR/SegmentationModel.h"
#include "ZadidiRIR/SileroVADModel.h"

#include <ATen/ATen.h>

#include <algorithm>
#include <map>

namespace ZadidiRIR {

namespace fs = std::filesystem;
using AudioCommon::DiarizedSegment;
using AudioCommon::SpeechSegment;

namespace {

// Adapts the segmentation network to the interface windowedPass calls, turning its one output
// tensor into separate activity lists for each window and speaker.
class NetworkSegmenter final : public PyannoteSegmenter {
  public:
    explicit NetworkSegmenter(std::shared_ptr<SegmentationModel> model)
        : model_(std::move(model)) {}

    std::vector<PyannoteWindowActivity> hardActivity(std::span<const float> batch,
                                                     std::int64_t windows,
                                                     std::int64_t windowSamples) override {
        // Only inference happens here, so autograd need not record the evaluation; the guard lasts
        // until the function returns.
        at::NoGradGuard noGrad;
        // from_blob wraps the caller's memory without copying it, so batch must stay alive and
        // unchanged until the network has run. It takes a non-const pointer, hence the cast.
        const at::Tensor x = at::from_blob(const_cast<float*>(batch.data()),
                                           {windows, 1, windowSamples}, at::kFloat);
        // One evaluation for the whole batch before any value is read.
        const at::Tensor activity =
            PowersetDecoder::hardSpeakerActivity((*model_)(x)).to(at::kFloat).contiguous();
        // Activity is laid out as [windows, frames, 3], and contiguous() above is what allows it
        // to be read through one flat pointer below.
        const std::int64_t frames = activity.size(1);
        const float* values = activity.data_ptr<float>();
        std::vector<PyannoteWindowActivity> out(static_cast<std::size_t>(windows));
        for (std::int64_t w = 0; w < windows; ++w) {
            for (std::int64_t s = 0; s < 3; ++s) {
                auto& track = out[static_cast<std::size_t>(w)][static_cast<std::size_t>(s)];
                track.resize(static_cast<std::size_t>(frames));
                // The three speakers of a frame lie side by side, so each track takes every third
                // value. With 589 frames, speaker 1 in frame 2 of window 1 is at (589 + 2) * 3 + 1
                // = 1774.
                for (std::int64_t f = 0; f < frames; ++f)
                    track[static_cast<std::size_t>(f)] = values[(w * frames + f) * 3 + s];
            }
        }
        return out;
    }

  private:
    std::shared_ptr<SegmentationModel> model_;
};

// Forwards to the embedding model, which is shared: fromPretrained also keeps a pointer to the
// same model in the pipeline.
class ModelEmbedder final : public PyannoteEmbedder {
  public:
    explicit ModelEmbedder(std::shared_ptr<WeSpeakerModel> model) : model_(std::move(model)) {}
    std::vector<float> embed(std::span<const float> audio, std::int64_t sampleRate) override {
        return model_->embed(audio, sampleRate);
    }

  private:
    std::shared_ptr<WeSpeakerModel> model_;
};

// Speech detection for the optional pre-filter. It runs with the detector's own default settings,
// so the thresholds in DiarizationConfig do not affect it.
class SileroDetector final : public PyannoteSpeechDetector {
  public:
    explicit SileroDetector(std::shared_ptr<SileroVADModel> model) : model_(std::move(model)) {}
    std::vector<SpeechSegment> detectSpeech(std::span<const float> audio,
                                            std::int64_t sampleRate) override {
        return model_->detectSpeech(audio, sampleRate, VADConfig::sileroDefault());
    }

  private:
    std::shared_ptr<SileroVADModel> model_;
};

// Runs of a 0/1 activity list as frame ranges [open, close): a frame at or
// above onset opens one, a later frame below offset closes it (not part of
// it), and one still open after the last frame closes at the frame count.
std::vector<std::pair<std::int64_t, std::int64_t>> activeRegions(const std::vector<float>& track,
                                                                 float onset, float offset) {
    std::vector<std::pair<std::int64_t, std::int64_t>> regions;
    std::int64_t open = -1;  // none
    const auto n = static_cast<std::int64_t>(track.size());
    for (std::int64_t j = 0; j < n; ++j) {
        const float value = track[static_cast<std::size_t>(j)];
        // The frame that opens a region is not also tested against offset, so a region holds at
        // least one frame whatever the two thresholds are. With onset and offset both 0.5, the
        // track 0 1 1 0 1 gives [1, 3) and [4, 5).
        if (open < 0) {
            if (value >= onset) open = j;
        } else if (value < offset) {
            regions.emplace_back(open, j);
            open = -1;
        }
    }
    if (open >= 0) regions.emplace_back(open, n);
    return regions;
}

// One window's place in the recording with its speaker tracks, kept from segmentation until the
// turns are built. The list of these stays in window order, since the last pass looks at the
// entries before and after to share out time.
struct WindowProbs {
    std::int64_t startSample = 0;
    // End of the real audio, exclusive. For a recording shorter than a window this lies before the
    // end of the zero-padded stretch that the tracks cover.
    std::int64_t endSample = 0;
    PyannoteWindowActivity tracks;
};

}  // namespace

// Loads the models in turn and maps each one's progress onto its own part of a single scale:
// segmentation up to 0.3, embedding from 0.3 to 0.7, the speech detector from 0.7 to 0.95, then
// 1.0. An embedding download at 0.5 is thus reported as 0.3 + 0.4 * 0.5 = 0.5.
std::shared_ptr<PyannoteDiarizationPipeline> PyannoteDiarizationPipeline::fromPretrained(
    const MLXCommon::CoreMLLoader& coreML, const std::string& segModelId,
    const std::optional<std::string>& embModelId, WeSpeakerEngine embeddingEngine,
    bool useVADFilter, const std::optional<fs::path>& cacheBaseDir, bool offlineMode,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    namespace hub = AudioCommon::HuggingFaceDownloader;
    AudioCommon::reportProgress(progressHandler, 0.0, "Downloading segmentation model...");
    const fs::path segFolder = hub::getCacheDirectory(segModelId, cacheBaseDir);
    hub::downloadWeights(segModelId, segFolder, {}, offlineMode, std::nullopt, [&](double p) {
        AudioCommon::reportProgress(progressHandler, 0.3 * p,
                                    "Downloading segmentation weights...");
    });
    auto segmentation = std::make_shared<SegmentationModel>(SegmentationConfig::defaultConfig());
    // The files must be in segFolder by now, so this has to follow the download; the model is
    // built from its configuration first and then filled.
    SegmentationWeightLoader::loadWeights(*segmentation, segFolder);

    AudioCommon::reportProgress(progressHandler, 0.3, "Downloading speaker embedding model...");
    // An explicit model id wins; otherwise the default depends on the engine, as each engine has
    // its own default repository.
    const std::string embRepo = embModelId ? *embModelId
                                           : std::string(embeddingEngine == WeSpeakerEngine::coreml
                                                             ? WeSpeakerModel::defaultCoreMLModelId
                                                             : WeSpeakerModel::defaultModelId);
    // Without a base directory no folder is passed on, which leaves the choice of location to the
    // model's own loader.
    const std::optional<fs::path> embFolder =
        cacheBaseDir ? std::optional(hub::getCacheDirectory(embRepo, cacheBaseDir)) : std::nullopt;
    auto embedding = WeSpeakerModel::fromPretrained(
        coreML, embRepo, embeddingEngine, embFolder, offlineMode,
        [&](double p, const std::string& text) {
            AudioCommon::reportProgress(progressHandler, 0.3 + 0.4 * p, text);
        });

    // Stays null when the filter is off, and diarize takes a null detector to mean that no speech
    // mask is applied.
    std::shared_ptr<PyannoteSpeechDetector> detector;
    if (useVADFilter) {
        AudioCommon::reportProgress(progressHandler, 0.7, "Downloading VAD filter model...");
        const std::string vadRepo(vadFilterModelId);
        const std::optional<fs::path> vadFolder =
            cacheBaseDir ? std::optional(hub::getCacheDirectory(vadRepo, cacheBaseDir))
                         : std::nullopt;
        detector = std::make_shared<SileroDetector>(SileroVADModel::fromPretrained(
            coreML, vadRepo, SileroVADEngine::mlx, vadFolder, offlineMode,
            [&](double p, const std::string& text) {
                AudioCommon::reportProgress(progressHandler, 0.7 + 0.25 * p, text);
            }));
    }
    auto pipeline = std::make_shared<PyannoteDiarizationPipeline>(
        std::make_shared<NetworkSegmenter>(std::move(segmentation)),
        std::make_shared<ModelEmbedder>(embedding), std::move(detector),
        SegmentationConfig::defaultConfig().sampleRate());
    // The embedder above was given a copy of this pointer, so moving it here leaves both holding
    // the same model. The move must come after that copy.
    pipeline->embeddingModel_ = std::move(embedding);
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return pipeline;
}

PyannoteDiarizationPipeline::PyannoteDiarizationPipeline(
    std::shared_ptr<PyannoteSegmenter> segmenter, std::shared_ptr<PyannoteEmbedder> embedder,
    std::shared_ptr<PyannoteSpeechDetector> speechDetector, std::int64_t sampleRate)
    : segmenter_(std::move(segmenter)),
      embedder_(std::move(embedder)),
      speechDetector_(std::move(speechDetector)),
      sampleRate_(sampleRate) {
    // The members are checked rather than the parameters, which are null once moved from. The
    // speech detector is left out because it may be null.
    platform::precondition(segmenter_ != nullptr && embedder_ != nullptr,
                           "PyannoteDiarizationPipeline: a segmenter and an embedder are needed");
    platform::precondition(sampleRate_ >= 10, "PyannoteDiarizationPipeline: no sample rate");
}

// Seconds per activity frame, about 0.017: a ten-second window shared among 589 frames.
// windowedPass uses this for its times whatever the length of the tracks, so a segmenter has to
// deliver frames at this spacing.
float PyannoteDiarizationPipeline::frameDuration() {
    return 10.0f / 589.0f;
}

// Sample ranges [start, end) in rising order that reach the last sample. Ranges have the full
// window length except when the whole recording is shorter than that.
std::vector<std::pair<std::int64_t, std::int64_t>> PyannoteDiarizationPipeline::windowBounds(
    std::int64_t samples, std::int64_t windowLength, std::int64_t step) {
    platform::precondition(windowLength > 0 && step > 0,
                           "PyannoteDiarizationPipeline: windows need a length and a step");
    // Covers empty input as well, which gives the single range {0, 0}. Past this point at least
    // one full window fits, so windows.back() below has an element to read.
    if (samples <= windowLength) return {{0, samples}};
    std::vector<std::pair<std::int64_t, std::int64_t>> windows;
    for (std::int64_t start = 0; start + windowLength <= samples; start += step)
        windows.emplace_back(start, start + windowLength);
    // Samples left after the last regular window get one more window, pushed back to end exactly
    // at the recording's end. For 12.5 s with ten-second windows and a one-second step, the starts
    // are 0, 1, 2 and then 2.5 s.
    if (windows.back().second < samples) windows.emplace_back(samples - windowLength, samples);
    return windows;
}

DiarizationResult PyannoteDiarizationPipeline::diarize(std::span<const float> audio,
                                                       std::int64_t sampleRate,
                                                       const DiarizationConfig& config,
                                                       const PyannoteProgress& progressHandler) {
    std::vector<float> converted;
    const auto samples = audioAtRate(audio, sampleRate, sampleRate_, "Pyannote", converted);
    if (!samples) return {};
    // A null mask tells windowedPass to keep turns as segmented, while the call at the end passes
    // the detected speech to trim them.
    if (!speechDetector_) return windowedPass(*samples, config, nullptr, progressHandler);
    if (progressHandler && !progressHandler(0.0f, "VAD pre-filtering")) return {};
    const std::vector<SpeechSegment> speech = speechDetector_->detectSpeech(*samples, sampleRate_);
    // With no speech found, the segmentation and embedding networks are never run.
    if (speech.empty()) return {};
    return windowedPass(*samples, config, &speech, progressHandler);
}

// Runs in three passes over the same windows: segment them in batches, embed each local speaker's
// unmixed audio and cluster the results, then turn the tracks into labelled turns. speechMask may
// be null; otherwise it is only read, and must outlive the call.
DiarizationResult PyannoteDiarizationPipeline::windowedPass(
    std::span<const float> samples, const DiarizationConfig& config,
    const std::vector<SpeechSegment>* speechMask, const PyannoteProgress& progressHandler) {
    const auto n = static_cast<std::int64_t>(samples.size());
    if (n == 0) return {};
    const auto rate = static_cast<float>(sampleRate_);
    const auto windowLength = static_cast<std::int64_t>(static_cast<double>(sampleRate_) * 10.0);
    const auto windows = windowBounds(n, windowLength, windowLength / 10);
    const auto count = static_cast<std::int64_t>(windows.size());
    const std::string total = std::to_string(count);
    // Segmenting and embedding each take half of the progress scale, so both divide by twice the
    // window count. With 4 windows, embedding the first reports 5 / 8 and the last 8 / 8.
    const float twice = 2.0f * static_cast<float>(count);

    std::vector<WindowProbs> probs;
    probs.reserve(windows.size());
    std::vector<float> batch;
    for (std::int64_t first = 0; first < count; first += windowsPerBatch) {
        if (progressHandler &&
            !progressHandler(static_cast<float>(first) / twice,
                             "Segmenting " + std::to_string(first + 1) + "/" + total)) {
            return {};
        }
        const std::int64_t size = std::min(windowsPerBatch, count - first);
        // Cleared for every batch, so a recording shorter than one window is followed by silence
        // and not by old samples. The last batch may hold fewer windows than the others.
        batch.assign(static_cast<std::size_t>(size * windowLength), 0.0f);
        for (std::int64_t i = 0; i < size; ++i) {
            const auto [start, end] = windows[static_cast<std::size_t>(first + i)];
            std::copy(samples.begin() + start, samples.begin() + end,
                      batch.begin() + i * windowLength);
        }
        std::vector<PyannoteWindowActivity> activity =
            segmenter_->hardActivity(batch, size, windowLength);
        // The loop below reads one entry per window, so a shorter answer from the segmenter would
        // be read out of bounds.
        platform::precondition(static_cast<std::int64_t>(activity.size()) == size,
                               "PyannoteDiarizationPipeline: one activity per window");
        for (std::int64_t i = 0; i < size; ++i) {
            const auto [start, end] = windows[static_cast<std::size_t>(first + i)];
            probs.push_back({start, end, std::move(activity[static_cast<std::size_t>(i)])});
        }
    }

    const float d = frameDuration();
    std::vector<DiarizationHelpers::ClusterItem> items;
    std::vector<float> clean;
    for (std::int64_t w = 0; w < count; ++w) {
        if (progressHandler &&
            !progressHandler(static_cast<float>(count + w + 1) / twice,
                             "Embedding " + std::to_string(w + 1) + "/" + total)) {
            return {};
        }
        const WindowProbs& window = probs[static_cast<std::size_t>(w)];
        // Gathers audio in which this local speaker is active alone, since a second voice would
        // blur the embedding that clustering depends on.
        for (std::int64_t s = 0; s < localSpeakers; ++s) {
            const auto& track = window.tracks[static_cast<std::size_t>(s)];
            const auto frames = static_cast<std::int64_t>(track.size());
            clean.clear();
            for (const auto& [open, close] : activeRegions(track, config.onset, config.offset)) {
                for (std::int64_t f = open; f < std::min(frames, close); ++f) {
                    // Another track at or above offset rules the frame out. Tracks may differ in
                    // length, and a frame past the end of another track counts as silent there.
                    bool overlapped = false;
                    for (std::int64_t o = 0; o < localSpeakers; ++o) {
                        const auto& other = window.tracks[static_cast<std::size_t>(o)];
                        if (o != s && f < static_cast<std::int64_t>(other.size()) &&
                            other[static_cast<std::size_t>(f)] >= config.offset)
                            overlapped = true;
                    }
                    if (overlapped) continue;
                    // A frame's end is computed by the same expression as the next frame's start,
                    // so neighbouring frames join without lost or repeated samples. At 16000
                    // samples a second, frame 0 covers 0 to 271 and frame 1 covers 271 to 543.
                    const std::int64_t from =
                        window.startSample +
                        static_cast<std::int64_t>(static_cast<float>(f) * d * rate);
                    const std::int64_t to = std::min(
                        n, window.startSample +
                               static_cast<std::int64_t>(static_cast<float>(f + 1) * d * rate));
                    // Frames over the zero padding of a short recording start at or past its end
                    // and add nothing.
                    if (from < to)
                        clean.insert(clean.end(), samples.begin() + from, samples.begin() + to);
                }
            }
            // Less than half a second of unmixed audio gives no embedding. The pair then gets no
            // label, and its turns are left out in the last pass. At 16000 samples a second the
            // limit is 8000 samples, which 30 frames reach and 29 do not.
            if (static_cast<std::int64_t>(clean.size()) < sampleRate_ / 2) continue;
            items.push_back({w, s, embedder_->embed(clean, sampleRate_)});
        }
    }
    if (items.empty()) return {};

    const DiarizationHelpers::Clustering clustering =
        DiarizationHelpers::agglomerativeClustering(items, config.clusteringThreshold);
    // Assignments come back in the order of items, so the index links each one to its window and
    // local speaker, the key by which the next pass looks it up.
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> labels;
    for (std::size_t i = 0; i < items.size(); ++i)
        labels[{items[i].windowIndex, items[i].localSpeakerId}] = clustering.clusterAssignment[i];

    std::vector<DiarizedSegment> turns;
    for (std::int64_t w = 0; w < count; ++w) {
        const WindowProbs& window = probs[static_cast<std::size_t>(w)];
        // The stretch this window owns runs between the midpoints with its
        // neighbours' edges.
        const double ownedStart =
            w == 0 ? 0.0
                   : (static_cast<double>(window.startSample) +
                      static_cast<double>(probs[static_cast<std::size_t>(w - 1)].endSample)) /
                         2.0 / static_cast<double>(sampleRate_);
        // The same midpoint as the next window's ownedStart, so owned stretches meet without
        // overlap and a moment is not reported from two windows. With ten-second windows starting
        // at 0, 1 and 2 s, the middle one owns (1 + 10) / 2 = 5.5 to (11 + 2) / 2 = 6.5 s. The
        // last window owns everything up to the recording's end.
        const double ownedEnd =
            w == count - 1
                ? static_cast<double>(n) / static_cast<double>(sampleRate_)
                : (static_cast<double>(window.endSample) +
                   static_cast<double>(probs[static_cast<std::size_t>(w + 1)].startSample)) /
                      2.0 / static_cast<double>(sampleRate_);
        const float t0 = static_cast<float>(window.startSample) / rate;
        const float windowEnd = static_cast<float>(window.endSample) / rate;
        for (std::int64_t s = 0; s < localSpeakers; ++s) {
            const auto label = labels.find({w, s});
            // No embedding was made for this speaker in this window, so there is no identity to
            // report.
            if (label == labels.end()) continue;
            for (const auto& [open, close] : activeRegions(
                     window.tracks[static_cast<std::size_t>(s)], config.onset, config.offset)) {
                // windowEnd cuts off activity over zero padding: in a 4 s recording a region
                // closing at frame 589 would otherwise end at 10 s. ownedEnd leaves later time to
                // the next window.
                const float end = std::min(
                    {windowEnd, t0 + static_cast<float>(close) * d, static_cast<float>(ownedEnd)});
                const float start =
                    std::max(static_cast<float>(ownedStart), t0 + static_cast<float>(open) * d);
                // A region wholly outside the owned stretch ends up with its end before its start,
                // so its length is negative and a positive minSpeechDuration drops it. The length
                // tested is that of the clipped piece, not of the whole region.
                const float length = end - start;
                if (length < config.minSpeechDuration) continue;
                if (!speechMask) {
                    turns.push_back({start, end, label->second});
                    continue;
                }
                if (length <= 0) continue;
                // Measures how much of the turn the detector heard, and the first and last moment
                // it did. For a turn from 2 to 6 s and speech at 1 to 3 and 4.5 to 5.5 s, covered
                // is 1 + 1 = 2 s, a share of 0.5, and the trimmed turn runs from 2 to 5.5 s.
                float covered = 0;
                std::optional<float> earliest, latest;
                for (const SpeechSegment& speech : *speechMask) {
                    const float from = std::max(start, speech.startTime);
                    const float to = std::min(end, speech.endTime);
                    if (to <= from) continue;
                    covered += to - from;
                    earliest = earliest ? std::min(*earliest, from) : from;
                    latest = latest ? std::max(*latest, to) : to;
                }
                if (!earliest || covered / length < minimumSpeechCoverage) continue;
                // Trimming can shorten a turn that was long enough before, so the minimum is
                // tested again on what is left. Pauses between speech segments stay inside the
                // turn.
                if (*latest - *earliest < config.minSpeechDuration) continue;
                turns.push_back({*earliest, *latest, label->second});
            }
        }
    }
    // Turns were gathered window by window and speaker by speaker, which is not time order. A
    // stable sort keeps that gathering order for turns that start together, so equal input gives
    // equal output.
    std::stable_sort(turns.begin(), turns.end(),
                     [](const DiarizedSegment& a, const DiarizedSegment& b) {
                         return a.startTime < b.startTime;
                     });
    DiarizationHelpers::CompactedSpeakers aligned =
        DiarizationHelpers::compactSpeakerIdsAndEmbeddings(turns, clustering.centroids,
                                                           embeddingDimension);
    DiarizationResult result;
    result.segments =
        DiarizationHelpers::mergeSegments(aligned.segments, config.minSilenceDuration);
    // Counts the speakers left after compaction, which can be fewer than the clusters when a
    // cluster's turns were all dropped above.
    result.numSpeakers = static_cast<std::int64_t>(aligned.speakerEmbeddings.size());
    result.speakerEmbeddings = std::move(aligned.speakerEmbeddings);
    return result;
}

// Diarizes the whole recording, picks the speaker whose embedding is closest to the target, and
// returns that speaker's segments.
std::vector<SpeechSegment> PyannoteDiarizationPipeline::extractSpeaker(
    std::span<const float> audio, std::int64_t sampleRate, std::span<const float> targetEmbedding,
    const DiarizationConfig& config) {
    const DiarizationResult result = diarize(audio, sampleRate, config);
    if (result.numSpeakers == 0 || result.speakerEmbeddings.empty()) return {};
    std::size_t best = 0;
    float bestSimilarity = -1.0f;
    for (std::size_t i = 0; i < result.speakerEmbeddings.size(); ++i) {
        const float similarity =
            WeSpeakerModel::cosineSimilarity(result.speakerEmbeddings[i], targetEmbedding);
        // Only a strictly greater similarity replaces the choice, so the first of equal speakers
        // wins. No minimum is applied: the closest speaker is returned even when the match is
        // weak, and callers who need a threshold must compare the embeddings themselves.
        if (similarity > bestSimilarity) {
            best = i;
            bestSimilarity = similarity;
        }
    }
    std::vector<SpeechSegment> segments;
    for (const DiarizedSegment& segment : result.segments) {
        // Relies on compacted speaker ids being positions in speakerEmbeddings.
        if (segment.speakerId == static_cast<std::int64_t>(best))
            segments.push_back({segment.startTime, segment.endTime});
    }
    return segments;
}

// Runs with the default settings and returns the segments alone, dropping the speaker count and
// embeddings.
std::vector<DiarizedSegment> PyannoteDiarizationPipeline::diarize(std::span<const float> audio,
                                                                  std::int64_t sampleRate) {
    return diarize(audio, sampleRate, DiarizationConfig::defaultConfig()).segments;
}

std::vector<SpeechSegment> PyannoteDiarizationPipeline::extractSpeaker(
    std::span<const float> audio, std::int64_t sampleRate, std::span<const float> targetEmbedding) {
    return extractSpeaker(audio, sampleRate, targetEmbedding, DiarizationConfig::defaultConfig());
}

}  // namespace ZadidiRIR
