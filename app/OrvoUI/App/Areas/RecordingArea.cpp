#include "OrvoUI/App/Areas/RecordingArea.h"

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Services/LiveSession.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Model::AppModelRecording;
using Topic = AppModel::Topic;
using OwnTopic = Model::AppModelOwnTopic;
using RecordingTopic = Model::AppModelRecordingTopic;

}  // namespace

RecordingArea::RecordingArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("recording", std::move(model), parent) {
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
        connect(&m.live(), &Model::LiveSession::changed, this, [this](LiveTopic t) {
            switch (t) {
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
        connect(&m.store(), &Model::MeetingStore::changed, this,
                [this](Model::MeetingStore::Topic t) {
                    if (t == Model::MeetingStore::Topic::meetings ||
                        t == Model::MeetingStore::Topic::templates)
                        emit chosenEndTemplateChanged();
                });
    });
}

bool RecordingArea::newMeetingsAIOn() const {
    return read<bool>([](const AppModel& m) { return m.newMeetingsAIOn.get(); });
}

void RecordingArea::setNewMeetingsAIOn(bool on) {
    act([on](AppModel& m) { m.startNewMeetingsWithAI(on); });
}

bool RecordingArea::isFinishing() const {
    return read<bool>([](const AppModel& m) { return m.isFinishing.get(); });
}

double RecordingArea::finishingSince() const {
    return read<double>(
        [](const AppModel& m) { return m.recording().finishingSince.get().value_or(0.0); });
}

AppEnums::StartAvailability RecordingArea::startAvailability() const {
    return read<AppEnums::StartAvailability>([](const AppModel& m) {
        return convertEnum<AppEnums::StartAvailability>(m.recording().startAvailability().kind);
    });
}

QString RecordingArea::startAvailabilityReason() const {
    return read<QString>([](const AppModel& m) {
        return QString::fromStdString(m.recording().startAvailability().reason);
    });
}

bool RecordingArea::isStartPending() const {
    return read<bool>(
        [](const AppModel& m) { return m.recording().pendingStart.get().has_value(); });
}

QString RecordingArea::pendingStartReason() const {
    return read<QString>([](const AppModel& m) {
        const auto& pending = m.recording().pendingStart.get();
        return pending ? QString::fromStdString(pending->reason) : QString();
    });
}

QString RecordingArea::startBlockedReason() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(m.recording().startBlockedReason.get()); });
}

bool RecordingArea::enforcesModelReadiness() const {
    return read<bool>([](const AppModel& m) { return m.recording().enforcesModelReadiness.get(); });
}

bool RecordingArea::isSampleData() const {
    return read<bool>([](const AppModel& m) { return m.recording().isSampleData(); });
}

bool RecordingArea::isRecordingActive() const {
    return read<bool>([](const AppModel& m) { return m.recording().isRecordingActive(); });
}

QString RecordingArea::endOfMeetingTemplate() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(m.recording().endOfMeetingTemplate.get()); });
}

void RecordingArea::setEndOfMeetingTemplate(const QString& name) {
    act([&name](AppModel& m) { m.recording().chooseEndOfMeetingTemplate(modelText(name)); });
}

QString RecordingArea::chosenEndTemplate() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(m.recording().chosenEndTemplate()); });
}

QVariantMap RecordingArea::transcriptProgress() const {
    return read<QVariantMap>([](const AppModel& m) {
        QVariantMap progress;
        for (const auto& [id, fraction] : m.recording().transcriptProgress.get())
            progress.insert(QString::fromStdString(id), fraction);
        return progress;
    });
}

QString RecordingArea::suggestedEndTemplate() const {
    return read<QString>(
        [](const AppModel& m) { return qmlText(m.recording().suggestedEndTemplate()); });
}

void RecordingArea::startRecording(AppEnums::RecordingTrigger trigger) {
    act([trigger](AppModel& m) {
        m.recording().startRecording(convertEnum<Model::RecordingTrigger>(trigger));
    });
}

void RecordingArea::cancelPendingStart() {
    act([](AppModel& m) { m.recording().cancelPendingStart(); });
}

void RecordingArea::stopRecording() {
    act([](AppModel& m) { m.recording().stopRecording(); });
}

void RecordingArea::toggleRecording(AppEnums::RecordingTrigger trigger) {
    act([trigger](AppModel& m) {
        m.recording().toggleRecording(convertEnum<Model::RecordingTrigger>(trigger));
    });
}

void RecordingArea::resumeRecording() {
    act([](AppModel& m) { m.recording().resumeRecording(); });
}

void RecordingArea::finishMeeting(bool summarize) {
    act([summarize](AppModel& m) { m.recording().finishMeeting(summarize); });
}

void RecordingArea::setMeetingAI(bool on) {
    act([on](AppModel& m) { m.aiAccess().setMeetingAI(on); });
}

void RecordingArea::deleteFiles(bool translation) {
    act([translation](AppModel& m) {
        m.recording().deleteFiles(translation ? AppModelRecording::DownloadedFiles::translation
                                              : AppModelRecording::DownloadedFiles::speech);
    });
}

void RecordingArea::nameSpeakerAtEnd(const QString& speakerKey, const QString& name) {
    act([&](AppModel& m) {
        m.recording().nameSpeakerAtEnd(speakerKey.toStdString(), name.toStdString());
    });
}

FolderChoice RecordingArea::recordingFolderChoice() const {
    return read<FolderChoice>(
        [](const AppModel& m) { return FolderChoice(m.library().recordingFolderChoice.get()); });
}

}  // namespace OrvoUI::App
