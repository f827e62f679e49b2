#include "OrvoUI/App/Areas/SettingsArea.h"

#include "OrvoUI/Model/AppModelRecording.h"
#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/ModelThreads.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

}  // namespace

SettingsArea::SettingsArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("settings", std::move(model), parent) {
    static constexpr Entry<SettingsArea> table[] = {
        {Topic::captureSources, &SettingsArea::captureSourcesChanged},
        {Topic::allowedLanguages, &SettingsArea::allowedLanguagesChanged},
        {Topic::keepSpeechModelsLoaded, &SettingsArea::keepSpeechModelsLoadedChanged},
        {Topic::captureFrontEnd, &SettingsArea::captureFrontEndChanged},
        {Topic::groupTranscriptParagraphs, &SettingsArea::groupTranscriptParagraphsChanged},
        {Topic::audioRetention, &SettingsArea::audioRetentionChanged},
        {Topic::dataModeDescription, &SettingsArea::dataModeDescriptionChanged},
        {Topic::globalStartKey, &SettingsArea::globalStartKeyChanged},
        {Topic::modelThreads, &SettingsArea::modelThreadsChanged},
    };
    setTable(table);
    act([this](AppModel& m) {
        connect(&m.store(), &Model::MeetingStore::changed, this,
                [this](Model::MeetingStore::Topic t) {
                    if (t == Model::MeetingStore::Topic::meetings)
                        emit canLoadSampleMeetingsChanged();
                });
    });
}

bool SettingsArea::microphoneOn() const {
    return read<bool>([](const AppModel& m) { return m.captureSources().microphone; }, true);
}

bool SettingsArea::systemAudioOn() const {
    return read<bool>([](const AppModel& m) { return m.captureSources().systemAudio; }, true);
}

QString SettingsArea::captureSourcesLabel() const {
    return read<QString>(
        [](const AppModel& m) { return QString::fromUtf8(m.captureSources().label()); },
        QString::fromUtf8(Model::CaptureSources::both().label()));
}

QStringList SettingsArea::allowedLanguages() const {
    QStringList languages;
    for (Model::SpokenLanguage language : read<std::set<Model::SpokenLanguage>>(
             [](const AppModel& m) { return m.allowedLanguages(); },
             Model::defaultAllowedSpokenLanguages())) {
        languages.push_back(QString::fromUtf8(Model::rawValue(language)));
    }
    return languages;
}

QString SettingsArea::allowedLanguagesLabel() const {
    return QString::fromStdString(Model::label(read<std::set<Model::SpokenLanguage>>(
        [](const AppModel& m) { return m.allowedLanguages(); },
        Model::defaultAllowedSpokenLanguages())));
}

bool SettingsArea::keepSpeechModelsLoaded() const {
    return read<bool>([](const AppModel& m) { return m.keepSpeechModelsLoaded(); }, true);
}

void SettingsArea::setKeepSpeechModelsLoaded(bool keep) {
    act([keep](AppModel& m) { m.setKeepSpeechModelsLoaded(keep); });
}

bool SettingsArea::echoCancellation() const {
    return read<bool>([](const AppModel& m) { return m.captureFrontEnd().echoCancellation; }, true);
}

void SettingsArea::setEchoCancellation(bool on) {
    act([on](AppModel& m) { m.setEchoCancellation(on); });
}

bool SettingsArea::dropBackground() const {
    return read<bool>([](const AppModel& m) { return m.captureFrontEnd().dropBackground; });
}

void SettingsArea::setDropBackground(bool on) {
    act([on](AppModel& m) { m.setDropBackground(on); });
}

AppEnums::NoiseFilter SettingsArea::noiseFilter() const {
    return read<AppEnums::NoiseFilter>([](const AppModel& m) {
        return convertEnum<AppEnums::NoiseFilter>(m.captureFrontEnd().noiseFilter);
    });
}

