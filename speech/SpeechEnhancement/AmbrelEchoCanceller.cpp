/*
 * Removes played-back sound from a microphone stream, frame by frame. An adaptive filter, reached
 * through a C interface, splits each frame into a residual and an echo estimate. With a mask, both
 * pass through the codec and the mask and are synthesised back to samples; without one, the
 * residual is checked for runaway growth and held for a frame. Either path answers one frame late,
 * which whole-recording processing makes up for by running an extra frame. Filter, mask, codec and
 * held frame all carry state between frames, so they are reset together.
 */
#include "SpeechEnhancement/AmbrelEchoCanceller.h"

#include "AmbrelAECFrontend/AmbrelAECFrontend.h"
#include "AudioCommon/AudioFileLoader.h"
#include "AudioCommon/AudioModelError.h"
#include "AudioCommon/HuggingFaceDownloader.h"
#include "Error/ProgrammingError.h"
#include "SpeechEnhancement/NpzReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace SpeechEnhancement {
namespace fs = std::filesystem;
namespace {

using AudioCommon::AudioModelError;
using Error = AmbrelEchoCancellationError;

// The C functions get one sample count for both pointers, so a shorter reference would be read
// past its end.
void requireEqualLengths(std::span<const float> microphone, std::span<const float> reference) {
    if (microphone.size() == reference.size()) return;
    platform::programmingError("AmbrelAECAdaptiveFilter: streams of ",
                               std::to_string(microphone.size()), " and ",
                               std::to_string(reference.size()), " samples");
}

// Sums in double, so small squares are not lost beside a large running total.
double energy(std::span<const float> samples) {
    double total = 0;
    for (const float v : samples) total += static_cast<double>(v) * v;
    return total;
}

// True for an empty span.
bool allFinite(std::span<const float> samples) {
    return std::all_of(samples.begin(), samples.end(), [](float v) { return std::isfinite(v); });
}

// One archive array, checked for presence, size and finite values.
const std::vector<float>& checkedArray(const NpzReader::Arrays& arrays, std::string_view key,
                                       std::size_t count) {
    // The returned reference points into `arrays`, so the caller must copy the values before the
    // map is destroyed.
    const auto found = arrays.find(std::string(key));
    if (found == arrays.end()) throw Error::missingFrontendArray(std::string(key));
    if (found->second.size() != count)
        throw Error::invalidFrontendArray(std::string(key), static_cast<std::int64_t>(count),
                                          static_cast<std::int64_t>(found->second.size()));
    if (!allFinite(found->second)) throw Error::nonFiniteFrontendArray(std::string(key));
    return found->second;
}

}  // namespace

// The order of this table is the layout of the flat weight vector, because load() appends the
// arrays as listed. The sizes add up to 2742, and the filter's constructor refuses the vector
// unless that equals ambrel_aec_daf_weight_count(). Moving an entry would keep the total and so
// pass that check, but shift the weights into wrong places.
const std::array<std::pair<std::string_view, std::size_t>, 22>&
AmbrelAECArtifacts::controllerArrays() {
    static const std::array<std::pair<std::string_view, std::size_t>, 22> arrays = {{
        {"daf.glob.norm.ln.weight", 6},  {"daf.glob.norm.ln.bias", 6},
        {"daf.glob.gru.weight_ih", 240}, {"daf.glob.gru.weight_hh", 192},
        {"daf.glob.gru.bias_ih", 24},    {"daf.glob.gru.bias_hh", 24},
        {"daf.bins.norm.ln.weight", 6},  {"daf.bins.norm.ln.bias", 6},
        {"daf.bins.gru.weight_ih", 864}, {"daf.bins.gru.weight_hh", 768},
        {"daf.bins.gru.bias_ih", 48},    {"daf.bins.gru.bias_hh", 48},
        {"daf.part.ln.weight", 2},       {"daf.part.ln.bias", 2},
        {"daf.part.gru.weight_ih", 240}, {"daf.part.gru.weight_hh", 192},
        {"daf.part.gru.bias_ih", 24},    {"daf.part.gru.bias_hh", 24},
        {"daf.head.weight", 16},         {"daf.head.bias", 1},
        {"daf.part.head.weight", 8},     {"daf.part.head.bias", 1},
    }};
    return arrays;
}

