/*
 * Captures the microphone and plays scheduled audio at the same time, converting each between the
 * device's rate and the configured one. start builds an Engine with both streams and a Node that
 * feeds playback, then publishes them together under lock_; stop takes them out and ends them in
 * order. Captured blocks go from the record callback straight to onSamples. Blocks to play pass
 * through the serial playback queue, where they are converted, held back until enough are
 * collected, and given to the Node. Completions come back on that same queue, and a generation
 * number tells those of an ended run from current ones.
 */
#include "AudioCommon/FullDuplexAudioIO.h"

#include "AudioCommon/AudioIO.h"
#include "AudioCommon/AudioLog.h"
#include "AudioCommon/EchoCancelSource.h"
#include "AudioCommon/SerialWorker.h"
#include "Log/Log.h"
#include "Media/Resampler.h"
#include "PulseAudio/PulseContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace AudioCommon {

namespace pulse = platform::pulse;

namespace {

const platform::Logger& duplexLog() {
    // Allocated once and not deleted, so it can still be used by destructors that run while the
    // process exits.
    static const platform::Logger* logger =
        new platform::Logger(std::string(AudioLog::audioSubsystem), "FullDuplexAudioIO");
    return *logger;
}

constexpr const char* deviceFormatText =
    "the selected audio device has no usable input/output format";

}  // namespace

FullDuplexAudioError::FullDuplexAudioError(Kind kind, std::string message, const std::string& text)
    : platform::Error(text, text), kind_(kind), message_(std::move(message)) {}

// Keeps the bare message beside the prefixed text that the base error carries.
FullDuplexAudioError FullDuplexAudioError::invalidConfiguration(const std::string& message) {
    return FullDuplexAudioError(Kind::invalidConfiguration, message,
                                "invalid full-duplex audio configuration: " + message);
}

FullDuplexAudioError FullDuplexAudioError::invalidDeviceFormat() {
    return FullDuplexAudioError(Kind::invalidDeviceFormat, {}, deviceFormatText);
}

// Throws at the first setting out of range. The buffer rates and sizes have no upper limit here;
// only the prebuffer does.
void FullDuplexAudioIO::Configuration::validate() const {
    if (inputSampleRate < 1) {
        throw FullDuplexAudioError::invalidConfiguration("input sample rate must be positive");
    }
    if (outputSampleRate < 1) {
        throw FullDuplexAudioError::invalidConfiguration("output sample rate must be positive");
    }
    if (inputBufferFrames == 0) {
        throw FullDuplexAudioError::invalidConfiguration("input buffer size must be positive");
    }
    // The unit is blocks as passed to schedulePlayback, not samples: enqueue compares this number
    // with the count of blocks it has collected.
    if (playbackPrebufferFrames < 1 || playbackPrebufferFrames > 32) {
        throw FullDuplexAudioError::invalidConfiguration(
            "playback prebuffer must be between 1 and 32 frames");
    }
}

// The player: plays scheduled buffers in order on the playback stream and
// reports each once the stream has played it. Its render side runs on the
// sound server's event thread and neither allocates nor frees: finished
// buffers are taken off, and their completions run, on the playback queue.
struct FullDuplexAudioIO::Node {
    struct Entry {
        std::vector<float> samples;
        // Samples already copied out; a buffer longer than one request is spread over several.
        std::size_t offset = 0;
        std::uint64_t endFrame = 0;  // in the stream's frames, once written
        std::function<void()> completion;
    };

    explicit Node(SerialWorker& queue) : queue(queue) {}

    SerialWorker& queue;
    // Guards the fields below. It is not held together with the owner's lock_ anywhere, so the two
    // need no locking order; keep it that way when adding calls.
    std::mutex mutex;
    std::deque<Entry> entries;
    std::size_t nextToWrite = 0;  // entries before it are written, awaiting play-out
    bool playing = false;
    // The play-out position as of the latest render, in the same count as endFrame.
    std::uint64_t played = 0;

