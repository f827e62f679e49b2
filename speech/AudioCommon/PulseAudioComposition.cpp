#include "AudioCommon/PulseAudioComposition.h"

#include "Media/AudioFileReader.h"
#include "Media/Resampler.h"
#include "Media/TempoFilter.h"
#include "PulseAudio/PulseContext.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace AudioCommon {

namespace pulse = platform::pulse;
namespace media = platform::media;

namespace {

constexpr double outputRateD = PulseAudioComposition::outputRate;
// Composition frames mixed per step (50 ms), and what is kept decoded ahead.
constexpr std::size_t blockFrames = 2400;
constexpr std::size_t fifoCapacity = 24000;
// The most one step can produce: a block stretched to the slowest rate.
constexpr std::size_t stepRoom = 2 * blockFrames + 64;

// One file: decoded, mixed to mono and brought to the output rate.
struct TrackSource {
    std::unique_ptr<media::AudioFileReader> reader;
    std::unique_ptr<media::Resampler> resampler;  // null at the output rate
    std::vector<float> pending;                   // at the output rate, not mixed yet
    bool ended = false;

    void seek(double seconds) {
        const int rate = reader->sampleRate();
        reader->seek(std::llround(seconds * rate));
        if (rate != PulseAudioComposition::outputRate) {
            resampler = std::make_unique<media::Resampler>(rate, outputRateD, 1);
        }
        pending.clear();
        ended = false;
    }

    // Decodes until `frames` are pending or the file has ended.
    void fill(std::size_t frames) {
        media::PlanarAudio planar;
        std::vector<float> mono;
        while (!ended && pending.size() < frames) {
            for (auto& channel : planar) channel.clear();
            const std::size_t got = reader->read(1024, planar);
            if (got == 0) {
                if (resampler) resampler->flush(pending);
                ended = true;
                break;
            }
            mono.assign(got, 0.0f);
            const float share = 1.0f / static_cast<float>(planar.size());
            for (const auto& channel : planar) {
                for (std::size_t i = 0; i < got; ++i) mono[i] += channel[i] * share;
            }
            if (resampler) {
                resampler->process(mono, pending);
            } else {
                pending.insert(pending.end(), mono.begin(), mono.end());
            }
        }
    }
};

}  // namespace

struct PulseAudioComposition::Impl {
    std::shared_ptr<pulse::PulseContext> context;
    std::string sinkName;
    std::unique_ptr<pulse::PlaybackStream> stream;

    // Feeder state: touched on the feeder thread, requests under `mutex`.
    std::vector<TrackSource> tracks;
    std::int64_t lengthFrames = 0;  // composition frames at the output rate
    std::int64_t mixedFrames = 0;   // composition frames mixed so far
    std::unique_ptr<media::TempoFilter> tempo;
    bool sourceEnded = false;
    bool endAnnounced = false;

    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::optional<double> seekRequest;
    float rate = 1.0f;
    float appliedRate = 1.0f;
    std::function<void()> endHandler;
    std::function<void(const std::string&)> failureHandler;
    std::thread feeder;

    // Written under `mutex`, so that the feeder cannot miss a play.
    std::atomic<bool> playing{false};
    // Held while `playing` changes and the stream follows it.
    std::mutex corkMutex;

