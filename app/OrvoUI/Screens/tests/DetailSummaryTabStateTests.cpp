// The Summary tab's state over the real application model and the kit's
// scripted store on virtual time: which pieces show for each state of the
// meeting, where the source rail goes, the draft's saves and settling as
// scripted typing sequences, and when the translation is asked for again.

#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/SummaryDocument.h"

#include "Error/Error.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AIJobStatus;
using Model::AIServiceError;
using Model::AppModel;
using Model::SizeClass;
using Model::SummaryViewMode;
using Model::ContractKit::AppModelTesting;
using Saves = std::vector<std::pair<std::string, std::string>>;

// Everything but the id is fixed, and the title is built from it, so "m1" becomes "Review m1". The
// id is moved into the meeting first and read back from there, because the parameter is no longer
// usable after the move.
Model::Meeting summaryTabMeeting(std::string id) {
    Model::Meeting made;
    made.id = std::move(id);
    made.title = "Review " + made.id;
    made.durationSeconds = 600;
    return made;
}

// One section with one bullet is enough for a meeting to count as having sections. The autosave
// tests do not use it: they store the same heading and bullet as Markdown text instead.
std::vector<Model::SummarySection> summaryTabSections() {
    Model::SummaryItem item;
    item.bullet = true;
    item.text = "Ship the beta on Friday";
    return {{"Decisions", {item}}};
}

// Meetings "m1" and "m2" on the scripted store, the bridge over the model,
// and a tab on "m1" that is on screen.
struct SummaryTabDesk {
    // Order matters here: the bridge is built on the rig's model and the tab holds a plain pointer
    // to the bridge, so the rig has to outlive the bridge and the bridge the tab.
    AppModelTesting rig;
    std::unique_ptr<App::AppBridge> bridge;
    std::unique_ptr<DetailSummaryTabState> tab;

    SummaryTabDesk() {
        rig.store->addMeeting(summaryTabMeeting("m1"));
        rig.store->addMeeting(summaryTabMeeting("m2"));
        bridge = std::make_unique<App::AppBridge>(rig.model);
    }
    // The tab goes first, while the bridge and the store are still whole, since a tab with an
    // unwritten edit may save as it dies. Stating it here keeps that true even if the members are
    // reordered.
    ~SummaryTabDesk() { tab.reset(); }

    // The new tab is returned without touching the `tab` member, so a test can have the old and
    // the new one alive together. Activation comes after the bridge and the meeting id are in
    // place, and queued work is drained so the tab has loaded before a test looks at it.
    std::unique_ptr<DetailSummaryTabState> make(const std::string& meetingID = "m1") {
        auto made = std::make_unique<DetailSummaryTabState>();
        made->setBridge(bridge.get());
        made->setMeetingID(QString::fromStdString(meetingID));
        made->setActive(true);
        rig.executor.runQueued();
        return made;
    }
    void open(const std::string& meetingID = "m1") { tab = make(meetingID); }
    // Takes the whole new text of the draft, not the characters added. Queued work runs but the
    // clock is not advanced, so tests can read the time right after this call as the moment of the
    // key.
    void type(const QString& text) {
        tab->setDraft(text);
        rig.executor.runQueued();
    }
    void advance(double seconds) { rig.executor.advance(seconds); }
    // A new version made current, as a restore or a generation leaves it.
    void makeCurrent(const std::string& meetingID, std::int64_t number, std::string markdown) {
        // The list runs from the newest version down to 1 and only the newest is current: for
        // number 2 it is version 2, current, then version 1, not current.
        std::vector<Model::SummaryVersion> versions;
        for (std::int64_t v = number; v >= 1; --v) {
            versions.push_back({v, "Version " + std::to_string(v), v == number});
        }
        rig.store->setSummaryVersions(meetingID, std::move(versions));
        rig.store->setStoredSummaryMarkdown(meetingID, std::move(markdown));
        // The signal is sent only after both the version list and the text are in the store, so a
        // listener that reads back finds the two in agreement.
        emit rig.store->changed(Model::MeetingStore::Topic::meetingData);
        rig.executor.runQueued();
    }
    // A copy of the store's record of writes to the current document, as pairs of meeting id and
    // text in the order they came. Attempts are recorded even while the store is refusing writes,
    // so a count here is a count of tries, not of successes.
    Saves saves() const { return rig.store->summarySaves; }
};

// Pieces.

enum class Job { none, generating, failed };
// A finished translation and one under way live in two different maps of the model. Both make the
// tab show the document piece, and the one under way adds the progress piece above it.
enum class Translated { none, finished, draft };

