#pragma once
// Simple stages behind the runner's interfaces for end-to-end tests: an
// energy detector, a transcriber that names what it heard, a diarizer that
// tells voices apart by loudness, stages with a fixed delay, and generated
// tracks of tones and silence.

#include "OrvoPipeline/Denoiser.h"
#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/EchoCanceller.h"
#include "OrvoPipeline/LatencyCompensator.h"
#include "OrvoPipeline/PipelineRunner.h"
#include "OrvoPipeline/Transcriber.h"
#include "OrvoPipeline/VoiceActivityDetector.h"

#include "OrvoAudio/AudioSource.h"
#include "OrvoAudio/Clock.h"
#include "OrvoDomain/AudioSegment.h"

#include "Error/Error.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace orvo_test {

using OrvoDomain::Track;
using OrvoPipeline::PipelineRunner;

// A failure of a fake stage, told apart from everything else by type.
struct StageFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Loud and quiet voices of the call audio, and the microphone's voice.
constexpr float loud = 0.5f;
constexpr float quiet = 0.1f;

struct Tone {
    double start, end;
    float amplitude;
};

// Silence with sine bursts, at 16 kHz.
inline std::vector<float> tones(double seconds, const std::vector<Tone>& bursts) {
    std::vector<float> out(static_cast<std::size_t>(seconds * 16000), 0.0f);
    for (const Tone& b : bursts) {
        const auto from = static_cast<std::size_t>(b.start * 16000 + 0.5);
        const auto to = std::min(out.size(), static_cast<std::size_t>(b.end * 16000 + 0.5));
        for (std::size_t i = from; i < to; ++i) {
            out[i] = b.amplitude *
                     static_cast<float>(std::sin(2 * std::numbers::pi * 250.0 * double(i) / 16000));
        }
    }
    return out;
}

inline double frameRMS(const std::vector<float>& frame) {
    double sum = 0;
    for (float x : frame) sum += double(x) * x;
    return std::sqrt(sum / double(frame.size()));
}

// Speech is any 20 ms frame above a small energy; events at frame edges. The
// end of speech is reported after `hangFrames` further silent frames (a real
// detector's hang-over), so a segment can carry its full end padding.
class EnergyVAD final : public OrvoPipeline::VoiceActivityDetector {
  public:
    explicit EnergyVAD(int hangFrames = 0) : hangFrames_(hangFrames) {}

    std::vector<OrvoPipeline::VADEvent> process(std::span<const float> samples) override {
        std::vector<OrvoPipeline::VADEvent> events;
        for (float x : samples) {
            frame_.push_back(x);
            if (frame_.size() < 320) continue;
            const double t = double(frames_) * 0.02;
            const bool speech = frameRMS(frame_) > 0.01;
            if (speech) {
                silentSince_.reset();
                if (!open_) {
                    open_ = t;
                    events.push_back(OrvoPipeline::VADEvent::speechStarted(t));
                }
            } else if (open_) {
                if (!silentSince_) silentSince_ = frames_;
                if (frames_ - *silentSince_ >= hangFrames_) {
                    events.push_back(OrvoPipeline::VADEvent::speechEnded(
                        {*open_, double(*silentSince_) * 0.02}));
                    open_.reset();
                    silentSince_.reset();
                }
            }
            ++frames_;
            frame_.clear();
        }
        return events;
    }
    std::vector<OrvoPipeline::VADEvent> flush() override {
        if (!open_) return {};
        const OrvoDomain::TimeSpan span{*open_, double(silentSince_.value_or(frames_)) * 0.02};
        open_.reset();
        silentSince_.reset();
        return {OrvoPipeline::VADEvent::speechEnded(span)};
    }

  private:
    int hangFrames_;
    std::vector<float> frame_;
    std::int64_t frames_ = 0;
    std::optional<double> open_;
    std::optional<std::int64_t> silentSince_;
};

