// The palette's two lists over the model's states, the query filter, the
// placeholder and what the entries do.

#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Sheets/Palette/PaletteCommands.h"

#include "Text/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Sheets {
namespace {

using Model::AppModel;
using Model::ContractKit::AppModelTesting;
using ModelScreen = Model::Screen;
using ModelSheet = Model::SheetKind;

// "id icon · label · sub · keys", one entry a line.
std::vector<std::string> lines(const std::vector<PaletteCommand>& commands) {
    std::vector<std::string> out;
    for (const PaletteCommand& c : commands) {
        // The fields are joined by " | ", and an entry without keys still ends in that separator,
        // which is why many expected strings below finish with a bar and a space.
        out.push_back(c.id + " " + std::string(Model::rawValue(c.icon)) + " | " + c.label + " | " +
                      c.sub + " | " + c.keys);
    }
    return out;
}

// Keeps only identity and order, for the tests where the wording of the entries is beside the
// point.
std::vector<std::string> ids(const std::vector<PaletteCommand>& commands) {
    std::vector<std::string> out;
    for (const PaletteCommand& c : commands) out.push_back(c.id);
    return out;
}

// Meetings are numbered from 1, so the third is "m3", "Meeting 3", short "M3", at "Today, 13:00".
// The time stays well formed only while the count is below ten.
void addPaletteMeetings(AppModelTesting& testing, int count) {
    for (int i = 1; i <= count; ++i) {
        Model::Meeting meeting;
        meeting.id = "m" + std::to_string(i);
        meeting.title = "Meeting " + std::to_string(i);
        meeting.short_ = "M" + std::to_string(i);
        meeting.when = "Today, 1" + std::to_string(i) + ":00";
        // Only the second meeting is filed. The folder itself comes from addFolders, so a test
        // that needs the name "Q1" has to call both helpers.
        if (i == 2) meeting.folderID = "f1";
        testing.store->addMeeting(meeting);
    }
}

void addFolders(AppModelTesting& testing) {
    testing.store->addFolder({"f1", "Q1", std::nullopt, std::nullopt, 0});
    testing.store->addFolder({"f2", "Plan", std::nullopt, std::nullopt, 1});
}

// The seven entries that close the list in each case of the next test, recording and paused
// included. They assume the default store, AI off, no workspace scope and no meeting on screen;
// changing any of these alters or adds entries, as the test after it shows.
const std::vector<std::string> idleTail = {
    "ov picture_in_picture_alt | Toggle floating overlay | Mini mode | Ctrl+Shift+O",
    "ai cloud | Turn AI on | Privacy | ",
    "tpl article | Templates | Templates | ",
    "keys key | Settings \u203A AI & account | Settings | Ctrl+,",
    "privacy shield | Settings \u203A Privacy & redaction | Settings | ",
    "export ios_share | Export meeting\u2026 | Markdown, text, subtitles, JSON | Ctrl+E",
    "newFolder create_new_folder | New workspace\u2026 | Workspaces | ",
};

TEST(PaletteCommands, TheNormalListOverTheRecordingAndTheLibrary) {
    // Also expected while paused: the label offers a stop only while a recording is running.
    const std::string start =
        "rec radio_button_checked | Start recording | Mic + System \u00B7 Auto-detect template | "
        "Ctrl+Shift+R";
    const std::string stop =
        "rec stop_circle | Stop recording | Mic + System \u00B7 Auto-detect template | "
        "Ctrl+Shift+R";
    // Its hint would be the window manager's menu key, which nothing binds.
    const std::string ask = "ask auto_awesome | Ask about this meeting\u2026 | Catch me up | ";
    // The head holds what comes before idleTail. The setUp function runs once the meetings are in
    // the store.
    struct Case {
        const char* state;
        int meetings;
        std::function<void(AppModelTesting&)> setUp;
        std::vector<std::string> head;
    };
    const std::vector<Case> cases = {
        {"idle, empty library", 0, [](AppModelTesting&) {}, {start}},
        {"recording", 0, [](AppModelTesting& t) { t.live->start(); }, {stop, ask}},
        {"paused",
         0,
         [](AppModelTesting& t) {
             // Pausing needs a started recording. The result mixes both states: the first entry
             // reads as a start again, but the question about the meeting stays available.
             t.live->start();
             t.live->pause();
         },
         {start, ask}},
        {"five meetings",
         5,
         [](AppModelTesting&) {},
         {start, "meeting:m1 description | Meeting 1 | Meeting \u00B7 Today, 11:00 | ",
          "meeting:m2 description | Meeting 2 | Meeting \u00B7 Today, 12:00 | ",
          "meeting:m3 description | Meeting 3 | Meeting \u00B7 Today, 13:00 | "}},
    };
    // Whole lists are compared, so extra entries fail as well as missing ones. With five meetings
    // the list has 4 + 7 = 11 entries: m4 and m5 must be absent, as only the first three are
    // offered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // A fresh model for each case keeps a started recording from leaking into the next one.
        AppModelTesting testing;
        addPaletteMeetings(testing, c.meetings);
        c.setUp(testing);
        std::vector<std::string> expected = c.head;
        expected.insert(expected.end(), idleTail.begin(), idleTail.end());
        EXPECT_EQ(lines(PaletteCommands::normal(*testing)), expected);
    }
}