// Each row describes one state of the meeting and the full list of pieces it must give. The lists
// are compared as a whole, so a missing piece, an extra one or a wrong order all fail.
TEST(DetailSummaryTabPieces, EachStateOfTheMeetingShowsItsPiecesInColumnOrder) {
    struct Case {
        const char* name;
        bool sections;
        const char* stored;  // the meeting's saved document; "" none
        Job job;
        bool speakersChanged;
        bool comparing;
        const char* generationFor;  // the meeting whose composer is open; "" none
        bool assistant;
        Translated translated;
        // The mode the model is in before the tab opens. It does not settle the pieces alone: a
        // translation shows the document in overview mode too, and an empty meeting shows only the
        // empty card in either mode.
        SummaryViewMode mode;
        QStringList pieces;
    };
    const auto overview = SummaryViewMode::overview;
    const auto document = SummaryViewMode::document;
    // The rows worth reading in pairs are the ones where pieces compete. The assistant's composer
    // gives way to a comparison and to a generation composer open for "m1", but stays when that
    // composer is open for "m2". A saved document without sections shows the overview with no
    // controls above it.
    const std::vector<Case> cases = {
        {"nothing at all",
         false,
         "",
         Job::none,
         false,
         false,
         "",
         false,
         Translated::none,
         overview,
         {"emptyCard"}},
        {"a job running",
         false,
         "",
         Job::generating,
         false,
         false,
         "",
         false,
         Translated::none,
         overview,
         {"jobCard"}},
        {"a job failed",
         false,
         "",
         Job::failed,
         false,
         false,
         "",
         false,
         Translated::none,
         overview,
         {"jobCard"}},
        {"nothing, in document mode",
         false,
         "",
         Job::none,
         false,
         false,
         "",
         false,
         Translated::none,
         document,
         {"emptyCard"}},
        {"sections",
         true,
         "",
         Job::none,
         false,
         false,
         "",
         false,
         Translated::none,
         overview,
         {"controls", "overview"}},
        {"sections in document mode",
         true,
         "",
         Job::none,
         false,
         false,
         "",
         false,
         Translated::none,
         document,
         {"controls", "document"}},
        {"a document without sections",
         false,
         "Notes only",
         Job::none,
         false,
         false,
         "",
         false,
         Translated::none,
         overview,
         {"overview"}},
        {"sections and a regeneration running",
         true,
         "",
         Job::generating,
         false,
         false,
         "",
         false,
         Translated::none,
         overview,
         {"controls", "jobCard", "overview"}},
        {"a finished translation",
         true,
         "",
         Job::none,
         false,
         false,
         "",
         false,
         Translated::finished,
         overview,
         {"controls", "document"}},
        {"a translation under way",
         true,
         "",
         Job::none,
         false,
         false,
         "",
         false,
         Translated::draft,
         overview,
         {"controls", "translationProgress", "document"}},
        {"the assistant open",
         true,
         "",
         Job::none,
         false,
         false,
         "",
         true,
         Translated::none,
         overview,
         {"controls", "overview", "assistantComposer"}},
        {"the assistant under a comparison",
         true,
         "",
         Job::none,
         true,
         true,
         "",
         true,
         Translated::none,
         document,
         {"controls", "speakersChangedNote", "comparison", "document"}},
        {"the assistant under this meeting's composer",
         true,
         "",
         Job::none,
         false,
         false,
         "m1",
         true,
         Translated::none,
         overview,
         {"controls", "overview", "generationComposer"}},
        {"another meeting's composer",
         true,
         "",
         Job::none,
         false,
         false,
         "m2",
         true,
         Translated::none,
         overview,
         {"controls", "overview", "assistantComposer"}},
    };
    // A new desk for each row means that no job, translation or open composer carries over from
    // the row before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SummaryTabDesk desk;
        if (c.sections) desk.rig.store->setSummary("m1", summaryTabSections());
        // Looks at the first character, so an empty string leaves the store without a saved
        // document rather than with an empty one.
        if (*c.stored) desk.rig.store->setStoredSummaryMarkdown("m1", c.stored);
        if (c.speakersChanged) desk.rig.store->speakersChangedMeetings.insert("m1");
        // What the store holds and the view mode are set before the tab opens. The translation,
        // job, comparison and composers are set afterwards, so those have to reach a tab that is
        // already on screen.
        Staging::set(summariesOf(*desk.rig).summaryViewMode, c.mode);
        desk.open();
        // The key depends on the draft's text as well as the meeting, so it can be worked out only
        // once the tab has loaded its draft. A translation filed under a key made from other text
        // would not belong to what is shown.
        const std::string key = summaryTranslationOf(*desk.rig).summaryTranslationKey(
            "m1", desk.tab->draft().toStdString());
        if (c.translated == Translated::finished) {
            Staging::update(summaryTranslationOf(*desk.rig).summaryTranslations,
                            [&](auto& map) { map[key] = "Bản dịch"; });
        }
        if (c.translated == Translated::draft) {
            Staging::update(summaryTranslationOf(*desk.rig).summaryTranslationDrafts,
                            [&](auto& map) {
                                map[key] = Model::SummaryTranslationDraft{"Bản", 1, 3, false, "r1"};
                            });
        }
        // Leaving the map without an entry is what "no job" means here. Running and failed jobs
        // both show the same card, so they differ in the entry's status and not in the list of
        // pieces.
        if (c.job != Job::none) {
            Staging::update(summariesOf(*desk.rig).summaryJobs, [&](auto& jobs) {
                jobs["m1"] = c.job == Job::generating
                                 ? AIJobStatus::generating()
                                 : AIJobStatus::failed(AIServiceError::signInRequired());
            });
        }
        if (c.comparing)
            Staging::update(summariesOf(*desk.rig).summaryCompare,
                            [](auto& map) { map["m1"] = 1; });
        if (*c.generationFor)
            Staging::set(summariesOf(*desk.rig).summaryGenerationRequest,
                         std::string(c.generationFor));
        // This state belongs to the tab, unlike the comparison and the generation composer, which
        // are set on the model. It is set even in the rows where another piece is expected to keep
        // the assistant's composer hidden.
        desk.tab->setAssistantExpanded(c.assistant);

        EXPECT_EQ(desk.tab->shownPieces(), c.pieces);
        // The single properties have to agree with the list, since a view could bind to either of
        // them.
        EXPECT_EQ(desk.tab->showsOverview(), c.pieces.contains("overview"));
        EXPECT_EQ(desk.tab->showsComparison(), c.comparing);
        if (c.translated == Translated::finished) {
            EXPECT_EQ(desk.tab->translation(), QStringLiteral("Bản dịch"));
        }
    }
}

