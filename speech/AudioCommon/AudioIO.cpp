#include "AudioCommon/AudioIO.h"

#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioRenderDriver.h"
#include "AudioCommon/EchoCancelSource.h"
#include "Log/Log.h"
#include "Media/Resampler.h"
#include "PulseAudio/PulseContext.h"

#include <cmath>
#include <deque>

namespace AudioCommon {

namespace pulse = platform::pulse;

namespace {

const platform::Logger& audioLog() {
    static const platform::Logger* logger =
        new platform::Logger(std::string(AudioLog::audioSubsystem), "AudioIO");
    return *logger;
}

std::string playbackText(bool enabled, double rate) {
    if (!enabled) return "off";
    std::string number = std::to_string(rate);
    // The default rendering of a double keeps one zero after a whole number.
    while (number.size() > 1 && number.back() == '0') number.pop_back();
    if (number.back() == '.') number += '0';
    return "on at " + number + "Hz";
}

}  // namespace

// Lives from a start to the next stop; used only on the event thread.
struct AudioIO::Tap {
    std::int64_t targetRate;
    double sourceRate;
    std::uint8_t channels;
    std::function<void(const CapturedAudioChunk&)> onChunk;
    std::function<void(const std::string&)> onFailure;
    std::unique_ptr<platform::media::Resampler> converter;  // null when the rates match
    std::optional<ConversionTimeline> timeline;
    std::atomic<float>* level;
    std::deque<float> pending;  // channel 0, not yet a whole block
    std::uint64_t pendingEndNs = 0;
    HostTimeSmoother smoother;

    void onData(const pulse::RecordBlock& block) {
        for (std::size_t i = 0; i < block.frames; ++i)
            pending.push_back(block.samples[i * channels]);
        pendingEndNs = block.endTimeNs;
        while (pending.size() >= blockFrames) {
            std::vector<float> input(pending.begin(), pending.begin() + blockFrames);
            pending.erase(pending.begin(), pending.begin() + blockFrames);
            const double blockEndNs = static_cast<double>(pendingEndNs) -
                                      static_cast<double>(pending.size()) / sourceRate * 1e9;
            deliver(input, blockEndNs);
        }
    }

    void deliver(const std::vector<float>& input, double inputEndNs) {
        std::vector<float> output;
        double raw = inputEndNs - static_cast<double>(input.size()) / sourceRate * 1e9;
        if (converter) {
            auto converted = resampleMicrophoneBuffer(input, *converter);
            const std::size_t produced = converted ? converted->size() : 0;
            raw = timeline->firstOutputNs(inputEndNs, input.size(), produced);
            if (produced == 0) return;
            output = std::move(*converted);
        } else {
            output = input;
        }
        level->store(levelOf(output), std::memory_order_relaxed);
        const double rate = static_cast<double>(targetRate);
        CapturedAudioChunk chunk;
        chunk.hostTime = raw > 0 ? std::optional<std::uint64_t>(smoother.stamp(
                                       static_cast<std::uint64_t>(raw), output.size(), rate))
                                 : std::nullopt;
        chunk.samples = std::move(output);
        chunk.sampleRate = targetRate;
        onChunk(chunk);
    }
};

AudioIO::AudioIO(bool enableAEC, double playbackSampleRate, bool enablePlayback,
                 std::shared_ptr<pulse::PulseContext> context)
    : enableAEC_(enableAEC),
      playbackSampleRate_(playbackSampleRate),
      enablePlayback_(enablePlayback),
      context_(std::move(context)),
      player_(StreamingAudioPlayer::Environment{
          {}, nullptr, std::make_shared<PulseAudioOutput>(context_)}) {}

AudioIO::~AudioIO() {
    stopMicrophone();
}

float AudioIO::levelOf(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return static_cast<float>(
        std::sqrt(sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1))));
}

std::optional<std::vector<float>> AudioIO::resampleMicrophoneBuffer(
    std::span<const float> block, platform::media::Resampler& converter) {
    std::vector<float> out;
    out.reserve(static_cast<std::size_t>(std::ceil(converter.outputRate() / converter.inputRate() *
                                                   static_cast<double>(block.size()))) +
                16);
    try {
        converter.process(block, out);
    } catch (const platform::media::MediaError&) {
        return std::nullopt;
    }
    return out;
}

