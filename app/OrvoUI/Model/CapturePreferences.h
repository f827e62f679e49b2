#pragma once
// The user's recording choices and how each is kept in the settings: the
// sources recorded, the microphone front end, the spoken languages that
// recognition may expect and whether speech models stay loaded. A missing,
// mistyped or unknown stored value reads as the default. The raw values of
// RoomVoices and SpeakerEngine are also stored with each meeting.

#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/RawValues.h"
#include "OrvoUI/Model/Settings.h"
#include "OrvoUI/Model/Track.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoUI::Model {

struct CaptureSources {
    bool microphone = true;
    bool systemAudio = true;

    static constexpr std::string_view defaultsKey = "OrvoCaptureSources";

    static constexpr CaptureSources both() { return {true, true}; }
    static constexpr CaptureSources microphoneOnly() { return {true, false}; }
    static constexpr CaptureSources systemAudioOnly() { return {false, true}; }

    bool isValid() const { return microphone || systemAudio; }
    bool isOn(Track track) const { return track == Track::me ? microphone : systemAudio; }
    // A copy with the track switched; none when no source would be left.
    std::optional<CaptureSources> setting(Track track, bool on) const;
    // What a control says when it refuses to turn the last source off.
    static constexpr std::string_view lastSourceRefusal = "At least one source stays on";
    // "Mic only", "Mic + System" or "System only".
    std::string_view label() const;

    static CaptureSources saved(const Settings& settings);
    void save(Settings& settings) const;

    bool operator==(const CaptureSources&) const = default;
};

// How voices near the microphone other than the user's are handled.
enum class RoomVoices { meOnly, separate, dropBackground };

constexpr auto rawValueTable(RoomVoices) {
    return platform::rawValues<RoomVoices>({
        {RoomVoices::meOnly, "me-only"},
        {RoomVoices::separate, "separate"},
        {RoomVoices::dropBackground, "drop-background"},
    });
}

std::string_view label(RoomVoices v);

// How speakers are told apart.
enum class SpeakerEngine { unified, hybrid };

constexpr auto rawValueTable(SpeakerEngine) {
    return platform::rawValues<SpeakerEngine>({
        {SpeakerEngine::unified, "unified"},
        {SpeakerEngine::hybrid, "hybrid"},
    });
}

std::string_view label(SpeakerEngine e);
std::string_view menuLabel(SpeakerEngine e);
std::string_view detailText(SpeakerEngine e);

enum class NoiseFilter { off, deepFilterNet, rnnoise };

constexpr auto rawValueTable(NoiseFilter) {
    return platform::rawValues<NoiseFilter>({
        {NoiseFilter::off, "off"},
        {NoiseFilter::deepFilterNet, "deepfilternet"},
        {NoiseFilter::rnnoise, "rnnoise"},
    });
}

std::string_view name(NoiseFilter f);
std::string_view label(NoiseFilter f);
// The filters every device offers; RNNoise joins when its model is present.
inline constexpr std::array<NoiseFilter, 2> standardNoiseFilters = {NoiseFilter::off,
                                                                    NoiseFilter::deepFilterNet};

// What the microphone's audio goes through before recognition.
struct CaptureFrontEnd {
    bool echoCancellation = true;
    bool dropBackground = false;
    NoiseFilter noiseFilter = NoiseFilter::off;
    SpeakerEngine speakerEngine = SpeakerEngine::unified;

    static constexpr std::string_view echoCancellationKey = "OrvoEchoCancellation";
    static constexpr std::string_view dropBackgroundKey = "OrvoDropBackgroundVoices";
    static constexpr std::string_view noiseFilterKey = "OrvoNoiseFilter";
    static constexpr std::string_view speakerEngineKey = "OrvoSpeakerEngine";
    static constexpr std::string_view legacyRoomVoicesKey = "OrvoRoomVoices";

    static constexpr CaptureFrontEnd standard() { return {}; }

    // The same choice with a noise filter the device cannot run turned off.
    CaptureFrontEnd available(const std::vector<NoiseFilter>& filters) const;
    RoomVoices appliedRoomVoices() const;

    // Reads the front end, first moving the room-voices setting of earlier
    // releases (hence the writable settings).
    static CaptureFrontEnd saved(Settings& settings);
    static void migrate(Settings& settings);
    void save(Settings& settings) const;

    bool operator==(const CaptureFrontEnd&) const = default;
};

// A language recognition may produce.
enum class SpokenLanguage { vi, en, zh, ja, ko, fr, de, es, th, ru };

constexpr auto rawValueTable(SpokenLanguage) {
    return platform::rawValues<SpokenLanguage>({
        {SpokenLanguage::vi, "vi"},
        {SpokenLanguage::en, "en"},
        {SpokenLanguage::zh, "zh"},
        {SpokenLanguage::ja, "ja"},
        {SpokenLanguage::ko, "ko"},
        {SpokenLanguage::fr, "fr"},
        {SpokenLanguage::de, "de"},
        {SpokenLanguage::es, "es"},
        {SpokenLanguage::th, "th"},
        {SpokenLanguage::ru, "ru"},
    });
}

std::string_view name(SpokenLanguage l);  // "Vietnamese", "English", ...
LineLanguage lineLanguage(SpokenLanguage l);

inline constexpr std::string_view spokenLanguagesDefaultsKey = "OrvoAllowedLanguages";
std::set<SpokenLanguage> defaultAllowedSpokenLanguages();  // {vi, en}

// The recognizer's language hint: the name of the only allowed language.
std::optional<std::string> asrHint(const std::set<SpokenLanguage>& languages);
// The names in case order joined by ", ".
std::string label(const std::set<SpokenLanguage>& languages);
std::set<SpokenLanguage> savedAllowedSpokenLanguages(const Settings& settings);
void saveAllowedSpokenLanguages(const std::set<SpokenLanguage>& languages, Settings& settings);

// How far the speech models are loaded, as the capture session reports it.
struct SpeechModelState {
    enum class Kind { unavailable, notLoaded, preparing, ready };

    Kind kind = Kind::notLoaded;
    std::string message;  // why the models cannot be used; only for `unavailable`

    static constexpr std::string_view keepLoadedKey = "OrvoKeepSpeechModelsLoaded";

    static SpeechModelState unavailable(std::string message) {
        return {Kind::unavailable, std::move(message)};
    }
    static SpeechModelState notLoaded() { return {Kind::notLoaded, {}}; }
    static SpeechModelState preparing() { return {Kind::preparing, {}}; }
    static SpeechModelState ready() { return {Kind::ready, {}}; }

    std::optional<std::string> label() const;
    static bool savedKeepLoaded(const Settings& settings);

    bool operator==(const SpeechModelState& other) const {
        return kind == other.kind && (kind != Kind::unavailable || message == other.message);
    }
};

}  // namespace OrvoUI::Model
