#include "OrvoUI/App/AppBridge.h"

#include "OrvoUI/App/Lists/MeetingsListModel.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace OrvoUI::App {

namespace {

// The engine property that holds the installed bridge.
constexpr const char* installedBridge = "orvoAppBridge";

}  // namespace

AppBridge::AppBridge(const std::shared_ptr<Model::AppModel>& model, QObject* parent)
    : QObject(parent),
      navigation_(model, this),
      layout_(model, this),
      toast_(model, this),
      recording_(model, this),
      ask_(model, this),
      library_(model, this),
      aiAccess_(model, this),
      context_(model, this),
      settings_(model, this),
      account_(model, this),
      gate_(model, this),
      translation_(model, this),
      speakers_(model, this),
      statusCard_(model, this) {
    if (!model) return;
    // Also while no list is shown, so the next one resolves its entries again.
    connect(&storeOf(*model), &Model::MeetingStore::changed, this,
            [entries = meetingEntries_](Model::MeetingStore::Topic topic) {
                using T = Model::MeetingStore::Topic;
                if (topic == T::folders || topic == T::people) entries->lookupsChanged();
            });
    connectChanged(*model, this, [this](Model::AppModelTopic topic) {
        for (BridgeArea* area : areas()) area->announce(topic);
    });
    // By now the model can no longer be locked, so every read gives its default.
    connect(model.get(), &QObject::destroyed, this, [this] {
        for (BridgeArea* area : areas()) area->announceAll();
    });
}

AppBridge::~AppBridge() {
    // A screen that still shows the list (a window that outlives the
    // bridge) keeps it until it lets it go.
    if (meetingsList_ && meetingsList_->held()) meetingsList_.release()->outliveOwner();
}

MeetingsList* AppBridge::meetingsList() {
    if (!meetingsList_) {
        meetingsList_ = std::make_unique<MeetingsList>();
        QJSEngine::setObjectOwnership(meetingsList_.get(), QJSEngine::CppOwnership);
        meetingsList_->keepAcrossScreens();
        meetingsList_->setBridge(this);
    }
    return meetingsList_.get();
}

void AppBridge::setLaunching(bool launching) {
    if (launching_ == launching) return;
    launching_ = launching;
    emit launchingChanged();
}

void AppBridge::install(QQmlEngine& engine, AppBridge& bridge) {
    QJSEngine::setObjectOwnership(&bridge, QJSEngine::CppOwnership);
    engine.setProperty(installedBridge, QVariant::fromValue(static_cast<QObject*>(&bridge)));
}

AppBridge* AppBridge::create(QQmlEngine* engine, QJSEngine*) {
    if (auto* bridge =
            qobject_cast<AppBridge*>(engine->property(installedBridge).value<QObject*>()))
        return bridge;
    // The engine owns this one.
    return new AppBridge(nullptr);
}

std::vector<BridgeArea*> AppBridge::areas() {
    return {&navigation_, &layout_,      &toast_,    &recording_, &ask_,
            &library_,    &aiAccess_,    &context_,  &settings_,  &account_,
            &gate_,       &translation_, &speakers_, &statusCard_};
}

}  // namespace OrvoUI::App
