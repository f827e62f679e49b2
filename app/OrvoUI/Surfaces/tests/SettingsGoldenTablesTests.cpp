// Every tab's rows written out as text and compared with the files in
// tests/settings-tables, one per tab, table and fixture: each row's label,
// sub text, danger flag, icon, control with its payload, identifier, form
// flag and action. A difference prints both texts; the files are written
// afresh with ORVO_REFRESH_SETTINGS_TABLES=1 (scripts/refresh-settings-tables).

#include "OrvoUI/Surfaces/Settings/SettingsTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace OrvoUI::Surfaces {
namespace {

using Model::AccountState;
using Model::AppUpdateStatus;
namespace Tables = SettingsTables;

// The kind's name comes first, then the payload of the one alternative the control holds;
// std::get_if gives null for the others, so at most one branch writes. A payload field that is not
// printed here can change without any table noticing.
std::string controlText(const SettingsControl& control) {
    using namespace SettingsControls;
    std::ostringstream out;
    out << controlKindName(kindOf(control));
    if (const auto* t = std::get_if<Toggle>(&control)) out << " key=" << t->key;
    if (const auto* p = std::get_if<Popup>(&control)) out << " \"" << p->current << "\"";
    if (const auto* s = std::get_if<Segment>(&control)) {
        out << " key=" << s->key << " [";
        // The comma goes before every option but the first, so a single option prints as "[A]" and
        // none as "[]".
        for (std::size_t i = 0; i < s->options.size(); ++i) out << (i ? ", " : "") << s->options[i];
        out << "] selected=" << s->selected;
    }
    if (const auto* b = std::get_if<Button>(&control))
        out << " \"" << b->title << "\"" << (b->danger ? " danger" : "");
    if (const auto* v = std::get_if<Value>(&control))
        out << " \"" << v->text << "\"" << (v->mono ? " mono" : "");
    if (const auto* s = std::get_if<Status>(&control))
        out << " \"" << s->text << "\" tone=" << s->tone
            << (s->button ? " button=\"" + *s->button + "\"" : std::string());
    if (const auto* c = std::get_if<Command>(&control)) out << " \"" << c->text << "\"";
    if (const auto* s = std::get_if<Slider>(&control))
        out << " " << s->value << " \"" << s->caption << "\"";
    return out.str();
}

// The names are looked up by the number of the action's id, so they have to stand in the order of
// that enum. An id added there needs its name at the same place here, or the lookup gives a wrong
// name or reads past the end.
std::string actionText(const std::optional<SettingsAction>& action) {
    if (!action) return "-";
    static const char* names[] = {"signOut",          "toggleSignInForm",     "openPrivacyPane",
                                  "resetAnalyticsID", "importSampleMeetings", "askCleanUpAudio",
                                  "cleanUpModels",    "checkForUpdates",      "installUpdate",
                                  "copyText"};
    std::string text = names[static_cast<int>(action->id)];
    // An argument follows in brackets, as in "copyText(abc)"; an empty one leaves the bare name.
    if (!action->argument.empty()) text += "(" + action->argument + ")";
    return text;
}

// The text is the format of the stored files, so any change here, even to spacing, makes every
// non-empty table differ until they are refreshed. Control, id and action always have a line, with
// "-" for a missing id or action, while sub text, icon and form flag appear only when set.
std::string describeGroups(const std::vector<SettingsRowGroup>& groups) {
    std::ostringstream out;
    for (const auto& group : groups) {
        out << "## " << group.title.value_or("(untitled)") << "\n";
        for (const auto& row : group.rows) {
            out << "- " << row.label << "\n";
            if (row.sub)
                out << "  sub" << (row.subDanger ? " (danger)" : "") << ": " << *row.sub << "\n";
            if (row.icon) out << "  icon: " << Model::rawValue(*row.icon) << "\n";
            out << "  control: " << controlText(row.control) << (row.disabled ? " (disabled)" : "")
                << "\n";
            out << "  id: " << row.id.value_or("-") << "\n";
            out << "  action: " << actionText(row.action) << "\n";
            if (row.signInForm) out << "  signInForm\n";
        }
    }
    return out.str();
}

// A full set of facts that each fixture starts from and then changes. Everything is a fixed value,
// with no clock or device read here, so that the same texts come out on each run.
SettingsFacts fullFacts() {
    SettingsFacts f;
    f.hasModel = true;
    f.account = AccountState::signedIn("Ana Lim", "ana@example.com");
    f.plan = "Team";
    // 6.7M of the 10M tokens are used, which leaves 3.3M for the rows that show the remainder.
    f.usage = Model::AccountUsage::make("Team", std::nullopt, 10'000'000, 6'700'000, 1'772'721'000,
                                        std::nullopt, 12);
    f.liveSummaryIntervalSeconds = 600;
    f.versionDescription = "2.4.0 (120)";
    f.channel = Model::UpdateChannel::release;
    f.lastChecked = 1'772'721'000;
    f.speechModels = Model::SpeechModelStatus{"Standard", {}, 1'400'000'000, {}};
    // The sizes are given by position, so reordering the fields of this type would move them to
    // other rows while still compiling.
    f.storage = Model::StorageUsage{2'000'000'000, 50'000'000, 1'000'000'000, 300'000'000, 0, 0};
    f.microphone = Model::MicrophonePermission::granted;
    f.inputDeviceName = "Built-in Microphone";
    f.systemDescription = "Debian GNU/Linux 12 · 16 GB";
    f.memoryUsedBytes = 1'900'000'000;
    f.allowedLanguages = {Model::SpokenLanguage::vi, Model::SpokenLanguage::en};
    f.serverRegionCount = 2;
    f.webSummaryLayout = Model::WebSummaryLayout::report;
    f.newMeetingsAIOn = true;
    f.canCleanUpAudio = true;
    f.hasSampleLoader = true;
    f.libraryEmpty = false;
    f.storageLocation = "/home/ana/.local/share/Orvo";
    f.dataModeDescription = "Your library";
    f.speakerDiagnostics = Model::SpeakerDiagnostics{};
    f.frontEndNotes = {"Echo cancellation paused"};
    f.filteredLineCount = 3;
    f.echoLineCount = 1;
    // Time zone and locale are set along with the fixed times above, so that dates need not depend
    // on the machine's own settings.
    f.calendar = Model::Calendar{"Europe/London", "en_GB"};
    return f;
}

using Tab = Model::SettingsTab;

// The design flag selects which of the two table builders runs, and change edits a fresh copy of
// the full facts, so a fixture states only what sets it apart.
struct Fixture {
    const char* name;
    bool design;
    std::function<void(SettingsFacts&)> change;
    std::vector<Tab> tabs{};  // none: every tab
    bool signInFormOpen = false;
};

// The list is built on the first call and kept, so the reference stays valid for the whole run.
// Each name becomes the start of a file name and has to be unique, or two fixtures would share
// their files.
const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = {
        {"real", false, [](SettingsFacts&) {}},
        {"real-signed-out-form-open",
         false,
         [](SettingsFacts& f) {
             // Usage is cleared together with the account, since it is not cleared by signing out
             // here; the plan keeps its value from the full facts.
             f.account = AccountState::signedOut();
             f.lastError = "The server did not answer.";
             f.usage.reset();
         },
         {Tab::ai},
         true},
        {"real-signed-out-last-error",
         false,
         [](SettingsFacts& f) {
             f.account = AccountState::signedOut();
             f.lastError = "The server did not answer.";
             f.usage.reset();
             f.serverRegionCount = 1;
         },
         {Tab::ai}},
        {"real-signing-in",
         false,
         [](SettingsFacts& f) { f.account = AccountState::signingIn(); },
         {Tab::ai}},
        {"real-unknown-device",
         false,
         [](SettingsFacts& f) {
             f.speechModels.reset();
             // Emptied values stand for facts that are not known, which is a different case from a
             // measured zero.
             f.storage.reset();
             f.memoryUsedBytes.reset();
             f.inputDeviceName.reset();
             f.microphone = Model::MicrophonePermission::denied;
             f.speakerEngine = Model::SpeakerEngine::hybrid;
             f.audioRetention = Model::AudioRetention::forever_;
             f.libraryEmpty = true;
             f.speechModels = Model::SpeechModelStatus{"Standard", {"asr"}, 10, {"denoiser"}};
             f.allowedLanguages = {Model::SpokenLanguage::en};
         },
         {Tab::audio, Tab::transcription, Tab::storage, Tab::models, Tab::advanced}},
        {"real-update-available",
         false,
         [](SettingsFacts& f) { f.updateStatus = AppUpdateStatus::available("2.5.0", 121); },
         {Tab::updates}},
        {"real-update-blocked",
         false,
         [](SettingsFacts& f) {
             // The same update as in the fixture before, so the two stored tables can differ only
             // through the blocking reason.
             f.updateStatus = AppUpdateStatus::available("2.5.0", 121);
             f.installBlockedReason = "Orvo was installed by the package manager.";
         },
         {Tab::updates}},
        {"real-update-failed",
         false,
         [](SettingsFacts& f) { f.updateStatus = AppUpdateStatus::failed("No connection."); },
         {Tab::updates}},
        {"real-start-key-in-orvo",
         false,
         [](SettingsFacts& f) {
             f.globalStartKey = {Model::GlobalStartKey::Reach::insideOrvo,
                                 "/usr/bin/orvo --toggle-recording"};
         },
         {Tab::shortcuts}},
        {"design-sample", true, [](SettingsFacts& f) { f.sampleStore = true; }},
        {"design-no-model", true, [](SettingsFacts& f) { f = SettingsFacts{}; }},
    };
    return all;
}

// The path leads into the source tree, so a refresh rewrites the stored tables themselves and the
// result shows up as changed files there. QT_TESTCASE_SOURCEDIR has to be defined by the build.
std::string goldenPath(const std::string& name) {
    return std::string(QT_TESTCASE_SOURCEDIR) + "/tests/settings-tables/" + name + ".txt";
}

TEST(SettingsGoldenTables, EveryTabOfEveryFixtureReadsAsWritten) {
    // Only the variable's presence counts: setting it to 0 or to nothing refreshes the files as
    // well.
    const bool refresh = std::getenv("ORVO_REFRESH_SETTINGS_TABLES") != nullptr;
    for (const auto& fixture : fixtures()) {
        // The facts are made anew for each fixture, so no change leaks into the next one.
        auto facts = fullFacts();
        fixture.change(facts);
        for (const auto tab : fixture.tabs.empty() ? SettingsTabs::all() : fixture.tabs) {
            const auto groups = fixture.design ? Tables::design(tab, facts, fixture.signInFormOpen)
                                               : Tables::real(tab, facts, fixture.signInFormOpen);
            // Fixture and tab are joined by a hyphen, so the real-update-failed fixture gives
            // "real-update-failed-" followed by the tab's raw value.
            const std::string name =
                std::string(fixture.name) + "-" + std::string(Model::rawValue(tab));
            const std::string text = describeGroups(groups);
            const std::string path = goldenPath(name);
            if (refresh) {
                // Binary mode here and in the reading below keeps line ends as written, so the
                // comparison is byte for byte on every platform.
                std::ofstream(path, std::ios::binary) << text;
                // A refresh compares nothing, so its passing says nothing about the tables; a run
                // without the variable does the check.
                continue;
            }
            std::ifstream in(path, std::ios::binary);
            std::stringstream expected;
            // A file that cannot be opened leaves this text empty, so a new tab or fixture with
            // rows fails until its table has been written.
            expected << in.rdbuf();
            // A difference does not end the loop, so one run reports every table that has changed.
            EXPECT_EQ(text, expected.str()) << name << " differs from " << path;
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Surfaces
