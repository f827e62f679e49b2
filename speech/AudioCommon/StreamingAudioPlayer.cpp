/*
 * Plays audio that arrives in chunks through a ring buffer which a render callback empties.
 * scheduleChunk() fills the ring and starts playback once enough is buffered, and
 * markGenerationComplete() says that no more will come. The end is then noticed by the render
 * callback when it finds the ring empty, or by a polling timer when the driver stops pulling; both
 * claim the generation's number, so its finish event runs once. Chunks, counters and flags belong
 * to the current generation, and a chunk after a finished generation opens the next one. An output
 * must be set up by start(), ensureStandaloneEngine() or attach() before play() has any effect.
 */
#include "AudioCommon/StreamingAudioPlayer.h"

#include "AudioCommon/AudioRenderDriver.h"
#include "AudioCommon/AudioSampleRingBuffer.h"
#include "AudioCommon/SerialWorker.h"
#include "Clock/Clock.h"
#include "Error/Error.h"
#include "Media/Resampler.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <thread>

namespace AudioCommon {

// The state behind the player, held by shared_ptr so that the render callback, the timer and
// queued events can keep weak references. One that fires after the player is gone finds nothing to
// lock and does no work.
struct StreamingAudioPlayer::Core : std::enable_shared_from_this<Core> {
    std::shared_ptr<platform::Clock> clock;
    std::shared_ptr<AudioOutput> output;
    Post post;

    mutable std::mutex lock;
    // Guarded by `lock`.
    std::shared_ptr<AudioSampleRingBuffer> ring;
    bool playbackStarted = false;
    bool generationComplete = false;
    bool isFirstChunk = true;
    // Samples that must be in the ring before playback starts; 0 starts it with the first chunk
    // written.
    std::int64_t preBufferSamples = 0;
    std::int64_t totalWritten = 0;
    // Samples handed to the driver in this generation. Together with totalWritten it tells
    // pollTick() whether everything was played.
    std::int64_t totalRead = 0;
    std::int64_t underflowEvents = 0;
    std::int64_t lastPolledRead = 0;
    int noProgressPolls = 0;
    // Starts one above finishedGeneration, so the first generation counts as unfinished.
    std::uint64_t generation = 1;
    // Raised whenever polling starts or the generation is reset, so a tick still queued from an
    // earlier timer is recognised and ignored.
    std::uint64_t pollSession = 0;
    std::optional<double> format;
    // The driver that currently pulls from the ring, either the one in `engine` or one that the
    // caller owns and attached.
    AudioRenderDriver* sourceNode = nullptr;
    std::unique_ptr<AudioRenderDriver> engine;  // an output of the player's own
    std::shared_ptr<platform::media::Resampler> upsampler;
    double preBufferDuration = 1.0;
    double startupPrerollDuration = 0.0;
    double startupFadeInDuration = 0.005;
    double ringBufferDuration = 30.0;
    std::function<void()> onPlaybackFinished;

    // Written with `lock` held, but atomic so that isPlaying() and waitForCompletion() can read it
    // without the lock.
    std::atomic<bool> isPlaying{false};
    // The newest generation whose finish event has run (or is on its way).
    // Claiming a generation is one atomic step, so its event runs once even
    // when the render thread, a poll tick and the producer try together,
    // and a render call that began in an older generation cannot claim the
    // current one.
    std::atomic<std::uint64_t> finishedGeneration{0};
    // Finishes claimed on the render thread, and the newest one's
    // generation, for the events the worker posts.
    std::atomic<std::uint64_t> renderFinishes{0};
    std::atomic<std::uint64_t> renderFinishedGeneration{0};
    std::uint64_t postedRenderFinishes = 0;  // worker only

    std::mutex timerLock;
    std::jthread pollTimer;

    // Carries the render thread's finish over to the event queue; last, so
    // it ends before anything it may touch.
    std::unique_ptr<SerialWorker> events;

    // Separate from construction because weak_from_this() gives an empty pointer until a
    // shared_ptr owns the object. Without a post function from the environment, events run on the
    // same worker that serves the render thread's signals.
    void start() {
        events = std::make_unique<SerialWorker>([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->postRenderFinish();
        });
        if (!post) {
            post = [events = events.get()](std::function<void()> job) {
                events->post(std::move(job));
            };
        }
    }

    // --- render thread ---------------------------------------------------