    // Decoded output waiting for the stream, and where it stands in time.
    // Shared with the render writer, which holds it only to copy.
    mutable std::mutex fifoMutex;
    std::vector<float> fifo = std::vector<float>(fifoCapacity);
    std::size_t head = 0, count = 0;
    std::int64_t pushedOutput = 0;    // output index of the next sample pushed
    std::int64_t consumedOutput = 0;  // output samples given to the stream
    std::uint64_t consumedStreamEnd = 0;
    std::uint64_t streamPlayed = 0;
    // The output index where the current stretch starts, its composition
    // time and rate.
    std::int64_t segmentOutput = 0;
    double segmentTime = 0;
    double segmentRate = 1;
    std::optional<std::int64_t> endOutput;

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_all();
        if (feeder.joinable()) feeder.join();
        stream.reset();
    }

    // --- render writer (sound server thread) -------------------------------

    void render(const pulse::PlaybackRequest& request) {
        std::size_t taken = 0;
        {
            std::lock_guard lock(fifoMutex);
            streamPlayed = request.playedFrames;
            if (playing.load(std::memory_order_acquire)) {
                taken = std::min(count, request.frames);
                for (std::size_t i = 0; i < taken; ++i) {
                    request.samples[i] = fifo[(head + i) % fifoCapacity];
                }
                head = (head + taken) % fifoCapacity;
                count -= taken;
                consumedOutput += static_cast<std::int64_t>(taken);
                if (taken > 0) consumedStreamEnd = request.writtenFrames + taken;
            }
        }
        std::fill(request.samples + taken, request.samples + request.frames, 0.0f);
    }

    // Not on the sound server's thread. The stream is corked whenever
    // nothing plays: a paused or finished composition then wakes no thread,
    // neither the server's event loop nor the feeder.
    void setPlaying(bool on) {
        std::lock_guard corkLock(corkMutex);
        {
            std::lock_guard lock(mutex);
            playing = on;
        }
        if (on) wake.notify_all();
        if (!stream) return;
        try {
            stream->setCorked(!on);
        } catch (const pulse::PulseError&) {
            // A server that stopped answering fails the stream as well; the
            // failure handler tells.
            return;
        }
        if (on) return;
        // The writer, which keeps this up to date, no longer runs: what was
        // written and not heard yet waits in the stream for the next play.
        const std::uint64_t played = stream->playedFrames();
        std::lock_guard lock(fifoMutex);
        streamPlayed = std::max(streamPlayed, played);
    }

    // --- position ---------------------------------------------------------

    std::int64_t heardOutput() const {
        const std::uint64_t unheard =
            consumedStreamEnd > streamPlayed ? consumedStreamEnd - streamPlayed : 0;
        return std::max<std::int64_t>(consumedOutput - static_cast<std::int64_t>(unheard), 0);
    }

    double position() const {
        std::lock_guard lock(fifoMutex);
        const double length = static_cast<double>(lengthFrames) / outputRateD;
        const std::int64_t heard = heardOutput();
        if (endOutput && heard >= *endOutput) return length;
        if (heard <= segmentOutput) return segmentTime;
        const double t =
            segmentTime + static_cast<double>(heard - segmentOutput) * segmentRate / outputRateD;
        return std::min(t, length);
    }

    // --- feeder thread -----------------------------------------------------

    std::size_t fifoFree() const {
        std::lock_guard lock(fifoMutex);
        return fifoCapacity - count;
    }

    void push(const std::vector<float>& samples) {
        std::lock_guard lock(fifoMutex);
        const std::size_t n = std::min(samples.size(), fifoCapacity - count);
        for (std::size_t i = 0; i < n; ++i) fifo[(head + count + i) % fifoCapacity] = samples[i];
        count += n;
        pushedOutput += static_cast<std::int64_t>(n);
    }

    // Starts a new stretch at composition time `seconds` and `newRate`.
    void reposition(double seconds, float newRate) {
        for (auto& track : tracks) track.seek(seconds);
        mixedFrames = std::llround(seconds * outputRateD);
        tempo =
            newRate == 1.0f ? nullptr : std::make_unique<media::TempoFilter>(outputRate, newRate);
        sourceEnded = mixedFrames >= lengthFrames;
        endAnnounced = false;
        std::lock_guard lock(fifoMutex);
        count = 0;
        pushedOutput = consumedOutput;
        segmentOutput = consumedOutput;
        segmentTime = seconds;
        segmentRate = newRate;
        endOutput.reset();
        if (sourceEnded) endOutput = pushedOutput;
    }

    void mixStep() {
        const auto frames = static_cast<std::size_t>(
            std::min<std::int64_t>(blockFrames, lengthFrames - mixedFrames));
        std::vector<float> mixed(frames, 0.0f);
        for (auto& track : tracks) {
            track.fill(frames);
            const std::size_t n = std::min(frames, track.pending.size());
            for (std::size_t i = 0; i < n; ++i) mixed[i] += track.pending[i];
            track.pending.erase(track.pending.begin(),
                                track.pending.begin() + static_cast<std::ptrdiff_t>(n));
        }
        mixedFrames += static_cast<std::int64_t>(frames);
        const bool last = mixedFrames >= lengthFrames;
        std::vector<float> out;
        if (tempo) {
            tempo->process(mixed, out);
            if (last) tempo->flush(out);
        } else {
            out = std::move(mixed);
        }
        push(out);
        if (last) {
            sourceEnded = true;
            std::lock_guard lock(fifoMutex);
            endOutput = pushedOutput;
        }
    }

    void run() {
        for (;;) {
            std::optional<double> target;
            float wanted = 1.0f;
            {
                std::unique_lock lock(mutex);
                // Paused or ended, all work comes with a signal, so the
                // thread sleeps until then.
                wake.wait(lock, [&] {
                    return stopping || seekRequest || rate != appliedRate || playing;
                });
                // Playing, polled: the render writer never signals, so it
                // never waits on a lock of this thread's.
                if (playing) {
                    wake.wait_for(lock, std::chrono::milliseconds(10), [&] {
                        return stopping || seekRequest || rate != appliedRate ||
                               (playing && !sourceEnded && fifoFree() >= stepRoom);
                    });
                }
                if (stopping) return;
                target = std::exchange(seekRequest, std::nullopt);
                wanted = rate;
            }
            try {
                if (target || wanted != appliedRate) {
                    // A new rate starts a new stretch where the listener is.
                    const double at = target ? *target : position();
                    appliedRate = wanted;
                    reposition(at, wanted);
                }
                if (playing && !sourceEnded && fifoFree() >= stepRoom) mixStep();
            } catch (const std::exception&) {
                // A file that stops decoding ends the composition there.
                sourceEnded = true;
                std::lock_guard lock(fifoMutex);
                endOutput = pushedOutput;
            }
            announceEnd();
        }
    }

    // On the sound server's event thread: the stream is gone for good.
    void failed(const std::string& reason) {
        playing = false;
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(mutex);
            handler = failureHandler;
        }
        if (handler) handler(reason);
    }

    void announceEnd() {
        if (!sourceEnded || endAnnounced) return;
        {
            std::lock_guard lock(fifoMutex);
            if (!endOutput || heardOutput() < *endOutput) return;
        }
        endAnnounced = true;
        setPlaying(false);
        std::function<void()> handler;
        {
            std::lock_guard lock(mutex);
            handler = endHandler;
        }
        if (handler) handler();
    }
};

