#pragma once
// The composition root's long-running main-thread tasks: the launch's
// account start, the region refresh, the watch that marks the speech setup
// done once the models are ready, the speech model install on sign-in and
// the user's downloads of the speech and translation models, each guarded
// by its box, and the speech model preload. Every task reaches the model
// through the model box and ends once the model is gone; the two watches end
// when the root's stop token fires.

#include "Orvo/ModelRef.h"

#include "OrvoAnalytics/AnalyticsSink.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/ModelSetup.h"
#include "OrvoUI/Model/SpeechModelSources.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <coroutine>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace OrvoBackend::Adapters {
class BackendServices;
}
namespace OrvoCapture {
class CaptureLiveSession;
}

namespace Orvo {

namespace detail {

struct ChangeState {
    OrvoRuntime::MainExecutor* executor = nullptr;
    std::coroutine_handle<> handle;
    bool done = false;
    bool changed = false;
    QMetaObject::Connection onChange;
    QMetaObject::Connection onDestroyed;
    // Main thread only; the first ending wins and resumes from the queue.
    void finish(bool topicChanged);
};

class ChangeAwaiter {
  public:
    using Connect = std::function<void(const std::shared_ptr<ChangeState>&)>;
    ChangeAwaiter(OrvoRuntime::MainExecutor& executor, Connect connect, std::stop_token stop);

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    bool await_resume() const { return state_->changed; }

  private:
    Connect connect_;
    std::stop_token stop_;
    std::shared_ptr<ChangeState> state_ = std::make_shared<ChangeState>();
    std::unique_ptr<std::stop_callback<std::function<void()>>> onStop_;
};

}  // namespace detail

// co_await nextChange(executor, source, topic, stop): one watch of the
// source's `changed(Topic)`, resumed on the main thread by the first change
// of `topic` (true), or once `stop` fires or the source is destroyed
// (false). Armed again by awaiting again.
template <class Source>
detail::ChangeAwaiter nextChange(OrvoRuntime::MainExecutor& executor, Source& source,
                                 typename Source::Topic topic, std::stop_token stop) {
    return detail::ChangeAwaiter(
        executor,
        [&source, topic](const std::shared_ptr<detail::ChangeState>& state) {
            std::weak_ptr<detail::ChangeState> weak = state;
            state->onChange = QObject::connect(
                &source, &Source::changed, &source, [weak, topic](typename Source::Topic changed) {
                    if (const auto s = weak.lock(); s && changed == topic) s->finish(true);
                });
            state->onDestroyed = QObject::connect(&source, &QObject::destroyed, [weak] {
                if (const auto s = weak.lock()) s->finish(false);
            });
        },
        std::move(stop));
}

// One speech model install at a time: the user's download and the install
// on sign-in wait for each other. The root holds one for its process.
// Main thread only.
class InstallGate final : public QObject {
    Q_OBJECT

  public:
    enum class Topic { busy };

    bool busy() const { return busy_; }
    // Waits until the gate is free and takes it; false when stopped first.
    QCoro::Task<bool> acquire(OrvoRuntime::MainExecutor& executor, std::stop_token stop);
    void release();

  signals:
    void changed(Orvo::InstallGate::Topic topic);

  private:
    bool busy_ = false;
};

// Brings one model bundle up to date, reporting its progress from any
// thread: true installed, false failed, none nothing to do.
using EnsureBundle = std::function<QCoro::Task<std::optional<bool>>(
    std::function<void(const OrvoUI::Model::ModelSetup&)> progress, std::stop_token)>;

// At most one download the user started, of one kind; pressing again while
// it runs, even while a cancelled one ends, does nothing. Main thread only.
struct DownloadBox {
    bool running = false;
    std::stop_source stop;
};

struct InstallSetup {
    OrvoRuntime::MainExecutor* executor = nullptr;
    std::shared_ptr<ModelRef> modelRef;
    EnsureBundle ensureSpeech;
    EnsureBundle ensureTranslation;
    std::shared_ptr<OrvoAnalytics::AnalyticsSink> analytics;
    // A new translation configuration after an install.
    std::function<void(OrvoUI::Model::AppModel&)> reconfigureTranslation;
    // Whether the translation model's files are all in place.
    std::function<bool()> translationInstalled;
    // None: installs are not kept apart.
    std::shared_ptr<InstallGate> gate;
};

inline constexpr std::string_view speechDownloadFailed =
    "Orvo couldn\u2019t download what it needs. Check your connection, then try again.";
inline constexpr std::string_view translationDownloadFailed =
    "Couldn\u2019t download the translation model. Try again.";
inline constexpr std::string_view translationNeedsSignIn =
    "Couldn\u2019t download the translation model. Check sign-in and the connection.";

// The setup's failure line: the first failed model's own cause where the
// download named one ("Couldn’t download … : wrong hash: …."), else
// speechDownloadFailed.
std::string speechFailureText(const OrvoUI::Model::SpeechModelSources& sources);

// One install of the speech bundle, its progress and outcome shown in the
// model's setup, translation configured again after it; a cancelled one
// leaves the setup idle and translation as it was.
QCoro::Task<void> installModels(InstallSetup setup, std::stop_token stop);

// Marks the speech setup done whenever the device finds the models ready.
QCoro::Task<void> readinessWatch(OrvoRuntime::MainExecutor& executor,
                                 std::shared_ptr<ModelRef> modelRef, std::stop_token stop);

// Installs the speech models when signed in with the setup not done, and
// again on each later sign-in until it is.
QCoro::Task<void> modelInstallTask(InstallSetup setup, std::stop_token stop);

// The model's speech download, retry and cancel hooks over one box.
void installSpeechDownloadHooks(OrvoUI::Model::AppModel& model, InstallSetup setup);
// The model's translation download and cancel hooks over one box.
void installTranslationDownloadHooks(OrvoUI::Model::AppModel& model, InstallSetup setup);

// The translation install task's view of the installer's reports; none
// changes nothing.
std::optional<OrvoUI::Model::TranslationEngineState> translationProgress(
    const OrvoUI::Model::ModelSetup& report);

// The end-to-end run's account, read once.
struct EndToEndCredentials {
    std::string username;
    std::string password;
};
// Takes both variables out of `environment` and out of the process's own,
// so that no child process inherits them; none unless both are there and
// neither is empty.
std::optional<EndToEndCredentials> takeEndToEndCredentials(
    std::map<std::string, std::string>& environment);

// Starts the account, then signs in with the credentials when there are.
QCoro::Task<void> launchTask(std::shared_ptr<OrvoBackend::Adapters::BackendServices> backend,
                             std::optional<EndToEndCredentials> credentials);

// Warms the capture session's speech models up after `delay` seconds, also
// when the wait is cut short; nothing once the session is gone.
QCoro::Task<void> preloadTask(OrvoRuntime::MainExecutor& executor,
                              std::weak_ptr<OrvoCapture::CaptureLiveSession> session, double delay,
                              std::stop_token stop);

}  // namespace Orvo