AmbrelAECArtifacts AmbrelAECArtifacts::load(const fs::path& folder) {
    AmbrelAECArtifacts artifacts;
    artifacts.modelURL = folder / modelFolderName;
    const fs::path archive = folder / archiveName;
    std::error_code error;
    // The error_code overload does not throw; a path that cannot be examined counts as missing.
    if (!fs::exists(artifacts.modelURL, error))
        throw AudioModelError::modelLoadFailed(
            "Ambrel AEC", "Missing compiled model at " + artifacts.modelURL.string());
    if (!fs::exists(archive, error)) throw AudioModelError::weightLoadingFailed(archive.string());
    NpzReader::Arrays arrays;
    try {
        arrays = NpzReader::read(archive);
    } catch (...) {
        // Whatever the reader threw travels along as the cause, so the caller sees one error type
        // without losing the reason.
        throw AudioModelError::weightLoadingFailed(archive.string(), std::current_exception());
    }
    try {
        artifacts.controllerWeights.reserve(ambrel_aec_daf_weight_count());
        for (const auto& [key, count] : controllerArrays()) {
            const std::vector<float>& values = checkedArray(arrays, key, count);
            artifacts.controllerWeights.insert(artifacts.controllerWeights.end(), values.begin(),
                                               values.end());
        }
        // Held to the codec's own transform length, so a window that passes here also passes the
        // codec's constructor.
        artifacts.analysisWindow = checkedArray(arrays, "analysis_window", AmbrelAECCodec::fftSize);
    } catch (const Error&) {
        // A missing, mis-sized or non-finite array thus leaves load() as a weight-loading error
        // with the precise one inside.
        throw AudioModelError::weightLoadingFailed(archive.string(), std::current_exception());
    }
    return artifacts;
}

AmbrelAECAdaptiveFilter::AmbrelAECAdaptiveFilter(std::span<const float> weights,
                                                 bool enablePrealignment) {
    // Checked here so that a wrong count gets its own error instead of the general one for a null
    // handle.
    const std::size_t expected = ambrel_aec_daf_weight_count();
    if (weights.size() != expected)
        throw Error::invalidControllerWeightCount(static_cast<std::int64_t>(expected),
                                                  static_cast<std::int64_t>(weights.size()));
    // The object owns this handle and the destructor releases it. If creation fails the
    // constructor throws and the destructor does not run.
    handle_ = ambrel_aec_daf_create(weights.data(), weights.size());
    if (handle_ == nullptr) throw Error::frontendInitializationFailed();
    ambrel_aec_daf_set_prealignment(handle_, enablePrealignment);
}

AmbrelAECAdaptiveFilter::~AmbrelAECAdaptiveFilter() {
    ambrel_aec_daf_destroy(handle_);
}

void AmbrelAECAdaptiveFilter::primeDelay(std::span<const float> microphone,
                                         std::span<const float> reference) {
    requireEqualLengths(microphone, reference);
    // A return of 0 means that no delay could be estimated.
    if (ambrel_aec_daf_prime_delay(handle_, microphone.data(), reference.data(),
                                   microphone.size()) == 0)
        throw Error::frontendDelayEstimationFailed();
}

AmbrelAECAdaptiveFilter::Output AmbrelAECAdaptiveFilter::process(std::span<const float> microphone,
                                                                 std::span<const float> reference) {
    requireEqualLengths(microphone, reference);
    // The C function writes into these buffers, so both must already have the input's length.
    Output out{std::vector<float>(microphone.size(), 0.0f),
               std::vector<float>(microphone.size(), 0.0f)};
    if (!ambrel_aec_daf_process(handle_, microphone.data(), reference.data(), microphone.size(),
                                out.residual.data(), out.echoEstimate.data()))
        throw Error::frontendProcessingFailed();
    return out;
}

void AmbrelAECAdaptiveFilter::reset() {
    ambrel_aec_daf_reset(handle_);
}

std::int32_t AmbrelAECAdaptiveFilter::currentDelaySamples() const {
    return ambrel_aec_daf_current_delay_samples(handle_);
}

float AmbrelAECAdaptiveFilter::delayConfidence() const {
    return ambrel_aec_daf_delay_confidence(handle_);
}

// Paths are relative to the model folder. The list is built on the first call and shared
// afterwards; it names the bundle's files singly, where the download uses a pattern.
const std::vector<std::string>& AmbrelEchoCanceller::folderFiles() {
    static const std::vector<std::string> files = [] {
        const std::string bundle = AmbrelAECArtifacts::modelFolderName;
        return std::vector<std::string>{"config.json", AmbrelAECArtifacts::archiveName,
                                        bundle + "/coremldata.bin", bundle + "/model.mil",
                                        bundle + "/weights/weight.bin"};
    }();
    return files;
}