    // Copies from as many entries as fit the request. With writtenFrames 1000 and 480 frames
    // wanted, an entry of 300 samples ends at frame 1300 and the next one supplies 180. The stream
    // is mono, so a frame is one sample.
    void render(const pulse::PlaybackRequest& request) {
        std::size_t filled = 0;
        bool due = false;
        {
            std::lock_guard guard(mutex);
            while (playing && filled < request.frames && nextToWrite < entries.size()) {
                Entry& entry = entries[nextToWrite];
                const std::size_t n =
                    std::min(request.frames - filled, entry.samples.size() - entry.offset);
                std::copy_n(entry.samples.data() + entry.offset, n, request.samples + filled);
                entry.offset += n;
                filled += n;
                if (entry.offset == entry.samples.size()) {
                    // Based on the stream's own count, not on a sum of buffer lengths, because
                    // silence written between buffers also moves the stream forward.
                    entry.endFrame = request.writtenFrames + filled;
                    ++nextToWrite;
                }
            }
            played = request.playedFrames;
            // The test of nextToWrite matters: an entry not yet written still has endFrame 0,
            // which would pass for played out.
            due = nextToWrite > 0 && entries.front().endFrame <= played;
        }
        // Whatever the entries did not fill becomes silence; while paused that is the whole
        // request.
        std::fill(request.samples + filled, request.samples + request.frames, 0.0f);
        // Only wakes the playback queue, which then runs collectCompletions. Running completions
        // here would free memory and take the owner's lock on the event thread.
        if (due) queue.signal();
    }

    void schedule(std::vector<float> samples, std::function<void()> completion) {
        Entry entry{std::move(samples), 0, 0, std::move(completion)};
        std::lock_guard guard(mutex);
        entries.push_back(std::move(entry));
    }

    // On the playback queue: the completions of every buffer played out.
    std::vector<std::function<void()>> takeCompleted() {
        std::vector<std::function<void()>> done;
        // Finished entries are moved out under the mutex but their samples are freed after it is
        // released, so render does not wait for that.
        std::deque<Entry> finished;
        {
            std::lock_guard guard(mutex);
            while (nextToWrite > 0 && entries.front().endFrame <= played) {
                finished.push_back(std::move(entries.front()));
                entries.pop_front();
                --nextToWrite;
            }
        }
        for (auto& entry : finished) done.push_back(std::move(entry.completion));
        return done;
    }

    void play() {
        std::lock_guard guard(mutex);
        playing = true;
    }
    // Entries and their offsets stay, so play goes on at the sample where rendering left off.
    void pause() {
        std::lock_guard guard(mutex);
        playing = false;
    }
    bool isPlaying() {
        std::lock_guard guard(mutex);
        return playing;
    }
    // Drops everything scheduled without reporting it.
    void stop() {
        // Declared before the guard, so it is destroyed after the mutex is released and the
        // buffers are freed without blocking render.
        std::deque<Entry> dropped;
        std::lock_guard guard(mutex);
        playing = false;
        dropped.swap(entries);
        nextToWrite = 0;
    }
};

// What a run holds on the sound server. Members end in reverse order: the
// playback stream first, then the capture stream, then the connection.
struct FullDuplexAudioIO::Engine {
    // What the capture callback needs, kept on the heap so that its address holds while the owning
    // pointer moves into the Engine.
    struct Tap {
        std::uint8_t channels = 1;
        std::unique_ptr<platform::media::Resampler> converter;  // null when the rates match
        std::function<void(const std::vector<float>&)> onSamples;
        FullDuplexAudioIO* owner = nullptr;
    };

    std::shared_ptr<pulse::PulseContext> context;
    // Set only when this run loaded the canceller; one the user already runs leaves it empty and
    // is not unloaded.
    std::optional<std::uint32_t> echoModule;
    std::unique_ptr<Tap> tap;
    std::unique_ptr<pulse::RecordStream> record;
    std::unique_ptr<pulse::PlaybackStream> playback;

