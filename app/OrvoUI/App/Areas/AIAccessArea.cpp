/*
 * Connects the model's AI consent state to QML. The property getters keep no copy: they read the
 * model on each call, and a table set in the constructor ties model topics to the signals that
 * make bindings read again. User actions go the other way, from the invokables into the model's
 * consent calls, and their effects come back through those topics. The one thing stored here is a
 * revision counter. Targets cross to QML as a kind number and an id, so the code depends on
 * TargetKind and the model's target variant having the same order.
 */
#include "OrvoUI/App/Areas/AIAccessArea.h"

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAskTopic.h"
#include "OrvoUI/Model/Areas/AppModelNavigationTopic.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = Model::AppModelTopic;
using AIAccessTopic = Model::AppModelAIAccessTopic;
using AskTopic = Model::AppModelAskTopic;

// Field is a pointer to a string member of AIAccessRequest, so the id, title and reason getters
// share one check for a missing request. With no request pending the result is a null QString,
// which QML reads as an empty text.
template <class Field>
QString requestText(const AppModel& model, Field field) {
    const auto& request = aiAccessOf(model).aiAccessRequest.get();
    return request ? QString::fromStdString((*request).*field) : QString();
}

using Target = Model::AIAccessTarget;

}  // namespace

// The inverse of AIAccessArea::target for the id half: a meeting gives its own id and a scope
// gives its scope's id. The remaining kinds carry no id and end at the empty return.
QString AIAccessRequestValue::targetID() const {
    if (const auto* meeting = std::get_if<Target::Meeting>(&value_.target.kind))
        return QString::fromStdString(meeting->id);
    if (const auto* scope = std::get_if<Target::Scope>(&value_.target.kind))
        return QString::fromStdString(scope->scope.id);
    return {};
}

AIAccessArea::AIAccessArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("aiAccess", std::move(model), parent) {
    // One row pairs one topic with one signal, so a topic that affects two properties is listed
    // twice. pickerMeetings depends on the request and on the enabled flag, hence its two rows. A
    // property that starts to depend on another topic needs a row here, or its bindings will keep
    // the old value.
    static constexpr Entry<AIAccessArea> table[] = {
        {AIAccessTopic::aiAccessRequest, &AIAccessArea::requestChanged},
        {AIAccessTopic::aiConsentProgress, &AIAccessArea::progressChanged},
        {AIAccessTopic::aiConsentProblem, &AIAccessArea::problemChanged},
        {AIAccessTopic::aiEnabled, &AIAccessArea::enabledChanged},
        {AIAccessTopic::aiAccessRequest, &AIAccessArea::pickerMeetingsChanged},
        {AIAccessTopic::aiEnabled, &AIAccessArea::pickerMeetingsChanged},
        // What is on screen decides the target.
        {Model::AppModelNavigationTopic::screen, &AIAccessArea::enabledChanged, Route::follows},
        {AskTopic::askFolderID, &AIAccessArea::enabledChanged, Route::follows},
        {AskTopic::askAllMeetings, &AIAccessArea::enabledChanged, Route::follows},
        {AskTopic::askMeetingID, &AIAccessArea::enabledChanged, Route::follows},
    };
    setTable(table);
}

bool AIAccessArea::requestOpen() const {
    return read<bool>(
        [](const AppModel& m) { return aiAccessOf(m).aiAccessRequest.get().has_value(); });
}

QString AIAccessArea::requestID() const {
    return read<QString>(
        [](const AppModel& m) { return requestText(m, &Model::AIAccessRequest::id); });
}

QString AIAccessArea::requestTitle() const {
    return read<QString>(
        [](const AppModel& m) { return requestText(m, &Model::AIAccessRequest::title); });
}

QString AIAccessArea::requestReason() const {
    return read<QString>(
        [](const AppModel& m) { return requestText(m, &Model::AIAccessRequest::reason); });
}

double AIAccessArea::progress() const {
    return read<double>([](const AppModel& m) { return aiAccessOf(m).aiConsentProgress.get(); });
}

QString AIAccessArea::problem() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(aiAccessOf(m).aiConsentProblem.get()); });
}

// Two things decide the answer: which target is current and whether AI is on for it. That is why
// enabledChanged is tied to the screen and ask topics as well as to aiEnabled.
bool AIAccessArea::currentEnabled() const {
    return read<bool>(
        [](const AppModel& m) { return aiAccessOf(m).aiEnabled(aiAccessOf(m).currentAITarget()); });
}