// Names the track and span it was given ("others 0.60-1.70"), optionally
// padded with white space, and records every call.
class NamingTranscriber final : public OrvoPipeline::Transcriber {
  public:
    std::string identifier() const override { return "naming"; }

    std::string transcribe(const OrvoDomain::AudioSegment& segment,
                           const OrvoPipeline::TranscriptionContext& context,
                           std::stop_token) override {
        if (hold.valid()) {
            ++waiting;
            const bool released =
                hold.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            --waiting;
            if (!released) throw std::runtime_error("the test never let the transcriber go");
        }
        std::lock_guard lock(mutex);
        segments.push_back(segment);
        contexts.push_back(context);
        if (failOnCall && segments.size() == *failOnCall) throw StageFailure("recogniser failed");
        if (blankOnCall && segments.size() == *blankOnCall) return " \n\t ";
        if (blankWhen && blankWhen(segment)) return "";
        return fmt::format("  {} {:.2f}-{:.2f}\n", OrvoDomain::rawValue(segment.track),
                           segment.span.start, segment.span.end);
    }
    void release() override { ++released; }

    std::vector<OrvoDomain::AudioSegment> calls() const {
        std::lock_guard lock(mutex);
        return segments;
    }

    std::optional<std::size_t> failOnCall;
    std::optional<std::size_t> blankOnCall;
    std::function<bool(const OrvoDomain::AudioSegment&)> blankWhen;
    // Every call waits for this first, when set.
    std::shared_future<void> hold;
    std::atomic<int> waiting{0};
    std::atomic<int> released{0};
    mutable std::mutex mutex;
    std::vector<OrvoDomain::AudioSegment> segments;
    std::vector<OrvoPipeline::TranscriptionContext> contexts;
};

// A shared, ordered record of what several stages did.
struct CallLog {
    void add(std::string entry) {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex);
        return entries;
    }
    mutable std::mutex mutex;
    std::vector<std::string> entries;
};

// Slot 0 for loud frames, slot 1 for quiet ones; everything it has heard is
// confirmed.
class LoudnessDiarizer final : public OrvoPipeline::Diarizer {
  public:
    LoudnessDiarizer(std::string name, CallLog* log) : name_(std::move(name)), log_(log) {}

    OrvoDomain::DiarizationSnapshot push(std::span<const float> samples) override {
        ++pushes;
        pushed.push_back(samples.size());
        if (failPushOn && pushes == *failPushOn) throw StageFailure(name_ + " push failed");
        // Only the last push of a track is shorter than the push size.
        if (failShortPush && samples.size() < 8000) throw StageFailure(name_ + " last push failed");
        for (float x : samples) {
            frame_.push_back(x);
            if (frame_.size() < 320) continue;
            const double rms = frameRMS(frame_);
            const double t = double(frames_) * 0.02;
            const std::int64_t slot = rms > 0.2 ? 0 : rms > 0.02 ? 1 : -1;
            if (slot >= 0) {
                if (!spans_.empty() && spans_.back().slot == slot && lastFrame_ == frames_ - 1) {
                    spans_.back().span.end = double(frames_ + 1) * 0.02;
                } else {
                    spans_.push_back({{t, double(frames_ + 1) * 0.02}, slot});
                }
                lastFrame_ = frames_;
            }
            ++frames_;
            frame_.clear();
        }
        return snapshot();
    }

    OrvoDomain::DiarizationSnapshot finish() override {
        if (log_) log_->add(name_ + " finish begins");
        if (failFinish) throw StageFailure(name_ + " finish failed");
        auto result = snapshot();
        if (log_) log_->add(name_ + " finish ends");
        return result;
    }

    std::optional<int> failPushOn;
    bool failShortPush = false;
    bool failFinish = false;
    int pushes = 0;
    std::vector<std::size_t> pushed;

  private:
    OrvoDomain::DiarizationSnapshot snapshot() const {
        OrvoDomain::DiarizationSnapshot s;
        s.spans = spans_;
        std::set<std::int64_t> slots;
        for (const auto& span : spans_) slots.insert(span.slot);
        s.numSpeakers = static_cast<std::int64_t>(slots.size());
        s.confirmedUntil = double(frames_) * 0.02;
        return s;
    }

