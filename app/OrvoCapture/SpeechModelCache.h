#pragma once
// The speaker-side and front-end models of the next recording, loaded ahead
// so that pressing record does not wait: a pool of two voice activity
// models (one per track), the speaker models of one engine and the front
// end of one choice. Every item is a handle to a load that may still run; a
// take removes the handle from its slot, so each prepared item goes to one
// recording, and a take that finds nothing suitable loads its own. The
// recognizer is shared elsewhere. Loads run on threads of their own and only
// finishLoads cancels them; a dropped load finishes and is discarded.

#include "OrvoCapture/DiarizerMode.h"
#include "OrvoCapture/FrontEndModels.h"
#include "OrvoPipeline/Diarizer.h"
#include "OrvoPipeline/UnifiedDiarization.h"
#include "OrvoUI/Model/CapturePreferences.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace AudioCommon {
class StreamingVADProvider;
}
namespace OrvoEngine {
class SpeechEngine;
}

namespace OrvoCapture {

// Makes a diarizer; may be called from any thread and may throw.
using DiarizerFactory = std::function<std::shared_ptr<OrvoPipeline::Diarizer>()>;

// Wraps a diarizer factory of `mode` (loaded by `loadFactory`) so that it
// serves one recording: a second call throws CaptureFailure pipelineFailed
// "Diarizer already used". Load errors pass through unchanged.
DiarizerFactory loadDiarizer(DiarizerMode mode, bool offline,
                             const std::function<DiarizerFactory(DiarizerMode, bool)>& loadFactory);

class SpeechModelCache {
  public:
    // The composition root loads Silero models.
    using VADModel = std::shared_ptr<AudioCommon::StreamingVADProvider>;

    // What the cache loads by itself; each blocks, may throw, and is called
    // on a load thread of its own. `offline`: only files already in the
    // speech model cache.
    struct Loads {
        std::function<VADModel(bool offline)> vad;
        std::function<DiarizerFactory(DiarizerMode, bool offline)> diarizer;
        std::function<OrvoPipeline::UnifiedDiarizationComponents(bool offline)> unified;

        // The production loads on the speech engine, from the default
        // speech model cache: Silero on the array engine, the mode's
        // diarizer factory wrapped to serve one recording, and the unified
        // engine's components for both tracks with 600 s blocks.
        static Loads system(std::shared_ptr<OrvoEngine::SpeechEngine> engine);
    };

    struct SpareCount {
        int vads = 0;
        bool diarizer = false;
        bool operator==(const SpareCount&) const = default;
    };
    struct SpareSpeakers {
        bool unified = false;
        bool legacy = false;
        bool operator==(const SpareSpeakers&) const = default;
    };

    // A pool of this many voice activity models: one for each track.
    static constexpr std::size_t poolTarget = 2;

    explicit SpeechModelCache(Loads loads);
    // Stops the downloads of loads still running and waits for the loads.
    ~SpeechModelCache();

    SpeechModelCache(const SpeechModelCache&) = delete;
    SpeechModelCache& operator=(const SpeechModelCache&) = delete;

    // The waits below throw platform::CancellationError when `stop` is
    // requested first; the loads go on.

    // The front end of `choice`, loaded unless an equal choice is held;
    // returns when its load has finished. Never fails otherwise.
    void prepareFrontEnd(const OrvoUI::Model::CaptureFrontEnd& choice, const FrontEndModels& models,
                         std::stop_token stop = {});
    // The front end of `choice`, prepared or loaded now; the slot is empty
    // afterwards.
    FrontEndLoad takeFrontEnd(const OrvoUI::Model::CaptureFrontEnd& choice,
                              const FrontEndModels& models, std::stop_token stop = {});

    // Fills the pool and the slot of `engine` (emptying the other engine's)
    // and waits for every load it holds. Throws the first load error in the
    // order pool, diarizer, unified, after dropping what it waited for.
    void prepare(OrvoUI::Model::SpeakerEngine engine, DiarizerMode diarizer, bool offline,
                 std::stop_token stop = {});
    OrvoPipeline::UnifiedDiarizationComponents takeUnified(bool offline, std::stop_token stop = {});
    // The oldest pooled model, or a fresh one when the pool is empty (the
    // pool is refilled only by prepare).
    VADModel takeVAD(bool offline, std::stop_token stop = {});
    // The prepared factory when its mode matches, else a fresh one; a
    // prepared factory of another mode is dropped.
    DiarizerFactory takeDiarizer(DiarizerMode mode, bool offline, std::stop_token stop = {});

    // Empties every slot; running loads finish and are discarded.
    void unload();
    // Stops the downloads of every load still running (a load then fails
    // with platform::CancellationError), waits for the loads, and refuses
    // later ones (the takes and prepares throw it): the process ends only
    // after this, so that no load thread runs on into the teardown of the
    // libraries it loads with, whoever still holds the cache.
    void finishLoads();

    SpareCount spareCount() const;
    SpareSpeakers spareSpeakers() const;

  private:
    template <class T>
    struct Task;
    using VADTask = std::shared_ptr<Task<VADModel>>;
    using DiarizerTask = std::shared_ptr<Task<DiarizerFactory>>;
    using UnifiedTask = std::shared_ptr<Task<OrvoPipeline::UnifiedDiarizationComponents>>;
    using FrontEndTask = std::shared_ptr<Task<FrontEndLoad>>;

    // Under mutex_: each starts one load on a thread of its own.
    VADTask startVAD(bool offline);
    DiarizerTask startDiarizer(DiarizerMode mode, bool offline);
    UnifiedTask startUnified(bool offline);
    FrontEndTask startFrontEnd(const OrvoUI::Model::CaptureFrontEnd& choice,
                               const FrontEndModels& models);
    template <class T>
    std::shared_ptr<Task<T>> start(std::function<T()> load);

    Loads loads_;
    mutable std::mutex mutex_;
    std::vector<VADTask> vads_;
    std::optional<std::pair<DiarizerMode, DiarizerTask>> diarizer_;
    UnifiedTask unified_;
    std::optional<std::pair<OrvoUI::Model::CaptureFrontEnd, FrontEndTask>> frontEnd_;
    // Load threads with a flag each that tells when they are done.
    std::vector<std::pair<std::shared_ptr<std::atomic<bool>>, std::jthread>> threads_;
    bool finished_ = false;
};

}  // namespace OrvoCapture
