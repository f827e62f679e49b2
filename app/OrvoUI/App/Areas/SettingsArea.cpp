/*
 * Lets QML read and change the settings for capture, languages, speech models, transcripts, audio
 * retention and threads, which the model spreads over its settings, housekeeping, recording and
 * environment parts. Getters go through read, some with an explicit fallback value; setters go
 * through act, or through call where the model's answer is returned to QML. Setters emit nothing:
 * the model reports a topic and the table turns it into a signal, so a change made elsewhere
 * reaches QML by the same path. Whether sample meetings can be loaded follows the meeting store
 * instead.
 */
#include "OrvoUI/App/Areas/SettingsArea.h"

#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/ModelThreads.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = Model::AppModelTopic;
using HousekeepingTopic = Model::AppModelHousekeepingTopic;
using SettingsTopic = Model::AppModelSettingsTopic;

}  // namespace

SettingsArea::SettingsArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("settings", std::move(model), parent) {
    // Topics can be coarser than the getters. Echo cancellation, background dropping, noise filter
    // and speaker engine are all fields of captureFrontEnd, so a change to one of them is
    // announced for the whole group by captureFrontEndChanged.
    static constexpr Entry<SettingsArea> table[] = {
        {SettingsTopic::captureSources, &SettingsArea::captureSourcesChanged},
        {SettingsTopic::allowedLanguages, &SettingsArea::allowedLanguagesChanged},
        {SettingsTopic::keepSpeechModelsLoaded, &SettingsArea::keepSpeechModelsLoadedChanged},
        {SettingsTopic::captureFrontEnd, &SettingsArea::captureFrontEndChanged},
        {SettingsTopic::groupTranscriptParagraphs, &SettingsArea::groupTranscriptParagraphsChanged},
        {HousekeepingTopic::audioRetention, &SettingsArea::audioRetentionChanged},
        {HousekeepingTopic::dataModeDescription, &SettingsArea::dataModeDescriptionChanged},
        {Model::AppModelRecordingTopic::globalStartKey, &SettingsArea::globalStartKeyChanged},
        {Model::AppModelOwnTopic::modelThreads, &SettingsArea::modelThreadsChanged},
    };
    setTable(table);
    act([this](AppModel& m) {
        // canLoadSampleMeetings is worked out on demand and has no row in the table, so its signal
        // is driven by the store's meetings. It goes out on every such change, even when the
        // answer stays the same.
        connect(&storeOf(m), &Model::MeetingStore::changed, this,
                [this](Model::MeetingStore::Topic t) {
                    if (t == Model::MeetingStore::Topic::meetings)
                        emit canLoadSampleMeetingsChanged();
                });
    });
}

// The fallback is true here and in systemAudioOn, and captureSourcesLabel falls back to both
// sources. The three have to agree, or the label would contradict the switches.
bool SettingsArea::microphoneOn() const {
    return read<bool>([](const AppModel& m) { return settingsOf(m).captureSources().microphone; },
                      true);
}

bool SettingsArea::systemAudioOn() const {
    return read<bool>([](const AppModel& m) { return settingsOf(m).captureSources().systemAudio; },
                      true);
}

QString SettingsArea::captureSourcesLabel() const {
    return read<QString>(
        [](const AppModel& m) { return QString::fromUtf8(settingsOf(m).captureSources().label()); },
        QString::fromUtf8(Model::CaptureSources::both().label()));
}

// Returns raw values, not display names; allowedLanguagesLabel gives the text for display. The
// list follows the order of the std::set and has no duplicates, so it does not tell in which order
// languages were allowed.
QStringList SettingsArea::allowedLanguages() const {
    QStringList languages;
    for (Model::SpokenLanguage language : read<std::set<Model::SpokenLanguage>>(
             [](const AppModel& m) { return settingsOf(m).allowedLanguages(); },
             Model::defaultAllowedSpokenLanguages())) {
        languages.push_back(QString::fromUtf8(Model::rawValue(language)));
    }
    return languages;
}

// Uses the same set and the same fallback as allowedLanguages; keep the two alike so that the
// label describes the list.
QString SettingsArea::allowedLanguagesLabel() const {
    return QString::fromStdString(Model::label(read<std::set<Model::SpokenLanguage>>(
        [](const AppModel& m) { return settingsOf(m).allowedLanguages(); },
        Model::defaultAllowedSpokenLanguages())));
}

bool SettingsArea::keepSpeechModelsLoaded() const {
    return read<bool>([](const AppModel& m) { return settingsOf(m).keepSpeechModelsLoaded(); },
                      true);
}

void SettingsArea::setKeepSpeechModelsLoaded(bool keep) {
    act([keep](AppModel& m) { settingsOf(m).setKeepSpeechModelsLoaded(keep); });
}

bool SettingsArea::echoCancellation() const {
    return read<bool>(
        [](const AppModel& m) { return settingsOf(m).captureFrontEnd().echoCancellation; }, true);
}

// Hands over the one flag rather than the whole captureFrontEnd value, so QML need not know the
// other fields to change this one. The three setters below work the same way.
void SettingsArea::setEchoCancellation(bool on) {
    act([on](AppModel& m) { settingsOf(m).setEchoCancellation(on); });
}

bool SettingsArea::dropBackground() const {
    return read<bool>(
        [](const AppModel& m) { return settingsOf(m).captureFrontEnd().dropBackground; });
}

void SettingsArea::setDropBackground(bool on) {
    act([on](AppModel& m) { settingsOf(m).setDropBackground(on); });
}

// The model's enum is converted to the QML one here and back again in the setter, so a value added
// to either enum needs its counterpart in the other. The same goes for the speaker engine and
// audio retention.
AppEnums::NoiseFilter SettingsArea::noiseFilter() const {
    return read<AppEnums::NoiseFilter>([](const AppModel& m) {
        return convertEnum<AppEnums::NoiseFilter>(settingsOf(m).captureFrontEnd().noiseFilter);
    });
}

