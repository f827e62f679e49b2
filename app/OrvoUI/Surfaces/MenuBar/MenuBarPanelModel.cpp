/*
 * Turns the application model into one comparable `MenuBarContent` value and publishes it to the
 * tray panel. Model topics listed in `topics` lead to `refresh`, which rebuilds the whole value
 * and emits `changed` only if it differs from the last one shown. The getters read that stored
 * value, never the model. Operations go the other way: they take the held model, call the area
 * concerned and then dismiss the panel.
 */
#include "OrvoUI/Surfaces/MenuBar/MenuBarPanelModel.h"

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Surfaces/SurfaceWindows.h"

namespace OrvoUI::Surfaces {

namespace {

using Model::AppModel;
using Kind = Model::SpeechModelState::Kind;

}  // namespace

// The microphone decides first, so "System only" is also the answer when both sources are off.
std::string captureSourceName(const Model::CaptureSources& sources) {
    if (!sources.microphone) return "System only";
    return sources.systemAudio ? "Mic + System" : "Mic only";
}

std::string readinessText(const AppModel& model) {
    const auto status = deviceOf(model).speechModels();
    if (!status) return "Checking\u2026";
    // The sample store is answered before the missing models are looked at, so it reads as ready
    // even on a device without them.
    if (storeOf(model).isSampleStore()) return "Ready \u00b7 " + status->name;
    if (!status->missing.empty()) return "Speech model missing";
    const Model::SpeechModelState speech = liveOf(model).speechModels();
    switch (speech.kind) {
        case Kind::unavailable:
            return speech.message;
        case Kind::notLoaded:
            return "Ready \u00b7 models load at start";
        case Kind::preparing:
            return "Loading speech models\u2026";
        case Kind::ready:
            return "Ready";
    }
    // Reached only if `kind` matches none of the cases above; the readiness text is then empty.
    return {};
}

MenuBarContent menuBarContent(const AppModel& model) {
    MenuBarContent content;
    const Model::LiveSession& live = liveOf(model);
    content.state = live.state();
    content.clock = Model::formatClock(live.elapsedSeconds());
    content.title = live.title();
    const Model::InputLevels levels = live.levels();
    content.levelMe = levels.me;
    content.levelOthers = levels.others;
    content.readiness = readinessText(model);
    content.sample = storeOf(model).isSampleStore();
    content.source = "Source: " + captureSourceName(settingsOf(model).captureSources());
    // `library` stays in a local because `meetings` refers into what it points to.
    const auto library = libraryOf(model).sharedLibraryMeetings();
    const auto& meetings = *library;
    // Takes the rows in the library's own order; a library of two meetings gives two rows, an
    // empty one none.
    for (std::size_t i = 0; i < meetings.size() && i < 3; ++i)
        content.recent.push_back({meetings[i].id, meetings[i].title, meetings[i].duration});
    content.overlayShown = navigationOf(model).overlay.get().has_value();
    content.aiOn = aiAccessOf(model).aiEnabled(aiAccessOf(model).currentAITarget());
    return content;
}

// With no model yet, this first refresh fills in the defaults, so the clock has its zero text from
// the start.
MenuBarPanelModel::MenuBarPanelModel(QObject* parent) : App::Presenter(parent) {
    refresh();
}

MenuBarPanelModel::MenuBarPanelModel(const std::shared_ptr<AppModel>& model, QObject* parent)
    : App::Presenter(parent) {
    follow(model);
}

// The live session and the device status are narrowed to the topics that feed `MenuBarContent`; a
// new field drawn from another of their topics needs that topic added here, or the panel goes
// stale.
App::Presenter::TopicTable MenuBarPanelModel::topics() {
    using L = Model::LiveSession::Topic;
    return {
        // The AI target and its flags, the overlay, the library's workspace
        // and the capture sources all come as model topics.
        onAny<AppModel>(&MenuBarPanelModel::refresh),
        on({L::state, L::elapsed, L::title, L::levels, L::speechModels, L::aiEnabled, L::sources},
           &MenuBarPanelModel::refresh),
        onAny<Model::MeetingStore>(&MenuBarPanelModel::refresh),
        on({Model::DeviceStatus::Topic::speechModels}, &MenuBarPanelModel::refresh),
    };
}

void MenuBarPanelModel::following(const std::shared_ptr<AppModel>&) {
    // Makes the next refresh emit even if the new model's content equals what was shown before.
    shown_ = false;
    refresh();
}

void MenuBarPanelModel::refresh() {
    const auto model = held();
    MenuBarContent next = model ? menuBarContent(*model) : MenuBarContent{};
    // The default `clock` is an empty string, so the zero time is formatted here.
    if (!model) next.clock = Model::formatClock(0);
    // Every field takes part in the comparison. A clock going from 00:00:05 to 00:00:06 emits; a
    // new title on the library's fourth meeting doesn't, as only three rows are kept.
    if (shown_ && next == content_) return;
    shown_ = true;
    // Stored before the signal, because bindings read the getters again while `changed` is being
    // emitted.
    content_ = std::move(next);
    emit changed();
}

QList<RecentMeetingFace> MenuBarPanelModel::recent() const {
    QList<RecentMeetingFace> rows;
    for (const auto& row : content_.recent) rows.append(RecentMeetingFace(row));
    return rows;
}

QString MenuBarPanelModel::overlayLabel() const {
    return content_.overlayShown ? QStringLiteral("Hide overlay") : QStringLiteral("Show overlay");
}

QString MenuBarPanelModel::aiLabel() const {
    return content_.aiOn ? QStringLiteral("AI on \u00b7 turn AI off")
                         : QStringLiteral("Review AI access");
}

QString MenuBarPanelModel::aiIcon() const {
    return QString::fromUtf8(
        std::string(Model::rawValue(content_.aiOn ? Model::Icon::cloud : Model::Icon::lock)));
}

// `dismiss` stands outside the check, so the panel closes even when the model is gone and nothing
// was started.
void MenuBarPanelModel::startRecording() {
    if (const auto model = held())
        recordingOf(*model).startRecording(OrvoAnalytics::AnalyticsEvent::RecordingTrigger::manual);
    dismiss();
}

void MenuBarPanelModel::togglePause() {
    if (const auto model = held()) recordingOf(*model).togglePause();
    dismiss();
}

void MenuBarPanelModel::stop() {
    if (const auto model = held()) recordingOf(*model).stopRecording();
    dismiss();
}

void MenuBarPanelModel::toggleOverlay() {
    if (const auto model = held()) navigationOf(*model).toggleOverlay();
    dismiss();
}

void MenuBarPanelModel::bringForward() {
    if (SurfaceWindows* windows = this->windows()) windows->bringMainWindowForward();
}

// A pointer given through `setWindows` wins; otherwise the lookup runs on each call. The result
// can be null, so callers test it. The pointer isn't owned here.
SurfaceWindows* MenuBarPanelModel::windows() const {
    return windows_ ? windows_ : surfaceWindows(this);
}

void MenuBarPanelModel::openOrvo() {
    if (held()) bringForward();
    dismiss();
}

// The first `held()` only tests that a model exists and doesn't keep it alive. It is asked again
// after the window has come forward, so the request goes to a model that still exists at that
// point.
void MenuBarPanelModel::changeAI() {
    if (held()) {
        bringForward();
        if (const auto model = held()) aiAccessOf(*model).requestAIChange(std::nullopt, "");
    }
    dismiss();
}

void MenuBarPanelModel::openSettings() {
    if (held()) {
        bringForward();
        if (const auto model = held()) navigationOf(*model).openSettings(std::nullopt);
    }
    dismiss();
}

// Needs no model: quitting works after the model is gone.
void MenuBarPanelModel::quit() {
    if (SurfaceWindows* windows = this->windows()) windows->quit();
    dismiss();
}

// The window comes forward first, then any sheet is closed, then the screen changes to the
// meeting's summary tab. The ID is passed on without checking that the meeting is still in the
// library.
void MenuBarPanelModel::openMeeting(const QString& meetingID) {
    if (held()) {
        bringForward();
        // A sheet belongs to the screen it was opened over, as for the
        // screen commands.
        if (const auto model = held()) {
            navigationOf(*model).closeSheet();
            navigationOf(*model).go(
                Model::Screen::detail(meetingID.toStdString(), Model::DetailTab::summary));
        }
    }
    dismiss();
}

void MenuBarPanelModel::dismiss() {
    if (SurfaceWindows* windows = this->windows()) windows->closeTrayPanel();
}

}  // namespace OrvoUI::Surfaces
