/*
 * Puts the model's recording state in front of QML and passes QML's recording commands back to the
 * model. The getters keep nothing of their own: they hand read a lambda that converts the model's
 * current value to a Qt type, while setters and commands go through act with a mutable model and
 * emit nothing themselves. Change signals come from the topic table for single model fields, and
 * from direct connections to the live session and the meeting store for values worked out from
 * those. A new property needs its signal wired in one of these places, or QML bindings keep the
 * old value.
 */
#include "OrvoUI/App/Areas/RecordingArea.h"

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::AppModelRecording;
using Topic = Model::AppModelTopic;
using OwnTopic = Model::AppModelOwnTopic;
using RecordingTopic = Model::AppModelRecordingTopic;

}  // namespace

RecordingArea::RecordingArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("recording", std::move(model), parent) {
    // A topic may have several rows when its field also feeds a derived property. A change of
    // endOfMeetingTemplate, for example, emits both endOfMeetingTemplateChanged and
    // chosenEndTemplateChanged. Static storage keeps the rows valid after the constructor returns.
    static constexpr Entry<RecordingArea> table[] = {
        {OwnTopic::newMeetingsAIOn, &RecordingArea::newMeetingsAIOnChanged},
        {Model::AppModelLibraryTopic::recordingFolderChoice,
         &RecordingArea::recordingFolderChoiceChanged},
        {OwnTopic::isFinishing, &RecordingArea::isFinishingChanged},
        {RecordingTopic::finishingSince, &RecordingArea::finishingSinceChanged},
        {RecordingTopic::pendingStart, &RecordingArea::pendingStartChanged},
        {RecordingTopic::startBlockedReason, &RecordingArea::startBlockedReasonChanged},
        {RecordingTopic::enforcesModelReadiness, &RecordingArea::enforcesModelReadinessChanged},
        {RecordingTopic::enforcesModelReadiness, &RecordingArea::startAvailabilityChanged},
        {RecordingTopic::endOfMeetingTemplate, &RecordingArea::endOfMeetingTemplateChanged},
        {RecordingTopic::endOfMeetingTemplate, &RecordingArea::chosenEndTemplateChanged},
        {RecordingTopic::transcriptProgress, &RecordingArea::transcriptProgressChanged},
    };
    setTable(table);
    act([this](AppModel& m) {
        using LiveTopic = Model::LiveSession::Topic;
        // Passing this as the context object makes Qt drop the connection when the area is
        // destroyed, so the lambda never runs with a dangling this. The store connection below
        // relies on the same rule.
        connect(&liveOf(m), &Model::LiveSession::changed, this, [this](LiveTopic t) {
            switch (t) {
                // The session's state decides both whether a recording is active and whether one
                // may start, so both signals go out. A change of the speech models touches only
                // the second.
                case LiveTopic::state:
                    emit isRecordingActiveChanged();
                    emit startAvailabilityChanged();
                    break;
                case LiveTopic::speechModels:
                    emit startAvailabilityChanged();
                    break;
                case LiveTopic::title:
                case LiveTopic::recordedMeeting:
                    emit chosenEndTemplateChanged();
                    break;
                default:
                    break;
            }
        });
        // The suggestion reads the stored meeting's template and the
        // library's templates.
        connect(&storeOf(m), &Model::MeetingStore::changed, this,
                [this](Model::MeetingStore::Topic t) {
                    // This one signal notifies chosenEndTemplate and suggestedEndTemplate alike,
                    // so a single emit makes QML read both again. Other store topics are left out
                    // because neither value depends on them.
                    if (t == Model::MeetingStore::Topic::meetings ||
                        t == Model::MeetingStore::Topic::templates)
                        emit chosenEndTemplateChanged();
                });
    });
}

bool RecordingArea::newMeetingsAIOn() const {
    return read<bool>([](const AppModel& m) { return Model::newMeetingsAIOnOf(m); });
}

// No signal is emitted here; it arrives through the newMeetingsAIOn row of the table once the
// model reports the change.
void RecordingArea::setNewMeetingsAIOn(bool on) {
    act([on](AppModel& m) { Model::startNewMeetingsWithAI(m, on); });
}

bool RecordingArea::isFinishing() const {
    return read<bool>([](const AppModel& m) { return Model::isFinishingOf(m); });
}

// The model holds an optional; an empty one becomes 0.0 because the property is a plain double. A
// stored 1700000000.0 passes through unchanged.
double RecordingArea::finishingSince() const {
    return read<double>(
        [](const AppModel& m) { return recordingOf(m).finishingSince.get().value_or(0.0); });
}

// The kind and the reason below are two separate calls of the same calculation. They share
// startAvailabilityChanged, so QML refreshes them together.
AppEnums::StartAvailability RecordingArea::startAvailability() const {
    return read<AppEnums::StartAvailability>([](const AppModel& m) {
        return convertEnum<AppEnums::StartAvailability>(recordingOf(m).startAvailability().kind);
    });
}

