#pragma once
// How QML reaches the application: the `AppBridge` singleton, with one
// object per area of the application model (navigation, layout, toast,
// recording, ask, library, AI access, context, settings, account, gate,
// translation, speakers, the sidebar's status card). QML reads from it
// only what is application-wide; a view with state of its own makes its
// presenter and hands it the bridge, from which the presenter reaches the
// model and the areas that keep lists for every view of a kind. Neither
// ever reaches a service. The recording, ask, library, AI access, context,
// settings, translation and speakers areas and the meetings screens' list
// are for presenters only.
//
// The composition root makes the bridge with the model and installs it on
// the engine before the engine loads QML that uses it; an engine without
// one gets a bridge without a model, whose reads give defaults. The bridge
// relays each topic the model announces to every area, and each area emits
// the signals its table names. It holds the model weakly and stays usable
// after the model is gone: every property then reads its default, once
// announced. Main thread only.

#include "OrvoUI/App/Areas/AIAccessArea.h"
#include "OrvoUI/App/Areas/AccountArea.h"
#include "OrvoUI/App/Areas/AskArea.h"
#include "OrvoUI/App/Areas/ContextArea.h"
#include "OrvoUI/App/Areas/GateArea.h"
#include "OrvoUI/App/Areas/LayoutArea.h"
#include "OrvoUI/App/Areas/LibraryArea.h"
#include "OrvoUI/App/Areas/NavigationArea.h"
#include "OrvoUI/App/Areas/RecordingArea.h"
#include "OrvoUI/App/Areas/SettingsArea.h"
#include "OrvoUI/App/Areas/SpeakersArea.h"
#include "OrvoUI/App/Areas/StatusCardModel.h"
#include "OrvoUI/App/Areas/ToastArea.h"
#include "OrvoUI/App/Areas/TranslationArea.h"
#include "OrvoUI/App/Lists/MeetingEntryCache.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <memory>
#include <vector>

class QJSEngine;
class QQmlEngine;

namespace OrvoUI::App {

class MeetingsList;

class AppBridge : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(OrvoUI::App::NavigationArea* navigation READ navigation CONSTANT)
    Q_PROPERTY(OrvoUI::App::LayoutArea* layout READ layout CONSTANT)
    Q_PROPERTY(OrvoUI::App::ToastArea* toast READ toast CONSTANT)
    Q_PROPERTY(OrvoUI::App::AccountArea* account READ account CONSTANT)
    Q_PROPERTY(OrvoUI::App::GateArea* gate READ gate CONSTANT)
    Q_PROPERTY(OrvoUI::App::StatusCardModel* statusCard READ statusCard CONSTANT)
    // From the launch until the main window's first frame is on the screen:
    // a view leaves what that frame does not show until it turns false.
    // False unless the composition root sets it.
    Q_PROPERTY(bool launching READ launching NOTIFY launchingChanged)

  public:
    // A null model gives a bridge whose reads give defaults.
    explicit AppBridge(const std::shared_ptr<Model::AppModel>& model, QObject* parent = nullptr);
    ~AppBridge() override;

    // The bridge `engine` gives QML from now on; it stays the caller's and
    // must outlive the engine's use of it.
    static void install(QQmlEngine& engine, AppBridge& bridge);
    static AppBridge* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    NavigationArea* navigation() { return &navigation_; }
    LayoutArea* layout() { return &layout_; }
    ToastArea* toast() { return &toast_; }
    RecordingArea* recording() { return &recording_; }
    AskArea* ask() { return &ask_; }
    LibraryArea* library() { return &library_; }
    AIAccessArea* aiAccess() { return &aiAccess_; }
    ContextArea* context() { return &context_; }
    SettingsArea* settings() { return &settings_; }
    AccountArea* account() { return &account_; }
    GateArea* gate() { return &gate_; }
    TranslationArea* translation() { return &translation_; }
    SpeakersArea* speakers() { return &speakers_; }
    StatusCardModel* statusCard() { return &statusCard_; }
    // The meetings screens' one list, kept between their visits: made when
    // first asked for, over this bridge.
    MeetingsList* meetingsList();

    bool launching() const { return launching_; }
    void setLaunching(bool launching);

    std::vector<BridgeArea*> areas();
    // The meetings lists' entries, kept for the model's life rather than
    // each list's, so showing the meetings again resolves none anew.
    std::shared_ptr<MeetingEntryCache> meetingEntries() const { return meetingEntries_; }

  signals:
    void launchingChanged();

  private:
    NavigationArea navigation_;
    LayoutArea layout_;
    ToastArea toast_;
    RecordingArea recording_;
    AskArea ask_;
    LibraryArea library_;
    AIAccessArea aiAccess_;
    ContextArea context_;
    SettingsArea settings_;
    AccountArea account_;
    GateArea gate_;
    TranslationArea translation_;
    SpeakersArea speakers_;
    StatusCardModel statusCard_;
    std::shared_ptr<MeetingEntryCache> meetingEntries_ = std::make_shared<MeetingEntryCache>();
    bool launching_ = false;
    // Last, so it goes before the areas and the entries it reads.
    std::unique_ptr<MeetingsList> meetingsList_;
};

}  // namespace OrvoUI::App
