#pragma once
// The one speech recognizer of the process, shared by the warm-up and every
// recording: loaded once per recognition language on a thread of its own,
// handed to recordings as SharedTranscribers, and unloaded when it is given
// back and no recording still holds it. The composition root makes one
// SharedASR and passes it on.

#include "OrvoPipeline/Transcriber.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace OrvoCapture {

class SharedTranscriber;

class SharedASR : public std::enable_shared_from_this<SharedASR> {
  public:
    using Load = std::function<std::shared_ptr<OrvoPipeline::Transcriber>(
        const std::optional<std::string>& language, bool offline)>;

    // `load` is the speech engine's recognizer unless a test stands in for
    // it.
    static std::shared_ptr<SharedASR> make(Load load);
    // Stops the downloads of loads still running and waits for the loads.
    ~SharedASR();

    SharedASR(const SharedASR&) = delete;
    SharedASR& operator=(const SharedASR&) = delete;

    // The recognizer for a language (none or "auto": the recognizer detects
    // it), loading it when needed; concurrent requests share one load.
    // Throws the loading error, or platform::CancellationError when `stop`
    // is requested while waiting (the load goes on).
    std::shared_ptr<OrvoPipeline::Transcriber> transcriber(
        const std::optional<std::string>& language, bool offline, std::stop_token stop = {});
    // The same, as a recording's transcriber: while it is held, giving the
    // recognizer back or switching languages leaves it loaded.
    std::shared_ptr<SharedTranscriber> sharedTranscriber(const std::optional<std::string>& language,
                                                         bool offline, std::stop_token stop = {});

    // Unloads the transcriber unless a recording still holds it; forgets it
    // when it is the shared one. Waits for a load in progress first.
    void release(const std::shared_ptr<OrvoPipeline::Transcriber>& transcriber);
    // Forgets the shared recognizer and unloads it (after its load, when one
    // is in progress), unless a recording holds it: then the recording's
    // release() unloads it.
    void unload();

    // Stops the downloads of every load still running (a load then throws
    // platform::CancellationError), waits for the loads, and refuses later
    // ones (they throw it without loading): the process ends only after
    // this, so that no load thread runs on into the teardown of the
    // libraries it loads with, whoever still holds this recognizer.
    void finishLoads();

  private:
    friend class SharedTranscriber;
    struct Task;
    struct Loading {
        std::string key;
        std::shared_ptr<Task> task;
    };

    explicit SharedASR(Load load);

    std::shared_ptr<OrvoPipeline::Transcriber> acquire(const std::optional<std::string>& language,
                                                       bool offline, std::stop_token stop,
                                                       bool hold);
    // Under mutex_: a new load for `key`, unloading `previous` first.
    void startLoad(const std::string& key, const std::optional<std::string>& language, bool offline,
                   std::shared_ptr<OrvoPipeline::Transcriber> previous,
                   std::vector<std::jthread>& finished);
    void dropHold(const std::shared_ptr<OrvoPipeline::Transcriber>& transcriber, bool unload);

    Load load_;
    std::mutex mutex_;
    std::optional<Loading> loading_;
    // Held SharedTranscribers per recognizer.
    std::map<const OrvoPipeline::Transcriber*, int> holders_;
    std::vector<std::pair<std::shared_ptr<Task>, std::jthread>> threads_;
    bool finished_ = false;
};

// A recording's transcriber over the shared recognizer. Calls are serialised
// by the recognizer; release() gives it back once.
class SharedTranscriber final : public OrvoPipeline::Transcriber {
  public:
    // Without release(), the recognizer stays loaded for the next recording.
    ~SharedTranscriber() override;

    std::string identifier() const override { return inner_->identifier(); }
    std::string transcribe(const OrvoDomain::AudioSegment& segment,
                           const OrvoPipeline::TranscriptionContext& context,
                           std::stop_token stop = {}) override;
    void release() override;

    const std::shared_ptr<OrvoPipeline::Transcriber>& inner() const { return inner_; }

  private:
    friend class SharedASR;
    SharedTranscriber(std::shared_ptr<OrvoPipeline::Transcriber> inner,
                      std::shared_ptr<SharedASR> owner);

    std::shared_ptr<OrvoPipeline::Transcriber> inner_;
    std::shared_ptr<SharedASR> owner_;
    std::atomic<bool> released_{false};
};

}  // namespace OrvoCapture
