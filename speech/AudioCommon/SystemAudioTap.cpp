#include "AudioCommon/SystemAudioTap.h"

#include "AudioCommon/AudioLog.h"
#include "AudioCommon/HostTimeSmoother.h"
#include "AudioCommon/SinkInputMixer.h"
#include "Channel/Channel.h"
#include "Log/Log.h"
#include "Media/Resampler.h"
#include "PulseAudio/PulseContext.h"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <thread>

namespace AudioCommon {

namespace pulse = platform::pulse;

namespace {

const platform::Logger& tapLog() {
    static const platform::Logger* logger =
        new platform::Logger(std::string(AudioLog::audioSubsystem), "SystemAudioTap");
    return *logger;
}

constexpr std::size_t kMixBlockFrames = 1024;
// How far the mix waits for a stream that delivers nothing before it mixes
// the others without it. PipeWire hands a stream over in bursts, most of
// them after gaps of up to 0.3 s; waited for, they are mixed in place
// instead of being set aside and losing that time. The mix then lags the
// clock by up to this and a block, still clear of the silence filler's
// 0.4 s behind it.
constexpr double kStallSeconds = 0.3;

// The mean of each whole frame's channels of `interleaved`, into `out`. The
// mean never exceeds the loudest channel.
void averageFrames(std::span<const float> interleaved, std::size_t channels,
                   std::vector<float>& out) {
    const std::size_t frames = interleaved.size() / channels;
    const float weight = 1.0f / static_cast<float>(channels);
    out.resize(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += interleaved[f * channels + c];
        out[f] = weight * sum;
    }
}

}  // namespace

struct SystemAudioTap::Impl {
    explicit Impl(std::vector<std::int32_t> excluded) : excludedPIDs(std::move(excluded)) {}

    const std::vector<std::int32_t> excludedPIDs;

    mutable std::mutex stateMutex;
    CaptureState state = CaptureState::stopped();

    mutable std::mutex statsLock;
    double tapSampleRate = 0;
    std::uint64_t framesCaptured = 0;
    std::uint64_t nonSilentFrames = 0;
    float audioLevel = 0;
    std::uint64_t deviceChanges = 0;

    // The delivery path, run on the sound server's event thread.
    std::mutex ioMutex;
    std::int64_t targetSampleRate = 16000;
    std::function<void(const CapturedAudioChunk&)> onChunk;
    std::unique_ptr<platform::media::Resampler> resampler;
    std::optional<ConversionTimeline> timeline;
    double resamplerInputRate = 0;
    std::unique_ptr<SinkInputMixer> mixer;
    HostTimeSmoother smoother;
    std::vector<float> mono;  // one stream's block averaged over its channels

    // The streams and listeners, changed by start, stop and the control worker.
    std::mutex controlMutex;
    std::shared_ptr<pulse::PulseContext> context;
    std::string sinkName;
    std::string monitorSource;
    std::uint32_t sinkIndex = 0;
    std::uint32_t streamRate = 0;
    std::uint8_t sinkChannels = 0;
    // The output's own channels: the server then hands the audio over as
    // the output plays it and the tap averages them. Asked for fewer, the
    // server mixes them down, PipeWire with a gain that can make a stereo
    // output's audio 3 dB louder and past full scale.
    std::uint8_t streamChannels = 1;
    // One application's playback, recorded from the monitor of the output
    // it plays to. The server ends such a stream when the playback moves to
    // another output, so the output is kept to reopen it there.
    struct Capture {
        std::unique_ptr<pulse::RecordStream> stream;
        std::uint32_t sink = 0;
    };
    std::map<std::uint32_t, Capture> streams;
    // Low-latency readers of the outputs' monitors whose audio is dropped
    // unread, by output: they make the server render each output in small
    // steps, without which the per-application streams arrive late and in
    // bursts. The default output always has one; every other output has
    // one while an application plays to it.
    std::map<std::uint32_t, std::unique_ptr<pulse::RecordStream>> pacers;
    std::unique_ptr<pulse::EventSubscription> subscription;
    std::shared_ptr<platform::Channel<pulse::ServerEvent>> events;
    std::jthread controlWorker;
    std::function<void(const std::string&)> onLost;