// Only the flag topic moves the counter. A change of screen or ask scope also raises
// enabledChanged, but it changes which target is current and not the flag of a target that a
// caller names itself.
void AIAccessArea::modelChanged(Topic topic) {
    if (topic == AIAccessTopic::aiEnabled) ++revision_;
}

// A value type cannot be null in QML, so a placeholder request stands in while none is pending;
// requestOpen tells the two cases apart.
AIAccessRequestValue AIAccessArea::request() const {
    return read<AIAccessRequestValue>([](const AppModel& m) {
        return aiAccessOf(m).aiAccessRequest.get()
                   ? AIAccessRequestValue(*aiAccessOf(m).aiAccessRequest.get())
                   : AIAccessRequestValue(Model::AIAccessRequest{.id = ""});
    });
}

// The number is the position of the alternative in the model's variant, read by QML as a
// TargetKind: a live target has index 3, which is TargetKind::Live. The fallback is given
// explicitly because 0 would mean Meeting; it is the same kind that target() gives for an unknown
// number.
int AIAccessArea::currentKind() const {
    return read<int>(
        [](const AppModel& m) {
            return static_cast<int>(aiAccessOf(m).currentAITarget().kind.index());
        },
        static_cast<int>(TargetKind::NextRecording));
}

// The current target is wrapped in a temporary request just to reuse targetID(), so the rule for
// which kinds have an id stays in one place.
QString AIAccessArea::currentID() const {
    return read<QString>([](const AppModel& m) {
        return AIAccessRequestValue(
                   Model::AIAccessRequest{.id = "", .target = aiAccessOf(m).currentAITarget()})
            .targetID();
    });
}

// Both a missing request and a request for another kind of target give an empty list. The rows are
// built anew on each read, in the order the model returns them.
QList<AIAccessMeetingFace> AIAccessArea::pickerMeetings() const {
    return read<QList<AIAccessMeetingFace>>([](const AppModel& m) {
        QList<AIAccessMeetingFace> rows;
        const auto& request = aiAccessOf(m).aiAccessRequest.get();
        if (!request) return rows;
        const auto* scope = std::get_if<Target::Scope>(&request->target.kind);
        if (!scope) return rows;
        for (const auto& meeting : aiAccessOf(m).aiAccessMeetings(scope->scope))
            rows.push_back(
                {QString::fromStdString(meeting.id), QString::fromStdString(meeting.title)});
        return rows;
    });
}

// Builds the model's target from the pair QML holds. Kind 0 with "m1" is that meeting, kind 1 with
// "f1" is that folder, and kind 9 matches no case, so it leaves the switch and becomes the next
// recording. The id is ignored for the kinds that have none.
Model::AIAccessTarget AIAccessArea::target(int kind, const QString& id) {
    switch (static_cast<TargetKind>(kind)) {
        case TargetKind::Meeting:
            return {Target::Meeting{id.toStdString()}};
        case TargetKind::Scope:
            return {Target::Scope{id.isEmpty() ? Model::AskScope::allMeetings()
                                               : Model::AskScope::folder(id.toStdString())}};
        case TargetKind::Live:
            return {Target::Live{}};
        case TargetKind::NewMeetings:
            return {Target::NewMeetings{}};
        case TargetKind::NextRecording:
            break;
    }
    return {Target::NextRecording{}};
}

bool AIAccessArea::enabled(int kind, const QString& id) const {
    return read<bool>([&](const AppModel& m) { return aiAccessOf(m).aiEnabled(target(kind, id)); });
}

void AIAccessArea::requestChangeFor(int kind, const QString& id) {
    act([&](AppModel& m) { aiAccessOf(m).requestAIChange(target(kind, id), ""); });
}

// Passing no target leaves the choice to the model, unlike requestChangeFor, where the caller
// names it.
void AIAccessArea::requestChange() {
    act([](AppModel& m) { aiAccessOf(m).requestAIChange(std::nullopt, ""); });
}

void AIAccessArea::cancel() {
    act([](AppModel& m) { aiAccessOf(m).cancelAIConsent(); });
}

void AIAccessArea::updateSlide(double progress) {
    act([progress](AppModel& m) { aiAccessOf(m).updateAIConsentSlide(progress); });
}

void AIAccessArea::finishSlide() {
    act([](AppModel& m) { aiAccessOf(m).finishAIConsentSlide(); });
}

// Uses call and not act because the sheet needs the model's yes or no. The id names the request
// the user was shown.
bool AIAccessArea::confirm(const QString& requestID) {
    return call<bool>([&requestID](AppModel& m) {
        return aiAccessOf(m).confirmAIConsent(requestID.toStdString());
    });
}

}  // namespace OrvoUI::App
