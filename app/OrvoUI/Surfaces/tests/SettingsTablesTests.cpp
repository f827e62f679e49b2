// The settings tabs and the tables of every tab on hand-filled facts: the
// tab table, the view state's switches, the rows that come and go with the
// account, the updater, the device and the last recording, the dates in
// two locales, the mock table's unbuilt switches, and that every row's
// identifier is one of the accessibility table.

#include "OrvoUI/DesignSystem/AccessibilityID.h"
#include "OrvoUI/Model/Calendar.h"
#include "OrvoUI/Surfaces/Settings/SettingsCredits.h"
#include "OrvoUI/Surfaces/Settings/SettingsTables.h"
#include "OrvoUI/Surfaces/Settings/SettingsViewState.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces {
namespace {

using Model::AccountState;
using Model::AppUpdateStatus;
using Model::SettingsTab;
using Tab = SettingsTab;
namespace Tables = SettingsTables;

// Baseline for most cases here: an app with a model and a library of its own. Facts not set here
// keep their defaults, so a test switches on only what it is about, and a row that appears can be
// put down to that one change. A new field filled here reaches nearly every table below, including
// the ones that count rows or groups.
SettingsFacts modelFacts() {
    SettingsFacts f;
    f.hasModel = true;
    f.versionDescription = "2.4.0 (120)";
    f.systemDescription = "Debian GNU/Linux 12 · 16 GB";
    f.dataModeDescription = "Your library";
    f.allowedLanguages = {Model::SpokenLanguage::vi, Model::SpokenLanguage::en};
    // The calendar is fixed so that expected dates do not depend on the zone and locale of the
    // computer running the tests.
    f.calendar = Model::Calendar{"Europe/London", "en_GB"};
    return f;
}

// Searches the groups in order and returns the first row whose label matches exactly, or null when
// there is none, so a test can also assert that a row is absent. The pointer leads into the vector
// passed in: it dies when that vector is assigned again or, for a temporary, at the end of the
// full expression. Callers that need the row for longer copy it.
const SettingsRow* findRow(const std::vector<SettingsRowGroup>& groups, const std::string& label) {
    for (const auto& group : groups)
        for (const auto& row : group.rows)
            if (row.label == label) return &row;
    return nullptr;
}

// Keeps the order of the rows, so comparing the result with a list checks which rows exist, their
// order and that there are no extra ones.
std::vector<std::string> labelsOf(const SettingsRowGroup& group) {
    std::vector<std::string> labels;
    for (const auto& row : group.rows) labels.push_back(row.label);
    return labels;
}

// Reads the text of a row whose control is a plain value. Any other kind of control gives a marker
// string instead of a crash, so the comparison in the test fails and prints what went wrong.
std::string valueText(const SettingsRow& row) {
    const auto* value = std::get_if<SettingsControls::Value>(&row.control);
    return value ? value->text : std::string("<not a value>");
}

TEST(SettingsTabTable, RawValuesTitlesIconsTintsAndTheListedTwelve) {
    struct Case {
        Tab tab;
        const char* raw;
        const char* title;
        const char* icon;
        TabTint tint;
    };
    // Thirteen tabs are spelled out in full. The AI tab is left out because its tint is checked by
    // relation rather than by exact numbers; it gets its own checks after the loop.
    const std::vector<Case> cases = {
        {Tab::general, "general", "General", "settings", {142, 142, 147}},
        {Tab::audio, "audio", "Recording", "mic", {255, 55, 95}},
        {Tab::transcription, "transcription", "Transcription", "subtitles", {48, 176, 199}},
        {Tab::translation, "translation", "Translation", "translate", {12, 131, 136}},
        {Tab::privacy, "privacy", "Privacy", "shield", {10, 132, 255}},
        {Tab::storage, "storage", "Storage", "hard_drive", {99, 99, 102}},
        {Tab::models, "models", "Models & Memory", "memory", {94, 92, 230}},
        {Tab::shortcuts, "shortcuts", "Shortcuts", "keyboard", {142, 142, 147}},
        {Tab::advanced, "advanced", "Advanced", "science", {99, 99, 102}},
        {Tab::updates, "updates", "Updates", "download", {142, 142, 147}},
        {Tab::about, "about", "About", "info", {142, 142, 147}},
        {Tab::appearance, "appearance", "Appearance", "palette", {94, 92, 230}},
        {Tab::integrations, "integrations", "Integrations", "extension", {52, 199, 89}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(Model::rawValue(c.tab), c.raw);
        // The raw value is checked in both directions, since a tab that can be written but not
        // read back from its name would be lost on the way.
        EXPECT_EQ(Model::fromRawValue<SettingsTab>(c.raw), c.tab);
        EXPECT_EQ(SettingsTabs::title(c.tab), c.title);
        EXPECT_EQ(Model::rawValue(SettingsTabs::icon(c.tab)), c.icon);
        EXPECT_EQ(SettingsTabs::tint(c.tab), c.tint);
    }
    EXPECT_EQ(SettingsTabs::title(Tab::ai), "AI & Account");
    // The accent button's light value, a blue-violet.
    const auto ai = SettingsTabs::tint(Tab::ai);
    // Only the relation between the channels is checked, so the exact shade may change as long as
    // blue stays the strongest.
    EXPECT_GT(ai.blue, ai.red);
    EXPECT_GT(ai.blue, ai.green);

    // Thirteen tabs in the table above plus the AI tab make fourteen. The listed tabs are two
    // fewer, and Appearance is one of those two: it still has a raw value, title, icon and tint,
    // but is not listed.
    EXPECT_EQ(SettingsTabs::all().size(), 14u);
    ASSERT_EQ(SettingsTabs::listed().size(), 12u);
    EXPECT_EQ(SettingsTabs::listed().back(), Tab::about);
    EXPECT_FALSE(SettingsTabs::isListed(Tab::appearance));
    // Reading a raw value is exact: a capital letter, a trailing space, an empty string or an
    // unknown name gives no tab at all rather than a nearest match or a default.
    for (const char* wrong : {"General", "AI", "general ", "", "mac"}) {
        EXPECT_FALSE(Model::fromRawValue<SettingsTab>(wrong)) << wrong;
    }
}

TEST(SettingsTabTable, DefaultTogglesAreTheEighteenKeys) {
    const auto& toggles = SettingsViewState::defaultToggles();
    // Two keys start off and sixteen start on, which makes eighteen. With the size fixed, a new
    // key fails here until it is added to one of the two lists; a missing key makes at() throw.
    ASSERT_EQ(toggles.size(), 18u);
    for (const char* off : {"touchId", "mcp"}) {
        EXPECT_FALSE(toggles.at(off)) << off;
    }
    for (const char* on : {"launch", "autoCal", "notif", "showTs", "showLang", "noise", "spkDetect",
                           "autoName", "meMic", "fillerDef", "redEmail", "redPhone", "redCustom",
                           "ovAutoHide", "budgetWarn", "shareDiagnostics"}) {
        EXPECT_TRUE(toggles.at(on)) << on;
    }
    // A freshly made view state must start from this same table, so the defaults are not kept in
    // two places that could drift apart.
    EXPECT_EQ(SettingsViewState{}.toggles, toggles);
}

TEST(SettingsTables, CleanUpDaysAndCadenceIndex) {
    using R = Model::AudioRetention;
    EXPECT_EQ(Tables::cleanUpDays(R::week), 7);
    EXPECT_EQ(Tables::cleanUpDays(R::month), 30);
    EXPECT_EQ(Tables::cleanUpDays(R::quarter), 90);
    // Keeping audio forever still needs a number of days for the manual clean-up, and it falls
    // back to the 30 of a month. That is why the row built below from the same setting offers to
    // delete audio older than 30 days.
    EXPECT_EQ(Tables::cleanUpDays(R::forever_), 30);

    auto facts = modelFacts();
    facts.canCleanUpAudio = true;
    facts.audioRetention = R::forever_;
    const auto row = Tables::cleanUpRow(facts);
    EXPECT_EQ(row.label, "Delete audio older than 30 days");
    ASSERT_TRUE(row.action);
    // The button only asks; the confirmation cleans up.
    EXPECT_EQ(row.action->id, SettingsActionID::askCleanUpAudio);

    // Each pair sits on a boundary. The upper limits belong to the lower choice: 450 seconds is
    // still index 0 and 451 is index 1, 900 is still index 1 and 901 is index 2. No cadence at all
    // also selects index 0.
    const std::vector<std::pair<std::optional<std::int64_t>, int>> cadence = {
        {std::nullopt, 0}, {450, 0}, {451, 1}, {900, 1}, {901, 2}};
    for (const auto& [seconds, index] : cadence) {
        EXPECT_EQ(Tables::cadenceIndex(seconds), index) << seconds.value_or(-1);
    }
}

TEST(SettingsTables, AccountRowFollowsTheAccount) {
    auto facts = modelFacts();
    // Signed in with neither a name nor an address, so the label has to fall back to "Orvo user".
    // The line under it is built from the plan's name: "Team" becomes "Team plan".
    facts.account = AccountState::signedIn(std::nullopt, std::nullopt);
    facts.plan = "Team";
    auto groups = Tables::real(Tab::ai, facts, false);
    const auto& account = groups.front().rows.front();
    EXPECT_EQ(account.label, "Signed in as Orvo user");
    EXPECT_EQ(account.sub, "Team plan");
    EXPECT_EQ(account.action->id, SettingsActionID::signOut);

    facts.account = AccountState::signedOut();
    facts.lastError = "The server did not answer.";
    // The last argument says whether the sign-in form is open. With it closed and an error
    // present, the account row is followed by a second row that shows the problem in the danger
    // style.
    groups = Tables::real(Tab::ai, facts, false);
    EXPECT_EQ(labelsOf(groups.front()), (std::vector<std::string>{"Orvo account", "Last problem"}));
    EXPECT_FALSE(groups.front().rows.front().signInForm);
    EXPECT_TRUE(groups.front().rows[1].subDanger);
    // The open form carries the row and hides the last problem.
    groups = Tables::real(Tab::ai, facts, true);
    EXPECT_EQ(labelsOf(groups.front()), (std::vector<std::string>{"Orvo account"}));
    EXPECT_TRUE(groups.front().rows.front().signInForm);
    const auto* status = std::get_if<SettingsControls::Status>(&groups.front().rows[0].control);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->button, "Cancel");

    // While signing in, the form stays in the row even though the caller passes false for it, so
    // the fields do not vanish halfway through. The button goes away and only the progress text is
    // left.
    facts.account = AccountState::signingIn();
    groups = Tables::real(Tab::ai, facts, false);
    EXPECT_TRUE(groups.front().rows.front().signInForm);
    // The control has to be looked up again, because assigning to groups replaced the rows that
    // the earlier pointer led into.
    status = std::get_if<SettingsControls::Status>(&groups.front().rows[0].control);
    EXPECT_EQ(status->text, "Signing in…");
    EXPECT_FALSE(status->button);
}

TEST(SettingsTables, ServerRowNeedsTwoRegionsAndAFullModel) {
    auto facts = modelFacts();
    facts.account = AccountState::signedIn("Ana", "ana@example.com");
    // Each entry gives the number of regions, whether the store is the sample one, and whether the
    // row is expected. One region leaves nothing to choose between, so the row starts at two. Two
    // regions with a sample store still show no row; that case reads the design table, the others
    // the real one.
    for (const auto& [regions, sample, shown] : std::vector<std::tuple<std::size_t, bool, bool>>{
             {0, false, false}, {1, false, false}, {2, false, true}, {2, true, false}}) {
        facts.serverRegionCount = regions;
        facts.sampleStore = sample;
        const auto groups =
            sample ? Tables::design(Tab::ai, facts, false) : Tables::real(Tab::ai, facts, false);
        EXPECT_EQ(findRow(groups, "Server") != nullptr, shown) << regions << " " << sample;
    }
}

TEST(SettingsTables, UpdatesShowInstallOrTheBlockingReason) {
    auto facts = modelFacts();
    facts.updateStatus = AppUpdateStatus::available("2.5.0", 121);
    // The install row is labelled with the version on offer, so "Orvo 2.5.0" comes from the update
    // status set above. It and the "Installing updates" row exclude each other: the first needs an
    // update that can be installed, the second a reason why it can't.
    auto groups = Tables::updatesGroups(facts);
    const auto* install = findRow(groups, "Orvo 2.5.0");
    ASSERT_TRUE(install);
    EXPECT_EQ(install->action->id, SettingsActionID::installUpdate);
    EXPECT_FALSE(findRow(groups, "Installing updates"));

    // The update is still available here; only the reason is new. It must replace the install
    // button rather than stand beside it, or the tab would offer an action that it also says is
    // blocked.
    facts.installBlockedReason = "Orvo was installed by the package manager.";
    groups = Tables::updatesGroups(facts);
    EXPECT_FALSE(findRow(groups, "Orvo 2.5.0"));
    const auto* blocked = findRow(groups, "Installing updates");
    ASSERT_TRUE(blocked);
    EXPECT_TRUE(blocked->subDanger);
    EXPECT_EQ(valueText(*blocked), "Off");

    // The blocking reason is cleared before the status changes, so what follows shows only the
    // effect of a failed check: its message goes under the Status row in the danger style. Nothing
    // has set a time for the last check, so that row reads "Never".
    facts.installBlockedReason.reset();
    facts.updateStatus = AppUpdateStatus::failed("No connection.");
    groups = Tables::updatesGroups(facts);
    const auto* status = findRow(groups, "Status");
    EXPECT_EQ(status->sub, "No connection.");
    EXPECT_TRUE(status->subDanger);
    EXPECT_EQ(valueText(*findRow(groups, "Channel")), "Dev");
    EXPECT_EQ(valueText(*findRow(groups, "Last checked")), "Never");
}

TEST(SettingsTables, MemoryFigureAddsRows) {
    auto facts = modelFacts();
    // The memory group and the speech models' group, with the figure's
    // group between them.
    EXPECT_EQ(Tables::real(Tab::models, facts, false).size(), 2u);
    // The same figure shows up differently on the two tabs. On Models it adds a whole group, from
    // two to three, and the speech models stay last; on Advanced it adds one row to the last
    // group, from three to four.
    EXPECT_EQ(Tables::real(Tab::advanced, facts, false).back().rows.size(), 3u);
    facts.memoryUsedBytes = 2'000'000'000;
    EXPECT_EQ(Tables::real(Tab::models, facts, false).size(), 3u);
    EXPECT_EQ(Tables::real(Tab::models, facts, false).back().rows.front().id,
              std::optional<std::string>("settings.speechModels"));
    EXPECT_EQ(Tables::real(Tab::advanced, facts, false).back().rows.size(), 4u);
}

// The threads row says what "Automatic" stands for on this computer: its
// cores less one, at least 1 and at most 8.
TEST(SettingsTables, TheThreadsRowGivesAutomaticsFigure) {
    struct Case {
        int cores;
        const char* figure;
    };
    // Traced through the rule: 1 core less one is 0, raised to 1; 3 cores give 2; 9 cores give 8,
    // the highest figure; 10 would give 9 and 64 would give 63, and both are cut to 8. The figure
    // 1 also takes the singular "thread".
    for (const auto& c : {Case{1, "1 thread"}, Case{2, "1 thread"}, Case{3, "2 threads"},
                          Case{4, "3 threads"}, Case{8, "7 threads"}, Case{9, "8 threads"},
                          Case{10, "8 threads"}, Case{64, "8 threads"}}) {
        auto facts = modelFacts();
        facts.physicalCores = c.cores;
        // The real and the design table are both checked, so the figure can't differ between a
        // library and sample mode.
        for (const auto& groups :
             {Tables::real(Tab::models, facts, false), Tables::design(Tab::models, facts, false)}) {
            const auto* threads = findRow(groups, "Threads for models");
            ASSERT_NE(threads, nullptr) << c.cores;
            EXPECT_EQ(threads->id, std::optional<std::string>("settings.models.threads"));
            EXPECT_EQ(kindOf(threads->control), SettingsControlKind::modelThreads);
            ASSERT_TRUE(threads->sub);
            // Only the end of the sentence is compared, which leaves its opening free to be
            // reworded. The colon and space before the figure keep "1 thread" from also matching a
            // longer number such as 11.
            EXPECT_TRUE(threads->sub->ends_with(std::string(": ") + c.figure + " here."))
                << c.cores << ": " << *threads->sub;
        }
    }
}

TEST(SettingsTables, SpeechBundleSubText) {
    auto facts = modelFacts();
    // No speech status has been set yet, and this must read as a check in progress, not as missing
    // files.
    const auto checking = Tables::real(Tab::transcription, facts, false);
    EXPECT_EQ(findRow(checking, "Speech bundle")->sub, "Checking…");
    facts.speechModels = Model::SpeechModelStatus{"Standard", {"asr"}, 100, {"denoiser"}};
    // The row is copied out because the table it belongs to is a temporary that is gone after this
    // statement.
    const auto partly = *findRow(Tables::real(Tab::transcription, facts, false), "Speech bundle");
    EXPECT_TRUE(partly.subDanger);
    EXPECT_EQ(partly.sub,
              "Some speech files are missing. Orvo downloads them when you are signed in.");
    // Changing only this flag changes the advice, not the finding: the files are still missing,
    // but the text no longer asks for a sign-in. This time the row is read from the Models tab,
    // which shows the same speech bundle.
    facts.speechDownloadNeedsAccount = false;
    EXPECT_EQ(findRow(Tables::real(Tab::models, facts, false), "Speech bundle")->sub,
              "Some speech files are missing. Download them, or use the models you have from a "
              "folder.");
    // The list of missing files is now empty while the denoiser is still listed as skipped. A
    // skipped part is mentioned in the text but does not turn the row into a warning; a missing
    // one does.
    facts.speechModels = Model::SpeechModelStatus{"Standard", {}, 1'500'000'000, {"denoiser"}};
    const auto ready = *findRow(Tables::real(Tab::transcription, facts, false), "Speech bundle");
    EXPECT_FALSE(ready.subDanger);
    EXPECT_NE(ready.sub->find("skipped: denoiser."), std::string::npos) << *ready.sub;
}

// The translation files' rows, on the Translation and Storage tabs, say why
// their button is off in place of their description, and only then.
TEST(SettingsTables, TranslationFilesRowsSayWhyTheirButtonIsOff) {
    using Engine = Model::TranslationEngineState;
    const std::string translationTab = "Download them here, or delete them to free the space.";
    const std::string storageTab =
        "Only used to translate meetings. Delete them to free the space; download them again "
        "from Settings › Translation or the first time you translate.";
    Model::StorageUsage present;
    present.translationModelBytes = 1'700'000'000;
    struct Case {
        const char* name;
        bool hasModel;
        Engine engine;
        Model::StorageUsage storage;
        Model::LiveState live;
        std::optional<std::string> reason;  // none: the description
        bool danger;
    };
    // The reason depends on the files as well as on the recording. A recording in progress or
    // paused blocks deleting files that are present, but with no files there is nothing it could
    // block, so the download is offered without a reason. Only the lack of a service to download
    // from is drawn as a danger; having to stop the recording first is not.
    const std::vector<Case> cases{
        {"nowhere to download from",
         true,
         Engine::unavailable("Translation model not installed"),
         {},
         Model::LiveState::idle,
         "This copy of Orvo has no Orvo service to download them from.",
         true},
        {"recording holds the files", true, Engine::ready(), present, Model::LiveState::recording,
         "Stop the recording to delete them.", false},
        {"paused holds them too", true, Engine::ready(), present, Model::LiveState::paused,
         "Stop the recording to delete them.", false},
        {"a download to offer",
         true,
         Engine::needsDownload(),
         {},
         Model::LiveState::recording,
         std::nullopt,
         false},
        {"files to delete", true, Engine::ready(), present, Model::LiveState::idle, std::nullopt,
         false},
        {"no model draws no control",
         false,
         Engine::unavailable("x"),
         {},
         Model::LiveState::idle,
         std::nullopt,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto facts = modelFacts();
        facts.hasModel = c.hasModel;
        facts.translationEngine = c.engine;
        facts.storage = c.storage;
        facts.liveState = c.live;
        // The description is held by reference to the two strings at the top of the test, which
        // outlive this table.
        const struct {
            std::vector<SettingsRowGroup> groups;
            const std::string& description;
        } tables[] = {{Tables::real(Tab::translation, facts, false), translationTab},
                      {Tables::design(Tab::translation, facts, false), translationTab},
                      {Tables::real(Tab::storage, facts, false), storageTab}};
        for (const auto& table : tables) {
            const auto* files = findRow(table.groups, "Translation files");
            if (!c.hasModel && !files) continue;  // Storage lists them only with a model
            ASSERT_TRUE(files);
            // The reason takes the place of the description instead of being added to it, so the
            // whole text is compared, not a part of it.
            EXPECT_EQ(files->sub, c.reason.value_or(table.description));
            EXPECT_EQ(files->subDanger, c.danger);
        }
    }
}

TEST(SettingsTables, AllowedLanguagesAndSampleMeetings) {
    auto facts = modelFacts();
    // With a single allowed language the text names it as the one to expect. With two, nothing can
    // be named, and the text suggests choosing one instead.
    facts.allowedLanguages = {Model::SpokenLanguage::en};
    auto sub = *Tables::languagesGroup(facts).rows.front().sub;
    EXPECT_NE(sub.find("told to expect English."), std::string::npos) << sub;
    facts.allowedLanguages = {Model::SpokenLanguage::en, Model::SpokenLanguage::vi};
    sub = *Tables::languagesGroup(facts).rows.front().sub;
    EXPECT_NE(sub.find("Choose one language"), std::string::npos) << sub;

    // The sample meetings row needs both a loader and an empty library. Further down only the
    // second of these is taken away, and the row must go although the loader is still there.
    facts.hasSampleLoader = true;
    facts.libraryEmpty = true;
    auto first = Tables::real(Tab::storage, facts, false).front();
    EXPECT_EQ(labelsOf(first),
              (std::vector<std::string>{"Location", "Measuring…", "Sample meetings"}));
    EXPECT_EQ(first.rows.back().action->id, SettingsActionID::importSampleMeetings);
    facts.libraryEmpty = false;
    // Sizes are counted in thousands, so 1000 bytes read as "1 KB". Once usage is known, this
    // label replaces "Measuring…" in the same place.
    facts.storage = Model::StorageUsage{1000, 0, 0, 0, 0, 0};
    first = Tables::real(Tab::storage, facts, false).front();
    EXPECT_EQ(labelsOf(first), (std::vector<std::string>{"Location", "1 KB used"}));
}

TEST(SettingsTables, DatesInTheLocaleAndZone) {
    // 2026-03-05 14:30 UTC, a Thursday.
    const double at = 1'772'721'000;
    const Model::Calendar london{"Europe/London", "en_GB"};
    const Model::Calendar hanoi{"Asia/Ho_Chi_Minh", "vi_VN"};
    // London is on UTC in early March, so the time stays 14:30. Vietnam is seven hours ahead,
    // which gives 21:30 on the same day.
    EXPECT_EQ(Tables::lastCheckedText(at, london), "5 Mar 2026, 14:30");
    const auto vietnamese = Tables::lastCheckedText(at, hanoi);
    // For Vietnamese only the hour and the year are looked for, because the exact wording of the
    // date comes from the locale. The reset day is checked in the same loose way, and must also
    // differ from the English form.
    EXPECT_NE(vietnamese.find("21:30"), std::string::npos) << vietnamese;
    EXPECT_NE(vietnamese.find("2026"), std::string::npos) << vietnamese;
    EXPECT_EQ(Tables::lastCheckedText(std::nullopt, london), "Never");
    EXPECT_EQ(Tables::resetDayText(at, london), "Thu, 5 Mar");
    const auto reset = Tables::resetDayText(at, hanoi);
    EXPECT_NE(reset.find('5'), std::string::npos) << reset;
    EXPECT_NE(reset, "Thu, 5 Mar");
    // A zone given as a TZ rule with daylight saving: the summer hour.
    const Model::Calendar rule{"CET-1CEST,M3.5.0,M10.5.0/3", "en_GB"};
    // The rule puts the zone one hour ahead of UTC in winter and two in summer, changing on the
    // last Sundays of March and October. 14:30 UTC is therefore 15:30 in March. Exactly 120 days
    // later it is 14:30 UTC on 3 July, shown as 16:30.
    EXPECT_EQ(Tables::lastCheckedText(at, rule), "5 Mar 2026, 15:30");
    EXPECT_EQ(Tables::lastCheckedText(at + 120 * 86'400.0, rule), "3 Jul 2026, 16:30");
}

TEST(SettingsTables, TokensAndUsageCaption) {
    auto facts = modelFacts();
    // Without usage facts the caption falls back to fixed sample figures, and the group has no
    // Plan row, since no plan is known.
    EXPECT_EQ(Tables::usageCaption(facts), "6.7M of 10M tokens this week");
    EXPECT_EQ(labelsOf(Tables::tokensGroup(facts)), (std::vector<std::string>{"This week"}));
    // The limit comes before the amount used: 4,000,000 and then 1,500,000 read as "1.5M of 4M".
    // The time that follows is when the tokens come back, and the row words it as a day in the
    // calendar of the facts.
    facts.usage = Model::AccountUsage::make("Pro", std::nullopt, 4'000'000, 1'500'000,
                                            1'772'721'000, std::nullopt, 3);
    EXPECT_EQ(Tables::usageCaption(facts), "1.5M of 4M tokens this week");
    const auto group = Tables::tokensGroup(facts);
    EXPECT_EQ(labelsOf(group), (std::vector<std::string>{"Plan", "This week"}));
    EXPECT_EQ(group.rows[1].sub, "Comes back every week · next Thu, 5 Mar");
}

TEST(SettingsTables, MockTableDrawsUnbuiltSwitchesDisabled) {
    // Both kinds of sample mode are covered, with no model at all and with a model on a sample
    // store, since the switches must be disabled in either.
    for (const bool withModel : {false, true}) {
        SettingsFacts facts = withModel ? modelFacts() : SettingsFacts{};
        facts.sampleStore = withModel;
        const auto privacy = Tables::design(Tab::privacy, facts, false);
        const auto* fingerprint = findRow(privacy, "Require fingerprint to open Orvo");
        ASSERT_TRUE(fingerprint);
        EXPECT_TRUE(fingerprint->disabled);
        const auto integrations = Tables::design(Tab::integrations, facts, false);
        const auto* mcp =
            findRow(integrations, "Let other AI tools on this computer read meetings");
        ASSERT_TRUE(mcp);
        EXPECT_TRUE(mcp->disabled);
        // The real rows in the mock table stay usable.
        EXPECT_FALSE(findRow(privacy, "Share anonymous diagnostics")->disabled);
    }
}

TEST(SettingsTables, MockTableWithAndWithoutAModel) {
    // Bare facts have no model behind them, so the table draws fixed sample rows, such as a named
    // speech bundle, and leaves out rows that need a model. With a model on a sample store the
    // real speech files row appears instead.
    SettingsFacts bare;
    auto transcription = Tables::design(Tab::transcription, bare, false);
    EXPECT_TRUE(findRow(transcription, "Standard · v2.1"));
    EXPECT_FALSE(findRow(transcription, "Speech files"));
    EXPECT_EQ(valueText(*findRow(Tables::design(Tab::advanced, bare, false), "Data")),
              "Sample data");
    EXPECT_FALSE(findRow(Tables::design(Tab::ai, bare, false), "Web page layout"));

    auto sample = modelFacts();
    sample.sampleStore = true;
    transcription = Tables::design(Tab::transcription, sample, false);
    EXPECT_TRUE(findRow(transcription, "Speech files"));
    EXPECT_FALSE(findRow(transcription, "Language hints"));
    EXPECT_TRUE(findRow(Tables::design(Tab::ai, sample, false), "Web page layout"));
    EXPECT_TRUE(findRow(Tables::design(Tab::ai, sample, false), "Summary language"));
    // The row for the summary language belongs to the design table only; the real table must not
    // show it even when there is a model.
    EXPECT_FALSE(findRow(Tables::real(Tab::ai, modelFacts(), false), "Summary language"));
}

TEST(SettingsTables, EveryIdentifierIsInTheAccessibilityTable) {
    // Only identifiers with a constant shape are collected. A row's identifier is compared as a
    // whole string, so an entry that is a pattern with a part to fill in could not match it.
    std::set<std::string> known;
    for (const auto& entry : DesignSystem::AccessibilityID::table())
        if (entry.shape == DesignSystem::AccessibilityID::Shape::constant)
            known.insert(std::string(entry.pattern));
    // The optional facts are filled in together so that the rows depending on them are drawn and
    // their identifiers checked. A new row that depends on a new fact is only covered here once
    // that fact is set too.
    auto full = modelFacts();
    full.memoryUsedBytes = 1;
    full.serverRegionCount = 2;
    full.canCleanUpAudio = true;
    full.hasSampleLoader = true;
    full.usage = Model::AccountUsage::make("Pro", std::nullopt, 10, 5, 0, std::nullopt, 0);
    full.updateStatus = AppUpdateStatus::available("3.0.0", 2);
    // A second set is needed because the install row and the blocked row never appear together.
    // The empty facts in the loop add the rows drawn without a model.
    auto blocked = full;
    blocked.installBlockedReason = "no";
    for (const auto& facts : {full, blocked, SettingsFacts{}})
        for (const auto tab : SettingsTabs::all())
            for (const auto& groups :
                 {Tables::real(tab, facts, false), Tables::design(tab, facts, false)})
                for (const auto& group : groups)
                    for (const auto& row : group.rows)
                        if (row.id) {
                            EXPECT_TRUE(known.count(*row.id)) << *row.id;
                        }
}

TEST(SettingsTables, ShortcutsComeFromTheCommandTable) {
    // In sample mode as with a library: every listed key is one the table
    // binds, so each of them works.
    for (const auto& groups : {Tables::real(Tab::shortcuts, modelFacts(), false),
                               Tables::design(Tab::shortcuts, SettingsFacts{}, false)}) {
        // The number of rows is fixed first, so a command added to or dropped from the list is
        // noticed even when none of the labels below mention it.
        ASSERT_EQ(groups.front().rows.size(), 15u);
        EXPECT_EQ(valueText(*findRow(groups, "Start / stop recording")), "Ctrl+Shift+R");
        EXPECT_EQ(valueText(*findRow(groups, "Settings")), "Ctrl+,");
        // Some rows cover two commands and show both keys, joined by a slash.
        EXPECT_EQ(valueText(*findRow(groups, "Back / forward")), "Alt+Left / Alt+Right");
        EXPECT_EQ(valueText(*findRow(groups, "Find in transcript")), "Ctrl+F");
        EXPECT_EQ(valueText(*findRow(groups, "Play / pause audio")), "Space");
        EXPECT_EQ(valueText(*findRow(groups, "Skip 10 s")), "Left / Right");
        // No command highlights a line or asks by a key.
        EXPECT_EQ(findRow(groups, "Highlight"), nullptr);
        EXPECT_EQ(findRow(groups, "Ask / catch me up"), nullptr);
    }
}

// The command to bind comes first where the desktop did not bind the start
// key, in sample mode as with a library, and nowhere else.
TEST(SettingsTables, TheCommandToBindWhereTheDesktopBindsNoKey) {
    using Reach = Model::GlobalStartKey::Reach;
    const std::string command = "/usr/bin/orvo --toggle-recording";
    for (const Reach reach : {Reach::unknown, Reach::anyApp, Reach::insideOrvo}) {
        auto facts = modelFacts();
        facts.globalStartKey = {reach, command};
        // The sample facts differ from the others only in the store, so a difference between the
        // two tables can't come from the start key.
        auto sample = facts;
        sample.sampleStore = true;
        for (const auto& groups : {Tables::real(Tab::shortcuts, facts, false),
                                   Tables::design(Tab::shortcuts, sample, false)}) {
            SCOPED_TRACE(static_cast<int>(reach));
            // An unknown reach counts like a key that works everywhere: telling the user to bind a
            // command is only right when the desktop is known not to have bound the key. Only the
            // usual group of shortcuts is then left.
            if (reach != Reach::insideOrvo) {
                ASSERT_EQ(groups.size(), 1u);
                continue;
            }
            ASSERT_EQ(groups.size(), 2u);
            EXPECT_EQ(groups.front().title, "From any app");
            ASSERT_EQ(groups.front().rows.size(), 1u);
            const SettingsRow& row = groups.front().rows.front();
            // The command is both shown and copied, and the two must be the same text, so what the
            // user pastes is what the row displays.
            EXPECT_EQ(row.control, SettingsControl(SettingsControls::Command{command}));
            EXPECT_EQ(row.action, (SettingsAction{SettingsActionID::copyText, command}));
            EXPECT_EQ(row.id, "settings.shortcuts.command");
            // It names the key it stands in for and where to bind it.
            ASSERT_TRUE(row.sub);
            EXPECT_NE(row.sub->find("Ctrl+Shift+R"), std::string::npos) << *row.sub;
            EXPECT_NE(row.sub->find("Settings \u203a Keyboard"), std::string::npos) << *row.sub;
            EXPECT_EQ(groups.back().rows.size(), 15u);
        }
    }
}

// Where the desktop bound the start key and said which key it is, that key
// is shown as the desktop words it; nowhere else.
TEST(SettingsTables, TheKeyTheDesktopBoundAsItWordsIt) {
    using Reach = Model::GlobalStartKey::Reach;
    struct Case {
        Reach reach;
        std::string trigger;
        bool shown;
    };
    // Both halves are needed. A key bound everywhere but without wording gives nothing to show,
    // and wording without a confirmed binding is ignored. Either way the tab keeps its single
    // group.
    const Case cases[] = {
        {Reach::anyApp, "Press Super+R", true},
        {Reach::anyApp, "", false},
        {Reach::unknown, "Press Super+R", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger + " " + std::to_string(static_cast<int>(c.reach)));
        auto facts = modelFacts();
        facts.globalStartKey = {c.reach, "orvo --toggle-recording", c.trigger};
        const auto groups = Tables::real(Tab::shortcuts, facts, false);
        // The count is asserted before the group is read, since without the extra group the front
        // one would be the ordinary list of shortcuts.
        ASSERT_EQ(groups.size(), c.shown ? 2u : 1u);
        if (!c.shown) continue;
        EXPECT_EQ(groups.front().title, "From any app");
        ASSERT_EQ(groups.front().rows.size(), 1u);
        EXPECT_EQ(groups.front().rows.front().label, "Start / stop recording");
        EXPECT_EQ(valueText(groups.front().rows.front()), "Press Super+R");
    }
}

TEST(SettingsCreditsTable, AboutListsEveryComponentAndModelWithItsLicence) {
    const std::string json = R"({
      "fonts": [{"name": "Inter", "version": "4.0", "use": "the interface font",
                 "licence": "OFL-1.1", "copyright": ["Copyright 2016 A", "Copyright 2020 B"]}],
      "diagramScript": {"package": "mermaid", "use": "diagrams", "libraries": [
        {"name": "d3", "version": "7.9.2", "licence": "ISC", "copyright": ["Copyright 2010 M"]},
        {"name": "dompurify", "version": "3.5.1", "licence": "MPL-2.0 OR Apache-2.0",
         "copyright": ["C"]}]},
      "models": [
        {"name": "M2M100", "repository": "facebook/m2m100_418M", "use": "translation",
         "licence": "MIT", "attribution": null},
        {"name": "Diarization", "repository": "someone/diarization", "use": "speakers",
         "licence": null, "attribution": "Built from X by Y, licensed under CC-BY-4.0."}]})";
    const auto groups = SettingsCredits::groups(json);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(labelsOf(groups[0]), (std::vector<std::string>{"Inter 4.0"}));
    EXPECT_EQ(groups[0].rows[0].sub,
              "OFL-1.1 · Copyright 2016 A; Copyright 2020 B · the interface font");
    EXPECT_EQ(groups[1].title, "Credits: the diagram script (mermaid)");
    EXPECT_EQ(labelsOf(groups[1]), (std::vector<std::string>{"d3 7.9.2", "dompurify 3.5.1"}));
    EXPECT_EQ(groups[1].rows[1].sub, "MPL-2.0 OR Apache-2.0 · C");
    EXPECT_EQ(groups[2].rows[0].sub, "MIT · huggingface.co/facebook/m2m100_418M · translation");
    // A licence not known here is not guessed; an attribution is shown whole.
    EXPECT_EQ(groups[2].rows[1].sub,
              "Licence as its publisher states it at huggingface.co/someone/diarization · "
              "speakers. Built from X by Y, licensed under CC-BY-4.0.");

    // The real About tab shows the built-in credits after the version.
    const auto about = Tables::real(Tab::about, modelFacts(), false);
    const auto& builtIn = SettingsCredits::builtIn();
    // One group for the version, then the credits. The size must be asserted before the comparison
    // that follows, which walks the second list without knowing its end.
    ASSERT_EQ(about.size(), 1 + builtIn.size());
    EXPECT_TRUE(std::equal(builtIn.begin(), builtIn.end(), about.begin() + 1));
    const auto text = nlohmann::json::parse(SettingsCredits::builtInText());
    // The counts are taken from the built-in text itself and not from the parsed groups, so an
    // entry lost while the rows are built is caught. The numbers need no change here when a
    // component is added.
    EXPECT_EQ(builtIn[1].rows.size(), text.at("diagramScript").at("libraries").size());
    EXPECT_EQ(builtIn[2].rows.size(), text.at("models").size());
    for (const auto& library : text.at("diagramScript").at("libraries")) {
        const std::string label =
            library.at("name").get<std::string>() + " " + library.at("version").get<std::string>();
        EXPECT_NE(findRow(about, label), nullptr) << label;
    }
}

}  // namespace
}  // namespace OrvoUI::Surfaces
