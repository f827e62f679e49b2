/*
 * Connects the views' AI consent sheet to the application model. Reads take a value out of the
 * model and convert it for QML, while actions are passed straight on and return no new state.
 * Changes come back the other way: the model announces a topic, and the table set in the
 * constructor names the signal that makes QML read again. The area holds no consent state of its
 * own, so the model alone decides what is shown.
 */
#include "OrvoUI/App/AIAccessArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

// Field is a pointer to a text member of the request, so the three text getters share one check
// for a request that is not there.
template <class Field>
QString requestText(const AppModel& model, Field field) {
    const auto& request = model.aiAccessRequest.get();
    return request ? QString::fromStdString((*request).*field) : QString();
}

}  // namespace

// The four request properties share one signal, so opening, replacing or closing a request
// refreshes them together.
AIAccessArea::AIAccessArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("aiAccess", std::move(model), parent) {
    static constexpr Entry<AIAccessArea> table[] = {
        {Topic::aiAccessRequest, &AIAccessArea::requestChanged},
        {Topic::aiConsentProgress, &AIAccessArea::progressChanged},
        {Topic::aiConsentProblem, &AIAccessArea::problemChanged},
        {Topic::aiEnabled, &AIAccessArea::enabledChanged},
        // What is on screen decides the target.
        {Topic::screen, &AIAccessArea::enabledChanged, Route::follows},
        {Topic::askFolderID, &AIAccessArea::enabledChanged, Route::follows},
        {Topic::askAllMeetings, &AIAccessArea::enabledChanged, Route::follows},
        {Topic::askMeetingID, &AIAccessArea::enabledChanged, Route::follows},
    };
    setTable(table);
}

bool AIAccessArea::requestOpen() const {
    // Asks whether a request exists, not whether its texts are filled in, so a request without a
    // reason still opens the sheet.
    return read<bool>([](const AppModel& m) { return m.aiAccessRequest.get().has_value(); });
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
    return read<double>([](const AppModel& m) { return m.aiConsentProgress.get(); });
}

QString AIAccessArea::problem() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.aiConsentProblem.get()); });
}

bool AIAccessArea::currentEnabled() const {
    // Looks up the target at every read. The result can therefore change when the user moves to
    // another screen, even though no AI setting did, which is why the screen and ask topics are in
    // the table.
    return read<bool>([](const AppModel& m) { return m.aiEnabled(m.currentAITarget()); });
}

void AIAccessArea::requestChange() {
    act([](AppModel& m) { m.requestAIChange(std::nullopt, ""); });
}

void AIAccessArea::cancel() {
    act([](AppModel& m) { m.cancelAIConsent(); });
}

void AIAccessArea::updateSlide(double progress) {
    // Only reports the position of the slide. Consent is given through confirm, not by reaching 1
    // here.
    act([progress](AppModel& m) { m.updateAIConsentSlide(progress); });
}

void AIAccessArea::finishSlide() {
    act([](AppModel& m) { m.finishAIConsentSlide(); });
}

bool AIAccessArea::confirm(const QString& requestID) {
    // Passes the id the view was showing, so the model can tell whether the confirmation is for
    // the request it now holds. The result goes back to the view.
    return call<bool>(
        [&requestID](AppModel& m) { return m.confirmAIConsent(requestID.toStdString()); });
}

}  // namespace OrvoUI::App
