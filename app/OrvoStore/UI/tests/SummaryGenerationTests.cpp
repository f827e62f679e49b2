// Summaries, pages and part edits through a summarizer held at its await on
// the manual executor, so a test can switch AI, delete the meeting or
// replace the page while the request is out; the summary document and page
// the user edits; the upload proof of the cloud log; the knowledge and
// excerpts a question sends.

#include "HeldSummarizer.h"
#include "ObservableFixture.h"

#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "testing/ErrorOf.h"

#include <regex>

namespace OrvoStore::UI {

using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::WebSummary;

namespace {

using OrvoUI::Model::AIFailureKind;
using OrvoUI::Model::AIServiceError;
using OrvoUI::Model::Citation;

// Cites line L1 and holds "old part" exactly once, which the part edit needs in order to find its
// place in the page.
const std::string pageHTML = "<p><cite data-line=\"L1\">see</cite> old part</p>";

// Gives each test two meetings, m1 and m2, with the same two lines and AI queued. Records are
// seeded through the store and requests go through the observable, so a test can change either
// side while the summarizer is held. Giving both meetings the same content lets one test run two
// cases without the first disturbing the second.
class Generation : public ObservableStore {
  public:
    void SetUp() override {
        ObservableStore::SetUp();
        for (const auto* id : {"m1", "m2"}) {
            store->appendLines(id, {NewLine::make("L1", 0, 2000, "p-ann", std::nullopt,
                                                  LineLanguage::en, "The budget is approved"),
                                    NewLine::make("L2", 3000, 5000, "s1", std::nullopt,
                                                  LineLanguage::en, "I send the deck")});
            store->setAIState(id, AIState::queued);
        }
        // Only m1 gets a template, so the name the summarizer receives for m1 can be traced back
        // to this write.
        store->setTemplate("m1", "Standup");
        store->upsertPerson(
            PersonRecord::make("p-ann", "Ann Lee", std::nullopt, "", 1, VoiceProfile::none));
        store->upsertGlossaryTerm({"Orvo", "Product", "", "", "EN", 0, "local"});
        store->upsertGlossaryTerm({"Q3", "Term", "", "", "EN", 0, "local"});
        // Made after the seeding, so that it starts from the records written straight to the store
        // above.
        observable = make(false);
        observable->setSummarizer(summarizer);
    }

    // Ends the summarizer's wait and what follows it.
    void answer() { executor.advance(1); }

    // What the store logged about summaries and pages.
    std::vector<std::string> infoLines() const {
        std::vector<std::string> out;
        // The substring also matches "web summary", so one filter covers summaries, new pages and
        // part edits, and an empty result means that none of them was logged as a success.
        for (const auto& r : logs.records())
            if (r.category == "store" && r.level == platform::LogLevel::info &&
                r.message.find("summary") != std::string::npos)
                out.push_back(r.message);
        return out;
    }

    // Runs the body and gives back the AIServiceError it throws, so a test can compare its case,
    // kind and message. No test here expects signInRequired, so that value cannot be mistaken for
    // an expected outcome.
    static AIServiceError failure(const std::function<void()>& body) {
        return platform::testing::errorOf(body, AIServiceError::signInRequired());
    }

    // The id doubles as the task text, and the meeting is m1 whatever the caller wants. A test
    // that needs an item in m2 has to overwrite meetingID before storing it.
    ActionItemRecord item(const std::string& id, SuggestionState suggestion) {
        ActionItemRecord r;
        r.id = id;
        r.meetingID = "m1";
        r.task = id;
        r.suggestion = suggestion;
        return r;
    }