    // For a stream's failure: the control worker finds out whether the
    // connection itself is gone, which the event thread cannot ask.
    std::function<void(const std::string&)> wakeOnFailure() const {
        return [events = events](const std::string&) {
            events->send(pulse::ServerEvent{pulse::ServerEvent::Facility::server,
                                            pulse::ServerEvent::Kind::changed, 0});
        };
    }

    void resetMixer(double rate) {
        std::lock_guard io(ioMutex);
        mixer = std::make_unique<SinkInputMixer>(
            rate, kMixBlockFrames, static_cast<std::size_t>(kStallSeconds * rate),
            [this](std::vector<float>&& block, std::uint64_t firstNs) {
                handleBlock(std::move(block), firstNs);
            });
        smoother.reset();
    }

    // Reads the output's rate and channels; returns whether they changed.
    bool refreshTapFormat() {
        auto sink = context->sink(sinkName);
        if (!sink || sink->rate == 0) {
            throw SystemAudioTapError::formatReadFailed(sink ? 0 : 5 /* no such entity */);
        }
        sinkIndex = sink->index;
        monitorSource = sink->monitorSourceName;
        const std::uint8_t channels = std::max<std::uint8_t>(sink->channels, 1);
        const bool channelsChanged = channels != sinkChannels;
        sinkChannels = channels;
        double old = 0;
        {
            std::lock_guard stats(statsLock);
            old = tapSampleRate;
            tapSampleRate = sink->rate;
        }
        if (old != 0 && old != sink->rate) {
            tapLog().info("Tap sample rate changed: {} Hz → {} Hz", platform::pub(old),
                          platform::pub(static_cast<double>(sink->rate)));
        }
        return old != sink->rate || channelsChanged;
    }

    void closeStream(std::uint32_t id) {
        auto found = streams.find(id);
        if (found == streams.end()) return;
        std::unique_ptr<pulse::RecordStream> stream = std::move(found->second.stream);
        streams.erase(found);
        stream.reset();  // no callback of it runs after this
        std::lock_guard io(ioMutex);
        if (mixer) mixer->remove(id);
    }

    void closeAll() {
        std::map<std::uint32_t, Capture> closing;
        closing.swap(streams);
        closing.clear();
        pacers.clear();
        std::lock_guard io(ioMutex);
        if (mixer) mixer->clear();
    }

    bool excluded(const pulse::SinkInputInfo& input) const {
        if (!input.processId) return false;
        return std::find(excludedPIDs.begin(), excludedPIDs.end(), *input.processId) !=
               excludedPIDs.end();
    }

    void openStream(const pulse::SinkInputInfo& input, const std::string& monitor) {
        pulse::RecordOptions options;
        options.sourceName = monitor;
        options.monitorSinkInput = input.index;
        options.rate = streamRate;
        options.channels = streamChannels;
        options.fragmentFrames = kMixBlockFrames;
        options.streamName = "System audio";
        const std::uint32_t id = input.index;
        try {
            streams[id] = Capture{
                context->record(
                    options,
                    [this, id, channels = options.channels](const pulse::RecordBlock& block) {
                        onStreamData(id, channels, block);
                    },
                    wakeOnFailure()),
                input.sink};
        } catch (const pulse::PulseError& error) {
            // The application may have closed its stream meanwhile.
            tapLog().error("Cannot record a playback stream: {}",
                           platform::pub(std::string(error.what())));
        }
    }

    void openPacer(std::uint32_t sink, const std::string& monitor) {
        pulse::RecordOptions options;
        options.sourceName = monitor;
        options.rate = streamRate;
        options.channels = 1;
        options.fragmentFrames = kMixBlockFrames;
        options.streamName = "System audio pacing";
        try {
            pacers[sink] = context->record(
                options, [](const pulse::RecordBlock&) {}, wakeOnFailure());
        } catch (const pulse::PulseError& error) {
            tapLog().error("Cannot pace the output: {}", platform::pub(std::string(error.what())));
        }
    }

