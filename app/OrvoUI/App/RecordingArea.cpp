#include "OrvoUI/App/RecordingArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

}  // namespace

RecordingArea::RecordingArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("recording", std::move(model), parent), liveLines_(this) {
    static constexpr Entry<RecordingArea> table[] = {
        {Topic::newMeetingsAIOn, &RecordingArea::newMeetingsAIOnChanged},
        {Topic::recordingFolderChoice, &RecordingArea::recordingFolderChoiceChanged},
        {Topic::isFinishing, &RecordingArea::isFinishingChanged},
        {Topic::modelSetup, &RecordingArea::modelSetupChanged},
        {Topic::modelsRequired, &RecordingArea::modelsRequiredChanged},
        {Topic::modelsSetupDone, &RecordingArea::modelsSetupDoneChanged},
    };
    setTable(table);
    act([this](AppModel& m) {
        connect(&m.live(), &Model::LiveSession::changed, this, [this](Model::LiveSession::Topic t) {
            if (t == Model::LiveSession::Topic::lines) refreshLiveLines();
        });
    });
    refreshLiveLines();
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

QString RecordingArea::modelSetup() const {
    return read<QString>(
        [](const AppModel& m) {
            switch (m.modelSetup.get().kind) {
                case Model::ModelSetup::Kind::idle:
                    return QStringLiteral("idle");
                case Model::ModelSetup::Kind::starting:
                    return QStringLiteral("starting");
                case Model::ModelSetup::Kind::downloading:
                    return QStringLiteral("downloading");
                case Model::ModelSetup::Kind::finishing:
                    return QStringLiteral("finishing");
                case Model::ModelSetup::Kind::failed:
                    return QStringLiteral("failed");
            }
            return QStringLiteral("idle");
        },
        QStringLiteral("idle"));
}

double RecordingArea::modelSetupFraction() const {
    return read<double>(
        [](const AppModel& m) { return m.modelSetup.get().progress.fraction.value_or(-1.0); },
        -1.0);
}

QString RecordingArea::modelSetupProblem() const {
    return read<QString>(
        [](const AppModel& m) { return QString::fromStdString(m.modelSetup.get().message); });
}

bool RecordingArea::modelsRequired() const {
    return read<bool>([](const AppModel& m) { return m.modelsRequired.get(); });
}

bool RecordingArea::modelsSetupDone() const {
    return read<bool>([](const AppModel& m) { return m.modelsSetupDone.get(); });
}

void RecordingArea::downloadSpeechFiles() {
    act([](AppModel& m) { m.downloadSpeechFiles(); });
}

void RecordingArea::cancelSpeechDownload() {
    act([](AppModel& m) { m.cancelSpeechDownload(); });
}

void RecordingArea::retryModelDownload() {
    act([](AppModel& m) { m.onRetryModelDownload(); });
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

void RecordingArea::refreshLiveLines() {
    act([this](AppModel& m) { liveLines_.show(m.live().lines()); });
}

}  // namespace OrvoUI::App
