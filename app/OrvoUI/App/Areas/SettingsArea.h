#pragma once
// `AppBridge.settings`: the model's mirrors of the capture and recognition
// settings, audio retention, the data mode's label and the housekeeping
// actions. A write or an invokable goes through the model's operation, which
// hands an accepted choice to the live session and tells a real change to
// its callback; a refused choice changes nothing, and the operations that
// say so return false.

#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/Track.h"

#include <QString>
#include <QStringList>

namespace OrvoUI::App {

class SettingsArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(bool microphoneOn READ microphoneOn NOTIFY captureSourcesChanged)
    Q_PROPERTY(bool systemAudioOn READ systemAudioOn NOTIFY captureSourcesChanged)
    // "Mic only", "Mic + System" or "System only".
    Q_PROPERTY(QString captureSourcesLabel READ captureSourcesLabel NOTIFY captureSourcesChanged)
    // The raw values of the allowed languages, in case order.
    Q_PROPERTY(QStringList allowedLanguages READ allowedLanguages NOTIFY allowedLanguagesChanged)
    Q_PROPERTY(
        QString allowedLanguagesLabel READ allowedLanguagesLabel NOTIFY allowedLanguagesChanged)
    Q_PROPERTY(bool keepSpeechModelsLoaded READ keepSpeechModelsLoaded WRITE
                   setKeepSpeechModelsLoaded NOTIFY keepSpeechModelsLoadedChanged)
    Q_PROPERTY(bool echoCancellation READ echoCancellation WRITE setEchoCancellation NOTIFY
                   captureFrontEndChanged)
    Q_PROPERTY(bool dropBackground READ dropBackground WRITE setDropBackground NOTIFY
                   captureFrontEndChanged)
    // A filter the session does not offer is turned off by the model.
    Q_PROPERTY(OrvoUI::App::AppEnums::NoiseFilter noiseFilter READ noiseFilter WRITE setNoiseFilter
                   NOTIFY captureFrontEndChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::SpeakerEngine speakerEngine READ speakerEngine WRITE
                   setSpeakerEngine NOTIFY captureFrontEndChanged)
    Q_PROPERTY(bool groupTranscriptParagraphs READ groupTranscriptParagraphs WRITE
                   setGroupTranscriptParagraphs NOTIFY groupTranscriptParagraphsChanged)
    Q_PROPERTY(OrvoUI::App::AppEnums::AudioRetention audioRetention READ audioRetention WRITE
                   setAudioRetention NOTIFY audioRetentionChanged)
    // The age in days beyond which the manual clean-up removes audio.
    Q_PROPERTY(int cleanUpDays READ cleanUpDays NOTIFY audioRetentionChanged)
    Q_PROPERTY(
        QString dataModeDescription READ dataModeDescription NOTIFY dataModeDescriptionChanged)
    // Follows the library: only an empty one can take the sample meetings.
    Q_PROPERTY(
        bool canLoadSampleMeetings READ canLoadSampleMeetings NOTIFY canLoadSampleMeetingsChanged)
    // The speech models' threads: 0 for "Automatic", else the count, from 1
    // to the machine's physical cores; a count outside that changes nothing.
    Q_PROPERTY(int modelThreads READ modelThreads WRITE setModelThreads NOTIFY modelThreadsChanged)
    // What "Automatic" stands for on this machine.
    Q_PROPERTY(int automaticModelThreads READ automaticModelThreads NOTIFY modelThreadsChanged)
    Q_PROPERTY(int physicalCores READ physicalCores NOTIFY modelThreadsChanged)
    // The command a desktop's keyboard settings bind to start or stop a
    // recording from any app.
    Q_PROPERTY(QString startKeyCommand READ startKeyCommand NOTIFY globalStartKeyChanged)

  public:
    explicit SettingsArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    bool microphoneOn() const;
    bool systemAudioOn() const;
    QString captureSourcesLabel() const;
    QStringList allowedLanguages() const;
    QString allowedLanguagesLabel() const;
    bool keepSpeechModelsLoaded() const;
    void setKeepSpeechModelsLoaded(bool keep);
    bool echoCancellation() const;
    void setEchoCancellation(bool on);
    bool dropBackground() const;
    void setDropBackground(bool on);
    AppEnums::NoiseFilter noiseFilter() const;
    void setNoiseFilter(AppEnums::NoiseFilter filter);
    AppEnums::SpeakerEngine speakerEngine() const;
    void setSpeakerEngine(AppEnums::SpeakerEngine engine);
    bool groupTranscriptParagraphs() const;
    void setGroupTranscriptParagraphs(bool group);
    AppEnums::AudioRetention audioRetention() const;
    void setAudioRetention(AppEnums::AudioRetention retention);
    int cleanUpDays() const;
    QString dataModeDescription() const;
    QString startKeyCommand() const;
    int modelThreads() const;
    void setModelThreads(int threads);
    int automaticModelThreads() const;
    int physicalCores() const;
    bool canLoadSampleMeetings() const;

    // False, changing nothing, when no source would be left on.
    Q_INVOKABLE bool setSource(OrvoUI::App::AppEnums::Track track, bool on);
    // False, changing nothing, when no language would be left.
    Q_INVOKABLE bool setLanguage(OrvoUI::App::AppEnums::SpokenLanguage language, bool allowed);
    Q_INVOKABLE bool isLanguageAllowed(OrvoUI::App::AppEnums::SpokenLanguage language) const;
    // Each reports its outcome in a toast.
    Q_INVOKABLE void cleanUpAudioNow();
    Q_INVOKABLE void cleanUpModelsNow();
    Q_INVOKABLE void importSampleMeetings();

  signals:
    void captureSourcesChanged();
    void allowedLanguagesChanged();
    void keepSpeechModelsLoadedChanged();
    void captureFrontEndChanged();
    void groupTranscriptParagraphsChanged();
    void audioRetentionChanged();
    void dataModeDescriptionChanged();
    void canLoadSampleMeetingsChanged();
    void globalStartKeyChanged();
    void modelThreadsChanged();
};

}  // namespace OrvoUI::App