PulseAudioComposition::PulseAudioComposition(std::shared_ptr<pulse::PulseContext> context,
                                             std::string sinkName)
    : impl_(std::make_unique<Impl>()) {
    impl_->context = std::move(context);
    impl_->sinkName = std::move(sinkName);
}

PulseAudioComposition::~PulseAudioComposition() = default;

std::vector<AudioComposition::Track> PulseAudioComposition::open(
    const std::vector<std::filesystem::path>& files) {
    Impl& impl = *impl_;
    std::vector<Track> answers;
    for (const auto& file : files) {
        try {
            TrackSource source;
            source.reader = std::make_unique<media::AudioFileReader>(file);
            const std::int64_t frames = source.reader->decodedFrameCount();
            const double seconds = static_cast<double>(frames) / source.reader->sampleRate();
            if (frames <= 0) {
                answers.push_back({false, 0});
                continue;
            }
            source.seek(0);
            impl.lengthFrames =
                std::max<std::int64_t>(impl.lengthFrames, std::llround(seconds * outputRateD));
            impl.tracks.push_back(std::move(source));
            answers.push_back({true, seconds});
        } catch (const media::MediaError&) {
            answers.push_back({false, 0});
        }
    }
    if (impl.tracks.empty()) return answers;
    if (!impl.context) impl.context = pulse::PulseContext::connect("Orvo");
    pulse::PlaybackOptions options;
    options.sinkName = impl.sinkName;
    options.rate = outputRate;
    options.channels = 1;
    options.targetLatencyFrames = outputRate / 25;
    options.streamName = "Meeting playback";
    options.corked = true;  // until play()
    impl.stream = impl.context->playback(
        options, [raw = &impl](const pulse::PlaybackRequest& request) { raw->render(request); },
        [raw = &impl](const std::string& reason) { raw->failed(reason); });
    impl.feeder = std::thread([raw = &impl] { raw->run(); });
    return answers;
}

void PulseAudioComposition::play(float rate) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->rate = rate;
    }
    impl_->setPlaying(true);
}

void PulseAudioComposition::pause() {
    impl_->setPlaying(false);
}

void PulseAudioComposition::setRate(float rate) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->rate = rate;
    }
    impl_->wake.notify_all();
}

void PulseAudioComposition::seek(double seconds) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->seekRequest = seconds;
    }
    // Heard from now on: the new place, until playback moves on from it.
    {
        std::lock_guard lock(impl_->fifoMutex);
        impl_->segmentOutput = impl_->consumedOutput;
        impl_->segmentTime = seconds;
        impl_->endOutput.reset();
    }
    impl_->wake.notify_all();
}

double PulseAudioComposition::position() const {
    return impl_->position();
}

void PulseAudioComposition::setEndHandler(std::function<void()> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->endHandler = std::move(handler);
}

void PulseAudioComposition::setFailureHandler(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->failureHandler = std::move(handler);
}

}  // namespace AudioCommon
