/*
 * Builds what a scene is drawn from: a QML engine with a manually driven executor, sample
 * services, and a model on top of them. A scene made by window() stores a recipe, and running it
 * creates a SnapshotView, fills it through serve and returns it. The renderer then calls
 * createRoot to get the item to draw. Everything the QML reads is held by the view, so the view
 * must outlive the root. Time comes from a fixed clock and from the executor, which moves only
 * when it is told to.
 */
#include "OrvoUI/Snapshot/SnapshotScene.h"

#include "OrvoBackend/Adapters/TranscriptPayload.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Window/MainWindow.h"
#include "OrvoUI/DesignSystem/ViewExecutor.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/SampleData/SampleAccountService.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"
#include "OrvoUI/Model/SampleData/SampleAskService.h"
#include "OrvoUI/Model/SampleData/SampleDataGlossary.h"
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"
#include "OrvoUI/Model/SampleData/SampleLiveSession.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"

#include "Error/Error.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <utility>

using OrvoUI::Model::Staging;

namespace OrvoUI::Snapshot {

// Kept on the heap behind parts_, so the engine and executor keep their addresses when a
// SnapshotView is moved. That matters because the two are attached to each other here, and the
// services are built on the same executor.
struct SnapshotView::Parts {
    // Destroyed in reverse: the held objects go before the engine, the
    // engine before the executor its views wait on.
    OrvoRuntime::ManualMainExecutor executor{
        OrvoRuntime::ManualMainExecutor::BackgroundMode::immediate};
    QQmlEngine engine;
    // A shared_ptr<void> remembers the deleter of the type it was made from, so unrelated types
    // can be kept alive in one list.
    std::vector<std::shared_ptr<void>> held;
    QUrl root;
    // Chooses how createRoot works: when unset, `root` is the address to load; when set, this is
    // the source text and `root` is only its base.
    std::optional<QByteArray> qml;