    void render(AudioSampleRingBuffer& from, float* out, std::size_t n) {
        bool started = false, complete = false;
        std::ptrdiff_t available = 0;
        std::uint64_t current = 0;
        {
            // Takes one consistent picture of the flags, the fill level and the generation. The
            // ring is read after the lock is released, so copying samples does not hold up the
            // producer.
            std::lock_guard guard(lock);
            started = playbackStarted;
            complete = generationComplete;
            available = from.availableToRead();
            current = generation;
        }
        if (!started) {
            std::fill_n(out, n, 0.0f);
            return;
        }
        const auto wanted = static_cast<std::ptrdiff_t>(n);
        if (available > 0) {
            const std::ptrdiff_t got = from.read(out, std::min(available, wanted));
            // What the ring could not supply becomes silence. With 512 samples wanted and 200
            // available, 312 zeros follow, and this counts as an underflow unless the generation
            // is complete, when a short last read is expected.
            std::fill(out + got, out + n, 0.0f);
            std::lock_guard guard(lock);
            if (got < wanted && !complete) ++underflowEvents;
            totalRead += got;
            return;
        }
        std::fill_n(out, n, 0.0f);
        if (!complete) {
            std::lock_guard guard(lock);
            ++underflowEvents;
        } else if (claimFinish(current)) {
            // The generation is stored before the count is raised, so a worker that sees the new
            // count also sees the generation that belongs to it.
            renderFinishedGeneration.store(current, std::memory_order_release);
            renderFinishes.fetch_add(1, std::memory_order_acq_rel);
            events->signal();
        }
    }

    bool claimFinish(std::uint64_t target) {
        std::uint64_t seen = finishedGeneration.load(std::memory_order_acquire);
        while (seen < target) {
            // A failed exchange reloads `seen`, so the loop tries again after a spurious failure
            // and gives up once another thread has claimed this generation or a newer one. With 2
            // finished and target 3, one caller stores 3 and gets true; the next one sees 3 and
            // gets false.
            if (finishedGeneration.compare_exchange_weak(seen, target, std::memory_order_acq_rel))
                return true;
        }
        return false;
    }

    bool hasFinished(std::uint64_t target) const {
        return finishedGeneration.load(std::memory_order_acquire) >= target;
    }

    std::uint64_t currentGeneration() const {
        std::lock_guard guard(lock);
        return generation;
    }

    // --- event queue -----------------------------------------------------

    void postRenderFinish() {
        const std::uint64_t claims = renderFinishes.load(std::memory_order_acquire);
        // Several signals may be merged into one handler run, so the events are counted: if the
        // count went from 4 to 6, two events are posted.
        for (; postedRenderFinishes < claims; ++postedRenderFinishes) postFinished();
    }

    void postFinished() {
        const std::uint64_t finished = renderFinishedGeneration.load(std::memory_order_acquire);
        // The generation is captured now, because by the time the job runs the player may have
        // moved on to another one.
        post([weak = weak_from_this(), finished] {
            auto self = weak.lock();
            if (!self) return;
            {
                std::lock_guard guard(self->lock);
                // A generation begun since then is still playing.
                if (self->generation == finished) self->isPlaying = false;
            }
            self->callFinished();
        });
    }

    void callFinished() {
        std::function<void()> callback;
        {
            std::lock_guard guard(lock);
            // The callback is copied and then called with the lock free. It may therefore call the
            // player's own methods, which take the same non-recursive mutex.
            callback = onPlaybackFinished;
        }
        if (callback) callback();
    }

    // Fires the finish event unless it has run in that generation.
    void finish(std::uint64_t target) {
        if (!claimFinish(target)) return;
        {
            std::lock_guard guard(lock);
            // A generation begun since the target was read is still playing.
            if (generation == target) isPlaying = false;
        }
        callFinished();
    }