void SettingsArea::setNoiseFilter(AppEnums::NoiseFilter filter) {
    act([filter](AppModel& m) { m.setNoiseFilter(convertEnum<Model::NoiseFilter>(filter)); });
}

AppEnums::SpeakerEngine SettingsArea::speakerEngine() const {
    return read<AppEnums::SpeakerEngine>([](const AppModel& m) {
        return convertEnum<AppEnums::SpeakerEngine>(m.captureFrontEnd().speakerEngine);
    });
}

void SettingsArea::setSpeakerEngine(AppEnums::SpeakerEngine engine) {
    act([engine](AppModel& m) { m.setSpeakerEngine(convertEnum<Model::SpeakerEngine>(engine)); });
}

bool SettingsArea::groupTranscriptParagraphs() const {
    return read<bool>([](const AppModel& m) { return m.groupTranscriptParagraphs.get(); }, true);
}

void SettingsArea::setGroupTranscriptParagraphs(bool group) {
    act([group](AppModel& m) { m.groupTranscriptParagraphs.set(group); });
}

AppEnums::AudioRetention SettingsArea::audioRetention() const {
    return read<AppEnums::AudioRetention>(
        [](const AppModel& m) {
            return convertEnum<AppEnums::AudioRetention>(m.audioRetention.get());
        },
        AppEnums::AudioRetention::Forever);
}

void SettingsArea::setAudioRetention(AppEnums::AudioRetention retention) {
    act([retention](AppModel& m) {
        m.audioRetention.set(convertEnum<Model::AudioRetention>(retention));
    });
}

int SettingsArea::cleanUpDays() const {
    return read<int>([](const AppModel& m) { return static_cast<int>(m.cleanUpDays()); }, 30);
}

QString SettingsArea::startKeyCommand() const {
    return read<QString>(
        [](const AppModel& m) {
            return QString::fromStdString(m.recording().globalStartKey.get().command);
        },
        QString());
}

QString SettingsArea::dataModeDescription() const {
    return read<QString>(
        [](const AppModel& m) { return QString::fromStdString(m.dataModeDescription.get()); },
        QStringLiteral("Sample data"));
}

bool SettingsArea::canLoadSampleMeetings() const {
    return read<bool>([](const AppModel& m) { return m.canLoadSampleMeetings(); });
}

bool SettingsArea::setSource(AppEnums::Track track, bool on) {
    return call<bool>(
        [=](AppModel& m) { return m.setSource(convertEnum<Model::Track>(track), on); });
}

bool SettingsArea::setLanguage(AppEnums::SpokenLanguage language, bool allowed) {
    return call<bool>([=](AppModel& m) {
        return m.setLanguage(convertEnum<Model::SpokenLanguage>(language), allowed);
    });
}

bool SettingsArea::isLanguageAllowed(AppEnums::SpokenLanguage language) const {
    return read<bool>([language](const AppModel& m) {
        return m.allowedLanguages().count(convertEnum<Model::SpokenLanguage>(language)) > 0;
    });
}

void SettingsArea::cleanUpAudioNow() {
    act([](AppModel& m) { m.cleanUpAudioNow(); });
}

void SettingsArea::cleanUpModelsNow() {
    act([](AppModel& m) { m.cleanUpModelsNow(); });
}

void SettingsArea::importSampleMeetings() {
    act([](AppModel& m) { m.importSampleMeetings(); });
}

int SettingsArea::modelThreads() const {
    return read<int>([](const AppModel& m) { return m.modelThreads.get(); }, 0);
}

void SettingsArea::setModelThreads(int threads) {
    act([threads](AppModel& m) {
        if (threads >= 0 && threads <= m.environment().physicalCores) m.modelThreads.set(threads);
    });
}

int SettingsArea::automaticModelThreads() const {
    return Model::automaticModelThreads(physicalCores());
}

int SettingsArea::physicalCores() const {
    return read<int>([](const AppModel& m) { return m.environment().physicalCores; }, 1);
}

}  // namespace OrvoUI::App