std::shared_ptr<AmbrelEchoCanceller> AmbrelEchoCanceller::fromPretrained(
    const MLXCommon::CoreMLLoader& runner, const std::string& modelId,
    const std::optional<fs::path>& cacheDir, bool offlineMode,
    MLXCommon::MLComputeUnits computeUnits, bool enablePrealignment,
    const AudioCommon::ModelLoadProgress& progressHandler) {
    // A given cacheDir is the model's folder itself, not a parent in which one is made.
    const fs::path folder = cacheDir ? *cacheDir
                                     : AudioCommon::HuggingFaceDownloader::getCacheDirectory(
                                           modelId, std::nullopt, "tamrix-speech");
    AudioCommon::reportProgress(progressHandler, 0.0, "Downloading Ambrel AEC...");
    AudioCommon::HuggingFaceDownloader::downloadFiles(
        modelId, folder,
        {"config.json", std::string(AmbrelAECArtifacts::modelFolderName) + "/**",
         AmbrelAECArtifacts::archiveName},
        offlineMode, std::nullopt, [&](double fraction) {
            // The download takes the first three quarters of the progress scale: 0.4 of it is
            // reported as 0.3. The fixed steps 0.78, 0.9 and 1.0 follow, so reports do not run
            // backwards when loading starts.
            AudioCommon::reportProgress(progressHandler, fraction * 0.75,
                                        "Downloading Ambrel AEC...");
        });
    AudioCommon::reportProgress(progressHandler, 0.78, "Loading adaptive echo canceller...");
    AmbrelAECArtifacts artifacts = AmbrelAECArtifacts::load(folder);
    auto filter =
        std::make_unique<AmbrelAECAdaptiveFilter>(artifacts.controllerWeights, enablePrealignment);
    auto mask = std::make_unique<AmbrelAECResidualMask>(runner, artifacts.modelURL, computeUnits);
    // Moves the window out of the artifacts, which must not be asked for it afterwards.
    auto codec = std::make_unique<AmbrelAECCodec>(std::move(artifacts.analysisWindow));
    AudioCommon::reportProgress(progressHandler, 0.9, "Prewarming Ambrel AEC...");
    // Makes the first prediction now and not during the first live frame. The reset after it gives
    // the stream a state that no prediction has used.
    mask->warmUp();
    mask->resetState();
    AudioCommon::reportProgress(progressHandler, 1.0, "Ready");
    return std::make_shared<AmbrelEchoCanceller>(std::move(filter), std::move(mask),
                                                 std::move(codec));
}

std::shared_ptr<AmbrelEchoCanceller> AmbrelEchoCanceller::adaptiveOnly(bool enablePrealignment) {
    // Zero controller weights leave its recurrent states at zero and both
    // heads at 2 * sigmoid(0) = 1: the filter's own step sizes, unscaled.
    const std::vector<float> neutral(ambrel_aec_daf_weight_count(), 0.0f);
    // Leaving out both mask and codec satisfies the constructor's rule and selects the linear path
    // in processFrame().
    return std::make_shared<AmbrelEchoCanceller>(
        std::make_unique<AmbrelAECAdaptiveFilter>(neutral, enablePrealignment), nullptr, nullptr);
}

AmbrelEchoCanceller::AmbrelEchoCanceller(std::unique_ptr<AmbrelAECAdaptiveFilter> adaptiveFilter,
                                         std::unique_ptr<AmbrelAECResidualMasking> residualMask,
                                         std::unique_ptr<AmbrelAECCodec> codec)
    : adaptiveFilter_(std::move(adaptiveFilter)),
      residualMask_(std::move(residualMask)),
      codec_(std::move(codec)) {
    // Mask and codec must be both present or both absent, because processFrame() tests only the
    // mask before it uses the codec.
    platform::precondition(adaptiveFilter_ && (residualMask_ == nullptr) == (codec_ == nullptr),
                           "AmbrelEchoCanceller: a filter, and a mask only with a codec");
}

void AmbrelEchoCanceller::validateFrame(std::span<const float> frame, const char* name) {
    // The length is tested first, so a frame that is both short and non-finite is reported as
    // short.
    if (frame.size() != frameSize)
        throw Error::invalidFrameLength(name, static_cast<std::int64_t>(frameSize),
                                        static_cast<std::int64_t>(frame.size()));
    if (!allFinite(frame)) throw Error::nonFiniteSamples(name);
}