    // Both streams end before the canceller is unloaded, since capture may be reading from its
    // source. The error is logged and not passed on, as an exception leaving a destructor would
    // end the program.
    ~Engine() {
        playback.reset();
        record.reset();
        if (echoModule && context) {
            try {
                context->unloadModule(*echoModule);
            } catch (const pulse::PulseError& error) {
                duplexLog().error("Cannot unload the echo canceller: {}",
                                  platform::pub(std::string(error.what())));
            }
        }
    }
};

// The worker gets collectCompletions as its handler, which is what the Node's signal sets off.
FullDuplexAudioIO::FullDuplexAudioIO(Configuration configuration,
                                     std::shared_ptr<pulse::PulseContext> context)
    : configuration_(configuration),
      context_(std::move(context)),
      playbackQueue_(std::make_unique<SerialWorker>([this] { collectCompletions(); })) {}

FullDuplexAudioIO::~FullDuplexAudioIO() {
    stop();
}

// Uses the context given at construction, else opens a new connection at each call. start keeps
// its connection in the Engine; microphoneName drops its own after the lookup.
std::shared_ptr<pulse::PulseContext> FullDuplexAudioIO::connection() const {
    return context_ ? context_ : pulse::PulseContext::connect("Orvo");
}

// Takes lock_ itself, so it is called with the lock free.
void FullDuplexAudioIO::fail(const std::string& message) {
    std::lock_guard guard(lock_);
    audioState_ = State::error(message);
}

