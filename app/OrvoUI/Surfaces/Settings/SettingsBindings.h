#pragma once
// What the trailing controls of settings rows read and choose, apart from
// drawing: the usage event a switch or the cadence reports, the cadence's
// seconds, the options of the four pop-up menus with the one that is on,
// and the service region menu with its face. Plain functions of model
// values; the context and the QML presenter apply what they give.

#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/TranslationLanguages.h"

#include "OrvoAnalytics/AnalyticsEvent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Surfaces::SettingsBindings {

// The change a switch of the view's own reports, for the keys the usage
// catalogue knows; none for any other key.
std::optional<OrvoAnalytics::AnalyticsEvent::SettingChange> toggleChange(std::string_view key,
                                                                         bool on);

// 300, 600, then 1200 for every index from 2 on; a negative index is 300.
std::int64_t cadenceSeconds(int index);
OrvoAnalytics::AnalyticsEvent::SettingChange cadenceChange(std::int64_t seconds);

// One pop-up menu: its items in order, the index of the item that is on
// (none for a value the menu does not offer) and the face's text.
struct MenuItem {
    std::string value{};  // the option's raw value
    std::string text{};
    bool operator==(const MenuItem&) const = default;
};
struct Menu {
    std::vector<MenuItem> items{};
    std::optional<std::size_t> checked{};
    std::string face{};
    bool operator==(const Menu&) const = default;
};

Menu keepAudioMenu(Model::AudioRetention current);
Menu speakerEngineMenu(Model::SpeakerEngine current);
// The filters the live session offers, in its order.
Menu noiseFilterMenu(const std::vector<Model::NoiseFilter>& available, Model::NoiseFilter current);
Menu translationDisplayMenu(Model::TranslationDisplayMode current);

std::string noiseFilterText(Model::NoiseFilter filter);

// The speech models' threads: "Automatic" (value "auto"), then every count
// from 1 to `physicalCores` (values "1", "2", …). `chosen`: 0 for
// "Automatic", else the count.
Menu modelThreadsMenu(int chosen, int physicalCores);

// The service region menu: "Auto", then one item per region; the item
// values are "auto" and the region ids.
struct Region {
    std::string id{};
    std::string name{};
    bool available = false;
};
Menu regionMenu(const std::vector<Region>& regions, std::string_view preference,
                const std::optional<std::string>& inUse);

}  // namespace OrvoUI::Surfaces::SettingsBindings