QString RecordingArea::startAvailabilityReason() const {
    return read<QString>([](const AppModel& m) {
        return QString::fromStdString(recordingOf(m).startAvailability().reason);
    });
}

bool RecordingArea::isStartPending() const {
    return read<bool>(
        [](const AppModel& m) { return recordingOf(m).pendingStart.get().has_value(); });
}

// Without a pending start this is a null QString, which QML sees as "". A pending start with an
// empty reason reads the same, so isStartPending is the one to ask whether a start is waiting.
QString RecordingArea::pendingStartReason() const {
    return read<QString>([](const AppModel& m) {
        const auto& pending = recordingOf(m).pendingStart.get();
        return pending ? QString::fromStdString(pending->reason) : QString();
    });
}

QString RecordingArea::startBlockedReason() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(recordingOf(m).startBlockedReason.get()); });
}

bool RecordingArea::enforcesModelReadiness() const {
    return read<bool>(
        [](const AppModel& m) { return recordingOf(m).enforcesModelReadiness.get(); });
}

// The property is declared CONSTANT, so bindings are never told of a change. The model's answer
// has to stay the same for as long as the area is in use.
bool RecordingArea::isSampleData() const {
    return read<bool>([](const AppModel& m) { return recordingOf(m).isSampleData(); });
}

bool RecordingArea::isRecordingActive() const {
    return read<bool>([](const AppModel& m) { return recordingOf(m).isRecordingActive(); });
}

QString RecordingArea::endOfMeetingTemplate() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(recordingOf(m).endOfMeetingTemplate.get()); });
}

// The name is captured by reference, so act has to run the lambda before this method returns.
void RecordingArea::setEndOfMeetingTemplate(const QString& name) {
    act([&name](AppModel& m) { recordingOf(m).chooseEndOfMeetingTemplate(modelText(name)); });
}

QString RecordingArea::chosenEndTemplate() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(recordingOf(m).chosenEndTemplate()); });
}

// Builds a new map on each read, so changes QML makes to its copy do not reach the model. An entry
// of "m1" at 0.25 becomes the key "m1" with the value 0.25; with no such meetings the map is
// empty.
QVariantMap RecordingArea::transcriptProgress() const {
    return read<QVariantMap>([](const AppModel& m) {
        QVariantMap progress;
        for (const auto& [id, fraction] : recordingOf(m).transcriptProgress.get())
            progress.insert(QString::fromStdString(id), fraction);
        return progress;
    });
}

QString RecordingArea::suggestedEndTemplate() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(recordingOf(m).suggestedEndTemplate()); });
}

// Nothing is returned to the caller. The result shows in the properties: isRecordingActive once
// the session runs, isStartPending while the start waits, startBlockedReason when it was refused.
void RecordingArea::startRecording(AppEnums::RecordingTrigger trigger) {
    act([trigger](AppModel& m) {
        recordingOf(m).startRecording(convertEnum<Model::RecordingTrigger>(trigger));
    });
}

void RecordingArea::cancelPendingStart() {
    act([](AppModel& m) { recordingOf(m).cancelPendingStart(); });
}

void RecordingArea::stopRecording() {
    act([](AppModel& m) { recordingOf(m).stopRecording(); });
}

void RecordingArea::toggleRecording(AppEnums::RecordingTrigger trigger) {
    act([trigger](AppModel& m) {
        recordingOf(m).toggleRecording(convertEnum<Model::RecordingTrigger>(trigger));
    });
}

void RecordingArea::resumeRecording() {
    act([](AppModel& m) { recordingOf(m).resumeRecording(); });
}

void RecordingArea::finishMeeting(bool summarize) {
    act([summarize](AppModel& m) { recordingOf(m).finishMeeting(summarize); });
}

// Handled by the model's AI access part, not its recording part, and separate from
// newMeetingsAIOn, which is about recordings still to come.
void RecordingArea::setMeetingAI(bool on) {
    act([on](AppModel& m) { aiAccessOf(m).setMeetingAI(on); });
}

// One call covers one of the two sets; removing both takes a call with false and another with
// true.
void RecordingArea::deleteFiles(bool translation) {
    act([translation](AppModel& m) {
        recordingOf(m).deleteFiles(translation ? AppModelRecording::DownloadedFiles::translation
                                               : AppModelRecording::DownloadedFiles::speech);
    });
}

// The name is converted directly, without modelText, so a null QString and "" both reach the model
// as an empty string. Both arguments are captured by reference and need act to finish before the
// return.
void RecordingArea::nameSpeakerAtEnd(const QString& speakerKey, const QString& name) {
    act([&](AppModel& m) {
        recordingOf(m).nameSpeakerAtEnd(speakerKey.toStdString(), name.toStdString());
    });
}

// The choice is kept in the library part of the model, which is why its row in the table uses a
// library topic. This area offers no setter for it.
FolderChoice RecordingArea::recordingFolderChoice() const {
    return read<FolderChoice>(
        [](const AppModel& m) { return FolderChoice(libraryOf(m).recordingFolderChoice.get()); });
}

}  // namespace OrvoUI::App