// The stored page alone selects the web form, with no style chosen for the meeting. An explicit
// choice of text then wins, although the page is still in the store.
TEST(DetailSummaryTabPieces, AStoredPageOpensTheWebFormUntilAStyleIsChosen) {
    SummaryTabDesk desk;
    desk.rig.store->setSummary("m1", summaryTabSections());
    Model::WebSummary page;
    page.layout = Model::WebSummaryLayout::brief;
    page.html = "<p>page</p>";
    desk.rig.store->setWebSummary("m1", page);
    desk.open();
    EXPECT_TRUE(desk.tab->webForm());

    // Attached after opening, so that the signals of the first load are not counted and the one
    // expected signal is the change from web to text.
    QSignalSpy form(desk.tab.get(), &DetailSummaryTabState::webFormChanged);
    Staging::update(summariesOf(*desk.rig).summaryStyleChoice,
                    [](auto& choices) { choices["m1"] = Model::SummaryStyle::text; });
    // No queued work is run between the choice and this check: the tab has to follow the model
    // within the update itself.
    EXPECT_FALSE(desk.tab->webForm());
    EXPECT_EQ(desk.tab->shownPieces(), (QStringList{"controls", "overview"}));
    EXPECT_EQ(form.count(), 1);
}

// Bindings are re-evaluated on each signal, so a piece should stay quiet when the model changes
// but its own answer does not. The spies start after the tab has opened, to leave out the signals
// of loading.
TEST(DetailSummaryTabPieces, PiecesNotifyOnlyWhenTheirOwnValueChanges) {
    SummaryTabDesk desk;
    desk.rig.store->setSummary("m1", summaryTabSections());
    desk.open();
    QSignalSpy job(desk.tab.get(), &DetailSummaryTabState::showsJobCardChanged);
    QSignalSpy overview(desk.tab.get(), &DetailSummaryTabState::showsOverviewChanged);
    QSignalSpy controls(desk.tab.get(), &DetailSummaryTabState::showsControlsChanged);

    // Another meeting's job, then this meeting's twice.
    Staging::update(summariesOf(*desk.rig).summaryJobs,
                    [](auto& jobs) { jobs["m2"] = AIJobStatus::generating(); });
    // The job map is shared by all meetings, so an entry for "m2" changes the map but not the
    // answer for "m1".
    EXPECT_EQ(job.count(), 0);
    Staging::update(summariesOf(*desk.rig).summaryJobs,
                    [](auto& jobs) { jobs["m1"] = AIJobStatus::generating(); });
    Staging::update(summariesOf(*desk.rig).summaryJobs,
                    [](auto& jobs) { jobs["m1"] = AIJobStatus::failed(AIServiceError::aiOff()); });
    // Going from no job to a running one shows the card and notifies once. Going from running to
    // failed keeps it shown, so there is no second signal, yet the error text below must already
    // be there.
    EXPECT_EQ(job.count(), 1);
    EXPECT_EQ(desk.tab->jobError().isEmpty(), false);

    Staging::set(summariesOf(*desk.rig).summaryViewMode, SummaryViewMode::document);
    Staging::set(summariesOf(*desk.rig).summaryViewMode, SummaryViewMode::overview);
    // Document mode hides the overview and overview mode brings it back, which makes two changes.
    // The controls are shown in both modes, so they have nothing to report.
    EXPECT_EQ(overview.count(), 2);
    EXPECT_EQ(controls.count(), 0);
}

