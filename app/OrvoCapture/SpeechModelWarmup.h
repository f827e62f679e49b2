#pragma once
// Decides on the main thread when the speech models load and when they go:
// ahead of the next recording (the recognizer, the speaker models and the
// front end, on workers at low priority), again after each recording when
// they are to stay loaded, and away when the user says so, a recording ends
// without keep-loaded, or memory runs critically short. Each load request
// has a number; only the latest one's completion changes `state`. Loader
// work runs as one chain, so an unload always follows the load it stops and
// a load asked for meanwhile follows the unload.

#include "OrvoCapture/MemoryPressure.h"
#include "OrvoCapture/SpeechModelCache.h"
#include "OrvoCapture/SystemCaptureOptions.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/CapturePreferences.h"

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoEngine {
class SpeechEngine;
}

namespace OrvoCapture {

class SharedASR;

class SpeechModelWarmup final : public QObject {
    Q_OBJECT

  public:
    // The closures that load and free; each may be called from any thread.
    // The blocking ones run on workers and take a stop request, after which
    // they should return soon (an early return is discarded).
    struct Loader {
        // The ids required for the engine and absent from disk.
        std::function<std::vector<std::string>(OrvoUI::Model::SpeakerEngine)> missing;
        // The recognizer and the engine's speaker models; may throw.
        std::function<void(const std::optional<std::string>& languageHint,
                           OrvoUI::Model::SpeakerEngine, std::stop_token)>
            load;
        // Frees everything the loader loaded.
        std::function<void()> unload;
        // Prepares the front end of a choice; never throws.
        std::function<void(const OrvoUI::Model::CaptureFrontEnd&, std::stop_token)> loadFrontEnd;

        // The production loader over the options (download allowance,
        // language, diarizer mode, environment): the recognizer into the
        // shared one, the speaker models and the front end (on the speech
        // engine) into the cache. `executable` is where the running program
        // lies, for the kernel-library check.
        static Loader system(const SystemCaptureOptions& options,
                             std::shared_ptr<SharedASR> recognizer,
                             std::shared_ptr<SpeechModelCache> cache,
                             std::shared_ptr<OrvoEngine::SpeechEngine> engine,
                             std::optional<std::filesystem::path> executable);
    };

    enum class Topic { state, keepLoaded, isInUse, frontEnd };
    Q_ENUM(Topic)

    // Seconds between two looks at memory pressure.
    static constexpr double pressurePollSeconds = 2;
    // Looks after an alarm the figures did not bear out: the alarm's window
    // of ten seconds.
    static constexpr int alarmLooks = 5;

    SpeechModelWarmup(OrvoRuntime::MainExecutor& executor, Loader loader,
                      QObject* parent = nullptr);
    // Stops the running load and the pressure watch; loader work already
    // started runs to its end.
    ~SpeechModelWarmup() override;

    OrvoUI::Model::SpeechModelState state() const { return state_; }
    bool keepLoaded() const { return keepLoaded_; }
    void setKeepLoaded(bool keep);
    bool isInUse() const { return isInUse_; }
    const OrvoUI::Model::CaptureFrontEnd& frontEnd() const { return frontEnd_; }
    void setFrontEnd(const OrvoUI::Model::CaptureFrontEnd& frontEnd);
    // Whether what is loaded may not be what the next recording needs.
    bool stale() const { return stale_; }
    std::int64_t generation() const { return generation_; }

    void warm(const std::optional<std::string>& languageHint);
    // The user asks for the models: a failed or refused load is tried again.
    void ensureLoaded(const std::optional<std::string>& languageHint);
    // Model files were downloaded or deleted.
    void installedModelsChanged(const std::optional<std::string>& languageHint);
    // A recording starts using the models, or one has ended (once for each
    // beginUse).
    void beginUse();
    void endUse(const std::optional<std::string>& languageHint);
    void unload();