std::vector<float> AmbrelEchoCanceller::processFrame(std::span<const float> microphone,
                                                     std::span<const float> reference) {
    // Both frames are checked before the filter sees either, so a rejected pair leaves all state
    // unchanged.
    validateFrame(microphone, "Microphone");
    validateFrame(reference, "Playback reference");
    AmbrelAECAdaptiveFilter::Output linear = adaptiveFilter_->process(microphone, reference);
    if (!residualMask_) {
        // A canceller only takes sound away. Without its learned controller
        // the filter adapts fastest when the reference is faintest (a call's
        // near-silence under the user's own voice) and can grow far past
        // the echo path; the first loud playback then comes out of a quiet
        // microphone. A residual louder than the microphone is that: the
        // frame goes out as captured and the filter starts over.
        if (energy(linear.residual) > 2.0 * energy(microphone) + 1e-9) {
            linear.residual.assign(microphone.begin(), microphone.end());
            // Only the filter is reset; the held frame stays, so the previous output still goes
            // out in its turn.
            adaptiveFilter_->reset();
        }
        // After the swap the member holds this frame and the local one holds the previous, which
        // is returned. This gives the path without a mask the same one-frame delay as the codec's
        // overlap-add.
        std::swap(heldResidual_, linear.residual);
        return std::move(linear.residual);
    }
    // The codec's and mask's microphone side receives the filter's residual, and their reference
    // side the echo estimate, not the captured and played streams.
    const std::vector<float> residualSpectrum = codec_->analyzeMicrophone(linear.residual);
    const std::vector<float> echoSpectrum = codec_->analyzeReference(linear.echoEstimate);
    const std::vector<float> cleaned = residualMask_->process(residualSpectrum, echoSpectrum);
    std::vector<float> out = codec_->synthesize(cleaned);
    // By now the filter, mask and codec have all taken in this frame, and the codec's overlap may
    // hold the bad values too; reset() clears them before a new stream.
    if (!allFinite(out))
        throw AudioModelError::inferenceFailed("Ambrel AEC synthesis",
                                               "Model produced NaN or infinite audio");
    return out;
}

std::vector<float> AmbrelEchoCanceller::process(std::span<const float> microphone,
                                                std::span<const float> reference, std::int64_t rate,
                                                bool primeDelay) {
    // All input checks come before the first reset, so a refused call leaves a running stream as
    // it was.
    if (rate < 1) throw Error::invalidSampleRate(rate);
    if (microphone.size() != reference.size())
        throw Error::mismatchedStreamLengths(static_cast<std::int64_t>(microphone.size()),
                                             static_cast<std::int64_t>(reference.size()));
    if (!allFinite(microphone)) throw Error::nonFiniteSamples("Microphone");
    if (!allFinite(reference)) throw Error::nonFiniteSamples("Playback reference");
    // An empty recording still resets, as a longer one would, and gives an empty result.
    if (microphone.empty()) {
        reset();
        return {};
    }
    std::vector<float> m(microphone.begin(), microphone.end());
    std::vector<float> x(reference.begin(), reference.end());
    // The result is not converted back: it has the resampled length and is at sampleRate, whatever
    // rate came in.
    if (rate != sampleRate) {
        m = AudioCommon::AudioFileLoader::resample(m, rate, sampleRate);
        x = AudioCommon::AudioFileLoader::resample(x, rate, sampleRate);
        // The streams are resampled separately, so their lengths are compared again before they
        // are used in step.
        if (m.size() != x.size())
            throw Error::mismatchedStreamLengths(static_cast<std::int64_t>(m.size()),
                                                 static_cast<std::int64_t>(x.size()));
    }
    reset();
    // Runs after the reset, so the estimate starts from a cleared filter, and before the padding
    // below, so the added zeros do not take part in it.
    if (primeDelay) adaptiveFilter_->primeDelay(m, x);
    const std::size_t n = m.size();
    // One frame more than the input needs, whose output is dropped from the
    // front: sample i of the result belongs to input sample i, and the last
    // input samples are not lost to the codec's latency.
    const std::size_t frames = (n + frameSize - 1) / frameSize + 1;
    // Zeros complete the last partial frame and supply the extra one that pushes the final real
    // samples out.
    m.resize(frames * frameSize, 0.0f);
    x.resize(frames * frameSize, 0.0f);
    std::vector<float> out;
    out.reserve(frames * frameSize);
    for (std::size_t f = 0; f < frames; ++f) {
        const std::span<const float> mf(m.data() + f * frameSize, frameSize);
        const std::span<const float> xf(x.data() + f * frameSize, frameSize);
        const std::vector<float> frame = processFrame(mf, xf);
        out.insert(out.end(), frame.begin(), frame.end());
    }
    // The amount dropped has to match the delay of processFrame(), or the output would be shifted
    // against the input.
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(algorithmicLatencySamples));
    out.resize(n);
    return out;
}

void AmbrelEchoCanceller::reset() {
    adaptiveFilter_->reset();
    // Overwrites the values but keeps the length, so the next frame handed out has the same size
    // as before, only silent.
    std::fill(heldResidual_.begin(), heldResidual_.end(), 0.0f);
    // Mask and codec are absent in an adaptive-only canceller. When present, they must restart
    // with the filter, or the end of one recording would sound into the next.
    if (residualMask_) residualMask_->resetState();
    if (codec_) codec_->reset();
}

std::int32_t AmbrelEchoCanceller::currentDelaySamples() const {
    return adaptiveFilter_->currentDelaySamples();
}

float AmbrelEchoCanceller::delayConfidence() const {
    return adaptiveFilter_->delayConfidence();
}

}  // namespace SpeechEnhancement