void FullDuplexAudioIO::start(std::function<void(const std::vector<float>&)> onSamples) {
    // Checked before stop, so an invalid configuration throws and leaves a run in progress
    // untouched.
    configuration_.validate();
    stop();

    // Local until everything has worked: an exception on the way destroys it, which ends the
    // streams and unloads a canceller loaded for this run.
    auto engine = std::make_unique<Engine>();
    pulse::ServerInfo server;
    try {
        engine->context = connection();
        server = engine->context->serverInfo();
    } catch (const pulse::PulseError& error) {
        fail(error.userDescription());
        throw;
    }
    std::string sourceName = server.defaultSourceName;
    if (configuration_.enableAEC) {
        try {
            auto echo = echoCancelSource(*engine->context, server);
            sourceName = echo.sourceName;
            engine->echoModule = echo.loadedModule;
        } catch (const pulse::PulseError& error) {
            fail("Cannot enable acoustic echo cancellation: " + error.userDescription());
            throw;
        }
    }

    // The input's format, the capture converter and the playback source format.
    std::optional<pulse::SourceInfo> source;
    std::optional<pulse::SinkInfo> sink;
    try {
        // A source that has vanished or has an empty name simply matches nothing and is reported
        // below as an unusable format.
        for (const auto& candidate : engine->context->sources()) {
            if (candidate.name == sourceName) source = candidate;
        }
        if (!server.defaultSinkName.empty()) sink = engine->context->sink(server.defaultSinkName);
    } catch (const pulse::PulseError& error) {
        fail(error.userDescription());
        throw;
    }
    auto tap = std::make_unique<Engine::Tap>();
    try {
        if (!source || source->rate == 0 || source->channels == 0) {
            throw FullDuplexAudioError::invalidDeviceFormat();
        }
        tap->channels = source->channels;
        if (source->rate != configuration_.inputSampleRate) {
            // One channel, because the callback picks out the first channel before it converts.
            tap->converter = std::make_unique<platform::media::Resampler>(
                source->rate, static_cast<double>(configuration_.inputSampleRate), 1);
        }
    } catch (const std::exception&) {
        // A converter that cannot be built is reported in the same way as a missing source or a
        // zero rate.
        fail(deviceFormatText);
        throw FullDuplexAudioError::invalidDeviceFormat();
    }
    tap->onSamples = std::move(onSamples);
    tap->owner = this;

    // Capture and playback streams; the player is created first so the
    // playback stream can pull from it as soon as it runs.
    auto node = std::make_shared<Node>(*playbackQueue_);
    pulse::RecordOptions recordOptions;
    recordOptions.sourceName = sourceName;
    recordOptions.rate = source->rate;
    recordOptions.channels = source->channels;
    recordOptions.fragmentFrames = configuration_.inputBufferFrames;
    recordOptions.streamName = "Full-duplex capture";
    Engine::Tap* rawTap = tap.get();
    engine->tap = std::move(tap);
    // Without a usable sink no playback stream is opened, and the check after this block ends the
    // start.
    const bool sinkUsable = sink && sink->rate > 0;
    try {
        engine->record =
            engine->context->record(recordOptions, [rawTap](const pulse::RecordBlock& block) {
                // Samples are interleaved and only the first channel is kept: for stereo that is
                // samples 0, 2, 4 and so on.
                std::vector<float> input(block.frames);
                for (std::size_t i = 0; i < block.frames; ++i)
                    input[i] = block.samples[i * rawTap->channels];
                std::vector<float> converted;
                if (rawTap->converter) {
                    auto result = AudioIO::resampleMicrophoneBuffer(input, *rawTap->converter);
                    // A block too short to yield output gives onSamples nothing.
                    if (!result || result->empty()) return;
                    converted = std::move(*result);
                } else {
                    converted = std::move(input);
                }
                FullDuplexAudioIO& self = *rawTap->owner;
                {
                    // Drops blocks that arrive before start has set the running state or after
                    // stop has begun. The level is measured on converted samples.
                    std::lock_guard guard(self.lock_);
                    if (self.audioState_.kind != State::Kind::running || self.stopping_) return;
                    self.microphoneLevel_ = AudioIO::levelOf(converted);
                }
                // Called with lock_ released, so the callback may itself call schedulePlayback or
                // statistics, which take it.
                if (rawTap->onSamples) rawTap->onSamples(converted);
            });
        if (sinkUsable) {
            pulse::PlaybackOptions playbackOptions;
            playbackOptions.sinkName = sink->name;
            playbackOptions.rate = sink->rate;
            playbackOptions.channels = 1;
            // A twenty-fifth of a second, 1920 frames at 48000 Hz, but no less than 256, which
            // takes over below 6400 Hz.
            playbackOptions.targetLatencyFrames = std::max<std::uint32_t>(sink->rate / 25, 256);
            playbackOptions.streamName = "Full-duplex playback";
            engine->playback = engine->context->playback(
                playbackOptions, [node = node.get()](const pulse::PlaybackRequest& request) {
                    node->render(request);
                });
        }
    } catch (const pulse::PulseError& error) {
        // Must come before the exception leaves: node is declared after engine and would be
        // destroyed first, while a playback stream could still pull from it through the raw
        // pointer.
        engine.reset();
        fail(error.userDescription());
        throw;
    }

    // The player's format and the playback converter.
    std::shared_ptr<platform::media::Resampler> converter;
    try {
        if (!sinkUsable) throw FullDuplexAudioError::invalidDeviceFormat();
        if (sink->rate != configuration_.outputSampleRate) {
            // The reverse of capture: from the configured rate to the sink's.
            converter = std::make_shared<platform::media::Resampler>(
                static_cast<double>(configuration_.outputSampleRate), sink->rate, 1);
        }
    } catch (const std::exception&) {
        // The playback stream may be running by now, so it has to end before node goes.
        engine.reset();
        fail(deviceFormatText);
        throw FullDuplexAudioError::invalidDeviceFormat();
    }

    {
        // Everything a callback reads changes under one lock, so none sees a mix of two runs. The
        // running state is what opens the gates in the capture callback and in schedulePlayback.
        std::lock_guard guard(lock_);
        engine_ = std::move(engine);
        playerNode_ = node;
        playbackSourceFormat_ = static_cast<double>(configuration_.outputSampleRate);
        playbackFormat_ = static_cast<double>(sink->rate);
        playbackConverter_ = std::move(converter);
        prebuffer_.clear();
        playbackPrebufferTarget_ = configuration_.playbackPrebufferFrames;
        playbackStarted_ = false;
        ++playbackGeneration_;
        stopping_ = false;
        scheduledBuffers_ = 0;
        completedBuffers_ = 0;
        underruns_ = 0;
        audioState_ = State::running();
    }
    duplexLog().info("Full-duplex audio started: input {} Hz, output {} Hz, AEC {}",
                     platform::pub(configuration_.inputSampleRate),
                     platform::pub(configuration_.outputSampleRate),
                     platform::pub(std::string(configuration_.enableAEC ? "on" : "off")));
}

