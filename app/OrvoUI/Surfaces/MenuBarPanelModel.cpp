/*
 * Feeds the tray panel from the application model and carries its commands back. `follow` connects
 * to the model, its live session, its store and its device; their signals end in `refresh`, which
 * builds a fresh `MenuBarContent` and tells the QML only when it differs from the stored one. The
 * model can come from the constructor or from a bridge set later. Commands lock the model for the
 * length of the call, skip their work if it is gone, and close the panel in either case.
 */
#include "OrvoUI/Surfaces/MenuBarPanelModel.h"

#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Surfaces/SurfaceWindows.h"

#include <QVariantMap>

namespace OrvoUI::Surfaces {

namespace {

using Model::AppModel;
using Kind = Model::SpeechModelState::Kind;

}  // namespace

// `systemAudio` is looked at only with the microphone on: microphone on and system audio off gives
// "Mic only".
std::string captureSourceName(const Model::CaptureSources& sources) {
    if (!sources.microphone) return "System only";
    return sources.systemAudio ? "Mic + System" : "Mic only";
}

// The order of the checks matters: an unknown device status hides everything else, then the sample
// store, then missing models, and only then does the live session's loading state count.
std::string readinessText(const AppModel& model) {
    const auto status = model.device().speechModels();
    if (!status) return "Checking\u2026";
    if (model.store().isSampleStore()) return "Ready \u00b7 " + status->name;
    if (!status->missing.empty()) return "Speech model missing";
    const Model::SpeechModelState speech = model.live().speechModels();
    switch (speech.kind) {
        case Kind::unavailable:
            // The one case whose text comes from the session itself rather than from a fixed
            // string here.
            return speech.message;
        case Kind::notLoaded:
            return "Ready \u00b7 models load at start";
        case Kind::preparing:
            return "Loading speech models\u2026";
        case Kind::ready:
            return "Ready";
    }
    return {};
}

// Builds the value from scratch on each call and changes nothing in the model, so it can be tested
// without a panel.
MenuBarContent menuBarContent(const AppModel& model) {
    MenuBarContent content;
    const Model::LiveSession& live = model.live();
    content.state = live.state();
    content.clock = Model::formatClock(live.elapsedSeconds());
    content.title = live.title();
    const Model::InputLevels levels = live.levels();
    content.levelMe = levels.me;
    content.levelOthers = levels.others;
    content.readiness = readinessText(model);
    content.sample = model.store().isSampleStore();
    content.source = "Source: " + captureSourceName(model.captureSources());
    // Keep this local: `meetings` below is a reference into what it points to.
    const auto library = model.sharedLibraryMeetings();
    const auto& meetings = *library;
    for (std::size_t i = 0; i < meetings.size() && i < 3; ++i)
        content.recent.push_back({meetings[i].id, meetings[i].title, meetings[i].duration});
    // Only whether an overlay is set matters here; its mode doesn't reach the panel.
    content.overlayShown = model.overlay.get().has_value();
    content.aiOn = model.aiEnabled(model.currentAITarget());
    return content;
}

// Without a model the refresh stores the defaults and a zero clock, ready for the first binding.
MenuBarPanelModel::MenuBarPanelModel(QObject* parent) : QObject(parent) {
    refresh();
}

MenuBarPanelModel::MenuBarPanelModel(const std::shared_ptr<AppModel>& model, QObject* parent)
    : QObject(parent) {
    follow(model);
}

void MenuBarPanelModel::setBridge(App::AppBridge* bridge) {
    // A false result ends the call: the model isn't followed again and `bridgeChanged` isn't
    // emitted.
    if (!held_.setBridge(bridge)) return;
    // Followed before the signal, so whoever hears `bridgeChanged` already reads the content of
    // the new bridge's model.
    follow(held_.lentModel());
    emit bridgeChanged();
}

// A null model is allowed: nothing is connected, and the refresh at the end shows the defaults.
void MenuBarPanelModel::follow(const std::shared_ptr<AppModel>& model) {
    held_.reset(model);
    if (model) {
        // The AI target and its flags, the overlay, the library's workspace
        // and the capture sources all come as model topics.
        held_.add(
            connect(model.get(), &AppModel::changed, this, [this](AppModel::Topic) { refresh(); }));
        // With `this` as the context object, Qt drops the connection when the panel model is
        // destroyed, so the lambda can't run on a dead object. The same holds for the other
        // connections here.
        held_.add(connect(&model->live(), &Model::LiveSession::changed, this,
                          [this](Model::LiveSession::Topic topic) {
                              using T = Model::LiveSession::Topic;
                              // Topics outside this list don't touch the panel's content, so they
                              // skip the rebuild. A field fed by a further topic has to be added
                              // to the condition.
                              if (topic == T::state || topic == T::elapsed || topic == T::title ||
                                  topic == T::levels || topic == T::speechModels ||
                                  topic == T::aiEnabled || topic == T::sources)
                                  refresh();
                          }));
        held_.add(connect(&model->store(), &Model::MeetingStore::changed, this,
                          [this](Model::MeetingStore::Topic) { refresh(); }));
        held_.add(connect(&model->device(), &Model::DeviceStatus::changed, this,
                          [this](Model::DeviceStatus::Topic topic) {
                              if (topic == Model::DeviceStatus::Topic::speechModels) refresh();
                          }));
    }
    // A newly followed model is announced even when its content happens to equal the old one.
    shown_ = false;
    refresh();
}

void MenuBarPanelModel::refresh() {
    // The lock keeps the model alive until the content has been read from it.
    const auto model = held_.lock();
    MenuBarContent next = model ? menuBarContent(*model) : MenuBarContent{};
    if (!model) next.clock = Model::formatClock(0);
    // One signal serves all the content properties, so this test spares the QML from evaluating
    // every binding again when, say, a store change leaves the first three meetings as they were.
    if (shown_ && next == content_) return;
    shown_ = true;
    // Assigned before emitting, since the bindings call the getters from within the signal.
    content_ = std::move(next);
    emit changed();
}

// Each row becomes a map, and QML reads its fields by these keys as strings. Renaming a key breaks
// the rows without a compile error.
QVariantList MenuBarPanelModel::recent() const {
    QVariantList rows;
    for (const auto& row : content_.recent)
        rows.append(
            QVariantMap{{QStringLiteral("id"), QString::fromStdString(row.id)},
                        {QStringLiteral("title"), QString::fromStdString(row.title)},
                        {QStringLiteral("duration"), QString::fromStdString(row.duration)}});
    return rows;
}

QString MenuBarPanelModel::overlayLabel() const {
    return content_.overlayShown ? QStringLiteral("Hide overlay") : QStringLiteral("Show overlay");
}

QString MenuBarPanelModel::aiLabel() const {
    return content_.aiOn ? QStringLiteral("AI on \u00b7 turn AI off")
                         : QStringLiteral("Review AI access");
}

// The icon is passed to QML by its raw value as text: the cloud while AI is on for the current
// target, the lock otherwise.
QString MenuBarPanelModel::aiIcon() const {
    return QString::fromUtf8(
        std::string(Model::rawValue(content_.aiOn ? Model::Icon::cloud : Model::Icon::lock)));
}

void MenuBarPanelModel::startRecording() {
    if (const auto model = held_.lock())
        model->startRecording(OrvoAnalytics::AnalyticsEvent::RecordingTrigger::manual);
    dismiss();
}

void MenuBarPanelModel::togglePause() {
    if (const auto model = held_.lock()) model->togglePause();
    dismiss();
}

void MenuBarPanelModel::stop() {
    if (const auto model = held_.lock()) model->stopRecording();
    dismiss();
}

// Any mode counts as shown and is cleared; from hidden it always returns as `standard`. An overlay
// in another mode therefore comes back as `standard` after two toggles.
void MenuBarPanelModel::toggleOverlay() {
    if (const auto model = held_.lock()) {
        if (model->overlay.get()) {
            model->overlay.set(std::nullopt);
        } else {
            model->overlay.set(Model::OverlayMode::standard);
        }
    }
    dismiss();
}

void MenuBarPanelModel::bringForward() {
    if (SurfaceWindows* windows = this->windows()) windows->bringMainWindowForward();
}

// May return null, which is why each use tests the pointer before calling through it.
SurfaceWindows* MenuBarPanelModel::windows() const {
    return windows_ ? windows_ : surfaceWindows(this);
}

void MenuBarPanelModel::openOrvo() {
    if (held_.lock()) bringForward();
    dismiss();
}

// Locked twice on purpose: the first lock is a temporary that ends with the condition, so the
// model could go away while the window is brought forward.
void MenuBarPanelModel::changeAI() {
    if (held_.lock()) {
        bringForward();
        if (const auto model = held_.lock()) model->requestAIChange(std::nullopt, "");
    }
    dismiss();
}

// Follows the same steps as `changeAI`: window first, then a second lock for the model call.
void MenuBarPanelModel::openSettings() {
    if (held_.lock()) {
        bringForward();
        if (const auto model = held_.lock()) model->openSettings(std::nullopt);
    }
    dismiss();
}

// Doesn't ask for the model, so the item still works once the model has gone.
void MenuBarPanelModel::quit() {
    if (SurfaceWindows* windows = this->windows()) windows->quit();
    dismiss();
}

// Goes to the meeting's summary tab; with no model the ID is ignored and the panel just closes.
void MenuBarPanelModel::openMeeting(const QString& meetingID) {
    if (const auto model = held_.lock())
        model->go(Model::Screen::detail(meetingID.toStdString(), Model::DetailTab::summary));
    dismiss();
}

// Does nothing when no `SurfaceWindows` is found, so commands can end with it without a check of
// their own.
void MenuBarPanelModel::dismiss() {
    if (SurfaceWindows* windows = this->windows()) windows->closeTrayPanel();
}

}  // namespace OrvoUI::Surfaces
