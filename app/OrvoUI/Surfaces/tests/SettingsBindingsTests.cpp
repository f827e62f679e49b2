// The trailing controls' bindings without QML: the switches routed to the
// model or to the view's own values and what they report, the segments by
// key (cadence, web layout, "Start in"), the four pop-up menus and the
// service region menu with its face.

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Surfaces/Settings/AppSettingsContext.h"
#include "OrvoUI/Surfaces/Settings/SettingsBindings.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces {
namespace {

using Model::ContractKit::AppModelTesting;
using Event = OrvoAnalytics::AnalyticsEvent;
namespace Bindings = SettingsBindings;

// The order of the members matters: context is built from testing.model, so testing has to be
// declared first.
struct BindingsRig {
    AppModelTesting testing;
    AppSettingsContext context{testing.model, nullptr, nullptr};

    // Picks out the settings events in the order they were sent, so other events in the log do not
    // disturb the comparisons.
    std::vector<Event> settingEvents() const {
        std::vector<Event> found;
        for (const auto& event : testing.analytics->events())
            if (std::holds_alternative<Event::SettingsChanged>(event.event)) found.push_back(event);
        return found;
    }
};

Event settingEvent(Event::SettingChange change) {
    return Event{Event::SettingsChanged{change}};
}

// The reader goes straight to the model, so what the context answers is checked against a second
// source and not against itself.
struct ModelToggleCase {
    const char* key;
    std::function<bool(const Model::AppModel&)> read;
};

// For these keys setToggle returns true, which tells the view that the model holds the value. Each
// key is flipped from whatever it starts as, so the test does not depend on the defaults.
TEST(SettingsBindings, TheNineModelKeysReadAndWriteTheModelAndReportNothing) {
    using M = Model::AppModel;
    const std::vector<ModelToggleCase> cases{
        {"shareDiagnostics", [](const M& m) { return analyticsOf(m).shareDiagnostics.get(); }},
        {"groupParagraphs",
         [](const M& m) { return settingsOf(m).groupTranscriptParagraphs.get(); }},
        {"keepModelsLoaded", [](const M& m) { return settingsOf(m).keepSpeechModelsLoaded(); }},
        {"echoCancellation",
         [](const M& m) { return settingsOf(m).captureFrontEnd().echoCancellation; }},
        {"dropBackground",
         [](const M& m) { return settingsOf(m).captureFrontEnd().dropBackground; }},
        {"autoTranslate",
         [](const M& m) { return translationOf(m).autoTranslateTranscript.get(); }},
        {"suggestAnswers", [](const M& m) { return askOf(m).suggestAnswers.get(); }},
        {"agentEnabled", [](const M& m) { return askOf(m).agentEnabled.get(); }},
        {"refineParagraphs",
         [](const M& m) { return translationOf(m).refineParagraphTranslations.get(); }},
    };
    for (const auto& c : cases) {
        // A new rig for each key keeps one flipped switch from affecting the next case.
        BindingsRig rig;
        // Taken before the flip, because the switches for echo and background live in the same
        // value as the filter and the engine compared below.
        const auto front = settingsOf(*rig.testing.model).captureFrontEnd();
        const bool before = c.read(*rig.testing.model);
        EXPECT_EQ(rig.context.toggle(c.key), before) << c.key;
        EXPECT_TRUE(rig.context.setToggle(c.key, !before)) << c.key;
        EXPECT_EQ(c.read(*rig.testing.model), !before) << c.key;
        EXPECT_EQ(rig.context.toggle(c.key), !before) << c.key;
        // The front-end switches change only their own field.
        const auto after = settingsOf(*rig.testing.model).captureFrontEnd();
        EXPECT_EQ(after.noiseFilter, front.noiseFilter) << c.key;
        EXPECT_EQ(after.speakerEngine, front.speakerEngine) << c.key;
        EXPECT_TRUE(rig.settingEvents().empty()) << c.key;
    }
}

// A false from setToggle means that the view has to keep the value itself; it does not mean that
// nothing was reported. The noise key shows this, as it returns false and still sends an event.
TEST(SettingsBindings, TheViewsOwnSwitchesReportOnlyCatalogueKeysAndOnlyWithAModel) {
    BindingsRig rig;
    EXPECT_FALSE(rig.context.toggle("noise"));
    EXPECT_FALSE(rig.context.setToggle("noise", true));
    EXPECT_FALSE(rig.context.setToggle("notAKnownKey", true));
    // Two calls were made but one event is expected, since the unknown key has no entry in the
    // catalogue.
    const std::vector<Event> expected{settingEvent(Event::SettingChange{
        Event::SettingChange::Toggle{Event::ToggleSetting::noiseSuppression, true}})};
    EXPECT_EQ(rig.settingEvents(), expected);

    // The sixteen keys the catalogue knows, each to its own setting.
    const std::vector<std::pair<const char*, Event::ToggleSetting>> reported{
        {"launch", Event::ToggleSetting::launchAtLogin},
        {"autoCal", Event::ToggleSetting::autoStartCalendar},
        {"notif", Event::ToggleSetting::notifySummaryReady},
        {"showTs", Event::ToggleSetting::showTimestamps},
        {"showLang", Event::ToggleSetting::showLanguageTags},
        {"ovAutoHide", Event::ToggleSetting::overlayHideWhenSilent},
        {"noise", Event::ToggleSetting::noiseSuppression},
        {"fillerDef", Event::ToggleSetting::removeFillerWords},
        {"spkDetect", Event::ToggleSetting::detectSpeakers},
        {"autoName", Event::ToggleSetting::autoNameSpeakers},
        {"meMic", Event::ToggleSetting::micIsMe},
        {"redEmail", Event::ToggleSetting::redactEmails},
        {"redPhone", Event::ToggleSetting::redactPhoneNumbers},
        {"redCustom", Event::ToggleSetting::redactCustomWords},
        {"touchId", Event::ToggleSetting::requireTouchID},
        {"mcp", Event::ToggleSetting::mcpAccess},
    };
    for (const auto& [key, setting] : reported) {
        // The value passed is false here and true in the event above, so a change that ignored its
        // value would fail one of the two.
        const auto change = Bindings::toggleChange(key, false);
        ASSERT_TRUE(change) << key;
        EXPECT_EQ(*change, (Event::SettingChange{Event::SettingChange::Toggle{setting, false}}))
            << key;
    }
    // A key held by the model has no catalogue entry, which agrees with the empty event list in
    // the test before.
    EXPECT_FALSE(Bindings::toggleChange("shareDiagnostics", true));

    // Without a model nothing is bound and nothing reported.
    AppModelTesting other;
    // The weak pointer is empty from the start, while the other rig stays alive so that its event
    // log can be read at the end.
    AppSettingsContext modelless{std::weak_ptr<Model::AppModel>{}, other.account, nullptr};
    EXPECT_FALSE(modelless.toggle("shareDiagnostics"));
    EXPECT_FALSE(modelless.setToggle("shareDiagnostics", true));
    // The same call sent an event above; the only difference that counts here is the missing
    // model.
    EXPECT_FALSE(modelless.setToggle("noise", true));
    EXPECT_TRUE(other.analytics->events().empty());
}

// The segment's index picks the seconds, and an index past the last one falls back to the longest:
// both 2 and 7 give 1200.
TEST(SettingsBindings, CadenceStoresItsBucketsAndReportsWhileSignedIn) {
    EXPECT_EQ(Bindings::cadenceSeconds(0), 300);
    EXPECT_EQ(Bindings::cadenceSeconds(1), 600);
    EXPECT_EQ(Bindings::cadenceSeconds(2), 1200);
    EXPECT_EQ(Bindings::cadenceSeconds(7), 1200);

    BindingsRig rig;
    rig.testing.account->setAccountState(Model::AccountState::signedOut());
    // Still true while signed out: the result says that the key is handled here, not that an
    // interval was stored.
    EXPECT_TRUE(rig.context.setSegment("cadence", 1));
    // Queued work has to run before the check, or an empty list of calls would prove nothing.
    rig.testing.executor.drain();
    EXPECT_TRUE(rig.testing.account->intervalCalls.empty());
    EXPECT_TRUE(rig.settingEvents().empty());

    rig.testing.account->setAccountState(Model::AccountState::signedIn("Ana", "ana@example.com"));
    EXPECT_TRUE(rig.context.setSegment("cadence", 1));
    EXPECT_TRUE(rig.context.setSegment("cadence", 4));
    rig.testing.executor.drain();
    // Index 4 is out of range and arrives as 1200. The account gets the exact seconds in the order
    // of the calls.
    EXPECT_EQ(rig.testing.account->intervalCalls, (std::vector<std::int64_t>{600, 1200}));
    // The catalogue's buckets end at five minutes.
    const auto s300 = settingEvent(Event::SettingChange{Event::LiveSummaryInterval::s300});
    // Both 600 and 1200 lie beyond the last bucket, so the report is coarser than what is stored.
    // Two equal events are expected, one for each call; they are not merged.
    EXPECT_EQ(rig.settingEvents(), (std::vector<Event>{s300, s300}));
}

// A true from setSegment again means that the model took the key. For the web layout, index 2
// stands for the dashboard.
TEST(SettingsBindings, WebLayoutAndStartInFollowTheModel) {
    BindingsRig rig;
    EXPECT_TRUE(rig.context.setSegment("webLayout", 2));
    EXPECT_EQ(summariesOf(*rig.testing.model).webSummaryLayout.get(),
              Model::WebSummaryLayout::dashboard);

    // AI on while off asks for consent; nothing is on yet.
    ASSERT_FALSE(Model::newMeetingsAIOnOf(*rig.testing.model));
    // Choosing off while AI is already off must not raise a request. It is tried first, so the
    // request found further down can only come from index 1.
    EXPECT_TRUE(rig.context.setSegment("Start in", 0));
    EXPECT_FALSE(aiAccessOf(*rig.testing.model).aiAccessRequest.get());
    EXPECT_TRUE(rig.context.setSegment("Start in", 1));
    // The choice alone does not switch AI on; it only leaves a request whose target is new
    // meetings.
    EXPECT_FALSE(Model::newMeetingsAIOnOf(*rig.testing.model));
    const auto request = aiAccessOf(*rig.testing.model).aiAccessRequest.get();
    // Has to stop the test when there is no request, because the next line reads its target.
    ASSERT_TRUE(request);
    EXPECT_TRUE(std::holds_alternative<Model::AIAccessTarget::NewMeetings>(request->target.kind));

    // Any other key is the view's own.
    EXPECT_FALSE(rig.context.setSegment("density", 1));
}

// A menu has its items, the index of the checked one and the face, the text on the closed control.
// The face can be shorter than the item, as "Only" is for "Translation only". When the current
// value is not among the items, nothing is checked but the face still names it: 6 threads with 2
// offered shows "6 threads".
TEST(SettingsBindings, PopupMenusListTheirOptionsAndCheckTheCurrentOne) {
    using Model::NoiseFilter;
    struct Case {
        const char* name;
        Bindings::Menu menu;
        std::vector<std::string> texts;
        // Empty when no item matches the current value, which is not the same as index 0, the
        // first item.
        std::optional<std::size_t> checked;
        std::string face;
    };
    const std::vector<Case> cases{
        {"keepAudio",
         Bindings::keepAudioMenu(Model::AudioRetention::quarter),
         {"7 days", "30 days", "90 days", "Forever"},
         2,
         "90 days"},
        {"speakerEngine",
         Bindings::speakerEngineMenu(Model::SpeakerEngine::hybrid),
         {"Standard (default)", "Compatibility"},
         1,
         "Compatibility"},
        {"noiseFilter",
         Bindings::noiseFilterMenu({NoiseFilter::off, NoiseFilter::rnnoise}, NoiseFilter::rnnoise),
         {"Off", "Light (speech detection only)"},
         1,
         "Light (speech detection only)"},
        {"noiseFilter no longer offered",
         Bindings::noiseFilterMenu({NoiseFilter::off}, NoiseFilter::deepFilterNet),
         {"Off"},
         std::nullopt,
         "Standard (speech detection only)"},
        {"translationDisplay",
         Bindings::translationDisplayMenu(Model::TranslationDisplayMode::translationOnly),
         {"Inline", "Side by side", "Translation only", "Off"},
         2,
         "Only"},
        {"translationDisplay inline",
         Bindings::translationDisplayMenu(Model::TranslationDisplayMode::inline_),
         {"Inline", "Side by side", "Translation only", "Off"},
         0,
         "Inline"},
        {"modelThreads automatic",
         Bindings::modelThreadsMenu(0, 3),
         {"Automatic", "1 thread", "2 threads", "3 threads"},
         0,
         "Automatic"},
        {"modelThreads one",
         Bindings::modelThreadsMenu(1, 2),
         {"Automatic", "1 thread", "2 threads"},
         1,
         "1 thread"},
        {"modelThreads more than the cores",
         Bindings::modelThreadsMenu(6, 2),
         {"Automatic", "1 thread", "2 threads"},
         std::nullopt,
         "6 threads"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> texts;
        // Collecting the texts in order lets one comparison check their number, wording and
        // sequence.
        for (const auto& item : c.menu.items) texts.push_back(item.text);
        EXPECT_EQ(texts, c.texts) << c.name;
        EXPECT_EQ(c.menu.checked, c.checked) << c.name;
        EXPECT_EQ(c.menu.face, c.face) << c.name;
    }
    // An item's value is what the choice stands for and differs from its text: "Forever" carries
    // "0".
    EXPECT_EQ(Bindings::keepAudioMenu(Model::AudioRetention::week).items[3].value, "0");
    // The filter is at index 0 because only the offered filters are listed; the current one, off,
    // is not added to them.
    EXPECT_EQ(
        Bindings::noiseFilterMenu({NoiseFilter::deepFilterNet}, NoiseFilter::off).items[0].value,
        "deepfilternet");
}

// The menu puts "Auto" before the regions, so a region's index is its place in the list plus one:
// "us" is second and is checked at 2.
TEST(SettingsBindings, TheRegionMenuFaceAndItems) {
    // The last field tells whether the region is in service. False adds "(maintenance)" to the
    // item's text but not to the face.
    const std::vector<Bindings::Region> regions{{"eu", "Europe", true}, {"us", "US East", false}};
    struct Case {
        std::string preference;
        // A name to show, not a region's key. It appears only behind "Auto": with "us" preferred,
        // the face is "US East" although Europe is in use.
        std::optional<std::string> inUse;
        std::string face;
        std::optional<std::size_t> checked;
    };
    // The last preference names a region that is not in the list. The face falls back to "Auto",
    // but nothing is checked, so the menu does not claim that "Auto" was chosen.
    const std::vector<Case> cases{
        {"auto", std::string("Europe"), "Auto · Europe", 0},
        {"auto", std::nullopt, "Auto", 0},
        {"us", std::string("Europe"), "US East", 2},
        {"gone", std::nullopt, "Auto", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto menu = Bindings::regionMenu(regions, c.preference, c.inUse);
        EXPECT_EQ(menu.face, c.face) << c.preference;
        EXPECT_EQ(menu.checked, c.checked) << c.preference;
        // Stops the test before the fixed indexes below could reach past the end of a shorter
        // list.
        ASSERT_EQ(menu.items.size(), 3u);
        EXPECT_EQ(menu.items[0].text, "Auto");
        EXPECT_EQ(menu.items[1].text, "Europe");
        EXPECT_EQ(menu.items[2].text, "US East (maintenance)");
        // A region under maintenance stays in the menu and keeps its plain key as the value.
        EXPECT_EQ(menu.items[2].value, "us");
    }
}

}  // namespace
}  // namespace OrvoUI::Surfaces