void AudioIO::startMicrophoneTimestamped(std::int64_t targetSampleRate,
                                         std::function<void(const CapturedAudioChunk&)> onChunk,
                                         std::function<void(const std::string&)> onFailure) {
    stopMicrophone();
    try {
        activeContext_ = context_ ? context_ : pulse::PulseContext::connect("Orvo");
    } catch (const pulse::PulseError& error) {
        state_ = MicrophoneState::error(enableAEC_ ? "Cannot start acoustic echo cancellation: " +
                                                         error.userDescription()
                                                   : error.userDescription());
        throw;
    }
    auto server = activeContext_->serverInfo();
    // A monitor of an output is no microphone: recording it would capture
    // the call audio as the user's voice. Another source stands in for a
    // monitor that is the default, and for a default that names no source
    // (PipeWire's server names "@DEFAULT_SOURCE@" where it has none); with
    // none, nothing starts.
    const auto sources = activeContext_->sources();
    const auto isMicrophone = [&](const std::string& name) {
        for (const auto& candidate : sources) {
            if (candidate.name == name) return !candidate.monitorOfSink.has_value();
        }
        return false;
    };
    if (!isMicrophone(server.defaultSourceName)) {
        std::optional<std::string> other;
        for (const auto& candidate : sources) {
            if (!candidate.monitorOfSink) {
                other = candidate.name;
                break;
            }
        }
        if (!other) {
            const std::string message =
                "the sound server has no microphone, only monitors of its outputs";
            state_ = MicrophoneState::error(message);
            release(true);
            throw pulse::PulseError(message, 0);
        }
        server.defaultSourceName = *other;
    }
    std::string sourceName = server.defaultSourceName;
    if (enableAEC_) {
        try {
            auto echo = echoCancelSource(*activeContext_, server);
            sourceName = echo.sourceName;
            loadedEchoModule_ = echo.loadedModule;
        } catch (const pulse::PulseError& error) {
            state_ = MicrophoneState::error("Cannot enable acoustic echo cancellation: " +
                                            error.userDescription());
            release(true);
            throw;
        }
    }
    std::optional<pulse::SourceInfo> source;
    for (const auto& candidate : enableAEC_ ? activeContext_->sources() : sources) {
        if (candidate.name == sourceName) source = candidate;
    }
    const double sourceRate = source ? source->rate : 48000.0;
    if (!(sourceRate > 0)) {
        state_ = MicrophoneState::error("Cannot create mono format");
        return;
    }
    if (targetSampleRate < 1) {
        state_ = MicrophoneState::error("Cannot create target format");
        return;
    }
    auto tap = std::make_unique<Tap>();
    tap->targetRate = targetSampleRate;
    tap->sourceRate = sourceRate;
    tap->channels = source && source->channels > 0 ? source->channels : 1;
    tap->onChunk = std::move(onChunk);
    tap->onFailure = std::move(onFailure);
    tap->level = &level_;
    if (std::llround(sourceRate) != targetSampleRate) {
        try {
            tap->converter = std::make_unique<platform::media::Resampler>(
                sourceRate, static_cast<double>(targetSampleRate), 1);
            tap->timeline.emplace(sourceRate, static_cast<double>(targetSampleRate));
        } catch (const platform::media::MediaError&) {
            state_ = MicrophoneState::error("Cannot create resampler");
            return;
        }
    }
    if (enablePlayback_) {
        if (!(playbackSampleRate_ >= 1) || !std::isfinite(playbackSampleRate_)) return;
        playbackDriver_ = std::make_unique<PulseRenderDriver>(activeContext_, playbackSampleRate_,
                                                              std::string{}, "Microphone playback");
        player_.attach(*playbackDriver_);
    }

    pulse::RecordOptions options;
    options.sourceName = sourceName;
    options.rate = static_cast<std::uint32_t>(sourceRate);
    options.channels = tap->channels;
    options.fragmentFrames = blockFrames;
    options.streamName = "Microphone";
    Tap* raw = tap.get();
    try {
        stream_ = activeContext_->record(
            options, [raw](const pulse::RecordBlock& block) { raw->onData(block); },
            [raw](const std::string& reason) {
                audioLog().error("Microphone stream failed: {}", platform::pub(reason));
                if (raw->onFailure) raw->onFailure(reason);
            });
        if (playbackDriver_) playbackDriver_->start();
    } catch (const pulse::PulseError& error) {
        state_ = MicrophoneState::error(enableAEC_ ? "Cannot start acoustic echo cancellation: " +
                                                         error.userDescription()
                                                   : error.userDescription());
        release(true);
        throw;
    }
    tap_ = std::move(tap);
    sourceName_ = sourceName;
    state_ = MicrophoneState::running();
    audioLog().info("Microphone started at {}Hz, playback {}, AEC {}",
                    platform::pub(targetSampleRate),
                    platform::pub(playbackText(enablePlayback_, playbackSampleRate_)),
                    platform::pub(std::string(enableAEC_ ? "on" : "off")));
}

void AudioIO::startMicrophone(std::int64_t targetSampleRate,
                              std::function<void(const std::vector<float>&)> onSamples) {
    startMicrophoneTimestamped(targetSampleRate,
                               [onSamples = std::move(onSamples)](const CapturedAudioChunk& chunk) {
                                   onSamples(chunk.samples);
                               });
}

void AudioIO::stopMicrophone() {
    release(false);
}

void AudioIO::release(bool keepState) {
    if (playbackDriver_) {
        player_.detach(*playbackDriver_);
        playbackDriver_->stop();
        playbackDriver_.reset();
    }
    // Destroying the stream waits for a running callback and ends them all.
    stream_.reset();
    tap_.reset();
    if (loadedEchoModule_ && activeContext_) {
        try {
            activeContext_->unloadModule(*loadedEchoModule_);
        } catch (const pulse::PulseError& error) {
            audioLog().error("Cannot unload the echo canceller: {}",
                             platform::pub(std::string(error.what())));
        }
    }
    loadedEchoModule_.reset();
    activeContext_.reset();
    sourceName_.clear();
    level_.store(0.0f, std::memory_order_relaxed);
    if (!keepState) state_ = MicrophoneState::stopped();
}

}  // namespace AudioCommon
