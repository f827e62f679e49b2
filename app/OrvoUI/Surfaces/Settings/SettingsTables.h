#pragma once
// What every settings tab shows, as row groups: `real` is bound to the
// application model, the account, the updater and the device through the
// facts of a `SettingsContext`; `design` is the fixed picture of sample mode
// and the screenshots, with the real rows where sample mode has a model.
// Built afresh from the facts on every change; nothing here keeps state.

#include "OrvoUI/Surfaces/Settings/SettingsContext.h"
#include "OrvoUI/Surfaces/Settings/SettingsRow.h"

#include <string>
#include <vector>

namespace OrvoUI::Surfaces::SettingsTables {

// `signInFormOpen` is the view's inline form (the account row carries it).
std::vector<SettingsRowGroup> real(SettingsTab tab, const SettingsFacts& facts,
                                   bool signInFormOpen);
std::vector<SettingsRowGroup> design(SettingsTab tab, const SettingsFacts& facts,
                                     bool signInFormOpen);

// The builders the tables share.
SettingsRowGroup languagesGroup(const SettingsFacts& facts);
SettingsRowGroup microphoneGroup();
SettingsRowGroup translationGroup(const SettingsFacts& facts);
std::vector<SettingsRowGroup> aiGroups(const SettingsFacts& facts, bool signInFormOpen);
std::vector<SettingsRow> serverRows();
SettingsRowGroup knowledgeGroup();
SettingsRowGroup tokensGroup(const SettingsFacts& facts);
std::string usageCaption(const SettingsFacts& facts);
SettingsRowGroup diagnosticsGroup();
SettingsRowGroup downloadedFilesGroup(const SettingsFacts& facts);
SettingsRow cleanUpRow(const SettingsFacts& facts);
SettingsRow cleanUpModelsRow(const SettingsFacts& facts);
SettingsRowGroup memoryGroup(const SettingsFacts& facts);
// "1 thread", "8 threads".
std::string threadCount(int threads);
SettingsRowGroup speakersGroup(const SettingsFacts& facts);
SettingsRow speakerDiagnosticsRow(const SettingsFacts& facts);
SettingsRow filteredLinesRow(const SettingsFacts& facts);
SettingsRow frontEndNotesRow(const SettingsFacts& facts);
std::vector<SettingsRowGroup> updatesGroups(const SettingsFacts& facts);

// The audio clean-up row's days: 7, 30 or 90, and 30 for keeping forever.
int cleanUpDays(Model::AudioRetention retention);
// The live summary cadence segment: none or up to 450 s → 0, to 900 → 1, else 2.
int cadenceIndex(std::optional<std::int64_t> seconds);

// "Last checked": the locale's medium date and short time, or "Never".
std::string lastCheckedText(std::optional<double> at, const Model::Calendar& calendar);
// The token reset day: abbreviated weekday, day and month in the locale's order.
std::string resetDayText(double at, const Model::Calendar& calendar);

}  // namespace OrvoUI::Surfaces::SettingsTables