void SettingsArea::setNoiseFilter(AppEnums::NoiseFilter filter) {
    act([filter](AppModel& m) {
        settingsOf(m).setNoiseFilter(convertEnum<Model::NoiseFilter>(filter));
    });
}

AppEnums::SpeakerEngine SettingsArea::speakerEngine() const {
    return read<AppEnums::SpeakerEngine>([](const AppModel& m) {
        return convertEnum<AppEnums::SpeakerEngine>(settingsOf(m).captureFrontEnd().speakerEngine);
    });
}

void SettingsArea::setSpeakerEngine(AppEnums::SpeakerEngine engine) {
    act([engine](AppModel& m) {
        settingsOf(m).setSpeakerEngine(convertEnum<Model::SpeakerEngine>(engine));
    });
}

bool SettingsArea::groupTranscriptParagraphs() const {
    return read<bool>(
        [](const AppModel& m) { return settingsOf(m).groupTranscriptParagraphs.get(); }, true);
}

// Goes through groupParagraphs instead of writing the field that the getter reads, which leaves
// the change in the model's hands.
void SettingsArea::setGroupTranscriptParagraphs(bool group) {
    act([group](AppModel& m) { settingsOf(m).groupParagraphs(group); });
}

// Falls back to Forever, so that without an answer from the model QML does not show a limit after
// which audio would be removed.
AppEnums::AudioRetention SettingsArea::audioRetention() const {
    return read<AppEnums::AudioRetention>(
        [](const AppModel& m) {
            return convertEnum<AppEnums::AudioRetention>(housekeepingOf(m).audioRetention.get());
        },
        AppEnums::AudioRetention::Forever);
}

void SettingsArea::setAudioRetention(AppEnums::AudioRetention retention) {
    act([retention](AppModel& m) {
        housekeepingOf(m).keepAudio(convertEnum<Model::AudioRetention>(retention));
    });
}

// The model's count is narrowed to int for QML, with 30 as the fallback.
int SettingsArea::cleanUpDays() const {
    return read<int>(
        [](const AppModel& m) { return static_cast<int>(housekeepingOf(m).cleanUpDays()); }, 30);
}

// The key belongs to the recording part of the model, hence the recording topic in the table. Only
// its command text is given out, and that is empty by default.
QString SettingsArea::startKeyCommand() const {
    return read<QString>(
        [](const AppModel& m) {
            return QString::fromStdString(recordingOf(m).globalStartKey.get().command);
        },
        QString());
}

QString SettingsArea::dataModeDescription() const {
    return read<QString>(
        [](const AppModel& m) {
            return QString::fromStdString(housekeepingOf(m).dataModeDescription.get());
        },
        QStringLiteral("Sample data"));
}

bool SettingsArea::canLoadSampleMeetings() const {
    return read<bool>([](const AppModel& m) { return housekeepingOf(m).canLoadSampleMeetings(); });
}

// Uses call instead of act because the model answers with a bool, which is returned to QML.
// setLanguage does the same, so callers of either can react to the result.
bool SettingsArea::setSource(AppEnums::Track track, bool on) {
    return call<bool>(
        [=](AppModel& m) { return settingsOf(m).setSource(convertEnum<Model::Track>(track), on); });
}

bool SettingsArea::setLanguage(AppEnums::SpokenLanguage language, bool allowed) {
    return call<bool>([=](AppModel& m) {
        return settingsOf(m).setLanguage(convertEnum<Model::SpokenLanguage>(language), allowed);
    });
}

// Asks for a single language without building the string list. A std::set holds a value at most
// once, so count is 0 or 1.
bool SettingsArea::isLanguageAllowed(AppEnums::SpokenLanguage language) const {
    return read<bool>([language](const AppModel& m) {
        return settingsOf(m).allowedLanguages().count(
                   convertEnum<Model::SpokenLanguage>(language)) > 0;
    });
}

void SettingsArea::cleanUpAudioNow() {
    act([](AppModel& m) { housekeepingOf(m).cleanUpAudioNow(); });
}

void SettingsArea::cleanUpModelsNow() {
    act([](AppModel& m) { housekeepingOf(m).cleanUpModelsNow(); });
}

// Returns no result. If the import changes the store's meetings, the connection made in the
// constructor announces canLoadSampleMeetings again.
void SettingsArea::importSampleMeetings() {
    act([](AppModel& m) { housekeepingOf(m).importSampleMeetings(); });
}

int SettingsArea::modelThreads() const {
    return read<int>([](const AppModel& m) { return Model::modelThreadsOf(m); }, 0);
}

void SettingsArea::setModelThreads(int threads) {
    act([threads](AppModel& m) {
        // The check sits inside the lambda because the upper limit comes from the model's
        // environment. With 8 physical cores, 0 to 8 are passed on, while -1 and 9 are dropped
        // without an error or a signal, so a control that sent one has to read modelThreads again
        // to show the value in force.
        if (threads >= 0 && threads <= environmentOf(m).physicalCores)
            Model::useModelThreads(m, threads);
    });
}

// Depends only on the core count, not on the number set through setModelThreads, so QML can show
// it beside a manual choice.
int SettingsArea::automaticModelThreads() const {
    return Model::automaticModelThreads(physicalCores());
}

// Falls back to 1 rather than 0, so automaticModelThreads still has one core to work from when the
// model gives no answer.
int SettingsArea::physicalCores() const {
    return read<int>([](const AppModel& m) { return environmentOf(m).physicalCores; }, 1);
}

}  // namespace OrvoUI::App
