/*
 * Works through a queue of recorded meetings in a coroutine pass on the main thread, handing the
 * transcription of one meeting at a time to a background worker. A kick starts the pass, which
 * rereads the queue on each turn, builds a backend, runs the pipeline over the track files and
 * stores the resulting lines and speakers through the queue. The worker reaches the shared
 * progress only by posting to the main executor. The pass holds the object weakly while the worker
 * runs, so the owner may drop it in the middle of a run.
 */
#include "OrvoCapture/PendingTranscripts.h"

#include "Error/Error.h"
#include "Files/Files.h"
#include "OrvoAudio/AudioDecodeError.h"
#include "OrvoAudio/Clock.h"
#include "OrvoAudio/FileAudioSource.h"
#include "OrvoCapture/CaptureLog.h"
#include "OrvoCapture/LiveTranscript.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace OrvoCapture {

namespace {

using OrvoPipeline::PipelineRunner;
using OrvoUI::Model::QueuedTranscription;

// A tenth of a second: the pipeline's own step.
constexpr std::int64_t chunkSamples = 1600;

// Tries the most specific wording first: a file failure, then the errno inside a decoding error,
// then the project's own error text, and what() last.
std::string describePending(const std::exception& error) {
    if (auto reason = platform::files::failureReason(error)) return *std::move(reason);
    if (const auto* decoding = dynamic_cast<const OrvoAudio::AudioDecodeError*>(&error)) {
        // The system's text names the file and its errno: the log's.
        captureLog().error("a recorded meeting's audio could not be decoded: {}",
                           platform::pub(decoding->what()));
        if (auto reason = platform::files::failureReason(decoding->errnoValue()))
            return *std::move(reason);
    }
    if (const auto* ours = dynamic_cast<const platform::Error*>(&error))
        return ours->userDescription();
    return error.what();
}

// The error_code overload keeps a path that cannot be examined from throwing; like an absent path,
// it counts as no file.
bool isFile(const std::optional<std::filesystem::path>& path) {
    std::error_code error;
    return path && std::filesystem::is_regular_file(*path, error);
}

}  // namespace

PendingTranscripts::PendingTranscripts(OrvoRuntime::MainExecutor& executor, Services services)
    : executor_(executor), services_(std::move(services)) {}

// Can run while a worker is busy, since the pass then holds only a weak pointer; the stop token
// tells that worker to end.
PendingTranscripts::~PendingTranscripts() {
    stop_.request_stop();
}

void PendingTranscripts::setProgressHandler(std::function<void(const Progress&)> handler) {
    executor_.assertMainThread();
    onProgress_ = std::move(handler);
}

void PendingTranscripts::setFailureHandler(std::function<void(const std::string&)> handler) {
    executor_.assertMainThread();
    onFailure_ = std::move(handler);
}

const PendingTranscripts::Progress& PendingTranscripts::progress() const {
    executor_.assertMainThread();
    return progress_;
}

// Kicks during a pass collapse into one flag. The object must be owned by a shared_ptr, or the
// pass finds nothing to lock and ends at once.
void PendingTranscripts::kick() {
    executor_.assertMainThread();
    if (running_) {
        again_ = true;
        return;
    }
    // Set before the pass is created: the coroutine runs inside this call until it first suspends,
    // and a handler that kicks from there must not start a second pass.
    running_ = true;
    OrvoRuntime::spawn(pass(weak_from_this(), stop_.get_token()), "pending transcripts");
}

void PendingTranscripts::setProgress(Progress progress) {
    if (progress == progress_) return;
    // Stored before the handler is told, so progress() already returns the new map inside it.
    progress_ = std::move(progress);
    if (onProgress_) onProgress_(progress_);
}

// A late event for a meeting that has left the map is dropped, so it cannot bring the entry back.
void PendingTranscripts::fraction(const std::string& meetingID, double value) {
    auto next = progress_;
    const auto found = next.find(meetingID);
    // Only forward: events of one run may arrive out of line order.
    if (found == next.end() || found->second >= value) return;
    found->second = value;
    setProgress(std::move(next));
}

