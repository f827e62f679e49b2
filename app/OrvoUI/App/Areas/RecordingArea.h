#pragma once
// `AppBridge.recording`: the recording's own fields the model holds (whether
// new recordings start with AI on, the workspace chosen for the next one,
// the start that waits for the speech models or was refused, whether a
// stopped one is being finished, the end-of-meeting template), and the
// operations that start, stop, resume and finish a recording.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/SearchValues.h"

#include <QVariantMap>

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
    // A stopped recording is being finished and saved.
    Q_PROPERTY(bool isFinishing READ isFinishing NOTIFY isFinishingChanged)
    // Wall-clock seconds since 1970 at which finishing began; 0 while not
    // finishing.
    Q_PROPERTY(double finishingSince READ finishingSince NOTIFY finishingSinceChanged)
    // Worked out on every read; follows the session's state and speech
    // models and the readiness rule.
    Q_PROPERTY(OrvoUI::App::AppEnums::StartAvailability startAvailability READ startAvailability
                   NOTIFY startAvailabilityChanged)
    // Shown while waiting, or why no start is possible; "" for now.
    Q_PROPERTY(QString startAvailabilityReason READ startAvailabilityReason NOTIFY
                   startAvailabilityChanged)
    Q_PROPERTY(bool isStartPending READ isStartPending NOTIFY pendingStartChanged)
    Q_PROPERTY(QString pendingStartReason READ pendingStartReason NOTIFY pendingStartChanged)
    // "" unless the last start was refused.
    Q_PROPERTY(QString startBlockedReason READ startBlockedReason NOTIFY startBlockedReasonChanged)
    Q_PROPERTY(bool enforcesModelReadiness READ enforcesModelReadiness NOTIFY
                   enforcesModelReadinessChanged)
    Q_PROPERTY(bool isSampleData READ isSampleData CONSTANT)
    // Recording or paused; follows the live session.
    Q_PROPERTY(bool isRecordingActive READ isRecordingActive NOTIFY isRecordingActiveChanged)
    // The template chosen on the end-of-meeting sheet; "" follows the
    // suggestion.
    Q_PROPERTY(QString endOfMeetingTemplate READ endOfMeetingTemplate WRITE setEndOfMeetingTemplate
                   NOTIFY endOfMeetingTemplateChanged)
    // The choice, else the suggestion; "" without templates. Follows the
    // choice, the session's title and meeting and the library.
    Q_PROPERTY(QString chosenEndTemplate READ chosenEndTemplate NOTIFY chosenEndTemplateChanged)
    Q_PROPERTY(
        QString suggestedEndTemplate READ suggestedEndTemplate NOTIFY chosenEndTemplateChanged)
    // Meetings recorded without their speech models: meeting id to how far
    // the transcript made from their audio has got, 0 to 1.
    Q_PROPERTY(
        QVariantMap transcriptProgress READ transcriptProgress NOTIFY transcriptProgressChanged)

  public:
    explicit RecordingArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    bool newMeetingsAIOn() const;
    void setNewMeetingsAIOn(bool on);
    FolderChoice recordingFolderChoice() const;
    bool isFinishing() const;
    double finishingSince() const;
    AppEnums::StartAvailability startAvailability() const;
    QString startAvailabilityReason() const;
    bool isStartPending() const;
    QString pendingStartReason() const;
    QString startBlockedReason() const;
    bool enforcesModelReadiness() const;
    bool isSampleData() const;
    bool isRecordingActive() const;
    QString endOfMeetingTemplate() const;
    void setEndOfMeetingTemplate(const QString& name);
    QString chosenEndTemplate() const;
    QVariantMap transcriptProgress() const;
    QString suggestedEndTemplate() const;

    Q_INVOKABLE void startRecording(OrvoUI::App::AppEnums::RecordingTrigger trigger);
    Q_INVOKABLE void cancelPendingStart();
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void toggleRecording(OrvoUI::App::AppEnums::RecordingTrigger trigger);
    Q_INVOKABLE void resumeRecording();
    // Returns at once; the outcome comes back as isFinishing and the screen.
    Q_INVOKABLE void finishMeeting(bool summarize);
    // AI for the recording under way.
    Q_INVOKABLE void setMeetingAI(bool on);

    // The speech files (false) or the translation files (true).
    Q_INVOKABLE void deleteFiles(bool translation);
    // "" clears the name.
    Q_INVOKABLE void nameSpeakerAtEnd(const QString& speakerKey, const QString& name);

  signals:
    void transcriptProgressChanged();
    void newMeetingsAIOnChanged();
    void recordingFolderChoiceChanged();
    void isFinishingChanged();
    void finishingSinceChanged();
    void startAvailabilityChanged();
    void pendingStartChanged();
    void startBlockedReasonChanged();
    void enforcesModelReadinessChanged();
    void isRecordingActiveChanged();
    void endOfMeetingTemplateChanged();
    void chosenEndTemplateChanged();
};

}  // namespace OrvoUI::App
