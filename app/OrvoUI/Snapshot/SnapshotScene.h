#pragma once
// What the snapshot renderer draws. A scene is a name, an optional fixed
// size and a `make` function that builds a fresh view for every image; a
// view is a QML root not yet created, the engine it will be created in, the
// executor its services wait on and whatever it shows (services, model,
// bridge). Nothing of one image is shared with the next: each view brings
// its own engine and executor and drops everything when it goes.
//
// Main thread only. The executor is a manual one, so no scene ever waits on
// the wall clock: the renderer moves its time in fixed steps.

#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/AccountRecords.h"
#include "OrvoUI/Model/Services/AppUpdater.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <QByteArray>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QQmlEngine;
class QQuickItem;

namespace OrvoUI::Model {
class AppModel;
class SampleAccountService;
class SampleAppUpdater;
class SampleAskService;
class SampleDeviceStatus;
class SampleLiveSession;
class SampleMeetingStore;
}  // namespace OrvoUI::Model

namespace OrvoUI::Snapshot {

class SnapshotView {
  public:
    // The root is the component in the file at `root`, or the QML text
    // `qml` read as if it were the file at `base`.
    explicit SnapshotView(QUrl root);
    SnapshotView(QByteArray qml, QUrl base);
    // The root first, then what the view holds (the latest first), then the
    // engine, then the executor.
    ~SnapshotView();
    SnapshotView(SnapshotView&&) noexcept;
    SnapshotView& operator=(SnapshotView&&) noexcept;

    QQmlEngine& engine() const;
    OrvoRuntime::ManualMainExecutor& executor() const;

    // Keeps `object` as long as the view, until after its root is gone.
    void hold(std::shared_ptr<void> object);

    // The root item, created in the engine as it is set up now; the caller
    // owns it and destroys it before the view. Throws platform::Error with
    // the QML errors when the root cannot be created or is not an item.
    std::unique_ptr<QQuickItem> createRoot() const;

  private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

// The sample services of one image, with the fixed clock and calendar every
// scene draws with, and the application model on them.
struct SnapshotServices {
    // 13 October 2026, 09:00 UTC.
    static constexpr double wallClock = 1'791'882'000;
    static Model::Calendar calendar() { return {"UTC", "en_GB"}; }
    // The machine the memory budget texts assume, not this one.
    static constexpr std::uint64_t physicalMemory = 16ull << 30;

    std::shared_ptr<Model::SampleLiveSession> live;
    std::shared_ptr<Model::SampleAccountService> account;
    std::shared_ptr<Model::SampleAppUpdater> updater;
    std::shared_ptr<Model::SampleMeetingStore> store;
    std::shared_ptr<Model::SampleAskService> ask;
    std::shared_ptr<Model::SampleDeviceStatus> device;
    std::shared_ptr<Model::AppModel> model;

    // Every service on `executor`, with zero latencies; the live session
    // records when `recording` holds and runs no ticker.
    static SnapshotServices make(OrvoRuntime::ManualMainExecutor& executor, Model::Screen screen,
                                 bool recording, Model::AccountState account,
                                 Model::AppUpdateStatus update, std::int64_t partialWords = 2);
};

struct SnapshotScene {
    using Make = std::function<SnapshotView()>;
    using Configure = std::function<void(Model::AppModel&, Model::SampleLiveSession&)>;

    std::string name;
    // Drawn once at this size, whatever classes were asked for; without it,
    // once per class at the class's sample size.
    std::optional<Model::LayoutSize> fixedSize;
    Make make;

    // A main-window scene: each view builds the service set and the model on
    // `screen`, lets `configure` set the scene's state, gives QML the model
    // through the bridge and has `root` as its root.
    static SnapshotScene window(std::string name, Model::Screen screen, bool recording,
                                Model::AccountState account, Model::AppUpdateStatus update,
                                QUrl root, Configure configure = {});

    // What `window` does for one view, for scenes that show more than the
    // main window: the service set on `screen` (the live session with
    // `partialWords`), the model, `configure`, the bridge in the engine.
    static void serve(SnapshotView& view, const Model::Screen& screen, bool recording,
                      const Model::AccountState& account, const Model::AppUpdateStatus& update,
                      std::int64_t partialWords, const Configure& configure);

    // The catalogue the screenshot mode draws, in render order; built anew
    // on each call.
    static std::vector<SnapshotScene> all();

    // Shows `lines` (none: the store's transcript of the sample meeting)
    // translated to English in `mode`, without translating anything: every
    // line not in English is done with its sample translation, but the one
    // at position 5, pending, and the one at position 8, failed.
    static void previewTranslations(Model::AppModel& model, Model::TranslationDisplayMode mode,
                                    const std::optional<std::vector<Model::TranscriptLine>>& lines);
};

}  // namespace OrvoUI::Snapshot