    // Decides on the event queue whether a completed generation is over, for the case that the
    // render callback never gets to report it. Ticks from an older session, or from a generation
    // that is no longer marked complete, change nothing.
    void pollTick(std::uint64_t session) {
        if (hasFinished(currentGeneration())) {
            cancelPolling();
            return;
        }
        bool finished = false;
        std::uint64_t target = 0;
        {
            std::lock_guard guard(lock);
            target = generation;
            if (session != pollSession || !generationComplete) return;
            const std::int64_t available = ring ? ring->availableToRead() : 0;
            if (available == 0 && totalRead >= totalWritten) {
                // Everything written was read. With nothing written both totals are 0, and the
                // tick does not count that as an end.
                finished = totalRead > 0 && totalWritten > 0;
            } else if (totalRead == 0) {
                // The driver has not pulled anything at all.
                finished = totalWritten > 0;
            } else if (totalRead < totalWritten) {
                if (totalRead == lastPolledRead) {
                    ++noProgressPolls;
                } else {
                    lastPolledRead = totalRead;
                    noProgressPolls = 0;
                }
                // Samples remain but the driver no longer takes them. If totalRead stays at 4800,
                // the first tick records it, the next three raise the count to 3, and the
                // generation ends instead of keeping a waiting caller for good.
                finished = noProgressPolls >= 3;
            }
        }
        if (!finished) return;
        cancelPolling();
        // Uses the generation read together with the totals, so a reset in between cannot make
        // this tick finish the newer one.
        finish(target);
    }

    // --- polling timer ---------------------------------------------------

    void cancelPolling() {
        std::jthread timer;
        {
            std::lock_guard guard(timerLock);
            // The timer is moved out under timerLock but joined without it. A post function may
            // run the tick directly on the timer thread, and that tick takes timerLock too;
            // joining with it held would deadlock.
            timer = std::move(pollTimer);
        }
        if (!timer.joinable()) return;
        timer.request_stop();
        if (timer.get_id() == std::this_thread::get_id()) {
            // Stopped from its own tick: a thread cannot join itself, and the
            // stop request ends it once the tick returns.
            timer.detach();
        } else {
            timer.join();
        }
    }

    void startCompletionPolling() {
        cancelPolling();
        std::uint64_t session = 0;
        {
            std::lock_guard guard(lock);
            // No real total is -1, so the first tick that compares totals counts as progress.
            lastPolledRead = -1;
            noProgressPolls = 0;
            session = ++pollSession;
        }
        std::lock_guard guard(timerLock);
        pollTimer = std::jthread(
            [clock = clock, post = post, weak = weak_from_this(), session](std::stop_token stop) {
                // Ticks aim at absolute times, so the time spent posting does not add up. With an
                // interval of 1, a tick due at 10 that is handled at 13.5 is followed by one at
                // 14.5, not by the ones missed.
                double next = clock->now() + pollInterval;
                for (;;) {
                    try {
                        clock->sleep(next, stop);
                    } catch (const platform::CancellationError&) {
                        return;
                    }
                    if (stop.stop_requested()) return;
                    post([weak, session] {
                        if (auto self = weak.lock()) self->pollTick(session);
                    });
                    // One tick for a long jump of the clock, as a late timer fires once.
                    next = std::max(next + pollInterval, clock->now() + pollInterval);
                }
            });
    }

    // --- set-up and resets -------------------------------------------------

    void setUpSourceNode(AudioRenderDriver& driver, double rate) {
        // Gives the driver a new ring of its own. The callback holds that ring directly, so a
        // callback from an earlier set-up does not read from this one.
        std::shared_ptr<AudioSampleRingBuffer> fresh;
        {
            std::lock_guard guard(lock);
            // At 24000 Hz the defaults give a ring of 720000 samples and a pre-buffer of 24000.
            // The durations are read here only, so changing them takes effect at the next set-up.
            // The ring has at least one sample even for a duration of 0.
            const auto capacity = static_cast<std::ptrdiff_t>(rate * ringBufferDuration);
            fresh = std::make_shared<AudioSampleRingBuffer>(std::max<std::ptrdiff_t>(capacity, 1));
            ring = fresh;
            preBufferSamples = static_cast<std::int64_t>(rate * preBufferDuration);
        }
        driver.setRenderCallback([weak = weak_from_this(), fresh](float* out, std::size_t n) {
            auto self = weak.lock();
            if (!self) {
                std::fill_n(out, n, 0.0f);
                return;
            }
            self->render(*fresh, out, n);
        });
        std::lock_guard guard(lock);
        sourceNode = &driver;
    }

    // Lock held.
    void clearGenerationLocked() {
        playbackStarted = false;
        generationComplete = false;
        isFirstChunk = true;
        totalWritten = 0;
        totalRead = 0;
        underflowEvents = 0;
        if (ring) ring->reset();
    }

    void resetGeneration() {
        // Done before taking the lock, because it may join the timer thread, whose tick can need
        // the same lock.
        cancelPolling();
        std::lock_guard guard(lock);
        lastPolledRead = -1;
        noProgressPolls = 0;
        ++pollSession;
        clearGenerationLocked();
        // A new generation has not finished yet.
        ++generation;
    }

