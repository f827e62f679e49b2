#pragma once
// What the settings window and the export sheet report as usage events: the
// settings rows that are switches, by row key, and the export formats, by
// their label. A row or format without an entry is not reported. Also the
// error code a failed AI request is reported with.

#include "OrvoUI/Model/AIServiceError.h"

#include "OrvoAnalytics/AnalyticsEvent.h"

#include <map>
#include <string>

namespace OrvoUI::Model {

namespace SettingsAnalytics {

const std::map<std::string, OrvoAnalytics::AnalyticsEvent::ToggleSetting, std::less<>>& toggles();
const std::map<std::string, OrvoAnalytics::AnalyticsEvent::ExportFormat, std::less<>>&
exportFormats();

}  // namespace SettingsAnalytics

// The code of the same name, but internalError → internal and timedOut →
// providerTimeout.
OrvoAnalytics::AnalyticsEvent::ErrorCode errorCode(AIFailureKind kind);

}  // namespace OrvoUI::Model