    // Sets up the kernel's alarm for critical pressure, calling `fired` on
    // any thread; none where the kernel has none.
    using PressureTrigger =
        std::function<std::unique_ptr<MemoryPressureTrigger>(std::function<void()> fired)>;

    // Critical pressure frees idle models once each time it begins. Pressure
    // that begins while they load frees nothing: a load runs to its end
    // whatever is asked of it, loading stalls memory by itself, and a
    // recording that waits for the load would only make it again.
    // The watch works only while models load or are loaded; with nothing
    // loaded it costs no processor time and no wake-up. The kernel's alarm
    // (by default on the pressure file) is set for that time and tells when
    // pressure may begin; the figures, which decide, are then looked at
    // once, and every two seconds for the alarm's window when they do not
    // bear it out (some kernels ring every window whatever the stall) or
    // while pressure lasts (to see it end). Without an alarm they are looked
    // at every two seconds.
    void watchMemoryPressure(MemoryPressurePaths paths = {}, PressureTrigger trigger = {});
    // Whether the figures are being looked at every two seconds.
    bool pollingPressure() const { return pressurePoll_.has_value(); }
    // Whether the kernel's alarm is set.
    bool pressureAlarmSet() const { return trigger_ && !trigger_->ended(); }

  signals:
    void changed(OrvoCapture::SpeechModelWarmup::Topic topic);

  private:
    struct Chain;

    static QCoro::Task<void> runLoad(OrvoRuntime::MainExecutor& executor,
                                     QPointer<SpeechModelWarmup> self, std::shared_ptr<Chain> chain,
                                     Loader loader, OrvoUI::Model::CaptureFrontEnd frontEnd,
                                     std::optional<std::string> hint,
                                     OrvoUI::Model::SpeakerEngine engine, std::int64_t generation,
                                     std::stop_token stop);
    static QCoro::Task<void> runUnload(OrvoRuntime::MainExecutor& executor,
                                       std::shared_ptr<Chain> chain, Loader loader);
    static QCoro::Task<void> runFrontEnd(OrvoRuntime::MainExecutor& executor, Loader loader,
                                         OrvoUI::Model::CaptureFrontEnd frontEnd,
                                         std::stop_token stop);
    static QCoro::Task<void> watchPressure(OrvoRuntime::MainExecutor& executor,
                                           QPointer<SpeechModelWarmup> self, std::stop_token stop);

    // `engineFailure`: the speech engine itself could not be loaded, in
    // words for the user.
    void loaded(std::int64_t generation, const std::optional<std::string>& errorType,
                const std::optional<std::string>& engineFailure, double seconds);
    void memoryPressure();
    void pressureSeen(bool critical);
    void pressureAlarm();
    void pressureLook();
    // Starts or stops the two-second look to match what is loaded.
    void followPressure();
    void cancelJob();
    void setState(OrvoUI::Model::SpeechModelState state);
    void setInUse(bool inUse);

    OrvoRuntime::MainExecutor& executor_;
    Loader loader_;
    OrvoUI::Model::SpeechModelState state_ = OrvoUI::Model::SpeechModelState::notLoaded();
    bool keepLoaded_ = true;
    bool isInUse_ = false;
    OrvoUI::Model::CaptureFrontEnd frontEnd_ = OrvoUI::Model::CaptureFrontEnd::standard();
    std::optional<std::stop_source> job_;
    std::int64_t generation_ = 0;
    std::optional<std::string> languageHint_;
    bool stale_ = true;
    // Set once the watch is asked for.
    std::optional<MemoryPressurePaths> pressurePaths_;
    PressureTrigger setTrigger_;
    std::optional<std::stop_source> pressurePoll_;
    bool pressureCritical_ = false;
    int alarmLooksLeft_ = 0;
    bool alarmTried_ = false;
    std::unique_ptr<MemoryPressureTrigger> trigger_;
    std::shared_ptr<Chain> chain_;
};

}  // namespace OrvoCapture