QCoro::Task<void> PendingTranscripts::pass(std::weak_ptr<PendingTranscripts> weak,
                                           std::stop_token stop) {
    auto self = weak.lock();
    if (!self) co_return;
    OrvoRuntime::MainExecutor& executor = self->executor_;
    for (;;) {
        // Cleared before the queue is read: a kick that came earlier is answered by this read, and
        // one that comes later sets it again.
        self->again_ = false;
        std::optional<QueuedTranscription> next;
        Progress progress;
        for (auto& item : self->services_.queue->queuedTranscriptions()) {
            if (self->failed_.contains(item.meetingID)) continue;
            const auto known = self->progress_.find(item.meetingID);
            // The map is rebuilt from the queue, so finished and failed meetings fall out while a
            // waiting one keeps the fraction it had.
            progress[item.meetingID] = known == self->progress_.end() ? 0.0 : known->second;
            if (!next) next = std::move(item);
        }
        self->setProgress(std::move(progress));
        if (!next) break;
        // Asked only between meetings; a run already under way is not interrupted by it.
        if (self->services_.mayRun && !self->services_.mayRun()) break;

        auto backend = self->services_.makeBackend();
        backend->apply(self->services_.settings ? self->services_.settings() : CaptureSettings{});
        // Only missing models end the pass here; any other refusal does not hold the meeting back
        // at this point.
        if (const auto refused = backend->transcriptionPreflight();
            refused && refused->kind == CaptureCondition::Kind::modelMissing) {
            break;
        }

        const std::string id = next->meetingID;
        // Runs off the main thread, so it captures copies and a weak pointer, never self. The
        // executor is held by reference and must outlive the run.
        auto work = [backend, item = *next, run = self->services_.runPipeline, &executor, weak,
                     id](std::stop_token token) {
            CaptureComponents components = backend->prepareTranscription(token);
            auto clock = std::make_shared<OrvoAudio::SystemClock>();
            double duration = item.durationSeconds;
            for (const auto& [path, track] : {std::pair{item.me, OrvoDomain::Track::me},
                                              std::pair{item.others, OrvoDomain::Track::others}}) {
                // One track is enough; the run fails only when neither file is there.
                if (!isFile(path)) continue;
                auto source = std::make_shared<OrvoAudio::StreamingFileAudioSource>(
                    *path, track, OrvoAudio::Pacing::asFastAsPossible(), chunkSamples, clock);
                // The longest of the stored length and the tracks' lengths, as it is the divisor
                // for the progress.
                duration = std::max(duration, source->duration());
                components.sources.push_back(std::move(source));
            }
            if (components.sources.empty())
                throw CaptureFailure(
                    CaptureCondition::pipelineFailed("Its audio files are not there any more."));
            PipelineRunner runner = pipelineRunner(components);
            // With a duration of 120 s, a line ending at 90 s reports 0.75 and one ending at 120 s
            // reports 0.99. Without a positive duration nothing is reported.
            runner.onEvent = [&executor, weak, id, duration](const PipelineRunner::Event& event) {
                const auto* line = std::get_if<PipelineRunner::Event::Line>(&event.value);
                if (!line || !(duration > 0)) return;
                // The last step, storing, still lies ahead.
                const double value = std::clamp(line->line.span.end / duration, 0.0, 0.99);
                executor.post([weak, id, value] {
                    if (auto owner = weak.lock()) owner->fraction(id, value);
                });
            };
            return run ? run(runner, token) : runner.run(token);
        };

        std::optional<PipelineRunner::Result> result;
        std::optional<std::string> failure;
        bool modelsGone = false;
        // Holding the strong pointer across the wait would keep the object alive until the worker
        // ended, and its destructor could not request the stop.
        self.reset();
        try {
            result = co_await executor.runInBackground(std::move(work), stop);
        } catch (const platform::CancellationError&) {
            co_return;
        } catch (const CaptureFailure& error) {
            if (error.condition().kind == CaptureCondition::Kind::modelMissing) {
                modelsGone = true;
            } else {
                failure = error.condition().message();
            }
        } catch (const std::exception& error) {
            failure = describePending(error);
        } catch (...) {
            failure = "an unknown error";
        }
        self = weak.lock();
        if (!self || stop.stop_requested()) co_return;
        // Not marked as failed, so a later kick can try the same meeting again.
        if (modelsGone) break;

        if (result) {
            LiveTranscript transcript;
            transcript.unifiedRun = result->unified;
            transcript.identities = result->speakers;
            const auto allowed = self->services_.allowedLanguages
                                     ? self->services_.allowedLanguages()
                                     : OrvoUI::Model::defaultAllowedSpokenLanguages();
            for (const auto& line : result->lines) transcript.accept(line, allowed);
            std::vector<std::string> background;
            for (const auto& line : result->backgroundLines) background.push_back(line.id);
            transcript.dropBackground(background);
            transcript.diarization = result->diarization;
            transcript.pipelineDone = true;
            std::vector<OrvoUI::Model::MeetingSpeakerInfo> roster;
            // Stays empty for a run that is not unified.
            if (result->unified) roster = transcript.labels.apply(result->speakers);
            const auto lines = transcript.sessionLines({}, true);
            const auto engine = result->unified ? OrvoUI::Model::SpeakerEngine::unified
                                                : OrvoUI::Model::SpeakerEngine::hybrid;
            if (!self->services_.queue->completeTranscription(id, lines, roster, engine))
                failure = "It could not be saved.";
            captureLog().info("transcript of a recorded meeting made: {} lines",
                              platform::pub(lines.size()));
        }
        if (failure) {
            // Without this the next turn would pick the same meeting again, as the first one not
            // marked as failed is taken.
            self->failed_.insert(id);
            captureLog().error("the transcript of a recorded meeting failed");
            if (self->onFailure_)
                self->onFailure_("The transcript of a recorded meeting could not be made: " +
                                 *failure);
        }
    }
    // Cleared before the kick below, which would otherwise only set the flag again and start
    // nothing.
    self->running_ = false;
    if (self->again_) self->kick();
}

}  // namespace OrvoCapture