    std::string name_;
    CallLog* log_;
    std::vector<float> frame_;
    std::int64_t frames_ = 0;
    std::int64_t lastFrame_ = -2;
    std::vector<OrvoDomain::DiarizedSpan> spans_;
};

// Output = gain x input, `delay` samples late, kept aligned by a latency
// compensator as the real delayed stages do.
class DelayLine {
  public:
    DelayLine(std::int64_t delay, float gain)
        : compensator_(delay), line_(static_cast<std::size_t>(delay), 0.0f), gain_(gain) {}

    std::vector<float> process(std::span<const float> samples) {
        compensator_.willConsume(static_cast<std::int64_t>(samples.size()));
        return compensator_.emit(run(samples));
    }
    std::vector<float> flush() {
        std::vector<float> out;
        while (compensator_.owed() > 0) {
            const std::vector<float> silence(
                static_cast<std::size_t>(std::max<std::int64_t>(compensator_.owed(), 160)), 0.0f);
            const auto emitted = compensator_.emit(run(silence));
            out.insert(out.end(), emitted.begin(), emitted.end());
        }
        return out;
    }

  private:
    std::vector<float> run(std::span<const float> samples) {
        std::vector<float> out;
        out.reserve(samples.size());
        for (float x : samples) {
            line_.push_back(gain_ * x);
            out.push_back(line_.front());
            line_.pop_front();
        }
        return out;
    }

    OrvoPipeline::LatencyCompensator compensator_;
    std::deque<float> line_;
    float gain_;
};

class DelayDenoiser final : public OrvoPipeline::Denoiser {
  public:
    DelayDenoiser(std::int64_t delay, float gain) : line_(delay, gain) {}
    std::vector<float> process(std::span<const float> samples) override {
        if (failProcess) throw StageFailure("denoiser failed");
        return line_.process(samples);
    }
    std::vector<float> flush() override { return line_.flush(); }
    bool failProcess = false;

  private:
    DelayLine line_;
};

// Hands the microphone back unchanged, 256 samples late, and keeps every
// reference block it was given.
class DelayEchoCanceller final : public OrvoPipeline::EchoCanceller {
  public:
    DelayEchoCanceller() : line_(256, 1.0f) {}
    std::vector<float> process(std::span<const float> microphone,
                               std::span<const float> reference) override {
        blocks.push_back(microphone.size());
        references.insert(references.end(), reference.begin(), reference.end());
        return line_.process(microphone);
    }
    std::vector<float> flush() override { return line_.flush(); }

    std::vector<std::size_t> blocks;
    std::vector<float> references;

  private:
    DelayLine line_;
};

// A source whose first chunk is asked for only once the clock reaches
// `startAt`, so its paced chunks fall between those of another track.
class DelayedStartSource final : public OrvoAudio::AudioSource {
  public:
    DelayedStartSource(std::shared_ptr<OrvoAudio::AudioSource> inner,
                       std::shared_ptr<OrvoAudio::PipelineClock> clock, double startAt)
        : inner_(std::move(inner)), clock_(std::move(clock)), startAt_(startAt) {}

    Track track() const override { return inner_->track(); }
    std::unique_ptr<OrvoAudio::ChunkStream> chunks() override {
        struct Stream final : OrvoAudio::ChunkStream {
            std::unique_ptr<OrvoAudio::ChunkStream> inner;
            std::shared_ptr<OrvoAudio::PipelineClock> clock;
            double startAt;
            bool started = false;
            std::optional<OrvoDomain::TimedChunk> next(std::stop_token stop) override {
                if (!started) clock->sleep(startAt, stop);
                started = true;
                return inner->next(stop);
            }
        };
        auto stream = std::make_unique<Stream>();
        stream->inner = inner_->chunks();
        stream->clock = clock_;
        stream->startAt = startAt_;
        return stream;
    }

