#pragma once
// `AppBridge.recording`: the recording's own fields the model holds so far
// (whether new recordings start with AI on, the workspace chosen for the
// next one, whether a stopped one is being finished) and the live recording's transcript lines,
// which follow the live session.

#include "OrvoUI/App/BridgeArea.h"
#include "OrvoUI/App/BridgeValues.h"
#include "OrvoUI/App/ListModels.h"

namespace OrvoUI::App {

class RecordingArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(bool newMeetingsAIOn READ newMeetingsAIOn WRITE setNewMeetingsAIOn NOTIFY
                   newMeetingsAIOnChanged)
    // All: follow the library's workspace.
    Q_PROPERTY(OrvoUI::App::FolderChoice recordingFolderChoice READ recordingFolderChoice NOTIFY
                   recordingFolderChoiceChanged)
    Q_PROPERTY(OrvoUI::App::TranscriptLineListModel* liveLines READ liveLines CONSTANT)
    // A stopped recording is being finished and saved.
    Q_PROPERTY(bool isFinishing READ isFinishing NOTIFY isFinishingChanged)

  public:
    explicit RecordingArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    bool newMeetingsAIOn() const;
    void setNewMeetingsAIOn(bool on);
    FolderChoice recordingFolderChoice() const;
    TranscriptLineListModel* liveLines() { return &liveLines_; }
    bool isFinishing() const;

    // The speech files (false) or the translation files (true).
    Q_INVOKABLE void deleteFiles(bool translation);
    // "" clears the name.
    Q_INVOKABLE void nameSpeakerAtEnd(const QString& speakerKey, const QString& name);

  signals:
    void newMeetingsAIOnChanged();
    void recordingFolderChoiceChanged();
    void isFinishingChanged();

  private:
    void refreshLiveLines();

    TranscriptLineListModel liveLines_;
};

}  // namespace OrvoUI::App