// Rail placement.

TEST(DetailSummaryTabRail, TheRailSitsBesideTheColumnFromMWithoutTheInspectorElseItFloats) {
    struct Case {
        SizeClass size;
        bool inspector;
        bool inlineRail;
    };
    // Five sizes, each with and without the inspector. Only m, l and xl without the inspector
    // leave room beside the column; an open inspector makes the rail float at each size, and xs
    // and s float either way.
    const std::vector<Case> cases = {
        {SizeClass::xs, false, false}, {SizeClass::xs, true, false}, {SizeClass::s, false, false},
        {SizeClass::s, true, false},   {SizeClass::m, false, true},  {SizeClass::m, true, false},
        {SizeClass::l, false, true},   {SizeClass::l, true, false},  {SizeClass::xl, false, true},
        {SizeClass::xl, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "size " << static_cast<int>(c.size) << (c.inspector ? " with" : " without")
                     << " the inspector");
        SummaryTabDesk desk;
        desk.rig.store->setSummary("m1", summaryTabSections());
        Staging::set(layoutOf(*desk.rig).sizeClass, c.size);
        desk.open();
        desk.tab->setInspectorVisible(c.inspector);
        // While the sources are hidden both placements are false, also at sizes where the rail
        // would sit inline. Floating is therefore not simply the opposite of inline.
        EXPECT_FALSE(desk.tab->railInline());
        EXPECT_FALSE(desk.tab->railFloating());

        Staging::set(summariesOf(*desk.rig).summarySourcesVisible, true);
        // Once the sources are shown exactly one of the two is true, which the second check
        // expresses by negating the same column of the table.
        EXPECT_EQ(desk.tab->railInline(), c.inlineRail);
        EXPECT_EQ(desk.tab->railFloating(), !c.inlineRail);
    }
}

// Saving and settling.

constexpr const char* unsafeToast =
    "Use plain Markdown without embedded images or executable content.";

// A script drives a desk that is already open on "m1". Checks that depend on a moment in time sit
// inside the script, while `saves` is compared after it has finished and so also catches a write
// too many.
struct AutosaveRow {
    const char* name;
    std::function<void(SummaryTabDesk&)> script;
    Saves saves;
};

