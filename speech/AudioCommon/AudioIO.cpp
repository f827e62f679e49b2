/*
 * Records the microphone through PulseAudio and hands it on as mono chunks at the requested rate,
 * with optional echo cancellation and a playback stream on the same connection. A start opens the
 * record stream, then playback, then the server event subscription, and last a follower thread;
 * release ends the follower before the rest. Audio runs on the event thread through Tap, from
 * onData to deliver to the caller's callback. Server events and stream failures only signal Wake;
 * the follower then calls recheck, which closes and reopens the stream when the default input
 * changes or the server goes away. The device_ mutex guards the stream and its state, and the
 * methods ending in Locked expect it to be held.
 */
#include "AudioCommon/AudioIO.h"

#include "AudioCommon/AudioLog.h"
#include "AudioCommon/AudioRenderDriver.h"
#include "AudioCommon/EchoCancelSource.h"
#include "Log/Log.h"
#include "Media/Resampler.h"
#include "PulseAudio/PulseContext.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>

namespace AudioCommon {

namespace pulse = platform::pulse;

namespace {

// Allocated once and not deleted, so threads that log while the process exits still find a valid
// logger.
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

// Stored in Wake::stream while no stream is open, in place of a stream index.
constexpr std::uint32_t noStream = 0xFFFFFFFFu;

const std::string noMicrophone = "the sound server has no microphone, only monitors of its outputs";

}  // namespace

// The default source wins if it is a real input. If it is a monitor or is not listed, the first
// source that is not a monitor is taken, in the order of the list; with monitors alone the result
// is empty.
std::optional<std::string> microphoneOf(const std::string& defaultSource,
                                        const std::vector<pulse::SourceInfo>& sources) {
    for (const auto& candidate : sources) {
        if (candidate.name == defaultSource && !candidate.monitorOfSink) return defaultSource;
    }
    for (const auto& candidate : sources) {
        if (!candidate.monitorOfSink) return candidate.name;
    }
    return std::nullopt;
}

// Tells the follower that something may have changed; set from the event
// thread, which must not wait on the follower.
struct AudioIO::Wake {
    std::mutex mutex;
    // The _any variant is needed because the follower waits with a stop token.
    std::condition_variable_any changed;
    bool pending = false;
    // Stays set until takeLost reads it, so a later ordinary event cannot hide that the stream
    // died.
    bool lost = false;
    // Atomic because the event callback reads it without holding device_, under which it is
    // written.
    std::atomic<std::uint32_t> stream{noStream};

    void signal(bool streamLost) {
        {
            std::lock_guard guard(mutex);
            pending = true;
            lost = lost || streamLost;
        }
        changed.notify_all();
    }
    // Reads and clears under one lock, so a loss signalled in between is not dropped.
    bool takeLost() {
        std::lock_guard guard(mutex);
        return std::exchange(lost, false);
    }
};

// Lives from a start to the next stop; used only on the event thread.
struct AudioIO::Tap {
    std::int64_t targetRate;
    double sourceRate;
    std::uint8_t channels;
    std::function<void(const CapturedAudioChunk&)> onChunk;
    std::unique_ptr<platform::media::Resampler> converter;  // null when the rates match
    // Set together with the converter, and empty when the rates match.
    std::optional<ConversionTimeline> timeline;
    // Points at the owner's level_, which outlives the tap.
    std::atomic<float>* level;
    std::deque<float> pending;  // mixed down, not yet a whole block
    // Capture time of the end of the newest frame in pending.
    std::uint64_t pendingEndNs = 0;
    HostTimeSmoother smoother;

