/*
 * Small inline builders that return finished rows and controls by value, so that a whole table can
 * be written as one nested braced expression. A control builder wraps its arguments as a
 * SettingsControl, row() sets that control beside a label, and withAction() adds what the row
 * triggers. They keep no state between calls. Strings are taken by value and moved along, so
 * callers can pass literals or temporaries.
 */
#pragma once
// What the settings tables build their rows from: a row with its control,
// each control, the keys of a command as the table writes them, and the
// rows of the design's fixed picture. For SettingsTables*.cpp only.

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/Surfaces/Settings/SettingsContext.h"
#include "OrvoUI/Surfaces/Settings/SettingsRow.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace OrvoUI::Surfaces::SettingsTables {

using Model::Icon;
using namespace SettingsControls;
using K = SettingsControlKind;
using Tab = SettingsTab;
using Groups = std::vector<SettingsRowGroup>;

template <K Kind>
inline SettingsControl plain() {
    return Plain<Kind>{};
}

// Fields without a parameter here, such as action, disabled and subDanger, keep their defaults
// until a caller sets them on the result.
inline SettingsRow row(std::string label, std::optional<std::string> sub, SettingsControl control,
                       std::optional<std::string> id = {}, std::optional<Icon> icon = {}) {
    SettingsRow r;
    r.label = std::move(label);
    r.sub = std::move(sub);
    r.control = std::move(control);
    r.id = std::move(id);
    r.icon = icon;
    return r;
}

// Takes and returns the row by value so it can wrap a row(...) call in place. An action set
// earlier is replaced.
inline SettingsRow withAction(SettingsRow r, SettingsActionID id, std::string argument = {}) {
    r.action = SettingsAction{id, std::move(argument)};
    return r;
}

inline SettingsControl value(std::string text, bool mono = false) {
    return Value{std::move(text), mono};
}

// Carries the key of the setting, not whether it is on.
inline SettingsControl toggle(std::string key) {
    return Toggle{std::move(key)};
}

inline SettingsControl popup(std::string current) {
    return Popup{std::move(current)};
}

inline SettingsControl button(std::string title, bool danger = false) {
    return Button{std::move(title), danger};
}

// selected counts from 0 and must lie within options: with {"AI off", "AI on"}, 1 picks "AI on".
inline SettingsControl segment(std::string key, std::vector<std::string> options, int selected) {
    return Segment{std::move(key), std::move(options), selected};
}

inline SettingsControl status(std::string text, int tone,
                              std::optional<std::string> buttonTitle = {}) {
    return Status{std::move(text), tone, std::move(buttonTitle)};
}

inline std::string keysOf(App::CommandID id) {
    return App::OrvoCommands::keyText(id).toStdString();
}

// The separator goes before each part but the first: {"a", "b"} with ", " gives "a, b", and an
// empty list gives "".
inline std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += separator;
        out += parts[i];
    }
    return out;
}

inline bool fullModel(const SettingsFacts& facts) {
    return facts.hasModel && !facts.sampleStore;
}

// A row of the design's fixed picture, which no setting stands behind.
inline SettingsRow mock(std::string label, std::optional<std::string> sub, SettingsControl control,
                        std::optional<Icon> icon = {}) {
    return row(std::move(label), std::move(sub), std::move(control), {}, icon);
}

}  // namespace OrvoUI::Surfaces::SettingsTables