// Two delays run from the last key: 0.35 s until the text is saved and 1.5 s until it counts as
// settled. Leaving the text in some way does not wait for the first of them.
TEST(DetailSummaryTabAutosave, ScriptedEditsSaveAfterAPauseOrAtOnceOnLeaving) {
    // The scripts capture this by reference and append to it, so each expected save is this text
    // plus the row's own ending.
    const QString stored = QStringLiteral("## Decisions\n\n- Ship the beta on Friday");
    const std::vector<AutosaveRow> rows = {
        {"typing for 3 s saves once after the last key and settles once",
         [&](SummaryTabDesk& desk) {
             QSignalSpy settled(desk.tab.get(), &DetailSummaryTabState::settledDraftChanged);
             QString text = stored;
             // Sixteen keys, "a" to "p", with fifteen gaps of 0.2 s, make 3 s of typing. Each gap
             // is shorter than 0.35 s, so a save is never due between keys. There is no gap after
             // the last key, which leaves the clock at the moment it was typed.
             for (int key = 0; key <= 15; ++key) {
                 text += QChar('a' + key);
                 desk.type(text);
                 if (key < 15) desk.advance(0.2);
             }
             EXPECT_TRUE(desk.saves().empty());
             const double last = desk.rig.executor.now();
             // Absolute times are used to stand just before and exactly on each deadline: nothing
             // is saved at 0.349 s and one save is there at 0.35 s, so the delay counts as over at
             // the very instant it is due.
             desk.rig.executor.advanceTo(last + 0.349);
             EXPECT_TRUE(desk.saves().empty());
             desk.rig.executor.advanceTo(last + 0.35);
             EXPECT_EQ(desk.saves().size(), 1u);
             desk.rig.executor.advanceTo(last + 1.499);
             EXPECT_EQ(settled.count(), 0);
             desk.rig.executor.advanceTo(last + 1.5);
             EXPECT_EQ(settled.count(), 1);
             EXPECT_EQ(desk.tab->settledDraft(), text);
             // Lets much more time pass than either delay, to show that settling happens once for
             // a burst of typing and does not repeat.
             desk.advance(5);
             EXPECT_EQ(settled.count(), 1);
         },
         {{"m1", (stored + "abcdefghijklmnop").toStdString()}}},
        {"a mode switch 0.2 s after an edit saves at once and not again",
         [&](SummaryTabDesk& desk) {
             desk.type(stored + " Done.");
             desk.advance(0.2);
             Staging::set(summariesOf(*desk.rig).summaryViewMode, SummaryViewMode::document);
             // Checked before the clock moves again: only 0.2 s have passed since the key, so this
             // save can come only from the switch. The two seconds that follow run past the
             // original deadline, where a timer still pending would write a second time.
             EXPECT_EQ(desk.saves().size(), 1u);
             desk.advance(2);
         },
         {{"m1", (stored + " Done.").toStdString()}}},
        {"leaving the text form saves at once",
         [&](SummaryTabDesk& desk) {
             desk.type(stored + " Left.");
             // No time passes between the key and leaving, so the pause cannot be what saves. The
             // same holds for the row below, where the change comes from the model and not from
             // the tab.
             desk.tab->setActive(false);
             EXPECT_EQ(desk.saves().size(), 1u);
             desk.advance(2);
         },
         {{"m1", (stored + " Left.").toStdString()}}},
        {"choosing the web form saves at once",
         [&](SummaryTabDesk& desk) {
             desk.type(stored + " Web.");
             Staging::update(summariesOf(*desk.rig).summaryStyleChoice,
                             [](auto& choices) { choices["m1"] = Model::SummaryStyle::web; });
             EXPECT_EQ(desk.saves().size(), 1u);
             desk.advance(2);
         },
         {{"m1", (stored + " Web.").toStdString()}}},
        {"an unsafe document is refused after each pause and mode switch and stays",
         [&](SummaryTabDesk& desk) {
             // An embedded image is enough to have the document refused. The expected list of
             // saves is empty, so the refused text must not even be tried on the store.
             const QString unsafe = stored + "\n\n![chart](https://example.com/c.png)";
             desk.type(unsafe);
             desk.advance(0.35);
             EXPECT_EQ(toastsOf(*desk.rig).toast(), std::optional<std::string>(unsafeToast));
             // Each toast is dismissed before the next step. Otherwise the earlier one would still
             // be showing and the next check would pass without a new refusal.
             toastsOf(*desk.rig).dismissToast(false);
             Staging::set(summariesOf(*desk.rig).summaryViewMode, SummaryViewMode::document);
             // The text has not changed since the pause refused it, yet the switch reports it
             // again: a refusal leaves the edit unsaved and does not mark it as dealt with.
             EXPECT_EQ(toastsOf(*desk.rig).toast(), std::optional<std::string>(unsafeToast));
             toastsOf(*desk.rig).dismissToast(false);
             desk.type(unsafe + " again");
             desk.advance(0.35);
             EXPECT_EQ(toastsOf(*desk.rig).toast(), std::optional<std::string>(unsafeToast));
             EXPECT_EQ(desk.tab->draft(), unsafe + " again");
         },
         {}},
        {"text already stored is not written again",
         [&](SummaryTabDesk& desk) {
             // The draft is changed and changed back within one pause, so by the time the pause
             // ends it equals what is stored and there is nothing to write.
             desk.type(stored + "x");
             desk.type(stored);
             desk.advance(0.35);
             Staging::set(summariesOf(*desk.rig).summaryViewMode, SummaryViewMode::document);
             desk.tab->setActive(false);
             desk.tab->setActive(true);
             // One real edit after all the idle triggers. It is saved by the pause, and the switch
             // and the leaving that follow must see the saved text as the stored one and stay
             // silent, which gives a single entry.
             desk.type(stored + " once");
             desk.advance(0.35);
             Staging::set(summariesOf(*desk.rig).summaryViewMode, SummaryViewMode::overview);
             desk.tab->setActive(false);
         },
         {{"m1", (stored + " once").toStdString()}}},
        {"a new meeting id writes the old text to the old meeting, then loads",
         [&](SummaryTabDesk& desk) {
             desk.type(stored + " for m1");
             // The old text has to be written under the old id before the new one takes over. The
             // new draft is there at once, and it counts as settled straight away instead of after
             // 1.5 s.
             desk.tab->setMeetingID("m2");
             EXPECT_EQ(desk.tab->draft(), QStringLiteral("Second meeting"));
             EXPECT_EQ(desk.tab->settledDraft(), QStringLiteral("Second meeting"));
             desk.advance(2);
         },
         {{"m1", (stored + " for m1").toStdString()}}},
        {"a tab rebuilt for another meeting writes the old text first",
         [&](SummaryTabDesk& desk) {
             desk.type(stored + " rebuilt");
             // The new tab is made while the old one still holds its unwritten edit. The
             // assignment then destroys the old one, and its text must land in "m1" although the
             // new tab is already on "m2".
             desk.tab = desk.make("m2");
             EXPECT_EQ(desk.tab->draft(), QStringLiteral("Second meeting"));
             desk.advance(2);
         },
         {{"m1", (stored + " rebuilt").toStdString()}}},
        {"a new current version drops the pending edit and resets the draft",
         [&](SummaryTabDesk& desk) {
             // Gives the tab a selection, a proposal and visible proposal sources, so that there
             // is something to clear. In "## Decisions" the four characters from position 3 are
             // "Deci".
             desk.tab->select(3, 4, QStringLiteral("Deci"));
             desk.tab->setProposal(Model::SummaryAssistantResult{"Better", {}});
             desk.tab->setProposalSources(true);
             desk.type(stored + " late edit");
             desk.advance(0.2);
             // The new text replaces the draft and resets what referred to the old one, since a
             // selection by position or a proposal for other text would no longer fit. This row
             // looks only at writes to the current document; writes to an earlier version are
             // recorded separately by the store.
             desk.makeCurrent("m1", 2, "## Version two");
             EXPECT_EQ(desk.tab->draft(), QStringLiteral("## Version two"));
             EXPECT_EQ(desk.tab->settledDraft(), QStringLiteral("## Version two"));
             EXPECT_EQ(desk.tab->selection(), QString());
             EXPECT_EQ(desk.tab->selectionLength(), 0);
             EXPECT_FALSE(desk.tab->hasProposal());
             EXPECT_FALSE(desk.tab->proposalSources());
             EXPECT_EQ(desk.tab->documentKey(), QStringLiteral("m1#2"));
             // Time passing and a mode switch are the two usual reasons to save. Neither may bring
             // the dropped edit back and write it over version two.
             desk.advance(2);
             Staging::set(summariesOf(*desk.rig).summaryViewMode, SummaryViewMode::document);
         },
         {}},
    };
    for (const AutosaveRow& row : rows) {
        SCOPED_TRACE(row.name);
        SummaryTabDesk desk;
        desk.rig.store->setStoredSummaryMarkdown("m1", stored.toStdString());
        desk.rig.store->setStoredSummaryMarkdown("m2", "Second meeting");
        desk.open();
        // Each expected save is built on this text, so a row whose tab did not start from it would
        // prove nothing and is stopped here.
        ASSERT_EQ(desk.tab->draft(), stored);
        row.script(desk);
        EXPECT_EQ(desk.saves(), row.saves);
    }
}