    // Brings the recorded streams in line with the server: the default
    // output, whose rate the mix runs at, and the other applications'
    // playback on every output (a call app may play to a headset picked in
    // the app while the default stays the speakers).
    void reconcile(bool starting) {
        const auto server = context->serverInfo();
        bool reopenAll = false;
        if (server.defaultSinkName != sinkName) {
            if (!starting) {
                std::lock_guard stats(statsLock);
                ++deviceChanges;
            }
            sinkName = server.defaultSinkName;
            reopenAll = true;
        }
        if (refreshTapFormat()) reopenAll = true;
        if (reopenAll || starting) {
            closeAll();
            std::lock_guard stats(statsLock);
            streamRate = static_cast<std::uint32_t>(tapSampleRate);
            streamChannels = sinkChannels;
        }
        if (reopenAll || starting) {
            resetMixer(streamRate);
            openPacer(sinkIndex, monitorSource);
        }

        // Elsewhere than on the default output, only what an application
        // plays to sound hardware: a virtual output's audio goes on to a
        // device, or to a microphone, by a module's stream of its own, and
        // would be recorded twice, or as the user's voice.
        std::map<std::uint32_t, std::optional<pulse::SinkInfo>> outputs;
        const auto playsToDevice = [&](const pulse::SinkInputInfo& input) {
            if (!input.client) return false;
            auto output = outputs.find(input.sink);
            if (output == outputs.end()) {
                output = outputs.emplace(input.sink, context->sinkByIndex(input.sink)).first;
            }
            return output->second && output->second->isDevice;
        };
        std::map<std::uint32_t, pulse::SinkInputInfo> wanted;
        for (const auto& input : context->sinkInputs()) {
            if (excluded(input)) continue;
            if (input.sink == sinkIndex || playsToDevice(input)) wanted.emplace(input.index, input);
        }
        // A playback that moved to another output is reopened there, so it
        // is recorded once, from where it plays now.
        std::vector<std::uint32_t> gone;
        for (const auto& [id, capture] : streams) {
            auto found = wanted.find(id);
            if (found == wanted.end() || found->second.sink != capture.sink) gone.push_back(id);
        }
        for (std::uint32_t id : gone) closeStream(id);

        std::map<std::uint32_t, std::string> monitors{{sinkIndex, monitorSource}};
        for (const auto& [sink, output] : outputs) {
            if (output) monitors.emplace(sink, output->monitorSourceName);
        }
        for (const auto& [id, input] : wanted) {
            if (streams.count(id)) continue;
            auto monitor = monitors.find(input.sink);
            if (monitor != monitors.end()) openStream(input, monitor->second);
        }
        syncPacers(monitors);
    }

    // A pacer for every output an application plays to, and the default.
    void syncPacers(const std::map<std::uint32_t, std::string>& monitors) {
        std::set<std::uint32_t> used{sinkIndex};
        for (const auto& [id, capture] : streams) used.insert(capture.sink);
        for (auto it = pacers.begin(); it != pacers.end();) {
            it = used.count(it->first) ? std::next(it) : pacers.erase(it);
        }
        for (std::uint32_t sink : used) {
            if (pacers.count(sink)) continue;
            auto monitor = monitors.find(sink);
            if (monitor != monitors.end()) openPacer(sink, monitor->second);
        }
    }

    void runControl(std::stop_token stop) {
        while (auto event = events->receive(stop)) {
            using F = pulse::ServerEvent::Facility;
            if (event->facility != F::server && event->facility != F::sink &&
                event->facility != F::sinkInput) {
                continue;
            }
            std::unique_lock control(controlMutex);
            if (!context) return;
            if (!context->isConnected()) {
                control.unlock();
                lost();
                return;
            }
            try {
                reconcile(false);
            } catch (const SystemAudioTapError& error) {
                tapLog().error("Tap format re-read after device change failed: {}",
                               platform::pub(error.userDescription()));
            } catch (const pulse::PulseError& error) {
                tapLog().error("Tap format re-read failed: {}",
                               platform::pub(error.userDescription()));
            }
        }
    }

    // The server went away: its streams are dead and the context cannot
    // come back, so the tap is out until its owner starts it again.
    void lost() {
        const std::string reason = "the connection to the sound server was lost";
        tapLog().error("System audio stopped: {}", platform::pub(reason));
        {
            std::lock_guard lock(stateMutex);
            state = CaptureState::error(reason);
        }
        {
            std::lock_guard stats(statsLock);
            audioLevel = 0;
        }
        if (onLost) onLost(reason);
    }