    // Opens an output of the player's own and starts it. A failing start is thrown on only when
    // reportFailure is set, while a failure to open reaches the caller either way.
    void startOwn(double rate, bool reportFailure) {
        auto driver = output->open(rate);
        setUpSourceNode(*driver, rate);
        try {
            driver->start();
        } catch (...) {
            // The driver is destroyed when this function is left, so the callback and the pointer
            // to it are withdrawn first.
            driver->setRenderCallback({});
            {
                std::lock_guard guard(lock);
                sourceNode = nullptr;
            }
            if (reportFailure) throw;
            return;
        }
        std::lock_guard guard(lock);
        // The format is set only after the driver has started; until then play() drops its
        // samples.
        format = rate;
        engine = std::move(driver);
    }

    // Ends playback without a finish event: isPlaying is cleared and the callback is not called. A
    // driver in `engine` is stopped and released, while for an attached one only the pointer is
    // dropped.
    void stop() {
        cancelPolling();
        std::unique_ptr<AudioRenderDriver> own;
        std::shared_ptr<platform::media::Resampler> converter;
        {
            std::lock_guard guard(lock);
            clearGenerationLocked();
            isPlaying = false;
            own = std::move(engine);
            converter = std::move(upsampler);
            sourceNode = nullptr;
            format.reset();
        }
        if (own) {
            // Called with the lock free, since render() takes that lock on the driver's thread.
            own->setRenderCallback({});
            own->stop();
        }
    }
};

StreamingAudioPlayer::StreamingAudioPlayer() : StreamingAudioPlayer(Environment{}) {}

StreamingAudioPlayer::StreamingAudioPlayer(Environment environment)
    : core_(std::make_shared<Core>()) {
    // Parts the environment leaves empty are replaced by the system clock and PulseAudio output.
    // start() comes last because it looks at whether a post function was given.
    core_->clock = environment.clock ? std::move(environment.clock)
                                     : std::make_shared<platform::SystemClock>();
    core_->output =
        environment.output ? std::move(environment.output) : std::make_shared<PulseAudioOutput>();
    core_->post = std::move(environment.post);
    core_->start();
}

StreamingAudioPlayer::~StreamingAudioPlayer() {
    core_->stop();
}

// Takes effect at the next start() or attach(), where it is turned into a number of samples.
void StreamingAudioPlayer::setPreBufferDuration(double seconds) {
    std::lock_guard guard(core_->lock);
    core_->preBufferDuration = seconds;
}
// Read when the first audible chunk of a generation arrives, so it can be changed between
// utterances without a new set-up.
void StreamingAudioPlayer::setStartupPrerollDuration(double seconds) {
    std::lock_guard guard(core_->lock);
    core_->startupPrerollDuration = seconds;
}
void StreamingAudioPlayer::setStartupFadeInDuration(double seconds) {
    std::lock_guard guard(core_->lock);
    core_->startupFadeInDuration = seconds;
}
void StreamingAudioPlayer::setRingBufferDuration(double seconds) {
    std::lock_guard guard(core_->lock);
    core_->ringBufferDuration = seconds;
}
void StreamingAudioPlayer::setOnPlaybackFinished(std::function<void()> callback) {
    std::lock_guard guard(core_->lock);
    core_->onPlaybackFinished = std::move(callback);
}
double StreamingAudioPlayer::preBufferDuration() const {
    std::lock_guard guard(core_->lock);
    return core_->preBufferDuration;
}
double StreamingAudioPlayer::startupPrerollDuration() const {
    std::lock_guard guard(core_->lock);
    return core_->startupPrerollDuration;
}
double StreamingAudioPlayer::startupFadeInDuration() const {
    std::lock_guard guard(core_->lock);
    return core_->startupFadeInDuration;
}
double StreamingAudioPlayer::ringBufferDuration() const {
    std::lock_guard guard(core_->lock);
    return core_->ringBufferDuration;
}

void StreamingAudioPlayer::start(double sampleRate) {
    stop();
    // The comparison is written this way round so that NaN is refused as well. The earlier
    // playback has already been stopped by then.
    if (!(sampleRate > 0) || !std::isfinite(sampleRate)) return;
    core_->startOwn(sampleRate, true);
}

void StreamingAudioPlayer::ensureStandaloneEngine() {
    {
        std::lock_guard guard(core_->lock);
        // An attached driver or a running one of its own is kept.
        if (core_->sourceNode) return;
    }
    double rate = 0;
    try {
        rate = core_->output->defaultSampleRate();
        if (!(rate > 0) || !std::isfinite(rate)) return;
        core_->startOwn(rate, false);
    } catch (const std::exception&) {
        // A player without an output plays nothing; the owner sees it as
        // a generation that finishes at once.
    }
}

// Plays through a driver that the caller owns and keeps running. Its sample rate becomes the
// player's format, to which play() converts.
void StreamingAudioPlayer::attach(AudioRenderDriver& driver) {
    const double rate = driver.sampleRate();
    core_->setUpSourceNode(driver, rate);
    std::lock_guard guard(core_->lock);
    core_->format = rate;
}

void StreamingAudioPlayer::detach(AudioRenderDriver& driver) {
    bool attached = false;
    {
        std::lock_guard guard(core_->lock);
        attached = core_->sourceNode != nullptr;
    }
    if (attached) driver.setRenderCallback({});
    // Declared before the guard, so it is destroyed after the lock is released and the converter
    // is not freed while the lock is held.
    std::shared_ptr<platform::media::Resampler> converter;
    std::lock_guard guard(core_->lock);
    core_->sourceNode = nullptr;
    core_->format.reset();
    converter = std::move(core_->upsampler);
    if (core_->ring) core_->ring->reset();
}

void StreamingAudioPlayer::play(std::span<const float> samples, int sampleRate) {
    std::optional<double> format;
    {
        std::lock_guard guard(core_->lock);
        format = core_->format;
    }
    // Without an output there is no rate to convert to, so the samples are dropped.
    if (!format) return;
    if (static_cast<double>(sampleRate) == *format) {
        scheduleChunk(samples);
        return;
    }
    if (sampleRate <= 0) return;
    std::shared_ptr<platform::media::Resampler> converter;
    {
        std::lock_guard guard(core_->lock);
        converter = core_->upsampler;
    }
    // The converter is kept while both rates stay the same. Going from 24000 Hz to 22050 Hz input
    // builds a new one, which starts with empty filter state.
    if (!converter || converter->inputRate() != sampleRate || converter->outputRate() != *format) {
        try {
            converter = std::make_shared<platform::media::Resampler>(sampleRate, *format, 1);
        } catch (const platform::media::MediaError&) {
            return;
        }
        std::lock_guard guard(core_->lock);
        core_->upsampler = converter;
    }
    // The converter keeps its filter state and what it holds back for the
    // next call, so consecutive calls play gaplessly.
    std::vector<float> converted;
    try {
        converter->process(samples, converted);
    } catch (const platform::media::MediaError&) {
        return;
    }
    // The converter may hold back all of a short input; it then comes out with a later call.
    if (!converted.empty()) scheduleChunk(converted);
}

// Takes samples already at the output's rate; play() converts others first.
void StreamingAudioPlayer::scheduleChunk(std::span<const float> chunk) {
    if (chunk.empty()) return;
    // A chunk after a generation that has finished starts a new one, so its
    // finish event fires too.
    if (core_->hasFinished(core_->currentGeneration())) core_->resetGeneration();
    bool first = false;
    std::optional<double> format;
    double preroll = 0, fadeIn = 0;
    {
        std::lock_guard guard(core_->lock);
        first = core_->isFirstChunk;
        format = core_->format;
        preroll = core_->startupPrerollDuration;
        fadeIn = core_->startupFadeInDuration;
    }
    // Must outlive the block below, because `chunk` is pointed at it and written to the ring
    // further down.
    std::vector<float> declicked;
    if (first) {
        float sum = 0;
        for (float s : chunk) sum += s * s;
        const float rms = std::sqrt(sum / static_cast<float>(chunk.size()));
        // Silence ahead of the speech is dropped chunk by chunk. isFirstChunk stays set, so the
        // next chunk is tested too, and the fade goes to the first one that is loud enough.
        if (rms < silenceThreshold) return;
        if (format) {
            declicked = startupDeclick(std::vector<float>(chunk.begin(), chunk.end()), *format,
                                       preroll, fadeIn);
            chunk = declicked;
        }
    }
    std::lock_guard guard(core_->lock);
    if (first) core_->isFirstChunk = false;
    if (core_->ring) core_->ring->write(chunk);
    // Counts what goes to the ring, so resampled length and preroll zeros are included.
    core_->totalWritten += static_cast<std::int64_t>(chunk.size());
    core_->isPlaying = true;
    if (!core_->playbackStarted) {
        if (core_->preBufferSamples == 0) {
            core_->playbackStarted = true;
        } else if (core_->ring && core_->ring->availableToRead() >= core_->preBufferSamples) {
            core_->playbackStarted = true;
        }
    }
}

void StreamingAudioPlayer::markGenerationComplete() {
    bool node = false;
    std::int64_t available = 0, written = 0;
    std::uint64_t generation = 0;
    {
        std::lock_guard guard(core_->lock);
        generation = core_->generation;
        // An utterance shorter than the pre-buffer would otherwise never start: 6000 samples stay
        // below a limit of 24000, and no further chunk will come.
        core_->playbackStarted = true;
        core_->generationComplete = true;
        node = core_->sourceNode != nullptr;
        available = core_->ring ? core_->ring->availableToRead() : 0;
        written = core_->totalWritten;
    }
    // With a driver and something written, the end is awaited. Otherwise nothing will be played,
    // and the finish event runs right here on the caller's thread.
    if (node && (available > 0 || written > 0)) {
        core_->startCompletionPolling();
    } else {
        core_->finish(generation);
    }
}

void StreamingAudioPlayer::resetGeneration() {
    core_->resetGeneration();
}

// Checks isPlaying at intervals. The flag is cleared before the finish callback is called, so this
// may return while the callback is still to run.
void StreamingAudioPlayer::waitForCompletion(std::stop_token stop) {
    while (core_->isPlaying) core_->clock->sleepFor(waitInterval, stop);
}

// Unlike stop(), this leaves the driver and the format in place, so later chunks play without a
// new set-up. render() delivers silence while playbackStarted is false, and the finish callback is
// not called.
void StreamingAudioPlayer::fadeOutAndStop() {
    std::lock_guard guard(core_->lock);
    core_->clearGenerationLocked();
    core_->isPlaying = false;
}

void StreamingAudioPlayer::stop() {
    core_->stop();
}

std::int64_t StreamingAudioPlayer::totalWritten() const {
    std::lock_guard guard(core_->lock);
    return core_->totalWritten;
}

std::int64_t StreamingAudioPlayer::underflowCount() const {
    std::lock_guard guard(core_->lock);
    return core_->underflowEvents;
}

bool StreamingAudioPlayer::isPlaying() const {
    return core_->isPlaying;
}

// Returns 0 while no output is set up.
double StreamingAudioPlayer::sampleRate() const {
    std::lock_guard guard(core_->lock);
    return core_->format.value_or(0.0);
}

// Fades in the start of an utterance so that it does not begin with a jump, and puts silence
// before it. Empty input or a rate that is not positive comes back unchanged.
std::vector<float> StreamingAudioPlayer::startupDeclick(std::vector<float> samples,
                                                        double sampleRate, double prerollDuration,
                                                        double fadeInDuration) {
    if (samples.empty() || !(sampleRate > 0)) return samples;
    const double fade = std::ceil(sampleRate * std::max(fadeInDuration, 0.0));
    const std::size_t n = samples.size();
    // At 24000 Hz, 0.005 s gives 120 samples. A shorter chunk gets the whole ramp squeezed into
    // its length, and a fade below two samples still covers two, so the first sample becomes 0.
    const std::size_t faded =
        fade < 2 ? std::min<std::size_t>(n, 2) : std::min(n, static_cast<std::size_t>(fade));
    // Dividing by the last index makes the final faded sample keep its full level; for one or two
    // samples 1 is used, which avoids a division by zero.
    const float d = faded < 3 ? 1.0f : static_cast<float>(faded - 1);
    for (std::size_t i = 0; i < faded; ++i) {
        const float t = static_cast<float>(i) / d;
        // A smooth curve that is flat at both ends. Over five samples the gains are 0, 0.15625,
        // 0.5, 0.84375 and 1.
        samples[i] *= t * t * (3.0f - 2.0f * t);
    }
    const double preroll = std::ceil(sampleRate * std::max(prerollDuration, 0.0));
    // Added after the fade, so that the ramp lies on the audio and not on the zeros. A preroll of
    // 0.25 s at 24000 Hz inserts 6000 of them.
    if (preroll >= 1) samples.insert(samples.begin(), static_cast<std::size_t>(preroll), 0.0f);
    return samples;
}

}  // namespace AudioCommon
