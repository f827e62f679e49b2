/*
 * Gives QML the model's recording fields and keeps a list model in step with the live session's
 * transcript lines. Reads and writes go through the base's read() and act(), the constructor's
 * table pairs model topics with the signals that announce them, and a change of the session's
 * lines runs refreshLiveLines().
 */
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
    };
    setTable(table);
    act([this](AppModel& m) {
        // The lines are announced by the live session, not by a topic of the model, so the table
        // can't cover them. `this` as context ends the connection with the area.
        connect(&m.live(), &Model::LiveSession::changed, this, [this](Model::LiveSession::Topic t) {
            if (t == Model::LiveSession::Topic::lines) refreshLiveLines();
        });
    });
    // Shows the lines the session already has; otherwise the list would wait for the next change.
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
