/*
 * Lets views read and change the consent to share diagnostics, and report what the user did.
 * Reports arrive with interface labels and enums, which are translated into the analytics types
 * before the model gets them. Labels without a counterpart stop here and give false.
 */
#include "OrvoUI/App/AnalyticsArea.h"

#include "OrvoUI/Model/SettingsAnalytics.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using OrvoAnalytics::AnalyticsEvent;
using Topic = AppModel::Topic;

}  // namespace

AnalyticsArea::AnalyticsArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("analytics", std::move(model), parent) {
    static constexpr Entry<AnalyticsArea> table[] = {
        {Topic::shareDiagnostics, &AnalyticsArea::shareDiagnosticsChanged},
    };
    setTable(table);
}

bool AnalyticsArea::shareDiagnostics() const {
    // Without a model this reads true rather than the usual false of an empty bool.
    return read<bool>([](const AppModel& m) { return m.shareDiagnostics.get(); }, true);
}

void AnalyticsArea::setShareDiagnostics(bool share) {
    // Emits nothing itself: the signal follows from the topic the model announces, so changes made
    // elsewhere reach the views in the same way.
    act([share](AppModel& m) { m.shareDiagnostics.set(share); });
}

void AnalyticsArea::resetAnalyticsID() {
    act([](AppModel& m) { m.resetAnalyticsID(); });
}

void AnalyticsArea::trackSearch(int resultCount, AppEnums::SearchScope scope) {
    act([=](AppModel& m) {
        m.trackSearch(resultCount, convertEnum<AnalyticsEvent::SearchScope>(scope));
    });
}

bool AnalyticsArea::trackExport(const QString& formatLabel,
                                AppEnums::ExportDestination destination) {
    const auto& formats = Model::SettingsAnalytics::exportFormats();
    const auto format = formats.find(formatLabel.toStdString());
    // Checked before the model is reached, so an unknown label sends nothing.
    if (format == formats.end()) return false;
    return call<bool>([&](AppModel& m) {
        m.trackExport(format->second, convertEnum<AnalyticsEvent::ExportDestination>(destination));
        // True means the model was handed the export, not that an event was sent.
        return true;
    });
}

bool AnalyticsArea::trackToggle(const QString& rowKey, bool on) {
    const auto& toggles = Model::SettingsAnalytics::toggles();
    const auto toggle = toggles.find(rowKey.toStdString());
    if (toggle == toggles.end()) return false;
    return call<bool>([&](AppModel& m) {
        // The row key is replaced by the toggle's analytics value, and on is the state after the
        // switch as the view gives it.
        m.trackSettingChange({AnalyticsEvent::SettingChange::Toggle{toggle->second, on}});
        return true;
    });
}

}  // namespace OrvoUI::App
