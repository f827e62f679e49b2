/*
 * Converts the recording choices between typed values and stored text, and words them for display.
 * Reading is lenient: text that is not recognised is skipped or replaced by a default, and no
 * error is reported. The strings compared while reading must stay equal to those written by the
 * matching save function, or a saved choice is lost on the next read. CaptureFrontEnd::saved runs
 * migrate first, because migrate may fill in a key that it then reads. Nothing is cached here, so
 * each read goes to the Settings passed in.
 */
#include "OrvoUI/Model/CapturePreferences.h"

#include <algorithm>
#include <array>

namespace OrvoUI::Model {
namespace {

// Spaces and tabs only: line breaks are not trimmed from tokens.
std::string_view trimSpacesAndTabs(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

}  // namespace

// Works on a copy, so a refused change leaves this value as it was. With only the microphone on,
// switching Track::me off would leave both flags false and gives none. A track other than
// Track::me counts as system audio.
std::optional<CaptureSources> CaptureSources::setting(Track track, bool on) const {
    CaptureSources copy = *this;
    (track == Track::me ? copy.microphone : copy.systemAudio) = on;
    if (!copy.isValid()) return std::nullopt;
    return copy;
}

std::string_view CaptureSources::label() const {
    if (!microphone) return "System only";
    return systemAudio ? "Mic + System" : "Mic only";
}

CaptureSources CaptureSources::saved(const Settings& settings) {
    const std::optional<std::string> text = settings.string(defaultsKey);
    if (!text) return both();
    bool mic = false;
    bool system = false;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        // For the last token comma is npos, and substr then takes everything that remains.
        const std::string_view token = trimSpacesAndTabs(rest.substr(0, comma));
        if (token == "mic") mic = true;
        if (token == "system") system = true;
        // Must come before remove_prefix: npos + 1 wraps to 0, so the loop would never advance.
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // A source is on if it was named or if the other was not, so at least one is always on. "mic"
    // gives {true, false}, while text naming neither source gives {true, true}.
    return {mic || !system, system || !mic};
}

void CaptureSources::save(Settings& settings) const {
    std::string text;
    if (microphone) text = "mic";
    // The comma is added only after "mic", so both sources give "mic,system" and system audio
    // alone gives "system".
    if (systemAudio) text += text.empty() ? "system" : ",system";
    settings.setString(defaultsKey, text);
}

std::string_view label(RoomVoices v) {
    switch (v) {
        case RoomVoices::meOnly:
            return "Me only";
        case RoomVoices::separate:
            return "Separate room voices";
        case RoomVoices::dropBackground:
            return "Drop background voices";
    }
    // Reached only for a value outside the enumerators; the other switches over enums here end the
    // same way.
    return {};
}

std::string_view label(SpeakerEngine e) {
    return e == SpeakerEngine::unified ? "Standard" : "Compatibility";
}

std::string_view menuLabel(SpeakerEngine e) {
    return e == SpeakerEngine::unified ? "Standard (default)" : "Compatibility";
}

std::string_view detailText(SpeakerEngine e) {
    if (e == SpeakerEngine::unified)
        return "Tells every voice apart on the mic and the system audio alike, and finds you by "
               "your voice. Labels settle a few seconds after the words.";
    return "The earlier engine: everything your mic hears is \u201CMe\u201D, only the system audio "
           "is split into speakers.";
}

std::string_view name(NoiseFilter f) {
    switch (f) {
        case NoiseFilter::off:
            return "Off";
        case NoiseFilter::deepFilterNet:
            return "Standard";
        case NoiseFilter::rnnoise:
            return "Light";
    }
    return {};
}

std::string_view label(NoiseFilter f) {
    switch (f) {
        case NoiseFilter::off:
            return "Off";
        case NoiseFilter::deepFilterNet:
            return "Standard (speech detection only)";
        case NoiseFilter::rnnoise:
            return "Light (speech detection only)";
    }
    return {};
}

// Changes only the returned copy. The stored choice survives, so it applies again once the filter
// is in the list.
CaptureFrontEnd CaptureFrontEnd::available(const std::vector<NoiseFilter>& filters) const {
    CaptureFrontEnd copy = *this;
    if (std::find(filters.begin(), filters.end(), noiseFilter) == filters.end())
        copy.noiseFilter = NoiseFilter::off;
    return copy;
}

// Dropping background voices takes precedence over the engine; the engine decides only when that
// flag is off. The default front end therefore gives RoomVoices::separate.
RoomVoices CaptureFrontEnd::appliedRoomVoices() const {
    if (dropBackground) return RoomVoices::dropBackground;
    return speakerEngine == SpeakerEngine::unified ? RoomVoices::separate : RoomVoices::meOnly;
}

void CaptureFrontEnd::migrate(Settings& settings) {
    const std::optional<std::string> old = settings.string(legacyRoomVoicesKey);
    if (!old) return;
    // A value already under the new key wins over the old one. Otherwise "drop-background" becomes
    // true and any other old text false.
    if (!settings.contains(dropBackgroundKey))
        settings.setBoolean(dropBackgroundKey, *old == "drop-background");
    // Removed last, after its value has been carried over. Later calls then find no old key and
    // return at once.
    settings.remove(legacyRoomVoicesKey);
}

CaptureFrontEnd CaptureFrontEnd::saved(Settings& settings) {
    migrate(settings);
    CaptureFrontEnd f;
    f.echoCancellation = settings.boolean(echoCancellationKey).value_or(true);
    f.dropBackground = settings.boolean(dropBackgroundKey).value_or(false);
    const std::optional<std::string> filter = settings.string(noiseFilterKey);
    // A missing setting is an empty optional, which equals neither string, so the filter keeps its
    // initial value, off.
    if (filter == "deepfilternet")
        f.noiseFilter = NoiseFilter::deepFilterNet;
    else if (filter == "rnnoise")
        f.noiseFilter = NoiseFilter::rnnoise;
    f.speakerEngine = settings.string(speakerEngineKey) == "hybrid" ? SpeakerEngine::hybrid
                                                                    : SpeakerEngine::unified;
    return f;
}

void CaptureFrontEnd::save(Settings& settings) const {
    settings.setBoolean(echoCancellationKey, echoCancellation);
    settings.setBoolean(dropBackgroundKey, dropBackground);
    settings.setString(noiseFilterKey, rawValue(noiseFilter));
    settings.setString(speakerEngineKey, rawValue(speakerEngine));
}

namespace {

// One row per SpokenLanguage, found by the enumerator's numeric value. A new language needs its
// row at the same position in the table, or the rows after it describe the wrong languages.
struct SpokenLanguageFacts {
    std::string_view name;
    LineLanguage lineLanguage;
};

// In declaration order.
constexpr std::array<SpokenLanguageFacts, 10> spokenLanguages = {{
    {"Vietnamese", LineLanguage::vi},
    {"English", LineLanguage::en},
    {"Chinese", LineLanguage::zh},
    {"Japanese", LineLanguage::ja},
    {"Korean", LineLanguage::ko},
    {"French", LineLanguage::fr},
    {"German", LineLanguage::de},
    {"Spanish", LineLanguage::es},
    {"Thai", LineLanguage::th},
    {"Russian", LineLanguage::ru},
}};

}  // namespace

std::string_view name(SpokenLanguage l) {
    // The index is not range-checked, so the value must be a declared enumerator.
    // SpokenLanguage::ja is 3 and picks the fourth row, "Japanese".
    return spokenLanguages[static_cast<std::size_t>(l)].name;
}

LineLanguage lineLanguage(SpokenLanguage l) {
    return spokenLanguages[static_cast<std::size_t>(l)].lineLanguage;
}

std::set<SpokenLanguage> defaultAllowedSpokenLanguages() {
    return {SpokenLanguage::vi, SpokenLanguage::en};
}

std::optional<std::string> asrHint(const std::set<SpokenLanguage>& languages) {
    // The hint can name just one language, so an empty set or several languages give none; the
    // default pair gives no hint, while {ja} gives "Japanese".
    if (languages.size() != 1) return std::nullopt;
    return std::string(name(*languages.begin()));
}

// std::set orders the members by declaration, which is the case order.
std::string label(const std::set<SpokenLanguage>& languages) {
    std::string out;
    for (SpokenLanguage l : languages) {
        if (!out.empty()) out += ", ";
        out += name(l);
    }
    return out;
}

std::set<SpokenLanguage> savedAllowedSpokenLanguages(const Settings& settings) {
    std::set<SpokenLanguage> out;
    for (const std::string& code :
         settings.stringArray(spokenLanguagesDefaultsKey).value_or(std::vector<std::string>{}))
        if (const auto l = fromRawValue<SpokenLanguage>(code)) out.insert(*l);
    // If no known code remains, the default is used, so the result is never empty.
    return out.empty() ? defaultAllowedSpokenLanguages() : out;
}

// Saving an empty set stores an empty list, which reads back as the default languages.
void saveAllowedSpokenLanguages(const std::set<SpokenLanguage>& languages, Settings& settings) {
    std::vector<std::string> codes;
    for (SpokenLanguage l : languages) codes.emplace_back(rawValue(l));
    settings.setStringArray(spokenLanguagesDefaultsKey, codes);
}

// Gives none for notLoaded, so a caller has no text to show in that state.
std::optional<std::string> SpeechModelState::label() const {
    switch (kind) {
        case Kind::unavailable:
            return message;
        case Kind::notLoaded:
            return std::nullopt;
        case Kind::preparing:
            return std::string("Preparing models\u2026");
        case Kind::ready:
            return std::string("Ready");
    }
    return std::nullopt;
}

bool SpeechModelState::savedKeepLoaded(const Settings& settings) {
    return settings.boolean(keepLoadedKey).value_or(true);
}

}  // namespace OrvoUI::Model
