/*
 * Translates strings and failure kinds of the interface into the values usage events carry. Two
 * lookup tables, built once, turn a settings row key or an export label into its event value, and
 * a function turns the kind of a failed AI request into an error code. Nothing is sent from here.
 */
#include "OrvoUI/Model/SettingsAnalytics.h"

#include <utility>

namespace OrvoUI::Model {

using Event = OrvoAnalytics::AnalyticsEvent;

namespace SettingsAnalytics {

const std::map<std::string, Event::ToggleSetting, std::less<>>& toggles() {
    using T = Event::ToggleSetting;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. std::less<> allows a search by string_view or literal without building a std::string.
    static const std::map<std::string, T, std::less<>> table = {
        {"launch", T::launchAtLogin},
        {"autoCal", T::autoStartCalendar},
        {"notif", T::notifySummaryReady},
        {"showTs", T::showTimestamps},
        {"showLang", T::showLanguageTags},
        {"ovAutoHide", T::overlayHideWhenSilent},
        {"noise", T::noiseSuppression},
        {"fillerDef", T::removeFillerWords},
        {"spkDetect", T::detectSpeakers},
        {"autoName", T::autoNameSpeakers},
        {"meMic", T::micIsMe},
        {"redEmail", T::redactEmails},
        {"redPhone", T::redactPhoneNumbers},
        {"redCustom", T::redactCustomWords},
        {"touchId", T::requireTouchID},
        {"mcp", T::mcpAccess},
    };
    return table;
}

const std::map<std::string, Event::ExportFormat, std::less<>>& exportFormats() {
    using F = Event::ExportFormat;
    // Keys match exactly, case included: "PDF" is found, "pdf" is not. "SRT/VTT" is a single
    // label, so an export under it counts as srt whichever of the two was written.
    static const std::map<std::string, F, std::less<>> table = {
        {"Markdown", F::markdown},
        {"PDF", F::pdf},
        {"DOCX", F::docx},
        {"SRT/VTT", F::srt},
    };
    return table;
}

}  // namespace SettingsAnalytics

Event::ErrorCode errorCode(AIFailureKind kind) {
    using K = AIFailureKind;
    using C = Event::ErrorCode;
    static constexpr std::pair<K, C> table[] = {
        {K::badRequest, C::badRequest},
        {K::unauthorized, C::unauthorized},
        {K::budgetExceeded, C::budgetExceeded},
        {K::forbidden, C::forbidden},
        {K::notFound, C::notFound},
        {K::conflict, C::conflict},
        {K::payloadTooLarge, C::payloadTooLarge},
        {K::rateLimited, C::rateLimited},
        {K::invalidModelOutput, C::invalidModelOutput},
        {K::providerError, C::providerError},
        {K::providerTimeout, C::providerTimeout},
        {K::serviceUnavailable, C::serviceUnavailable},
        {K::internalError, C::internal},
        {K::offline, C::offline},
        {K::timedOut, C::providerTimeout},
        {K::unknown, C::unknown},
    };
    for (const auto& [from, to] : table) {
        if (from == kind) return to;
    }
    // Reached only by a kind without a row, so a newly added AIFailureKind reads as unknown until
    // it gets one.
    return C::unknown;
}

}  // namespace OrvoUI::Model