    // Fragments need not match blockFrames: frames collect in pending until a whole block is
    // there, and the remainder waits for the next fragment.
    void onData(const pulse::RecordBlock& block) {
        // Every channel counts: an input may carry the voice on one side only.
        for (std::size_t i = 0; i < block.frames; ++i) {
            // Samples are interleaved, so frame i starts at i * channels.
            const float* frame = block.samples + i * channels;
            float sum = 0;
            for (std::uint8_t c = 0; c < channels; ++c) sum += frame[c];
            pending.push_back(sum / static_cast<float>(channels));
        }
        pendingEndNs = block.endTimeNs;
        while (pending.size() >= blockFrames) {
            std::vector<float> input(pending.begin(), pending.begin() + blockFrames);
            pending.erase(pending.begin(), pending.begin() + blockFrames);
            // The frames still pending were captured after this block, so their duration is taken
            // off the end time. With 480 frames left at 48000 Hz that is 10 ms: an end of
            // 2000000000 ns gives 1990000000 ns for the block.
            const double blockEndNs = static_cast<double>(pendingEndNs) -
                                      static_cast<double>(pending.size()) / sourceRate * 1e9;
            deliver(input, blockEndNs);
        }
    }

    // Converts one block, stamps it and passes it on. Without a converter the time of the first
    // sample is the block's end minus its duration.
    void deliver(const std::vector<float>& input, double inputEndNs) {
        std::vector<float> output;
        double raw = inputEndNs - static_cast<double>(input.size()) / sourceRate * 1e9;
        if (converter) {
            auto converted = resampleMicrophoneBuffer(input, *converter);
            const std::size_t produced = converted ? converted->size() : 0;
            // The timeline is told of every block, also one that produced nothing, since that
            // input still counts towards later output times. A failed conversion is treated as 0
            // samples and delivers no chunk.
            raw = timeline->firstOutputNs(inputEndNs, input.size(), produced);
            if (produced == 0) return;
            output = std::move(*converted);
        } else {
            output = input;
        }
        level->store(levelOf(output), std::memory_order_relaxed);
        const double rate = static_cast<double>(targetRate);
        CapturedAudioChunk chunk;
        // A time at or below zero cannot be a host time and would not convert to unsigned, so the
        // chunk goes out without one. The stamp needs output.size() and so comes before the move
        // below.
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

// The follower thread uses this object, so it has to end before the members are destroyed.
AudioIO::~AudioIO() {
    stopMicrophone();
}

// Root mean square: 0.3 and -0.4 give sqrt(0.25 / 2), about 0.354. The divisor is at least 1, so
// an empty block gives 0 instead of NaN.
float AudioIO::levelOf(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += static_cast<double>(s) * s;
    return static_cast<float>(
        std::sqrt(sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1))));
}

std::optional<std::vector<float>> AudioIO::resampleMicrophoneBuffer(
    std::span<const float> block, platform::media::Resampler& converter) {
    std::vector<float> out;
    // Room for the expected output plus a margin, as the converter may release samples held from
    // earlier blocks. From 48000 to 16000 Hz, 1024 frames reserve 342 + 16.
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

MicrophoneState AudioIO::microphoneState() const {
    std::lock_guard guard(device_);
    return state_;
}

std::string AudioIO::sourceName() const {
    std::lock_guard guard(device_);
    return sourceName_;
}

// Server errors are thrown after the state has been set or kept for microphoneState; format
// problems found by openLocked are reported through the state alone.
void AudioIO::startMicrophoneTimestamped(std::int64_t targetSampleRate,
                                         std::function<void(const CapturedAudioChunk&)> onChunk,
                                         std::function<void(const std::string&)> onFailure) {
    // Ends an earlier recording first, and before device_ is locked here, because release locks it
    // itself.
    stopMicrophone();
    // The negated comparison also catches NaN. Nothing is opened and the state remains stopped.
    if (enablePlayback_ && (!(playbackSampleRate_ >= 1) || !std::isfinite(playbackSampleRate_)))
        return;
    std::unique_lock guard(device_);
    try {
        // Without a context from the constructor, each start makes a connection of its own.
        activeContext_ = context_ ? context_ : pulse::PulseContext::connect("Orvo");
    } catch (const pulse::PulseError& error) {
        state_ = MicrophoneState::error(enableAEC_ ? "Cannot start acoustic echo cancellation: " +
                                                         error.userDescription()
                                                   : error.userDescription());
        throw;
    }
    targetRate_ = targetSampleRate;
    onChunk_ = std::move(onChunk);
    onFailure_ = std::move(onFailure);
    // Made before the stream is opened: openLocked stores the stream index in it, and the
    // callbacks keep shared copies so that it outlives them.
    wake_ = std::make_shared<Wake>();
    try {
        if (!openLocked()) return;
        if (enablePlayback_) {
            playbackDriver_ = std::make_unique<PulseRenderDriver>(
                activeContext_, playbackSampleRate_, std::string{}, "Microphone playback");
            player_.attach(*playbackDriver_);
            try {
                playbackDriver_->start();
            } catch (const pulse::PulseError& error) {
                state_ = MicrophoneState::error(enableAEC_
                                                    ? "Cannot start acoustic echo cancellation: " +
                                                          error.userDescription()
                                                    : error.userDescription());
                throw;
            }
        }
    } catch (const pulse::PulseError&) {
        // release locks device_ itself, so the guard has to go first; passing true keeps the error
        // state for the caller to read.
        guard.unlock();
        release(true);
        throw;
    }
    listenLocked();
    // The guard is still held, so the follower's first recheck waits until this start has
    // finished.
    follower_.emplace([this, wake = wake_](std::stop_token stop) { follow(*wake, stop); });
    audioLog().info("Microphone started at {}Hz, playback {}, AEC {}",
                    platform::pub(targetSampleRate),
                    platform::pub(playbackText(enablePlayback_, playbackSampleRate_)),
                    platform::pub(std::string(enableAEC_ ? "on" : "off")));
}

// A failed subscription does not stop the recording; the follower's timed looks take over. Also
// called by recheck after a reconnect.
void AudioIO::listenLocked() {
    try {
        events_ = activeContext_->subscribe([wake = wake_](const pulse::ServerEvent& event) {
            using Facility = pulse::ServerEvent::Facility;
            // A new default, a source come or gone, our stream moved.
            if (event.facility == Facility::server || event.facility == Facility::source ||
                (event.facility == Facility::sourceOutput && event.index == wake->stream.load()))
                wake->signal(false);
        });
    } catch (const pulse::PulseError& error) {
        events_.reset();
        // The follower still looks now and then.
        audioLog().error("No sound server events for the microphone: {}",
                         platform::pub(std::string(error.what())));
    }
}

// Opens a stream on the current microphone. Returns false with an error state when a format or
// converter cannot be made, and throws PulseError when the server refuses. The members that
// describe the stream are set after recording has begun, so a failure before that leaves them
// empty.
bool AudioIO::openLocked() {
    auto server = activeContext_->serverInfo();
    const auto sources = activeContext_->sources();
    const auto microphone = microphoneOf(server.defaultSourceName, sources);
    if (!microphone) {
        state_ = MicrophoneState::error(noMicrophone);
        throw pulse::PulseError(noMicrophone, 0);
    }
    // Changes the local copy alone: the echo canceller is to be set up on the chosen microphone
    // even when the server's default is a monitor.
    server.defaultSourceName = *microphone;
    std::string sourceName = *microphone;
    if (enableAEC_) {
        try {
            auto echo = echoCancelSource(*activeContext_, server);
            sourceName = echo.sourceName;
            // Kept at once, so closeLocked can unload the module even if a later step fails.
            loadedEchoModule_ = echo.loadedModule;
        } catch (const pulse::PulseError& error) {
            state_ = MicrophoneState::error("Cannot enable acoustic echo cancellation: " +
                                            error.userDescription());
            throw;
        }
    }
    std::optional<pulse::SourceInfo> source;
    // With echo cancellation the list is fetched again, since a canceller loaded just now is not
    // in the earlier one.
    for (const auto& candidate : enableAEC_ ? activeContext_->sources() : sources) {
        if (candidate.name == sourceName) source = candidate;
    }
    // If the source is not listed, 48000 Hz and one channel are assumed.
    const double sourceRate = source ? source->rate : 48000.0;
    if (!(sourceRate > 0)) {
        state_ = MicrophoneState::error("Cannot create mono format");
        return false;
    }
    if (targetRate_ < 1) {
        state_ = MicrophoneState::error("Cannot create target format");
        return false;
    }
    // A tap of its own for each stream: another source may have another
    // rate and channel count, and a new time line starts with it.
    auto tap = std::make_unique<Tap>();
    tap->targetRate = targetRate_;
    tap->sourceRate = sourceRate;
    tap->channels = source && source->channels > 0 ? source->channels : 1;
    tap->onChunk = onChunk_;
    tap->level = &level_;
    if (std::llround(sourceRate) != targetRate_) {
        try {
            // One channel, because onData mixes down before converting.
            tap->converter = std::make_unique<platform::media::Resampler>(
                sourceRate, static_cast<double>(targetRate_), 1);
            tap->timeline.emplace(sourceRate, static_cast<double>(targetRate_));
        } catch (const platform::media::MediaError&) {
            state_ = MicrophoneState::error("Cannot create resampler");
            return false;
        }
    }

    pulse::RecordOptions options;
    options.sourceName = sourceName;
    options.rate = static_cast<std::uint32_t>(sourceRate);
    options.channels = tap->channels;
    options.fragmentFrames = blockFrames;
    options.streamName = "Microphone";
    // A mixer may put the microphone elsewhere; the stream keeps the format
    // the tap was made for.
    options.movable = true;
    // The callback keeps a plain pointer. Moving the unique_ptr into tap_ does not move the Tap,
    // and closeLocked destroys the stream before it.
    Tap* raw = tap.get();
    try {
        stream_ = activeContext_->record(
            options, [raw](const pulse::RecordBlock& block) { raw->onData(block); },
            [wake = wake_](const std::string& reason) {
                // Closing the stream here would wait for the very callback that is running, so the
                // failure is only signalled and the follower does the work.
                audioLog().error("Microphone stream failed: {}", platform::pub(reason));
                wake->signal(true);
            });
    } catch (const pulse::PulseError& error) {
        state_ = MicrophoneState::error(enableAEC_ ? "Cannot start acoustic echo cancellation: " +
                                                         error.userDescription()
                                                   : error.userDescription());
        throw;
    }
    tap_ = std::move(tap);
    sourceName_ = sourceName;
    // The real microphone, which differs from sourceName_ when the recorded source is an echo
    // canceller; recheck compares the default with both.
    microphone_ = *microphone;
    streamIndex_ = stream_->index();
    wake_->stream = *streamIndex_;
    state_ = MicrophoneState::running();
    return true;
}

// Also works on a stream that was never or only partly opened. It leaves state_ alone, so an error
// set earlier can still be read.
void AudioIO::closeLocked() {
    // Destroying the stream waits for a running callback and ends them all.
    stream_.reset();
    tap_.reset();
    streamIndex_.reset();
    if (wake_) wake_->stream = noStream;
    // Unloads only a module this object loaded; a canceller found already running is left to its
    // owner.
    if (loadedEchoModule_ && activeContext_) {
        try {
            activeContext_->unloadModule(*loadedEchoModule_);
        } catch (const pulse::PulseError& error) {
            audioLog().error("Cannot unload the echo canceller: {}",
                             platform::pub(std::string(error.what())));
        }
    }
    loadedEchoModule_.reset();
    sourceName_.clear();
    microphone_.clear();
    level_.store(0.0f, std::memory_order_relaxed);
}

// The stop token wakes the wait at once, so stopping does not take the full interval. The lock is
// released before recheck, so the event thread can signal while the stream is being rebuilt.
void AudioIO::follow(Wake& wake, std::stop_token stop) {
    using namespace std::chrono_literals;
    bool running = true;
    for (;;) {
        {
            std::unique_lock lock(wake.mutex);
            // Without a stream a microphone that came without an event is
            // found on the next look.
            wake.changed.wait_for(lock, stop, running ? 5s : 1s, [&] { return wake.pending; });
            if (stop.stop_requested()) return;
            // Cleared before the look, so a change that arrives during it causes another.
            wake.pending = false;
        }
        running = recheck();
    }
}

// Compares what is recorded with what should be, and reopens if they differ. The result says
// whether a stream is running and sets the follower's next interval.
bool AudioIO::recheck() {
    std::optional<std::string> loss;
    std::function<void(const std::string&)> tell;
    bool running = false;
    {
        std::lock_guard guard(device_);
        if (!activeContext_) return false;
        const bool lost = wake_->takeLost();
        std::optional<std::string> wanted;
        bool onMonitor = false;
        bool answered = true;
        try {
            const auto server = activeContext_->serverInfo();
            const auto sources = activeContext_->sources();
            wanted = microphoneOf(server.defaultSourceName, sources);
            // A mixer can move the stream onto an output's monitor, which would record playback
            // instead of the voice.
            if (streamIndex_) {
                for (const auto& output : activeContext_->sourceOutputs()) {
                    if (output.index != *streamIndex_) continue;
                    for (const auto& source : sources) {
                        if (source.index == output.source && source.monitorOfSink) onMonitor = true;
                    }
                }
            }
        } catch (const pulse::PulseError& error) {
            answered = false;
            loss = error.userDescription();
        }
        if (!answered) {
            // The connection is gone, and its streams with it. A new one is
            // tried on every look, so that a sound server started again is
            // recorded from as soon as it answers.
            closeLocked();
            state_ = MicrophoneState::error(*loss);
            try {
                // If this throws, the old context stays in place and is used for the next attempt.
                auto fresh = activeContext_->connectAgain();
                // The subscription belongs to the old connection, so it goes before that
                // connection is replaced.
                events_.reset();
                activeContext_ = std::move(fresh);
                listenLocked();
                running = openLocked();
                if (!running) loss = state_.message;
            } catch (const pulse::PulseError&) {
                // Still away.
            }
        } else {
            const bool healthy = stream_ && !lost && !onMonitor;
            // Nothing changed, a mixer moved the stream to another
            // microphone, or the default is the canceller recorded already.
            if (healthy && (wanted == microphone_ || wanted == sourceName_)) return true;
            // Copied now because closeLocked clears the member.
            const auto canceller = loadedEchoModule_;
            closeLocked();
            // The server finishes an unload after answering it; a canceller
            // still listed would be taken for one the user runs.
            for (int attempt = 0; canceller && attempt < 50; ++attempt) {
                bool listed = false;
                try {
                    for (const auto& module : activeContext_->modules())
                        listed = listed || module.index == *canceller;
                } catch (const pulse::PulseError&) {
                }
                if (!listed) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (!wanted) {
                state_ = MicrophoneState::error(noMicrophone);
                loss = noMicrophone;
            } else {
                try {
                    running = openLocked();
                    if (!running) loss = state_.message;
                } catch (const pulse::PulseError& error) {
                    // Some failures in openLocked set no error state, for example when the server
                    // does not answer a query; the exception's text is used then.
                    loss = state_.kind == MicrophoneState::Kind::error ? state_.message
                                                                       : error.userDescription();
                }
            }
        }
        if (running) {
            lossTold_ = false;
            // One failure report per outage: the flag is set with the first report and cleared by
            // a successful reopening, so retries every second stay quiet.
            audioLog().info("Microphone restarted on the default input");
        } else if (loss && !std::exchange(lossTold_, true)) {
            tell = onFailure_;
        }
    }
    // Called on the follower thread after device_ is released, so the callback can query
    // microphoneState without blocking on it.
    if (tell) tell(*loss);
    return running;
}

// Passes no failure callback, so a later loss shows in microphoneState alone.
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

// Used for stops and for failed starts; harmless when nothing was started, as each member may
// already be empty.
void AudioIO::release(bool keepState) {
    // The follower goes first: it rebuilds what is released below, and
    // listens again on a new connection.
    follower_.reset();
    events_.reset();
    // Locked only after the follower has ended: its recheck needs device_, and holding it while
    // waiting for the thread would block both.
    std::lock_guard guard(device_);
    if (playbackDriver_) {
        player_.detach(*playbackDriver_);
        playbackDriver_->stop();
        playbackDriver_.reset();
    }
    closeLocked();
    // Kept until here because closeLocked unloads the echo canceller through it.
    activeContext_.reset();
    wake_.reset();
    onChunk_ = {};
    onFailure_ = {};
    lossTold_ = false;
    if (!keepState) state_ = MicrophoneState::stopped();
}

}  // namespace AudioCommon