// Typing into version 1 while version 2 arrives: what was not written yet
// goes to version 1, never into version 2, and the user hears where it is.
TEST(DetailSummaryTabAutosave, TypingNotYetWrittenStaysWithTheVersionItWasTypedIn) {
    const QString first = QStringLiteral("## Decisions\n\n- Ship the beta on Friday");
    const std::string kept = "Version 2 is now current. Your edits are kept in version 1.";
    struct Row {
        const char* name;
        std::function<void(SummaryTabDesk&)> script;
        Saves saves;         // into the current version
        Saves versionSaves;  // into an earlier one, by document key
        std::optional<std::string> toast;
    };
    // Stores version 2 with its text and tells the tab in one step, for the rows where no gap
    // between the two is wanted.
    const auto arrive = [](SummaryTabDesk& desk) { desk.makeCurrent("m1", 2, "## Version two"); };
    const std::vector<Row> rows = {
        {"an edit 0.2 s before the arrival",
         [&](SummaryTabDesk& desk) {
             desk.type(first + " late edit");
             desk.advance(0.2);
             arrive(desk);
         },
         {},
         {{"m1#1", (first + " late edit").toStdString()}},
         kept},
        {"the pause ends after the store changed but before the tab heard of it",
         [&](SummaryTabDesk& desk) {
             desk.type(first + " racing");
             // Sets the store directly because `arrive` would signal straight away. During the gap
             // the store already has version 2 as current while the tab still holds version 1's
             // text, and the pause ends inside that gap. Saving by meeting id alone would then put
             // the edit into version 2.
             desk.rig.store->setSummaryVersions("m1",
                                                {{2, "Version 2", true}, {1, "Version 1", false}});
             desk.rig.store->setStoredSummaryMarkdown("m1", "## Version two");
             desk.advance(0.35);
             emit desk.rig.store->changed(Model::MeetingStore::Topic::meetingData);
             desk.rig.executor.runQueued();
         },
         {},
         {{"m1#1", (first + " racing").toStdString()}},
         kept},
        {"every edit written before the arrival",
         [&](SummaryTabDesk& desk) {
             desk.type(first + " done");
             // The pause ends while version 1 is still current, so this is an ordinary save.
             // Nothing is left over when version 2 arrives, so no write to an earlier version and
             // no toast are expected.
             desk.advance(0.35);
             arrive(desk);
         },
         {{"m1", (first + " done").toStdString()}},
         {},
         std::nullopt},
        {"an edit taken back before the arrival",
         [&](SummaryTabDesk& desk) {
             // What counts is whether the text differs from the stored one on arrival, not whether
             // keys were pressed: after typing and undoing there is nothing to keep and nothing to
             // tell.
             desk.type(first + " x");
             desk.type(first);
             arrive(desk);
         },
         {},
         {},
         std::nullopt},
        {"an earlier version that will not take it",
         [&](SummaryTabDesk& desk) {
             desk.type(first + " lost?");
             // Set after the typing and before the arrival, so the write into version 1 is the one
             // that fails. The store still records the attempt under "m1#1", which is why the
             // expected list is not empty.
             desk.rig.store->failWrites = true;
             arrive(desk);
         },
         {},
         {{"m1#1", (first + " lost?").toStdString()}},
         "Couldn\u2019t save the summary. Your text is still in the editor."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SummaryTabDesk desk;
        // A version list is needed from the start, because the key of the open document, and with
        // it the place a late edit goes to, carries the version number: "m1#1" here and "m1#2"
        // after the arrival.
        desk.rig.store->setSummaryVersions("m1", {{1, "Version 1", true}});
        desk.rig.store->setStoredSummaryMarkdown("m1", first.toStdString());
        desk.open();
        ASSERT_EQ(desk.tab->documentKey(), QStringLiteral("m1#1"));
        row.script(desk);
        EXPECT_EQ(desk.tab->documentKey(), QStringLiteral("m1#2"));
        EXPECT_EQ(desk.tab->draft(), QStringLiteral("## Version two"));
        // Runs past both delays after the arrival, so a save still pending from version 1 would
        // show up in the lists compared below.
        desk.advance(2);
        EXPECT_EQ(desk.saves(), row.saves);
        EXPECT_EQ(desk.rig.store->summaryVersionSaves, row.versionSaves);
        EXPECT_EQ(toastsOf(*desk.rig).toast(), row.toast);
        // The last guard: whatever happened to the late edit, the current text of the meeting is
        // still exactly what version 2 brought.
        EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryMarkdown("m1"), "## Version two");
    }
}