    // Uses the executor of the base class, which is constructed earlier. It is declared before the
    // observable, so the observable is destroyed first and the summarizer outlives it.
    std::shared_ptr<HeldSummarizer> summarizer = std::make_shared<HeldSummarizer>(executor);
    std::unique_ptr<PersistentMeetingStore> observable;
};

// Follows one request from start to end: what the summarizer is handed while it waits, what the
// store holds after the answer, and what the observable lists by then.
TEST_F(Generation, ADraftBecomesTheCurrentVersionAndReplacesThePendingSuggestions) {
    // One item for each suggestion state used here, to show that a new draft removes the pending
    // one and spares the other three.
    store->upsertActionItems(
        {item("old", SuggestionState::pending), item("confirmed", SuggestionState::confirmed),
         item("rejected", SuggestionState::rejected), item("typed", SuggestionState::none)});
    observable->setAttachedContext([](const std::string& id) { return "notes of " + id; });
    OrvoUI::Model::SummarySection section{"Overview", {}};
    section.items.push_back({std::nullopt,
                             true,
                             std::nullopt,
                             "Budget approved",
                             std::nullopt,
                             false,
                             {Citation{"L1", "00:00", "m1"}}});
    summarizer->draft.sections = {section};
    // This draft item has every field filled and the second has only a task, so the conversion to
    // stored records is checked for present and for missing values.
    OrvoUI::Model::DraftActionItem deck{"Send the deck", "p-ann", "Friday", clock + 86400,
                                        Citation{"L2", "00:03", "m1"}};
    summarizer->draft.actionItems = {deck, OrvoUI::Model::DraftActionItem{"Book a room"}};

    // Runs up to the summarizer's await. The checks before answer() therefore see the request
    // while it is still out.
    auto run = start(observable->regenerateSummaryWithInstruction("m1", "Shorter"));
    // The state is already in the store during the wait, not written together with the result.
    EXPECT_EQ(store->meeting("m1")->aiState, AIState::generating);
    EXPECT_EQ(summarizer->templateName, "Standup");
    EXPECT_EQ(summarizer->lines, store->transcript("m1"));
    EXPECT_EQ(summarizer->durationSeconds, std::optional<std::int64_t>(0));
    // Each source ends up in its own field: the meeting's title and time, the glossary terms, the
    // instruction of this request and the text from the attached context callback.
    EXPECT_EQ(summarizer->context,
              (SummaryContext{"Title m1", clock - 3600, {"Orvo", "Q3"}, "Shorter", "notes of m1"}));
    EXPECT_EQ(summarizer->speakerName("p-ann"), "Ann Lee");
    answer();
    ASSERT_TRUE(run->done);
    run->rethrow();

    const auto current = store->currentSummary("m1");
    ASSERT_TRUE(current);
    EXPECT_EQ(current->template_, "Standup");
    // The store keeps its own record type, so the drafted section is converted before it is
    // compared.
    EXPECT_EQ(current->sections, std::vector{sectionRecord(section)});
    EXPECT_EQ(store->meeting("m1")->aiState, AIState::ready);
    std::map<std::string, ActionItemRecord> items;
    std::vector<ActionItemRecord> drafted;
    // With true, rejected suggestions are returned as well. They count among the three survivors
    // below, while the observable's own list leaves them out and has four entries: confirmed,
    // typed and the two drafts.
    for (const auto& r : store->actionItems("m1", true)) {
        // Drafted items get their ids on saving, so the test can recognise them only by task. The
        // seeded ones are kept by id.
        if (r.task == "Send the deck" || r.task == "Book a room")
            drafted.push_back(r);
        else
            items.emplace(r.id, r);
    }
    // Only the unconfirmed suggestion goes.
    EXPECT_EQ(items.size(), 3u);
    EXPECT_FALSE(items.contains("old"));
    ASSERT_EQ(drafted.size(), 2u);
    // Matches a random UUID in upper case: the third group begins with the version digit 4 and the
    // fourth with 8, 9, A or B.
    const std::regex upperUUID(
        "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    for (const auto& r : drafted) {
        EXPECT_TRUE(std::regex_match(r.id, upperUUID)) << r.id;
        EXPECT_EQ(r.priority, Priority::medium);
        EXPECT_EQ(r.status, ActionStatus::todo);
        EXPECT_EQ(r.sync, SyncState::notSent);
        EXPECT_EQ(r.suggestion, SuggestionState::pending);
    }
    // An id shared by both would let one item overwrite the other on an upsert.
    EXPECT_NE(drafted[0].id, drafted[1].id);
    // The checks by index rely on the store returning the two items in the order of the draft.
    EXPECT_EQ(drafted[0].ownerID, std::optional<std::string>("p-ann"));
    EXPECT_EQ(drafted[0].dueLabel, "Friday");
    EXPECT_EQ(drafted[0].dueDate, std::optional<double>(clock + 86400));
    EXPECT_EQ(drafted[0].sourceLineID, std::optional<std::string>("L2"));
    EXPECT_EQ(drafted[0].sourceTime, "00:03");
    EXPECT_EQ(drafted[1].dueLabel, "");
    EXPECT_FALSE(drafted[1].sourceLineID);
    EXPECT_EQ(drafted[1].sourceTime, "");
    // The lists show it when the request returns.
    EXPECT_EQ(observable->summary("m1").at(0).items.at(0).text, "Budget approved");
    // Rejected suggestions are not listed.
    EXPECT_EQ(observable->actionItems().size(), 4u);
    EXPECT_EQ(infoLines(),
              std::vector<std::string>{"summary generated: 1 sections, 2 action items"});

    // The name function outlives the store and then gives the key back.
    auto names = summarizer->speakerName;
    observable.reset();
    EXPECT_EQ(names("p-ann"), "p-ann");
}

// Each switch of a meeting's AI raises its revision, and an answer counts only if the revision is
// still the one the request began with. For m1 AI is on again when the answer arrives, so looking
// at the current permission alone would let a stale answer through.
TEST_F(Generation, AnAnswerAfterTheMeetingsAIChangedIsDiscarded) {
    struct Case {
        const char* meeting;
        std::vector<bool> switches;
        // How far the revision must have moved by the end: one for each switch, and nothing for
        // the request itself.
        std::int64_t generations;
        AIState after;  // what the meeting shows once the answer is dropped
    };
    // m1 goes off and on again, which is two steps and ends in queued. m2 goes off once, which is
    // one step and ends in off.
    for (const auto& c :
         {Case{"m1", {false, true}, 2, AIState::queued}, Case{"m2", {false}, 1, AIState::off}}) {
        SCOPED_TRACE(c.meeting);
        const auto generation = observable->aiRevision(c.meeting);
        auto run = start(observable->regenerateSummary(c.meeting));
        for (const bool on : c.switches) ASSERT_TRUE(observable->setAIEnabled(on, c.meeting));
        answer();
        ASSERT_TRUE(run->done);
        // Also the error for m1, although its AI is on again by now.
        EXPECT_EQ(failure([&] { run->rethrow(); }), AIServiceError::aiOff());
        EXPECT_EQ(observable->aiRevision(c.meeting), generation + c.generations);
        EXPECT_EQ(store->meeting(c.meeting)->aiState, c.after);
        EXPECT_FALSE(store->currentSummary(c.meeting));
    }
    EXPECT_TRUE(infoLines().empty());
}

// Takes the two ways a meeting can vanish during the wait. They end in different errors, but
// neither may leave a summary or an action item behind.
TEST_F(Generation, AMeetingDeletedDuringTheRequestKeepsNothing) {
    struct Case {
        const char* name;
        std::function<void()> remove;
        AIServiceError error;
    };
    // Deleted behind the facade's back, the cached meeting still allows AI
    // and the store refuses the write.
    const std::vector<Case> cases{
        {"through the facade", [&] { observable->deleteMeeting("m1"); }, AIServiceError::aiOff()},
        {"in the library", [&] { store->deleteMeeting("m2"); },
         AIServiceError::failed("Not found: meeting", AIFailureKind::unknown)}};
    // The draft carries an action item, so a leftover row could appear in either of the two tables
    // counted below.
    summarizer->draft.actionItems = {OrvoUI::Model::DraftActionItem{"Book a room"}};
    for (const auto* id : {"m1", "m2"}) {
        // The first case deletes m1 and the second m2, so the meeting requested has to match the
        // one the case removes. Wrapping the literal in std::string compares the text and not the
        // pointers.
        const auto& c = cases[id == std::string("m1") ? 0 : 1];
        SCOPED_TRACE(c.name);
        auto run = start(observable->regenerateSummary(id));
        c.remove();
        answer();
        ASSERT_TRUE(run->done);
        EXPECT_EQ(failure([&] { run->rethrow(); }), c.error);
        EXPECT_FALSE(store->meeting(id));
        // Counts the rows of both tables directly and for all meetings, so a row left without its
        // meeting would show too.
        EXPECT_EQ(store->read([&](Connection& conn) {
            return conn.scalarInt("SELECT count(*) FROM summaries") +
                   conn.scalarInt("SELECT count(*) FROM action_items");
        }),
                  0);
    }
}

TEST_F(Generation, FailuresMarkTheMeetingFailedAndReachTheCaller) {
    const auto rateLimited = AIServiceError::failed("Slow down", AIFailureKind::rateLimited);
    // The caller must get this same error back, with its kind and text unchanged, while the
    // meeting is marked failed.
    summarizer->failure = std::make_exception_ptr(rateLimited);
    auto run = start(observable->regenerateSummary("m1"));
    answer();
    EXPECT_EQ(failure([&] { run->rethrow(); }), rateLimited);
    EXPECT_EQ(store->meeting("m1")->aiState, AIState::failed);

    // A draft the library cannot store leaves the earlier summary and its
    // suggestions exactly as they were: one transaction.
    summarizer->failure = nullptr;
    // The trigger below fires on action_items only, so the draft needs an item to run into it.
    summarizer->draft.actionItems = {OrvoUI::Model::DraftActionItem{"Book a room"}};
    store->saveSummary("m2", "General", {{"Earlier", {}}});
    // The helper fills in m1, so the lambda moves the item to m2 before it is stored.
    store->upsertActionItem([&] {
        auto r = item("old", SuggestionState::pending);
        r.meetingID = "m2";
        return r;
    }());
    // Created after "old" is stored, so it refuses only what the draft inserts. In SQLite, ABORT
    // undoes just the failing statement; that the earlier summary and suggestion survive therefore
    // depends on the whole transaction being rolled back.
    store->write([](Connection& c) {
        c.run(
            "CREATE TRIGGER refuse BEFORE INSERT ON action_items BEGIN SELECT RAISE(ABORT, "
            "'refused'); END");
    });
    run = start(observable->regenerateSummary("m2"));
    answer();
    const auto error = failure([&] { run->rethrow(); });
    EXPECT_EQ(error.errorCase(), AIServiceError::Case::failed);
    EXPECT_EQ(error.failureKind(), AIFailureKind::unknown);
    EXPECT_EQ(store->meeting("m2")->aiState, AIState::failed);
    // Version 1 is still the only one, so the refused draft did not leave a second version without
    // its items.
    EXPECT_EQ(store->summaryVersions("m2"), std::vector<std::int64_t>{1});
    ASSERT_EQ(store->actionItems("m2", true).size(), 1u);
    EXPECT_EQ(store->actionItems("m2", true)[0].id, "old");
    EXPECT_TRUE(infoLines().empty());
}

// Decides when an answer is worth storing: at least one section with an item in it, or at least
// one action item. Anything less counts as a failure and must not displace the summary already
// there.
TEST_F(Generation, AnAnswerOfWhichNothingSurvivesKeepsTheSummaryTheUserHad) {
    using OrvoUI::Model::DraftActionItem;
    using OrvoUI::Model::SummaryItem;
    using OrvoUI::Model::SummarySection;
    const SummaryItem cited{std::nullopt,
                            true,
                            std::nullopt,
                            "Budget approved",
                            std::nullopt,
                            false,
                            {Citation{"L1", "00:00", "m1"}}};
    struct Case {
        const char* what;
        OrvoUI::Model::SummaryDraft draft;
        bool stored;
    };
    // Headings without items count as nothing, so two empty sections are refused just like no
    // sections. A lone action item is enough to store a version even though no section comes with
    // it.
    const Case cases[] = {
        {"no sections at all", {}, false},
        {"only empty sections",
         {{SummarySection{"Topics", {}}, SummarySection{"Decisions", {}}}, {}},
         false},
        {"one cited point", {{SummarySection{"Topics", {cited}}}, {}}, true},
        {"only an action item", {{}, {DraftActionItem{"Book a room"}}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The earlier summary is saved anew in each round, so the results are compared with the
        // versions found just before the request and not with fixed numbers.
        store->saveSummary("m1", "General", {{"Earlier", {}}});
        // Clears the failed state a refused round leaves behind, so the state checked at the end
        // comes from this round.
        store->setAIState("m1", AIState::ready);
        const auto before = store->summaryVersions("m1");
        summarizer->draft = c.draft;
        auto run = start(observable->regenerateSummary("m1"));
        answer();
        ASSERT_TRUE(run->done);
        if (c.stored) {
            run->rethrow();
            EXPECT_EQ(store->summaryVersions("m1").size(), before.size() + 1);
            EXPECT_EQ(store->meeting("m1")->aiState, AIState::ready);
            continue;
        }
        const auto error = failure([&] { run->rethrow(); });
        EXPECT_EQ(error.errorCase(), AIServiceError::Case::failed);
        // This kind sets an unusable answer apart from a failed write, which is reported as
        // unknown.
        EXPECT_EQ(error.failureKind(), AIFailureKind::invalidModelOutput);
        EXPECT_EQ(error.message(),
                  "The summary that came back cited nothing in the transcript. Try again.");
        EXPECT_EQ(store->meeting("m1")->aiState, AIState::failed);
        EXPECT_EQ(store->summaryVersions("m1"), before);
        ASSERT_TRUE(store->currentSummary("m1"));
        // The version saved at the start of the round is still the current one.
        EXPECT_EQ(store->currentSummary("m1")->version, before.back());
    }
    // Only the two stored rounds are logged, in the order they ran. The refused ones add no
    // success line.
    EXPECT_EQ(infoLines(),
              (std::vector<std::string>{"summary generated: 1 sections, 0 action items",
                                        "summary generated: 0 sections, 1 action items"}));
}

// Each row misses one condition for a request. Summary and page must give the same reason for it,
// and the summarizer must not be called at all.
TEST_F(Generation, RequestsThatCannotStartSayWhyAndChangeNothing) {
    store->setPrivacy("m2", PrivacyState::localOnly);
    // This meeting allows the cloud and is queued, so its missing lines are the only thing that
    // can stop a request.
    MeetingRecord empty;
    empty.id = "empty";
    empty.privacy = PrivacyState::cloudAllowed;
    empty.aiState = AIState::queued;
    store->createMeeting(empty);
    // The privacy change and the new meeting went straight to the store. The observable learns of
    // both here.
    observable->reload();
    // A second observable on the same store, left without a summarizer.
    auto bare = make(false);
    struct Case {
        const char* name;
        PersistentMeetingStore* facade;
        const char* meeting;
        AIServiceError error;
    };
    const Case cases[] = {
        {"no summarizer", bare.get(), "m1",
         AIServiceError::failed("AI features aren\u2019t available in this build.",
                                AIFailureKind::unknown)},
        {"unknown meeting", observable.get(), "ghost",
         AIServiceError::failed("This meeting no longer exists.", AIFailureKind::unknown)},
        {"AI off", observable.get(), "m2", AIServiceError::aiOff()},
        {"no lines", observable.get(), "empty", AIServiceError::nothingToSend()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto summary = start(c.facade->regenerateSummary(c.meeting));
        auto page = start(c.facade->generateWebSummary(c.meeting, Layout::brief, ""));
        for (const auto* run : {summary.get(), page.get()}) {
            // Done without a call to answer(), which shows that the request was refused before it
            // reached the await.
            ASSERT_TRUE(run->done);
            EXPECT_EQ(failure([&] { run->rethrow(); }), c.error);
        }
        // The unknown meeting has no record, so there is no state to check for it.
        if (auto meeting = store->meeting(c.meeting)) {
            EXPECT_NE(meeting->aiState, AIState::generating);
        }
    }
    EXPECT_EQ(summarizer->calls, 0);
}

// Takes a page that cites a sent line through to storage, then one that cites an unknown line. The
// second must leave no page and mark its meeting failed.
TEST_F(Generation, AWebPageIsStoredWithTheLinesItWasSent) {
    // L1 is among the lines of m1, so the citation passes the check made before saving.
    summarizer->page = WebSummary{Layout::report, "Budget", pageHTML, {"L1"}, 1};
    auto run = start(observable->generateWebSummary("m1", Layout::report, "Charts"));
    EXPECT_EQ(store->meeting("m1")->aiState, AIState::generating);
    EXPECT_EQ(summarizer->context.instruction, "Charts");
    answer();
    run->rethrow();
    const auto page = observable->webSummary("m1", Layout::report);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->html, pageHTML);
    EXPECT_EQ(observable->webSummaryLayouts("m1"), std::vector{Layout::report});
    EXPECT_EQ(store->meeting("m1")->aiState, AIState::ready);
    // One cite element gives the one citation in the log line.
    EXPECT_EQ(infoLines(), std::vector<std::string>{"web summary generated: report, 1 citations"});

    // A page citing a line that was not sent is refused whole.
    summarizer->page.html = "<p><cite data-line=\"L9\">see</cite></p>";
    run = start(observable->generateWebSummary("m2", Layout::brief, ""));
    answer();
    EXPECT_EQ(failure([&] { run->rethrow(); }).errorCase(), AIServiceError::Case::failed);
    EXPECT_EQ(store->meeting("m2")->aiState, AIState::failed);
    EXPECT_FALSE(observable->webSummary("m2", Layout::brief));
}

// The selection is looked up twice, before the request and again when the answer is in. Both
// lookups must find it, and the second must find it only once, since otherwise the new text could
// land in the wrong place.
TEST_F(Generation, APartEditReplacesOnlyTheSelectionOfTheUnchangedPage) {
    const std::unordered_set<std::string> allowed{"L1", "L2"};
    // The last field is the page version. The summarizer is expected to receive this same 2 below.
    store->saveWebSummary("m1", WebSummary{Layout::brief, "Brief", pageHTML, {}, 2}, allowed);
    // The answer holds only the text for the selection. The observable puts it into the page.
    summarizer->edit = OrvoUI::Model::WebEdit{"new part", {}};
    // Reported when the selection is missing from the stored page at the start. The next message
    // is for a page that was replaced during the wait.
    const auto changed =
        AIServiceError::failed("The page changed; select the part again.", AIFailureKind::unknown);
    const auto changedMeanwhile = AIServiceError::failed(
        "The page changed while the edit was made; select the part again.", AIFailureKind::unknown);
    struct Case {
        const char* name;
        std::string selection;
        std::string replacedMeanwhile;  // empty: the page stays
        std::optional<AIServiceError> error;
    };
    // The third row's replacement page still holds "old part", but twice, so the place is no
    // longer clear. In the fourth the text is gone.
    const Case cases[] = {
        {"empty selection", "", "", changed},
        {"not in the page", "other part", "", changed},
        {"found twice after the edit", "old part",
         "<p><cite data-line=\"L1\">see</cite> old part old part</p>", changedMeanwhile},
        {"gone after the edit", "old part", "<p><cite data-line=\"L1\">see</cite> rewritten</p>",
         changedMeanwhile},
        {"unchanged page", "old part", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the original page back, since an earlier row may have replaced it.
        store->updateWebSummaryHTML("m1", Layout::brief, pageHTML, allowed);
        // Rows that fail only after the answer have called the summarizer too, so the count is
        // taken relative to this point.
        const auto calls = summarizer->calls;
        auto run = start(observable->editWebSummary("m1", Layout::brief, c.selection, "Say more"));
        // Written through the store while the request is out, so the change does not come from the
        // observable that made the request.
        if (!c.replacedMeanwhile.empty())
            store->updateWebSummaryHTML("m1", Layout::brief, c.replacedMeanwhile, allowed);
        answer();
        ASSERT_TRUE(run->done);
        if (c.error) {
            EXPECT_EQ(failure([&] { run->rethrow(); }), *c.error);
            continue;
        }
        run->rethrow();
        EXPECT_EQ(summarizer->calls, calls + 1);
        EXPECT_EQ(summarizer->document, pageHTML);
        EXPECT_EQ(summarizer->selection, "old part");
        EXPECT_EQ(summarizer->version, 2);
        // Only the two words "old part" differ from the original page. The cite element beside
        // them stays as it was.
        const std::string edited = "<p><cite data-line=\"L1\">see</cite> new part</p>";
        EXPECT_EQ(run->value->html, edited);
        EXPECT_EQ(store->webSummary("m1", Layout::brief)->html, edited);
    }
    // An edit leaves the AI state alone.
    EXPECT_EQ(store->meeting("m1")->aiState, AIState::ready);
    EXPECT_EQ(infoLines(), std::vector<std::string>{"web summary part edited: brief"});
}

// Switches AI off first, then lets the user save a document and a page by hand. The writes are
// bound by what is stored, not by the AI permission.
TEST_F(Generation, TheUsersOwnDocumentAndPageNeedNoAI) {
    observable->setAIEnabled(false, "m1");
    // No summary exists yet, so there is no version to hold the document and the save throws. The
    // same call succeeds once a version has been saved.
    EXPECT_THROW(observable->saveSummaryMarkdown("# Notes", "m1"), StoreError);
    store->saveSummary("m1", "General", {{"Notes", {}}});
    // Read after the direct write to the store, so the step of one below belongs to the document
    // save alone.
    auto revision = observable->revision();
    observable->saveSummaryMarkdown("# Notes", "m1");
    EXPECT_EQ(observable->summaryMarkdown("m1"), std::optional<std::string>("# Notes"));
    EXPECT_EQ(observable->revision(), revision + 1);

    store->saveWebSummary("m1", WebSummary{Layout::brief, "Brief", pageHTML, {}, 1}, {"L1"});
    revision = observable->revision();
    // L2 was not in the set the page was first saved with. It is a line of the transcript, though,
    // and that is enough for an edit by hand. L9 is not, so that save throws.
    const std::string mine = "<p><cite data-line=\"L2\">mine</cite></p>";
    observable->saveWebSummaryHTML(mine, "m1", Layout::brief);
    EXPECT_EQ(observable->webSummary("m1", Layout::brief)->html, mine);
    EXPECT_EQ(observable->revision(), revision + 1);
    EXPECT_THROW(observable->saveWebSummaryHTML("<p><cite data-line=\"L9\">x</cite></p>", "m1",
                                                Layout::brief),
                 StoreError);
    // The refused save does not announce a change.
    EXPECT_EQ(observable->revision(), revision + 1);
}

// Whether the cloud holds the current transcript is read from the request log. An entry proves it
// only if it succeeded, carries the hash of the lines as they are now and was recorded while the
// meeting allowed AI.
TEST_F(Generation, OnlyASuccessfulRequestOfTheCurrentTranscriptIsProof) {
    const auto hash = OrvoUI::Model::SummaryDocument::contextHash(store->transcript("m1"));
    struct Case {
        const char* name;
        bool succeeded;
        std::optional<std::string> hash;
        bool local;
        bool proof;
    };
    // The first four rows each break one condition and the last meets them all. Entries pile up in
    // the log, so the valid one has to come last: placed earlier, it would make the rows after it
    // look proven.
    const Case cases[] = {
        {"failed request", false, hash, false, false},
        {"no hash", true, std::nullopt, false, false},
        {"another transcript", true, std::string(64, '0'), false, false},
        {"meeting kept local", true, hash, true, false},
        {"current transcript", true, hash, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the permission for the moment of recording. It is turned on again before the
        // question is asked, so the local row shows that an entry made while local does not become
        // proof later.
        observable->setAIEnabled(!c.local, "m1");
        CloudRequestLog entry;
        entry.meetingID = "m1";
        entry.kind = OrvoUI::Model::CloudRequestKind::finalSummary;
        entry.succeeded = c.succeeded;
        entry.sourceContextHash = c.hash;
        const auto logged = observable->cloudLog("m1").size();
        const auto revision = observable->revision();
        observable->recordCloudRequest(entry);
        // Each entry is logged and announced, including those that prove nothing.
        EXPECT_EQ(observable->cloudLog("m1").size(), logged + 1);
        EXPECT_EQ(observable->revision(), revision + 1);
        observable->setAIEnabled(true, "m1");
        EXPECT_EQ(observable->hasCurrentCloudContext("m1"), c.proof);
    }
    // Proof of a transcript that changed since, or of a meeting now local,
    // is no proof.
    observable->setAIEnabled(false, "m1");
    EXPECT_FALSE(observable->hasCurrentCloudContext("m1"));
    // With AI on again the permission cannot be the reason for the last refusal. The edited line
    // changes the transcript and with it the hash.
    observable->setAIEnabled(true, "m1");
    store->editLine("m1", "L1", "The budget is not approved");
    EXPECT_FALSE(observable->hasCurrentCloudContext("m1"));
}

TEST_F(Generation, AQuestionSendsOnlyWhatAIMayRead) {
    // The cached permission says local while the library still says cloud:
    // the excerpts the library chose for m2 are dropped.
    store->setPrivacy("m2", PrivacyState::localOnly);
    // Has to sit between the two writes: the observable caches local here, and the second write
    // changes the store alone.
    observable->reload();
    store->setPrivacy("m2", PrivacyState::cloudAllowed);
    // Both meetings have the same line about the budget, so the library matches both and only m1
    // passes the cached permission.
    const auto excerpts = observable->askExcerpts("budget", std::nullopt, 5);
    ASSERT_EQ(excerpts.size(), 1u);
    EXPECT_EQ(excerpts[0].first, "m1");
    ASSERT_FALSE(excerpts[0].second.empty());
    EXPECT_EQ(excerpts[0].second[0].id, "L1");

    store->saveKnowledge({"k1", "m1", "What about the budget?", "Approved", "typed", 0});
    store->saveKnowledge({"k2", "m2", "Is the budget final?", "Yes", "typed", 0});
    // Notes of the meeting asked about are kept apart from those of other meetings: k1 belongs to
    // m1 and k2 to m2.
    const auto notes = observable->knowledgeForQuestion("budget", std::string("m1"));
    ASSERT_EQ(notes.meeting.size(), 1u);
    EXPECT_EQ(notes.meeting[0].id, "k1");
    EXPECT_EQ(notes.meeting[0].answer, "Approved");
    ASSERT_EQ(notes.library.size(), 1u);
    EXPECT_EQ(notes.library[0].id, "k2");
}

}  // namespace
}  // namespace OrvoStore::UI
