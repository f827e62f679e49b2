#include "OrvoUI/App/Areas/RecordingArea.h"

#include "OrvoUI/Model/AppModelAIAccess.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

}  // namespace

RecordingArea::RecordingArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("recording", std::move(model), parent) {
    static constexpr Entry<RecordingArea> table[] = {
        {Topic::newMeetingsAIOn, &RecordingArea::newMeetingsAIOnChanged},
        {Topic::recordingFolderChoice, &RecordingArea::recordingFolderChoiceChanged},
        {Topic::isFinishing, &RecordingArea::isFinishingChanged},
        {Topic::finishingSince, &RecordingArea::finishingSinceChanged},
        {Topic::pendingStart, &RecordingArea::pendingStartChanged},
        {Topic::startBlockedReason, &RecordingArea::startBlockedReasonChanged},
        {Topic::enforcesModelReadiness, &RecordingArea::enforcesModelReadinessChanged},
        {Topic::enforcesModelReadiness, &RecordingArea::startAvailabilityChanged},
        {Topic::endOfMeetingTemplate, &RecordingArea::endOfMeetingTemplateChanged},
        {Topic::endOfMeetingTemplate, &RecordingArea::chosenEndTemplateChanged},
        {Topic::transcriptProgress, &RecordingArea::transcriptProgressChanged},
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
    act([on](AppModel& m) { m.newMeetingsAIOn.set(on); });
}

bool RecordingArea::isFinishing() const {
    return read<bool>([](const AppModel& m) { return m.isFinishing.get(); });
}

double RecordingArea::finishingSince() const {
    return read<double>([](const AppModel& m) { return m.finishingSince.get().value_or(0.0); });
}

AppEnums::StartAvailability RecordingArea::startAvailability() const {
    return read<AppEnums::StartAvailability>([](const AppModel& m) {
        return convertEnum<AppEnums::StartAvailability>(m.startAvailability().kind);
    });
}

QString RecordingArea::startAvailabilityReason() const {
    return read<QString>(
        [](const AppModel& m) { return QString::fromStdString(m.startAvailability().reason); });
}

bool RecordingArea::isStartPending() const {
    return read<bool>([](const AppModel& m) { return m.pendingStart.get().has_value(); });
}

QString RecordingArea::pendingStartReason() const {
    return read<QString>([](const AppModel& m) {
        const auto& pending = m.pendingStart.get();
        return pending ? QString::fromStdString(pending->reason) : QString();
    });
}

QString RecordingArea::startBlockedReason() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.startBlockedReason.get()); });
}

bool RecordingArea::enforcesModelReadiness() const {
    return read<bool>([](const AppModel& m) { return m.enforcesModelReadiness.get(); });
}

bool RecordingArea::isSampleData() const {
    return read<bool>([](const AppModel& m) { return m.isSampleData(); });
}

bool RecordingArea::isRecordingActive() const {
    return read<bool>([](const AppModel& m) { return m.isRecordingActive(); });
}

QString RecordingArea::endOfMeetingTemplate() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.endOfMeetingTemplate.get()); });
}

void RecordingArea::setEndOfMeetingTemplate(const QString& name) {
    act([&name](AppModel& m) { m.endOfMeetingTemplate.set(modelText(name)); });
}

QString RecordingArea::chosenEndTemplate() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.chosenEndTemplate()); });
}

QVariantMap RecordingArea::transcriptProgress() const {
    return read<QVariantMap>([](const AppModel& m) {
        QVariantMap progress;
        for (const auto& [id, fraction] : m.transcriptProgress.get())
            progress.insert(QString::fromStdString(id), fraction);
        return progress;
    });
}

QString RecordingArea::suggestedEndTemplate() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.suggestedEndTemplate()); });
}

void RecordingArea::startRecording(AppEnums::RecordingTrigger trigger) {
    act([trigger](AppModel& m) {
        m.startRecording(convertEnum<Model::RecordingTrigger>(trigger));
    });
}

void RecordingArea::cancelPendingStart() {
    act([](AppModel& m) { m.cancelPendingStart(); });
}

void RecordingArea::stopRecording() {
    act([](AppModel& m) { m.stopRecording(); });
}

void RecordingArea::toggleRecording(AppEnums::RecordingTrigger trigger) {
    act([trigger](AppModel& m) {
        m.toggleRecording(convertEnum<Model::RecordingTrigger>(trigger));
    });
}

void RecordingArea::resumeRecording() {
    act([](AppModel& m) { m.resumeRecording(); });
}

void RecordingArea::finishMeeting(bool summarize) {
    act([summarize](AppModel& m) { m.finishMeeting(summarize); });
}

void RecordingArea::setMeetingAI(bool on) {
    act([on](AppModel& m) { m.aiAccess().setMeetingAI(on); });
}

void RecordingArea::deleteFiles(bool translation) {
    act([translation](AppModel& m) {
        m.deleteFiles(translation ? AppModel::DownloadedFiles::translation
                                  : AppModel::DownloadedFiles::speech);
    });
}

void RecordingArea::nameSpeakerAtEnd(const QString& speakerKey, const QString& name) {
    act([&](AppModel& m) { m.nameSpeakerAtEnd(speakerKey.toStdString(), name.toStdString()); });
}

FolderChoice RecordingArea::recordingFolderChoice() const {
    return read<FolderChoice>(
        [](const AppModel& m) { return FolderChoice(m.recordingFolderChoice.get()); });
}

}  // namespace OrvoUI::App
