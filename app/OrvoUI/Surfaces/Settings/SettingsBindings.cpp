/*
 * Fixed tables pair each enum value with its label, and one template walks such a table to build a
 * menu's items and find the one that is on. The face's text is handed in apart from the items, so
 * a menu can name a value it does not list or word it differently. The thread and region menus are
 * filled by hand, because their items come from the arguments rather than from a table. Nothing is
 * kept between calls but the constant tables, each built on first use.
 */
#include "OrvoUI/Surfaces/Settings/SettingsBindings.h"

#include "OrvoUI/Model/SettingsAnalytics.h"
#include "OrvoUI/Surfaces/Settings/SettingsTables.h"

#include "RawValue/RawValue.h"

#include <algorithm>
#include <string>
#include <utility>

namespace OrvoUI::Surfaces::SettingsBindings {

namespace {

using Event = OrvoAnalytics::AnalyticsEvent;

template <class Value>
struct Option {
    Value value;
    const char* text;
};

// `raw` turns an option's value into the text stored as the item's value. `checked` stays none
// when `current` is not among the options; if a value were listed twice, the later index would
// win.
template <class Value, class Raw>
Menu menuOf(const std::vector<Option<Value>>& options, Value current, Raw raw, std::string face) {
    Menu menu;
    for (std::size_t i = 0; i < options.size(); ++i) {
        menu.items.push_back({raw(options[i].value), options[i].text});
        if (options[i].value == current) menu.checked = i;
    }
    menu.face = std::move(face);
    return menu;
}

// Gives an empty text for a value the table does not list, so a new enum value needs a row here to
// get a name.
template <class Value>
std::string textOf(const std::vector<Option<Value>>& options, Value value) {
    for (const auto& option : options)
        if (option.value == value) return option.text;
    return {};
}

auto enumRaw = [](auto value) { return std::string(platform::rawValue(value)); };

const std::vector<Option<Model::AudioRetention>>& retentionOptions() {
    static const std::vector<Option<Model::AudioRetention>> options{
        {Model::AudioRetention::week, "7 days"},
        {Model::AudioRetention::month, "30 days"},
        {Model::AudioRetention::quarter, "90 days"},
        {Model::AudioRetention::forever_, "Forever"},
    };
    return options;
}

const std::vector<Option<Model::SpeakerEngine>>& engineOptions() {
    static const std::vector<Option<Model::SpeakerEngine>> options{
        {Model::SpeakerEngine::unified, "Standard (default)"},
        {Model::SpeakerEngine::hybrid, "Compatibility"},
    };
    return options;
}

const std::vector<Option<Model::NoiseFilter>>& filterTexts() {
    static const std::vector<Option<Model::NoiseFilter>> options{
        {Model::NoiseFilter::off, "Off"},
        {Model::NoiseFilter::deepFilterNet, "Standard (speech detection only)"},
        {Model::NoiseFilter::rnnoise, "Light (speech detection only)"},
    };
    return options;
}

const std::vector<Option<Model::TranslationDisplayMode>>& displayOptions() {
    static const std::vector<Option<Model::TranslationDisplayMode>> options{
        {Model::TranslationDisplayMode::inline_, "Inline"},
        {Model::TranslationDisplayMode::sideBySide, "Side by side"},
        {Model::TranslationDisplayMode::translationOnly, "Translation only"},
        {Model::TranslationDisplayMode::off, "Off"},
    };
    return options;
}

}  // namespace

std::optional<Event::SettingChange> toggleChange(std::string_view key, bool on) {
    const auto& reported = Model::SettingsAnalytics::toggles();
    const auto found = reported.find(key);
    if (found == reported.end()) return std::nullopt;
    return Event::SettingChange{Event::SettingChange::Toggle{found->second, on}};
}

std::int64_t cadenceSeconds(int index) {
    if (index >= 2) return 1200;
    return index == 1 ? 600 : 300;
}

Event::SettingChange cadenceChange(std::int64_t seconds) {
    return Event::SettingChange{Event::liveSummaryInterval(seconds)};
}

Menu keepAudioMenu(Model::AudioRetention current) {
    // This raw value is a number, so it is written out as decimal text instead of going through
    // `enumRaw`.
    return menuOf(
        retentionOptions(), current,
        [](Model::AudioRetention value) { return std::to_string(Model::rawValue(value)); },
        textOf(retentionOptions(), current));
}

Menu speakerEngineMenu(Model::SpeakerEngine current) {
    return menuOf(engineOptions(), current, enumRaw, textOf(engineOptions(), current));
}

std::string noiseFilterText(Model::NoiseFilter filter) {
    return textOf(filterTexts(), filter);
}

Menu noiseFilterMenu(const std::vector<Model::NoiseFilter>& available, Model::NoiseFilter current) {
    std::vector<Option<Model::NoiseFilter>> options;
    // Walking `available` on the outside keeps the session's order, and a filter without a row in
    // `filterTexts` is dropped. For example, rnnoise then off gives the Light item followed by
    // Off.
    for (const auto filter : available)
        for (const auto& known : filterTexts())
            if (known.value == filter) options.push_back(known);
    // A filter this computer no longer offers keeps its name on the face.
    return menuOf(options, current, enumRaw, noiseFilterText(current));
}

Menu translationDisplayMenu(Model::TranslationDisplayMode current) {
    // The face shortens "Translation only" to "Only", while the item in the open menu keeps its
    // full text.
    auto face = current == Model::TranslationDisplayMode::translationOnly
                    ? std::string("Only")
                    : textOf(displayOptions(), current);
    return menuOf(displayOptions(), current, enumRaw, std::move(face));
}

Menu modelThreadsMenu(int chosen, int physicalCores) {
    Menu menu;
    menu.items.push_back({"auto", "Automatic"});
    // "Automatic" holds index 0, so the item for a count sits at the index equal to that count.
    // With no positive core count the loop adds nothing and "Automatic" is the only item.
    for (int count = 1; count <= physicalCores; ++count)
        menu.items.push_back({std::to_string(count), SettingsTables::threadCount(count)});
    if (chosen <= 0) {
        menu.checked = 0;
        menu.face = "Automatic";
    } else {
        // A count above this computer's cores checks no item but still shows on the face: with 8
        // cores, 4 checks index 4, while 12 leaves `checked` none and the face names 12 threads.
        if (chosen <= physicalCores) menu.checked = static_cast<std::size_t>(chosen);
        menu.face = SettingsTables::threadCount(chosen);
    }
    return menu;
}

Menu regionMenu(const std::vector<Region>& regions, std::string_view preference,
                const std::optional<std::string>& inUse) {
    Menu menu;
    menu.items.push_back({"auto", "Auto"});
    if (preference == "auto") menu.checked = 0;
    for (std::size_t i = 0; i < regions.size(); ++i) {
        const auto& region = regions[i];
        menu.items.push_back(
            {region.id, region.available ? region.name : region.name + " (maintenance)"});
        // The index is one more than the region's because "Auto" comes first. The test on
        // `checked` keeps an earlier match, so "auto" stays on item 0 and the first of two equal
        // ids wins.
        if (!menu.checked && region.id == preference) menu.checked = i + 1;
    }
    if (preference == "auto") {
        menu.face = inUse ? "Auto · " + *inUse : "Auto";
    } else {
        const auto found = std::find_if(regions.begin(), regions.end(),
                                        [&](const Region& r) { return r.id == preference; });
        // The face takes the plain name, without the "(maintenance)" the item may carry. An id
        // that is not in the list reads "Auto" here, though no item is checked.
        menu.face = found != regions.end() ? found->name : "Auto";
    }
    return menu;
}

}  // namespace OrvoUI::Surfaces::SettingsBindings