// Takes the run out under lock_, then ends it with the lock released, because the callbacks and
// the queued work take that lock themselves. Calling it with nothing running only sets the state,
// which also clears an earlier error.
void FullDuplexAudioIO::stop() {
    std::unique_ptr<Engine> engine;
    std::shared_ptr<Node> node;
    {
        std::lock_guard guard(lock_);
        if (!engine_ && !playerNode_) {
            audioState_ = State::stopped();
            return;
        }
        stopping_ = true;
        // Completions still on their way from this run now carry an old number and are ignored.
        ++playbackGeneration_;
        engine = std::move(engine_);
        node = std::move(playerNode_);
        playbackSourceFormat_.reset();
        playbackFormat_.reset();
        playbackConverter_.reset();
        audioState_ = State::stopped();
        microphoneLevel_ = 0;
    }
    // The capture stream first: no block arrives after this.
    engine->record.reset();
    // Runs on the playback queue and waits for it, because prebuffer_ is filled there without
    // lock_. Convert jobs queued later find the state stopped and return before they touch it.
    playbackQueue_->runSync([&] {
        if (node) node->stop();
        prebuffer_.clear();
        std::lock_guard guard(lock_);
        playbackPrebufferTarget_ = configuration_.playbackPrebufferFrames;
        playbackStarted_ = false;
    });
    // Then the playback stream; the player it pulls from outlives it.
    engine.reset();
}

// Blocks handed over while nothing runs are dropped without an error.
void FullDuplexAudioIO::schedulePlayback(const std::vector<float>& samples) {
    if (samples.empty()) return;
    {
        std::lock_guard guard(lock_);
        if (audioState_.kind != State::Kind::running || stopping_ || !playbackSourceFormat_) return;
    }
    // Takes a copy, so the caller may reuse its buffer. Converting on the serial queue keeps
    // blocks in order and the work off the calling thread.
    playbackQueue_->post(
        [this, block = samples]() mutable { convertAndEnqueue(std::move(block)); });
}

void FullDuplexAudioIO::convertAndEnqueue(std::vector<float> block) {
    std::shared_ptr<platform::media::Resampler> converter;
    {
        std::lock_guard guard(lock_);
        // Checked again because stop may have run since the block was posted.
        if (audioState_.kind != State::Kind::running || stopping_ || !playbackFormat_) return;
        // The shared copy keeps the converter alive if stop resets the member during the
        // conversion.
        converter = playbackConverter_;
    }
    std::vector<float> converted;
    if (converter) {
        auto result = AudioIO::resampleMicrophoneBuffer(block, *converter);
        if (!result || result->empty()) return;
        converted = std::move(*result);
    } else {
        converted = std::move(block);
    }
    enqueue(std::move(converted));
}

// Runs on the playback queue. Before playback has started, blocks gather in prebuffer_; with a
// target of 3 the first two are only kept, and the third schedules all three and starts the Node.
// From then on each block goes straight to the Node.
void FullDuplexAudioIO::enqueue(std::vector<float> buffer) {
    std::shared_ptr<Node> node;
    bool started = false;
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(lock_);
        if (audioState_.kind != State::Kind::running || stopping_ || !playerNode_) return;
        node = playerNode_;
        started = playbackStarted_;
        generation = playbackGeneration_;
    }
    if (started) {
        scheduleBuffer(std::move(buffer), node, generation);
        if (!node->isPlaying()) node->play();
        return;
    }
    prebuffer_.push_back(std::move(buffer));
    std::int64_t target = 0;
    {
        std::lock_guard guard(lock_);
        target = playbackPrebufferTarget_;
    }
    if (static_cast<std::int64_t>(prebuffer_.size()) < target) return;
    std::deque<std::vector<float>> ready;
    ready.swap(prebuffer_);
    for (auto& block : ready) scheduleBuffer(std::move(block), node, generation);
    {
        std::lock_guard guard(lock_);
        playbackStarted_ = true;
    }
    node->play();
}

