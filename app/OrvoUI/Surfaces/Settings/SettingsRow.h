#pragma once
// The values a settings tab is built from: a tab's title, badge and tint,
// the control kinds a row ends in, the action a row's button runs, and the
// row and the row group. Plain values; the tables make them afresh on
// every change and the view tells them apart by position alone.

#include "OrvoUI/Model/Icon.h"
#include "OrvoUI/Model/SettingsTab.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace OrvoUI::Surfaces {

using Model::SettingsTab;

// An sRGB colour, 0–255 per channel, fully opaque.
struct TabTint {
    int red = 0;
    int green = 0;
    int blue = 0;
    bool operator==(const TabTint&) const = default;
};

namespace SettingsTabs {
// Every tab in declaration order, and the twelve offered outside sample mode.
const std::vector<SettingsTab>& all();
const std::vector<SettingsTab>& listed();
bool isListed(SettingsTab tab);
std::string title(SettingsTab tab);
Model::Icon icon(SettingsTab tab);
// The same in light and dark appearance.
TabTint tint(SettingsTab tab);
}  // namespace SettingsTabs

// The 35 kinds of trailing control, in the order QML names them.
enum class SettingsControlKind {
    toggle,
    popup,
    segment,
    button,
    value,
    status,
    command,
    slider,
    preview,
    keepAudio,
    meter,
    uiScale,
    swatches,
    chart,
    tokenMeter,
    stack,
    realStack,
    speechFiles,
    translationFiles,
    updateStatus,
    knowledgeNotes,
    allowedLanguages,
    speakerEngine,
    voiceEnrollment,
    noiseFilter,
    translationDisplay,
    translationDestination,
    serverRegion,
    translationLanguages,
    translationEngine,
    translationStorage,
    modelBudget,
    translationPlan,
    modelThreads,
    none,
};

std::string_view controlKindName(SettingsControlKind kind);

namespace SettingsControls {
struct Toggle {
    std::string key{};
    bool operator==(const Toggle&) const = default;
};
struct Popup {
    std::string current{};
    bool operator==(const Popup&) const = default;
};
struct Segment {
    std::string key{};
    std::vector<std::string> options{};
    int selected = 0;
    bool operator==(const Segment&) const = default;
};
struct Button {
    std::string title{};
    bool danger = false;
    bool operator==(const Button&) const = default;
};
struct Value {
    std::string text{};
    bool mono = false;
    bool operator==(const Value&) const = default;
};
struct Status {
    std::string text{};
    int tone = 0;  // 0 neutral, 1 good, 2 bad
    std::optional<std::string> button{};
    bool operator==(const Status&) const = default;
};
// A command line to copy, shown in mono beside its "Copy" button; the
// row's action puts it on the clipboard.
struct Command {
    std::string text{};
    bool operator==(const Command&) const = default;
};
struct Slider {
    double value = 0;  // 0…1
    std::string caption{};
    bool operator==(const Slider&) const = default;
};
struct Preview {
    std::string text{};
    bool operator==(const Preview&) const = default;
};
// A specialised control that finds its own data.
template <SettingsControlKind K>
struct Plain {
    bool operator==(const Plain&) const = default;
};
}  // namespace SettingsControls

using SettingsControl =
    std::variant<SettingsControls::Toggle, SettingsControls::Popup, SettingsControls::Segment,
                 SettingsControls::Button, SettingsControls::Value, SettingsControls::Status,
                 SettingsControls::Command, SettingsControls::Slider, SettingsControls::Preview,
                 SettingsControls::Plain<SettingsControlKind::keepAudio>,
                 SettingsControls::Plain<SettingsControlKind::meter>,
                 SettingsControls::Plain<SettingsControlKind::uiScale>,
                 SettingsControls::Plain<SettingsControlKind::swatches>,
                 SettingsControls::Plain<SettingsControlKind::chart>,
                 SettingsControls::Plain<SettingsControlKind::tokenMeter>,
                 SettingsControls::Plain<SettingsControlKind::stack>,
                 SettingsControls::Plain<SettingsControlKind::realStack>,
                 SettingsControls::Plain<SettingsControlKind::speechFiles>,
                 SettingsControls::Plain<SettingsControlKind::translationFiles>,
                 SettingsControls::Plain<SettingsControlKind::updateStatus>,
                 SettingsControls::Plain<SettingsControlKind::knowledgeNotes>,
                 SettingsControls::Plain<SettingsControlKind::allowedLanguages>,
                 SettingsControls::Plain<SettingsControlKind::speakerEngine>,
                 SettingsControls::Plain<SettingsControlKind::voiceEnrollment>,
                 SettingsControls::Plain<SettingsControlKind::noiseFilter>,
                 SettingsControls::Plain<SettingsControlKind::translationDisplay>,
                 SettingsControls::Plain<SettingsControlKind::translationDestination>,
                 SettingsControls::Plain<SettingsControlKind::serverRegion>,
                 SettingsControls::Plain<SettingsControlKind::translationLanguages>,
                 SettingsControls::Plain<SettingsControlKind::translationEngine>,
                 SettingsControls::Plain<SettingsControlKind::translationStorage>,
                 SettingsControls::Plain<SettingsControlKind::modelBudget>,
                 SettingsControls::Plain<SettingsControlKind::translationPlan>,
                 SettingsControls::Plain<SettingsControlKind::modelThreads>,
                 SettingsControls::Plain<SettingsControlKind::none>>;

SettingsControlKind kindOf(const SettingsControl& control);

// What a row's button runs, dispatched in C++ on the view's context.
enum class SettingsActionID {
    signOut,
    toggleSignInForm,
    openPrivacyPane,  // argument: the anchor
    resetAnalyticsID,
    importSampleMeetings,
    askCleanUpAudio,  // asks first; only the confirmation cleans up
    cleanUpModels,
    checkForUpdates,
    installUpdate,
    copyText,  // argument: the text
};

struct SettingsAction {
    SettingsActionID id = SettingsActionID::checkForUpdates;
    std::string argument{};
    bool operator==(const SettingsAction&) const = default;
};

struct SettingsRow {
    std::string label{};
    std::optional<std::string> sub{};
    bool subDanger = false;
    std::optional<Model::Icon> icon{};
    SettingsControl control{SettingsControls::Plain<SettingsControlKind::none>{}};
    std::optional<SettingsAction> action{};
    std::optional<std::string> id{};
    bool signInForm = false;
    // The control is drawn but cannot be used (a feature not built yet).
    bool disabled = false;

    bool operator==(const SettingsRow&) const = default;
};

struct SettingsRowGroup {
    std::optional<std::string> title{};
    std::vector<SettingsRow> rows{};
    // Rows only read, none set (the keyboard shortcuts): the keyboard takes
    // the group as one stop and walks its rows with the arrows, so each can
    // be reached and read.
    bool keyList = false;
    bool operator==(const SettingsRowGroup&) const = default;
};

}  // namespace OrvoUI::Surfaces