    void onStreamData(std::uint32_t id, std::uint8_t channels, const pulse::RecordBlock& block) {
        std::lock_guard io(ioMutex);
        if (!mixer) return;
        if (channels == 1) {
            mixer->push(id, std::span<const float>(block.samples, block.frames), block.endTimeNs);
            return;
        }
        averageFrames(std::span<const float>(block.samples, block.frames * channels), channels,
                      mono);
        mixer->push(id, mono, block.endTimeNs);
    }

    // One mixed block at the output's rate (ioMutex held).
    void handleBlock(std::vector<float>&& block, std::uint64_t firstNs) {
        if (block.empty()) return;
        std::size_t loud = 0;
        double squares = 0;
        for (float s : block) {
            loud += std::abs(s) > silenceThreshold;
            squares += static_cast<double>(s) * s;
        }
        double rate = 0;
        {
            std::lock_guard stats(statsLock);
            framesCaptured += block.size();
            nonSilentFrames += loud;
            audioLevel = static_cast<float>(std::sqrt(squares / static_cast<double>(block.size())));
            rate = tapSampleRate;
        }
        if (!(rate > 0) || !onChunk) return;
        const double target = static_cast<double>(targetSampleRate);
        const double blockEndNs = static_cast<double>(firstNs) + block.size() / rate * 1e9;
        std::vector<float> samples;
        double raw = static_cast<double>(firstNs);
        if (rate == target) {
            samples = std::move(block);
        } else {
            if (!resampler || rate != resamplerInputRate) {
                try {
                    resampler = std::make_unique<platform::media::Resampler>(rate, target, 1);
                    timeline.emplace(rate, target);
                    resamplerInputRate = rate;
                } catch (const platform::media::MediaError&) {
                    tapLog().error("Resampler unavailable: {} Hz → {} Hz", platform::pub(rate),
                                   platform::pub(target));
                    return;
                }
            }
            try {
                resampler->process(block, samples);
            } catch (const platform::media::MediaError&) {
                return;
            }
            raw = timeline->firstOutputNs(blockEndNs, block.size(), samples.size());
            if (samples.empty()) return;
        }
        CapturedAudioChunk chunk;
        chunk.hostTime =
            smoother.stamp(static_cast<std::uint64_t>(std::max(raw, 0.0)), samples.size(), target);
        chunk.samples = std::move(samples);
        chunk.sampleRate = targetSampleRate;
        onChunk(chunk);
    }
};

SystemAudioTap::SystemAudioTap(bool excludeCurrentProcess, std::vector<std::int32_t> excludedPIDs,
                               std::shared_ptr<pulse::PulseContext> context)
    : excludeCurrentProcess_(excludeCurrentProcess),
      excludedPIDs_(std::move(excludedPIDs)),
      context_(std::move(context)),
      impl_(std::make_unique<Impl>(effectiveExcludedPIDs())) {}

SystemAudioTap::~SystemAudioTap() {
    stop();
}

std::vector<std::int32_t> SystemAudioTap::effectiveExcludedPIDs() const {
    std::vector<std::int32_t> pids;
    auto add = [&](std::int32_t pid) {
        if (std::find(pids.begin(), pids.end(), pid) == pids.end()) pids.push_back(pid);
    };
    for (std::int32_t pid : excludedPIDs_) add(pid);
    if (excludeCurrentProcess_) add(static_cast<std::int32_t>(::getpid()));
    return pids;
}

void SystemAudioTap::startTimestamped(std::int64_t targetSampleRate,
                                      std::function<void(const CapturedAudioChunk&)> onChunk,
                                      std::function<void(const std::string&)> onLost) {
    {
        std::lock_guard lock(impl_->stateMutex);
        if (impl_->state.kind != CaptureState::Kind::stopped) {
            throw SystemAudioTapError::alreadyRunning();
        }
    }
    Impl& d = *impl_;
    try {
        {
            std::lock_guard stats(d.statsLock);
            d.framesCaptured = d.nonSilentFrames = d.deviceChanges = 0;
        }
        {
            std::lock_guard io(d.ioMutex);
            d.targetSampleRate = targetSampleRate;
            d.onChunk = std::move(onChunk);
        }
        if (targetSampleRate < 1) {
            throw SystemAudioTapError::resamplerUnavailable(0,
                                                            static_cast<double>(targetSampleRate));
        }
        std::lock_guard control(d.controlMutex);
        d.onLost = std::move(onLost);
        try {
            d.context = context_ ? context_ : pulse::PulseContext::connect("Orvo");
            d.events = std::make_shared<platform::Channel<pulse::ServerEvent>>();
            d.subscription = d.context->subscribe(
                [events = d.events](const pulse::ServerEvent& event) { events->send(event); });
            d.reconcile(true);
        } catch (const pulse::PulseError& error) {
            throw SystemAudioTapError::tapCreationFailed(error.code());
        }
        d.controlWorker = std::jthread([&d](std::stop_token stop) { d.runControl(stop); });
    } catch (const SystemAudioTapError& error) {
        stop();
        std::lock_guard lock(d.stateMutex);
        d.state = CaptureState::error(error.userDescription());
        throw;
    }
    {
        std::lock_guard lock(d.stateMutex);
        d.state = CaptureState::running();
    }
    tapLog().info("System audio tap started, tap rate {} Hz → {} Hz",
                  platform::pub(tapSampleRate()), platform::pub(targetSampleRate));
}

void SystemAudioTap::start(std::int64_t targetSampleRate,
                           std::function<void(const std::vector<float>&)> onSamples) {
    startTimestamped(targetSampleRate,
                     [onSamples = std::move(onSamples)](const CapturedAudioChunk& chunk) {
                         onSamples(chunk.samples);
                     });
}

void SystemAudioTap::stop() {
    Impl& d = *impl_;
    if (d.events) d.events->close();
    if (d.controlWorker.joinable()) {
        d.controlWorker.request_stop();
        d.controlWorker.join();
    }
    {
        std::lock_guard control(d.controlMutex);
        d.subscription.reset();
        d.closeAll();
        d.context.reset();
        d.events.reset();
        d.onLost = nullptr;
        d.sinkName.clear();
        d.monitorSource.clear();
    }
    {
        std::lock_guard io(d.ioMutex);
        d.resampler.reset();
        d.resamplerInputRate = 0;
        d.onChunk = nullptr;
        d.mixer.reset();
    }
    {
        std::lock_guard stats(d.statsLock);
        d.tapSampleRate = 0;
        d.audioLevel = 0;
    }
    std::lock_guard lock(d.stateMutex);
    d.state = CaptureState::stopped();
}

CaptureState SystemAudioTap::captureState() const {
    std::lock_guard lock(impl_->stateMutex);
    return impl_->state;
}

double SystemAudioTap::tapSampleRate() const {
    std::lock_guard lock(impl_->statsLock);
    return impl_->tapSampleRate;
}
std::uint64_t SystemAudioTap::framesCaptured() const {
    std::lock_guard lock(impl_->statsLock);
    return impl_->framesCaptured;
}
std::uint64_t SystemAudioTap::nonSilentFrames() const {
    std::lock_guard lock(impl_->statsLock);
    return impl_->nonSilentFrames;
}
float SystemAudioTap::audioLevel() const {
    std::lock_guard lock(impl_->statsLock);
    return impl_->audioLevel;
}
std::uint64_t SystemAudioTap::deviceChanges() const {
    std::lock_guard lock(impl_->statsLock);
    return impl_->deviceChanges;
}
std::size_t SystemAudioTap::capturedStreamCount() const {
    std::lock_guard lock(impl_->controlMutex);
    return impl_->streams.size();
}

std::vector<float> SystemAudioTap::monoMixdown(const std::vector<float>& interleaved,
                                               std::int64_t channels) {
    if (channels < 2) return interleaved;
    std::vector<float> out;
    averageFrames(interleaved, static_cast<std::size_t>(channels), out);
    return out;
}

std::vector<float> SystemAudioTap::monoMixdown(const std::vector<std::vector<float>>& planar) {
    std::size_t length = 0;
    for (const auto& channel : planar) length = std::max(length, channel.size());
    if (length == 0) return {};
    if (planar.size() == 1) return planar[0];
    std::vector<float> out(length, 0.0f);
    for (const auto& channel : planar) {
        for (std::size_t i = 0; i < channel.size(); ++i) out[i] += channel[i];
    }
    const float weight = 1.0f / static_cast<float>(planar.size());
    for (float& v : out) v *= weight;
    return out;
}

}  // namespace AudioCommon