TEST(DetailSummaryTabAutosave, AFailedWriteKeepsTheDraftAndTheNextPauseTriesAgain) {
    SummaryTabDesk desk;
    desk.rig.store->setStoredSummaryMarkdown("m1", "Start");
    desk.open();
    // Turned on only after loading, so the draft starts from the stored text and the first thing
    // to fail is the save.
    desk.rig.store->failWrites = true;
    desk.type("Start, edited");
    desk.advance(0.35);
    EXPECT_EQ(toastsOf(*desk.rig).toast(),
              std::optional<std::string>(
                  "Couldn\u2019t save the summary. Your text is still in the editor."));
    EXPECT_EQ(desk.tab->draft(), QStringLiteral("Start, edited"));
    desk.rig.store->failWrites = false;
    // The new key starts a new pause, and the save after it carries the whole draft, so the edit
    // that failed before is included.
    desk.type("Start, edited twice");
    desk.advance(0.35);
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryMarkdown("m1"), "Start, edited twice");
    // Two attempts, the refused one and the one that went through. The check above it shows which
    // of them became the meeting's text.
    EXPECT_EQ(desk.saves().size(), 2u);
}

// Translation.

struct SummaryTabTranslateCalls {
    // Entry n of both lists belongs to the same run. The tokens are kept because a stop token goes
    // on reporting its run's state, so a test can ask later whether an earlier run was cancelled.
    std::vector<std::string> meetings;
    std::vector<std::stop_token> stops;
    int ended = 0;  // runs that ended other than by cancellation
};