void FullDuplexAudioIO::scheduleBuffer(std::vector<float> buffer, const std::shared_ptr<Node>& node,
                                       std::uint64_t generation) {
    {
        std::lock_guard guard(lock_);
        // The run may have ended since enqueue took its snapshot; the generation shows that even
        // if a new run is already going.
        if (generation != playbackGeneration_ || node != playerNode_ ||
            audioState_.kind != State::Kind::running || stopping_) {
            return;
        }
        // Counted before the Node gets the buffer, so completed buffers cannot outnumber scheduled
        // ones.
        ++scheduledBuffers_;
    }
    // A plain pointer that is compared but not followed. A shared one would make the Node own
    // itself through its entries.
    const Node* identity = node.get();
    node->schedule(std::move(buffer),
                   [this, identity, generation] { bufferCompleted(identity, generation); });
}

void FullDuplexAudioIO::collectCompletions() {
    std::shared_ptr<Node> node;
    {
        std::lock_guard guard(lock_);
        node = playerNode_;
    }
    // After stop there is no player, and a late signal finds nothing to do.
    if (!node) return;
    // lock_ is free here, as each completion takes it in bufferCompleted.
    for (auto& completion : node->takeCompleted()) completion();
}

void FullDuplexAudioIO::bufferCompleted(const Node* node, std::uint64_t generation) {
    std::shared_ptr<Node> current;
    {
        std::lock_guard guard(lock_);
        // The pointer alone would not do, since a new Node may be given the address of an old one.
        if (generation != playbackGeneration_ || node != playerNode_.get()) return;
        ++completedBuffers_;
        // While other buffers are still waiting there is nothing more to do.
        if (completedBuffers_ != scheduledBuffers_ || audioState_.kind != State::Kind::running ||
            stopping_) {
            return;
        }
        // Everything scheduled has been heard: collect a larger prebuffer
        // before playing again.
        ++underruns_;
        playbackStarted_ = false;
        // Twice the configured count, held within 8 to 32: 3 gives 8, 10 gives 20, 20 gives 32. It
        // lasts until the next stop or start. An ordinary end of playback counts as an underrun
        // too, as the player runs dry in the same way.
        playbackPrebufferTarget_ =
            std::clamp<std::int64_t>(2 * configuration_.playbackPrebufferFrames, 8, 32);
        current = playerNode_;
    }
    // Runs on the playback queue like enqueue, so no new block can start the player between the
    // reset above and this pause.
    current->pause();
}

// Read under one lock, so the counts fit together.
FullDuplexAudioIO::Statistics FullDuplexAudioIO::statistics() const {
    std::lock_guard guard(lock_);
    return {scheduledBuffers_, completedBuffers_, underruns_, microphoneLevel_};
}

FullDuplexAudioIO::State FullDuplexAudioIO::state() const {
    std::lock_guard guard(lock_);
    return audioState_;
}

// Names the server's default source, even when capture runs through an echo canceller. It falls
// back to the source's name if the description is empty, and to a fixed text if there is no
// default or no server.
std::string FullDuplexAudioIO::microphoneName() const {
    try {
        auto context = connection();
        const auto server = context->serverInfo();
        for (const auto& source : context->sources()) {
            if (!server.defaultSourceName.empty() && source.name == server.defaultSourceName) {
                return source.description.empty() ? source.name : source.description;
            }
        }
    } catch (const pulse::PulseError&) {
        // No sound server: no microphone to name.
    }
    return "Default microphone";
}

}  // namespace AudioCommon