    Parts() {
        App::importOrvoModules(engine);
        DesignSystem::attachViewExecutor(engine, executor);
    }
    // A vector does not promise the order in which it destroys its elements, so they are popped
    // from the back. Each object goes before those held earlier, which it may still be using.
    ~Parts() {
        while (!held.empty()) held.pop_back();
    }
};

SnapshotView::SnapshotView(QUrl root) : parts_(std::make_unique<Parts>()) {
    parts_->root = std::move(root);
}

// Relative imports and file names in the inline QML are resolved against `base`.
SnapshotView::SnapshotView(QByteArray qml, QUrl base) : parts_(std::make_unique<Parts>()) {
    parts_->root = std::move(base);
    parts_->qml = std::move(qml);
}

// Defaulted here and not where the class is declared, because destroying or moving the parts needs
// the complete Parts type, which only this file has.
SnapshotView::~SnapshotView() = default;
// A moved-from view has no parts left: it may be destroyed or assigned to, but its other methods
// would dereference null.
SnapshotView::SnapshotView(SnapshotView&&) noexcept = default;
SnapshotView& SnapshotView::operator=(SnapshotView&&) noexcept = default;

QQmlEngine& SnapshotView::engine() const {
    return parts_->engine;
}

OrvoRuntime::ManualMainExecutor& SnapshotView::executor() const {
    return parts_->executor;
}

// The order of calls matters: hold an object after the ones it depends on, because the newest is
// released first.
void SnapshotView::hold(std::shared_ptr<void> object) {
    parts_->held.push_back(std::move(object));
}

// Compiles the QML, instantiates it and hands the item to the caller, who must destroy it before
// the view, since the engine it runs in belongs to the view. Throws when the QML does not compile,
// cannot be created or has a root that is not a QQuickItem.
std::unique_ptr<QQuickItem> SnapshotView::createRoot() const {
    QQmlComponent component(&parts_->engine);
    if (parts_->qml) {
        component.setData(*parts_->qml, parts_->root);
    } else {
        // Synchronous loading is a preference. A network address can still be loading afterwards,
        // and as that gives neither an object nor an error, it gets a message of its own below.
        component.loadUrl(parts_->root, QQmlComponent::PreferSynchronous);
    }
    std::unique_ptr<QObject> object(component.isReady() ? component.create() : nullptr);
    // Ownership passes on only once the cast has succeeded; a root of another type stays in
    // `object` and is freed when the exception leaves.
    if (auto* item = qobject_cast<QQuickItem*>(object.get())) {
        object.release();
        return std::unique_ptr<QQuickItem>(item);
    }
    std::string errors;
    // Read after create(), so errors met while instantiating are listed along with those from
    // compiling.
    for (const QQmlError& error : component.errors())
        errors += "\n" + error.toString().toStdString();
    if (object) errors += "\nthe root is not an item";
    if (errors.empty()) errors = "\nthe component is still loading";
    const std::string where = parts_->root.toString().toStdString();
    throw platform::Error("snapshot root " + where + " could not be created:" + errors,
                          "The snapshot view " + where + " could not be created.");
}

// Makes all sample services on one executor and one clock, then the model over them. The executor
// is taken by reference and has to outlive the result, which serve ensures by holding the services
// in the view that owns it.
SnapshotServices SnapshotServices::make(OrvoRuntime::ManualMainExecutor& executor,
                                        Model::Screen screen, bool recording,
                                        Model::AccountState account, Model::AppUpdateStatus update,
                                        std::int64_t partialWords) {
    using namespace Model;
    // Answers the same instant on each call, so dates and ages shown in an image do not depend on
    // the day it is drawn.
    const auto now = [] { return wallClock; };
    SnapshotServices services;
    // 782 elapsed seconds is 13 minutes and 2 seconds. The session is set not to animate, so that
    // the image does not hang on when it is grabbed.
    services.live = std::make_shared<SampleLiveSession>(
        executor,
        SampleLiveSession::Setup{.state = recording ? LiveState::recording : LiveState::idle,
                                 .elapsedSeconds = 782,
                                 .partialWords = partialWords,
                                 .animated = false});
    services.account = std::make_shared<SampleAccountService>(
        executor, SampleAccountService::Setup{.state = std::move(account),
                                              .lastError = std::nullopt,
                                              .signInLatency = 0,
                                              .now = now});
    // For comparison with the latency of 0.4 below, settling a drawing advances the executor by
    // only 0.09 seconds in all.
    services.updater = std::make_shared<SampleAppUpdater>(
        executor, SampleAppUpdater::Setup{.currentVersion = "0.1.0",
                                          .currentBuild = 1,
                                          .channel = UpdateChannel::dev,
                                          .status = std::move(update),
                                          .lastChecked = std::nullopt,
                                          .result = AppUpdateStatus::upToDate(),
                                          .installBlockedReason = std::nullopt,
                                          .latency = 0.4,
                                          .now = now});
    services.store = std::make_shared<SampleMeetingStore>(
        executor,
        SampleMeetingStore::Setup{
            .personFallback = {}, .latency = 0, .wallClock = now, .calendar = calendar()});
    services.ask = std::make_shared<SampleAskService>(executor, 0);
    services.device = std::make_shared<SampleDeviceStatus>(true, MicrophonePermission::granted);
    // Comes after the services because it takes every one of them, and before the presets below,
    // which are staged on the finished model.
    services.model = AppModel::make(
        std::move(screen), services.store, services.live, services.ask, services.account,
        services.updater, services.device,
        AppModelEnvironment{.executor = executor,
                            .wallClock = now,
                            .calendar = calendar(),
                            .physicalMemory = physicalMemory,
                            .makeComposition = {},
                            .redactor = &OrvoBackend::Adapters::TranscriptPayload::redact});
    // The sample mode's presets: a search under way, and the sample
    // meeting's player part-way in, at one of its lines.
    Staging::set(navigationOf(*services.model).searchQuery, std::string(SampleData::searchQuery));
    Staging::set(playbackOf(*services.model).playPosition, AppModelPlayback::samplePlayPosition);
    Staging::set(playbackOf(*services.model).playingLineID,
                 std::string(AppModelPlayback::samplePlayingLineID));
    return services;
}

SnapshotScene SnapshotScene::window(std::string name, Model::Screen screen, bool recording,
                                    Model::AccountState account, Model::AppUpdateStatus update,
                                    QUrl root, Configure configure) {
    SnapshotScene scene;
    scene.name = std::move(name);
    // The arguments are captured by value, so the scene can be stored and run long after this
    // call. The captures are const inside the lambda and are passed on without being moved from,
    // so each run, light or dark, starts from the same values.
    scene.make = [screen = std::move(screen), recording, account = std::move(account),
                  update = std::move(update), root = std::move(root),
                  configure = std::move(configure)] {
        SnapshotView view(root);
        serve(view, screen, recording, account, update, 2, configure);
        return view;
    };
    return scene;
}

// Order matters here: the services and model come first, then the scene's own changes, then the
// bridge the QML reads. It has to run before createRoot, so that the bridge is installed by the
// time the root's bindings look for it.
void SnapshotScene::serve(SnapshotView& view, const Model::Screen& screen, bool recording,
                          const Model::AccountState& account, const Model::AppUpdateStatus& update,
                          std::int64_t partialWords, const Configure& configure) {
    auto services = std::make_shared<SnapshotServices>(
        SnapshotServices::make(view.executor(), screen, recording, account, update, partialWords));
    // Runs before the bridge is made, so the bridge starts from a model that already has the
    // scene's changes. An empty `configure` leaves the presets as they are.
    if (configure) configure(*services->model, *services->live);
    // Passed as a copy of the pointer, because the model is still needed for the bridge below.
    view.hold(services);
    // Held after the services, so it goes before the model it reads.
    auto bridge = std::make_shared<App::AppBridge>(services->model);
    App::AppBridge::install(view.engine(), *bridge);
    view.hold(std::move(bridge));
}

}  // namespace OrvoUI::Snapshot