// The record is shared and taken by value, so the coroutine keeps it alive for as long as it is
// suspended. The executor is only referred to and has to outlive the run.
QCoro::Task<void> summaryTabHeldTranslation(std::shared_ptr<SummaryTabTranslateCalls> calls,
                                            OrvoRuntime::MainExecutor& executor,
                                            std::stop_token stop) {
    try {
        // A thousand virtual seconds is far longer than the test advances, so a run stays open
        // until it is cancelled. Cancelling wakes the sleep with an exception, and that path
        // returns without counting the run as ended.
        co_await executor.sleep(1000, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    ++calls->ended;
}

// Replaces the tab's translator with one that only records. The desk needs an open tab first, and
// translation should still be off, or a run could start before the recording does.
std::shared_ptr<SummaryTabTranslateCalls> summaryTabRecordTranslations(SummaryTabDesk& desk) {
    auto calls = std::make_shared<SummaryTabTranslateCalls>();
    desk.tab->setTranslate(
        [calls, &executor = desk.rig.executor](AppModel&, std::string id, std::stop_token stop) {
            calls->meetings.push_back(id);
            calls->stops.push_back(stop);
            return summaryTabHeldTranslation(calls, executor, stop);
        });
    return calls;
}

// Works as a running count: after each trigger there is exactly one new call, and the token of the
// call before it has been stopped. The checks follow the triggers directly, without draining the
// queue, so asking and cancelling happen at once.
TEST(DetailSummaryTabTranslation, AskedAgainForEachNewRequestTargetOrSettledTextCancellingTheLast) {
    SummaryTabDesk desk;
    desk.rig.store->setStoredSummaryMarkdown("m1", "Summary");
    desk.open();
    const auto calls = summaryTabRecordTranslations(desk);

    // Not asked for: nothing, whatever is raised.
    desk.tab->setTranslationRequest(1);
    desk.rig.executor.runQueued();
    EXPECT_TRUE(calls->meetings.empty());

    desk.tab->setTranslationEnabled(true);
    // Request 1 was raised while translation was off. Turning it on gives one run in all, not one
    // for the request and another for the switch. A failed count stops the test, since the next
    // line indexes the list.
    ASSERT_EQ(calls->meetings.size(), 1u);
    EXPECT_EQ(calls->meetings[0], "m1");

    desk.tab->setTranslationRequest(2);
    ASSERT_EQ(calls->meetings.size(), 2u);
    EXPECT_TRUE(calls->stops[0].stop_requested());
    EXPECT_FALSE(calls->stops[1].stop_requested());

    Staging::set(translationOf(*desk.rig).translationDestination,
                 Model::TranslationDestination::english);
    ASSERT_EQ(calls->meetings.size(), 3u);
    EXPECT_TRUE(calls->stops[1].stop_requested());

    // An edit counts once it settles, not at each key.
    desk.type("Summary, edited");
    const double edited = desk.rig.executor.now();
    // The same 1.5 s as for the settled draft. The text is also saved during this wait, after 0.35
    // s, and that must not start a run.
    desk.rig.executor.advanceTo(edited + 1.499);
    EXPECT_EQ(calls->meetings.size(), 3u);
    desk.rig.executor.advanceTo(edited + 1.5);
    ASSERT_EQ(calls->meetings.size(), 4u);
    EXPECT_TRUE(calls->stops[2].stop_requested());

    // Display off ends the run and asks nothing; on again asks once more.
    // The tab follows the user's choice on the model.
    Staging::set(translationOf(*desk.rig).translationDisplayMode,
                 Model::TranslationDisplayMode::off);
    EXPECT_EQ(desk.tab->translationDisplay(), DetailSummaryTabState::Off);
    EXPECT_TRUE(calls->stops[3].stop_requested());
    // A request raised while the display is off is not queued up as a run of its own: turning the
    // display on again brings the count from 4 to 5, not to 6.
    desk.tab->setTranslationRequest(3);
    EXPECT_EQ(calls->meetings.size(), 4u);
    Staging::set(translationOf(*desk.rig).translationDisplayMode,
                 Model::TranslationDisplayMode::inline_);
    EXPECT_EQ(desk.tab->translationDisplay(), DetailSummaryTabState::Inline);
    EXPECT_EQ(calls->meetings.size(), 5u);

    // Unrelated changes leave the run alone.
    Staging::set(summariesOf(*desk.rig).summarySourcesVisible, true);
    Staging::set(summariesOf(*desk.rig).summaryViewMode, SummaryViewMode::document);
    EXPECT_EQ(calls->meetings.size(), 5u);
    EXPECT_FALSE(calls->stops[4].stop_requested());

    // Leaving the text form stops it; coming back asks again.
    desk.tab->setActive(false);
    EXPECT_TRUE(calls->stops[4].stop_requested());
    desk.tab->setActive(true);
    EXPECT_EQ(calls->meetings.size(), 6u);
    // Six runs were started: five were cancelled and the last is still waiting, so not one may
    // have reached its natural end.
    EXPECT_EQ(calls->ended, 0);
}

// Uses the model's own translation in place of the recorder, to check that the tab really keeps
// hold of the run it starts and can stop it. The two passes differ only in whether translation is
// turned off during the wait.
TEST(DetailSummaryTabTranslation, TheModelsRunIsAwaitedAndCancelledWithTheTab) {
    constexpr const char* preparing = "Translation is preparing. Try again when it is ready.";
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "turned off while waiting" : "left to run");
        SummaryTabDesk desk;
        desk.rig.store->setStoredSummaryMarkdown("m1", "Summary");
        Staging::set(summaryTranslationOf(*desk.rig).summaryTranslationBusy,
                     true);  // another run holds the engine
        desk.open();
        desk.tab->setTranslationEnabled(true);
        desk.rig.executor.runQueued();
        // The model's run waits in steps for the other one to end.
        EXPECT_GT(desk.rig.executor.timerCount(), 0u);
        // Has to come before the busy flag is cleared, so that the cancellation meets a run that
        // is still waiting and not one that has already gone on.
        if (cancelled) desk.tab->setTranslationEnabled(false);
        Staging::set(summaryTranslationOf(*desk.rig).summaryTranslationBusy, false);
        // Long enough for the waiting run to look at the flag again and go on, if it has not been
        // cancelled.
        desk.advance(0.1);
        // Without an engine a run that goes on says so; a cancelled one
        // never starts.
        EXPECT_EQ(toastsOf(*desk.rig).toast(),
                  cancelled ? std::nullopt : std::optional<std::string>(preparing));
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