TEST(PaletteCommands, TheEntriesThatDependOnTheScreenTheScopeAndTheStore) {
    // Each case names just the entries it is about, so an unrelated change to the list does not
    // break it.
    struct Case {
        const char* state;
        // Handed to the constructor, so the choice of store is settled before any folder, meeting
        // or setUp step.
        AppModelTesting::Options options;
        std::function<void(AppModelTesting&)> setUp;
        // The entries with these ids, as they read; "-" for an entry left out.
        std::vector<std::pair<std::string, std::string>> expected;
    };
    // Builds a setUp function that puts a meeting's detail on screen. The screen is staged
    // directly, which lets a case name a meeting the store does not hold. The pointer is captured,
    // not the text, so pass string literals, which outlive the cases.
    const auto onDetail = [](const char* meeting) {
        return [meeting](AppModelTesting& t) {
            Staging::set(navigationOf(*t).screen,
                         ModelScreen::detail(meeting, Model::DetailTab::transcript));
        };
    };
    AppModelTesting::Options sample;
    sample.sampleStore = true;
    const std::vector<Case> cases = {
        {"detail of an unfiled meeting",
         {},
         onDetail("m1"),
         {{"moveToFolder", "moveToFolder folder | Move to workspace\u2026 | Now in Unfiled | "},
          {"askFolder", "-"}}},
        {"detail of a filed meeting",
         {},
         onDetail("m2"),
         {{"moveToFolder", "moveToFolder folder | Move to workspace\u2026 | Now in Q1 | "}}},
        {"detail of a meeting the store lacks", {}, onDetail("gone"), {{"moveToFolder", "-"}}},
        {"a workspace scope",
         {},
         [](AppModelTesting& t) {
             // The sub text is the scoped workspace's name, hence "Plan" for f2. The screen is no
             // meeting's detail here, so there is nothing to move.
             workspacesOf(*t).selectLibraryFolder(Model::FolderScope::folder("f2"));
         },
         {{"askFolder", "askFolder auto_awesome | Ask across this workspace | Plan | "},
          {"moveToFolder", "-"}}},
        {"the unfiled scope",
         {},
         [](AppModelTesting& t) {
             // Unfiled is a scope too, but not a workspace, so it brings no entry for asking
             // across one.
             workspacesOf(*t).selectLibraryFolder(Model::FolderScope::unfiled());
         },
         {{"askFolder", "-"}}},
        {"AI on for the next recording",
         {},
         [](AppModelTesting& t) { t.live->setAIEnabled(true); },
         {{"ai", "ai lock | Switch to AI off | Privacy | "}}},
        {"an Ask scope",
         {},
         [](AppModelTesting& t) {
             // The live switch is on, yet on the Ask screen the entry still offers to turn AI on:
             // there it does not follow the setting for the next recording.
             t.live->setAIEnabled(true);
             navigationOf(*t).go({ModelScreen::Kind::ask});
         },
         {{"ai", "ai cloud | Turn AI on | Privacy | "}}},
        {"microphone only",
         {},
         [](AppModelTesting& t) {
             settingsOf(*t).setCaptureSources(Model::CaptureSources::microphoneOnly());
         },
         {{"rec",
           "rec radio_button_checked | Start recording | Mic only \u00B7 Auto-detect template | "
           "Ctrl+Shift+R"}}},
        {"a template chosen for the end",
         {},
         [](AppModelTesting& t) {
             // A chosen template's name replaces "Auto-detect" in the sub text, giving "Standup
             // template".
             Staging::set(recordingOf(*t).endOfMeetingTemplate, std::string("Standup"));
         },
         {{"rec",
           "rec radio_button_checked | Start recording | Mic + System \u00B7 Standup template | "
           "Ctrl+Shift+R"}}},
        {"system audio only",
         {},
         [](AppModelTesting& t) {
             settingsOf(*t).setCaptureSources(Model::CaptureSources::systemAudioOnly());
         },
         {{"rec",
           "rec radio_button_checked | Start recording | System only \u00B7 Auto-detect template "
           "| Ctrl+Shift+R"}}},
        {"the demo library",
         sample,
         [](AppModelTesting&) {},
         {{"tpl", "tpl article | New template | Templates | "},
          {"export",
           "export ios_share | Export meeting\u2026 | Markdown, PDF, DOCX, SRT | Ctrl+E"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        AppModelTesting testing(c.options);
        // Folders and meetings go in before setUp, because the cases refer to them by id.
        addFolders(testing);
        addPaletteMeetings(testing, 2);
        c.setUp(testing);
        const auto list = PaletteCommands::normal(*testing);
        for (const auto& [id, text] : c.expected) {
            SCOPED_TRACE(id);
            // Stays "-" when no entry has the id, so one comparison covers both the wording and an
            // entry that must be left out.
            std::string found = "-";
            for (const PaletteCommand& command : list)
                if (command.id == id) found = lines({command}).front();
            EXPECT_EQ(found, text);
        }
    }

    // On a meeting with the library scoped to a workspace, both end the list.
    AppModelTesting testing;
    addFolders(testing);
    addPaletteMeetings(testing, 2);
    // The scope is a workspace while m1, shown next, is unfiled. The two entries depend on
    // separate state, so both conditions can hold at once.
    workspacesOf(*testing).selectLibraryFolder(Model::FolderScope::folder("f1"));
    Staging::set(navigationOf(*testing).screen,
                 ModelScreen::detail("m1", Model::DetailTab::summary));
    const auto list = ids(PaletteCommands::normal(*testing));
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(list.end() - 3, list.end()),
              (std::vector<std::string>{"newFolder", "moveToFolder", "askFolder"}));
}

TEST(PaletteCommands, TheWorkspaceListMarksTheMeetingsOwn) {
    {
        // Without any workspace the list still has its two fixed ends, and an unfiled meeting has
        // Unfiled marked as its current place.
        AppModelTesting testing;
        addPaletteMeetings(testing, 1);
        EXPECT_EQ(lines(PaletteCommands::folderCommands(*testing, "m1")),
                  (std::vector<std::string>{
                      "folder:unfiled inbox | Unfiled | Current workspace | ",
                      "folder:new create_new_folder | New workspace\u2026 | Move to a new "
                      "workspace | ",
                  }));
    }
    AppModelTesting testing;
    addFolders(testing);
    addPaletteMeetings(testing, 2);
    // Filing m2 in f1 moves the mark from Unfiled to Q1. The workspaces sit between the two fixed
    // entries.
    EXPECT_EQ(lines(PaletteCommands::folderCommands(*testing, "m2")),
              (std::vector<std::string>{
                  "folder:unfiled inbox | Unfiled | Move to workspace | ",
                  "folder:f1 folder | Q1 | Current workspace | ",
                  "folder:f2 folder | Plan | Move to workspace | ",
                  "folder:new create_new_folder | New workspace\u2026 | Move to a new workspace | ",
              }));
    // The prompt uses the meeting's short title, "M2" and not "Meeting 2". An id the store lacks
    // falls back to the word "meeting", and no id at all gives the prompt of the normal list.
    EXPECT_EQ(PaletteCommands::placeholder(*testing, std::string("m2")),
              "Move \u201CM2\u201D to\u2026");
    EXPECT_EQ(PaletteCommands::placeholder(*testing, std::string("gone")),
              "Move \u201Cmeeting\u201D to\u2026");
    EXPECT_EQ(PaletteCommands::placeholder(*testing, std::nullopt),
              "Type a command, meeting or question\u2026");
}

TEST(PaletteCommands, TheFilterMatchesLabelAndSubLiterallyAfterNormalisingBoth) {
    AppModelTesting testing;
    addPaletteMeetings(testing, 2);
    Model::Meeting vietnamese;
    vietnamese.id = "vn";
    // Decomposed, as some files and keyboards give it.
    vietnamese.title = platform::text::nfd("H\u1ECDp nh\u00F3m thi\u1EBFt k\u1EBF");
    // The third meeting in the store, so it still fits among the three the list offers. It has no
    // short title or time.
    testing.store->addMeeting(vietnamese);
    // Built once and shared by all the queries, since filtering works on a given list and not on
    // the model.
    const auto list = PaletteCommands::normal(*testing);
    struct Case {
        const char* query;
        std::vector<std::string> ids;
    };
    // Expected ids are in result order: label matches first, then matches that need the sub text,
    // each group in list order. For "meeting", m1, m2 and the export entry match by label, while
    // vn matches only through its sub text and so comes last, although it stands before export in
    // the list. An empty query returns the list unchanged.
    const std::vector<Case> cases = {
        {"", ids(list)},
        {"REC", {"rec"}},
        {"rec", {"rec"}},
        // Through the sub text alone.
        {"mic", {"rec"}},
        // Labels first: the recording's "Auto-detect template" and the AI
        // switch's "Privacy" come after the entries the query names.
        {"templ", {"tpl", "rec"}},
        {"privacy", {"privacy", "ai"}},
        {"meeting", {"meeting:m1", "meeting:m2", "export", "meeting:vn"}},
        {"\u00B7", {"rec", "meeting:m1", "meeting:m2", "meeting:vn"}},
        {"h\u1ECDp", {"meeting:vn"}},
        {"THI\u1EBET", {"meeting:vn"}},
        // Accents are folded away on both sides, as the library's search
        // folds them.
        {"hop nhom", {"meeting:vn"}},
        {"THIET KE", {"meeting:vn"}},
        {"h\u00F3p", {"meeting:vn"}},
        // Across the space that joins label and sub.
        {"account settings", {"keys"}},
        {"settings \u203A", {"keys", "privacy"}},
        {"settings\u203A", {}},
        {"no such thing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ids(PaletteCommands::filtered(list, c.query)), c.ids);
    }
}

TEST(PaletteCommands, EveryEntryClosesThePaletteThenActsButTheMoveToAWorkspace) {
    const auto palette = ModelSheet::of(ModelSheet::Kind::palette);
    AppModelTesting testing;
    addFolders(testing);
    addPaletteMeetings(testing, 2);
    AppModel& model = *testing;
    // Rebuilds the list on each call, because which entries exist depends on the state the
    // previous step left. A missing id fails the test but returns an empty command, so the
    // remaining steps still run.
    const auto find = [&model](const std::string& id,
                               const std::optional<std::string>& moving = std::nullopt) {
        const auto list = moving ? PaletteCommands::folderCommands(model, *moving)
                                 : PaletteCommands::normal(model);
        for (const PaletteCommand& c : list)
            if (c.id == id) return c;
        ADD_FAILURE() << "no entry " << id;
        return PaletteCommand{};
    };

    // The palette is staged as the open sheet before most steps, so that its closing can be
    // observed. Steps share one model, and later ones rely on the screen that earlier ones opened.
    Staging::set(navigationOf(model).sheet, palette);
    EXPECT_FALSE(PaletteCommands::run(model, find("meeting:m2")));
    EXPECT_FALSE(navigationOf(model).sheet.get().has_value());
    EXPECT_EQ(navigationOf(model).screen.get(),
              ModelScreen::detail("m2", Model::DetailTab::summary));

    // Into workspace mode, the palette staying open.
    Staging::set(navigationOf(model).sheet, palette);
    // The entry exists because the previous step left m2's detail on screen. The returned id is
    // the meeting to move, which the next steps use to fetch the workspace list; an empty result
    // means there is no such second stage.
    EXPECT_EQ(PaletteCommands::run(model, find("moveToFolder")), std::string("m2"));
    EXPECT_EQ(navigationOf(model).sheet.get(), palette);
    // m2 starts in f1, so finding it in f2 proves the move. The next step takes it out of any
    // workspace.
    EXPECT_FALSE(PaletteCommands::run(model, find("folder:f2", "m2")));
    EXPECT_FALSE(navigationOf(model).sheet.get().has_value());
    EXPECT_EQ(workspacesOf(model).folderID("m2"), std::string("f2"));
    Staging::set(navigationOf(model).sheet, palette);
    PaletteCommands::run(model, find("folder:unfiled", "m2"));
    EXPECT_FALSE(workspacesOf(model).folderID("m2").has_value());
    Staging::set(navigationOf(model).sheet, palette);
    PaletteCommands::run(model, find("folder:new", "m2"));
    // The palette is replaced by another sheet here, not just closed, and the sheet carries m2
    // along. The plain "newFolder" entry further down opens it with no meeting, although m2 is
    // still on screen.
    EXPECT_EQ(navigationOf(model).sheet.get(), ModelSheet::newFolder(std::string("m2")));

    Staging::set(navigationOf(model).sheet, palette);
    PaletteCommands::run(model, find("export"));
    EXPECT_EQ(navigationOf(model).sheet.get(), ModelSheet::exportMeeting("m2"));
    Staging::set(navigationOf(model).sheet, palette);
    PaletteCommands::run(model, find("newFolder"));
    EXPECT_EQ(navigationOf(model).sheet.get(), ModelSheet::newFolder(std::nullopt));

    Staging::set(navigationOf(model).sheet, palette);
    PaletteCommands::run(model, find("privacy"));
    EXPECT_FALSE(navigationOf(model).sheet.get().has_value());
    EXPECT_EQ(navigationOf(model).settingsTab.get(), Model::SettingsTab::privacy);
    EXPECT_EQ(navigationOf(model).screen.get(), ModelScreen{ModelScreen::Kind::settings});
    // Run straight after the privacy entry, so the tab has to change from privacy to ai for the
    // check to pass.
    PaletteCommands::run(model, find("keys"));
    EXPECT_EQ(navigationOf(model).settingsTab.get(), Model::SettingsTab::ai);

    Staging::set(navigationOf(model).sheet, palette);
    PaletteCommands::run(model, find("ov"));
    EXPECT_EQ(navigationOf(model).overlay.get(), Model::OverlayMode::standard);
    // The same entry works both ways: the first run shows the standard overlay, the second removes
    // it.
    PaletteCommands::run(model, find("ov"));
    EXPECT_FALSE(navigationOf(model).overlay.get().has_value());

    Staging::set(navigationOf(model).sheet, palette);
    PaletteCommands::run(model, find("tpl"));
    EXPECT_EQ(navigationOf(model).screen.get(), ModelScreen{ModelScreen::Kind::templates});

    // AI on for the next recording turns off at once.
    navigationOf(model).go({ModelScreen::Kind::home});
    // Switched on first so that the entry found is the one that turns AI off.
    testing.live->setAIEnabled(true);
    Staging::set(navigationOf(model).sheet, palette);
    PaletteCommands::run(model, find("ai"));
    EXPECT_FALSE(navigationOf(model).sheet.get().has_value());
    EXPECT_FALSE(testing.live->aiEnabled());

    // The scope has to be set before the lookup, since the entry exists only under a workspace
    // scope. Its id then becomes the scope of the Ask screen.
    workspacesOf(model).selectLibraryFolder(Model::FolderScope::folder("f1"));
    Staging::set(navigationOf(model).sheet, palette);
    PaletteCommands::run(model, find("askFolder"));
    EXPECT_FALSE(navigationOf(model).sheet.get().has_value());
    EXPECT_EQ(navigationOf(model).screen.get(), ModelScreen{ModelScreen::Kind::ask});
    EXPECT_EQ(askOf(model).askFolderID.get(), std::string("f1"));
}

TEST(PaletteCommands, TheRecordingEntryTogglesThroughTheModelWithTheManualTrigger) {
    AppModelTesting testing;
    // Set before the entry is run, because this test starts the recording through the palette and
    // not by calling start on the live object.
    testing.live->setSpeechModels(Model::SpeechModelState::ready());
    // Reads the first entry anew each time, as its label changes with the recording. The assertion
    // on its id below confirms that the first entry is the recording one.
    const auto rec = [&testing] { return PaletteCommands::normal(*testing).front(); };
    Staging::set(navigationOf(*testing).sheet, ModelSheet::of(ModelSheet::Kind::palette));
    ASSERT_EQ(rec().id, "rec");
    PaletteCommands::run(*testing, rec());
    EXPECT_FALSE(navigationOf(*testing).sheet.get().has_value());
    EXPECT_EQ(testing.live->state(), Model::LiveState::recording);
    // Taken right after the start, so the last text is expected to be the one that reports it.
    const auto texts = testing.analytics->texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find("trigger=manual"), std::string::npos) << texts.back();
    EXPECT_EQ(rec().label, "Stop recording");
    PaletteCommands::run(*testing, rec());
    // Stopping leaves work in the executor's queue; the state is checked for idle only after that
    // has run.
    testing.executor.runQueued();
    EXPECT_EQ(testing.live->state(), Model::LiveState::idle);
}

TEST(PaletteCommands, TheDemoLibrarysTemplateEntryOpensAnEmptyEditor) {
    AppModelTesting::Options options;
    options.sampleStore = true;
    AppModelTesting testing(options);
    // A leftover template name is staged so that the entry has something to clear. If the entry
    // were missing, the name would remain and the first check would fail.
    Staging::set(navigationOf(*testing).editingTemplate, std::string("Standup"));
    for (const PaletteCommand& c : PaletteCommands::normal(*testing)) {
        if (c.id == "tpl") PaletteCommands::run(*testing, c);
    }
    EXPECT_FALSE(navigationOf(*testing).editingTemplate.get().has_value());
    EXPECT_EQ(navigationOf(*testing).screen.get(), ModelScreen{ModelScreen::Kind::templateEditor});
}

TEST(PaletteCommands, TheCardIsTheContentWidthLess24Within280And580) {
    // The pairs cover both limits and the exact points where they begin: 200 - 24 = 176 is raised
    // to 280, 304 gives 280 exactly, 404 gives 380, 604 gives 580 exactly, and 2000 - 24 = 1976 is
    // cut to 580.
    for (const auto& [content, card] : std::vector<std::pair<double, double>>{
             {200, 280}, {304, 280}, {404, 380}, {604, 580}, {2000, 580}}) {
        EXPECT_EQ(PaletteCommands::cardWidth(content), card) << content;
    }
}

}  // namespace
}  // namespace OrvoUI::Sheets