  private:
    std::shared_ptr<OrvoAudio::AudioSource> inner_;
    std::shared_ptr<OrvoAudio::PipelineClock> clock_;
    double startAt_;
};

// Delivers `chunks` chunks of the inner source, then (once `release` is
// ready, when given) fails with a StageFailure.
class FailingSource final : public OrvoAudio::AudioSource {
  public:
    FailingSource(std::shared_ptr<OrvoAudio::AudioSource> inner, int chunks,
                  std::shared_future<void> release = {})
        : inner_(std::move(inner)), chunks_(chunks), release_(std::move(release)) {}

    Track track() const override { return inner_->track(); }
    std::unique_ptr<OrvoAudio::ChunkStream> chunks() override {
        struct Stream final : OrvoAudio::ChunkStream {
            std::unique_ptr<OrvoAudio::ChunkStream> inner;
            int left;
            std::shared_future<void> release;
            std::optional<OrvoDomain::TimedChunk> next(std::stop_token stop) override {
                if (left-- > 0) return inner->next(stop);
                if (release.valid() &&
                    release.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                    throw std::runtime_error("the test never released the failure");
                }
                throw StageFailure("source failed");
            }
        };
        auto stream = std::make_unique<Stream>();
        stream->inner = inner_->chunks();
        stream->left = chunks_;
        stream->release = release_;
        return stream;
    }

  private:
    std::shared_ptr<OrvoAudio::AudioSource> inner_;
    int chunks_;
    std::shared_future<void> release_;
};

// A run that did not end in time leaves threads the test cannot join; stop
// the whole test program rather than hang.
[[noreturn]] inline void failHard(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::fflush(stderr);
    std::abort();
}

// Runs the runner on a thread of its own and waits for it with a hard limit.
template <class Body>
auto withinLimit(Body body) {
    auto future = std::async(std::launch::async, std::move(body));
    if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        failHard("the run did not end: a thread of it is blocked");
    }
    return future;
}

// One line per event, in a form a test can compare.
inline std::string describe(const PipelineRunner::Event& event) {
    using E = PipelineRunner::Event;
    struct Visitor {
        std::string operator()(const E::Transcribing& e) const {
            return fmt::format("transcribing {} {:.2f}-{:.2f}", OrvoDomain::rawValue(e.track),
                               e.span.start, e.span.end);
        }
        std::string operator()(const E::Line& e) const {
            std::string text =
                fmt::format("line {} {} \"{}\"", e.line.id, e.line.wireSpeaker(), e.line.text);
            if (e.line.latencySeconds)
                text += fmt::format(" latency {:.2f}", *e.line.latencySeconds);
            if (e.line.speakerSettleLatencySeconds) {
                text += fmt::format(" settled {:.2f}", *e.line.speakerSettleLatencySeconds);
            }
            return text;
        }
        std::string operator()(const E::Diarization& e) const {
            std::string text = "diarization";
            for (const auto& s : e.spans) {
                text += fmt::format(" {}:{:.2f}-{:.2f}", s.display, s.span.start, s.span.end);
            }
            return text;
        }
        std::string operator()(const E::Partial& e) const {
            return fmt::format("partial {} {:.2f}-{:.2f} \"{}\"", OrvoDomain::rawValue(e.track),
                               e.span.start, e.span.end, e.text);
        }
        std::string operator()(const E::TranscriptionComplete&) const {
            return "transcription complete";
        }
    };
    return std::visit(Visitor{}, event.value);
}

// Collects every event the runner sends, from whichever thread.
struct EventLog {
    std::function<void(const PipelineRunner::Event&)> callback() {
        return [this](const PipelineRunner::Event& event) {
            std::lock_guard lock(mutex);
            events.push_back(describe(event));
        };
    }
    std::vector<std::string> all() const {
        std::lock_guard lock(mutex);
        return events;
    }
    mutable std::mutex mutex;
    std::vector<std::string> events;
};

}  // namespace orvo_test
