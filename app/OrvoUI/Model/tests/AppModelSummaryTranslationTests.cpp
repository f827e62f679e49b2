// A meeting's summary document on virtual time: its keys and text, saving
// edits, and translating it step by step into a draft that fails, resumes,
// stops when it is no longer current and waits for another run.

#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaryTranslation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Summary.h"
#include "OrvoUI/Model/SummaryDocument.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "TranslationRig.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

using namespace OrvoUI::Model;
using namespace OrvoUI::Model::TranslationTesting;
using OrvoUI::Model::ContractKit::AppModelTesting;
using OrvoUI::Model::ContractKit::ChangeCounter;
using Topic = AppModelTopic;
using Texts = std::map<std::string, std::string>;

namespace {

// Two tests compare the toast with this exact text, curly apostrophe included, so rewording it in
// the model means changing it here as well.
constexpr const char* failedRunToast = "Couldn\u2019t translate the summary. Try again.";

// Seven lines of one sentence each, all English.
const std::string sevenLines = "One.\nTwo.\nThree.\nFour.\nFive.\nSix.\nSeven.";

// The id, the stop token and the flag are taken by value because the coroutine keeps running after
// the function that spawned it has returned. The model is held by reference and must outlive the
// run. The flag turns true once the awaited run has returned, whether it translated, failed or
// stopped early.
QCoro::Task<void> awaitSummaryRun(AppModel& model, std::string meetingID, std::stop_token stop,
                                  std::shared_ptr<bool> done) {
    co_await summaryTranslationOf(model).translateSummary(std::move(meetingID), std::move(stop));
    *done = true;
}

// Meetings "m1" and "m2" whose stored summaries are Markdown, an attached
// engine whose calls are held until answered, and a language table: the
// bodies it lists are Vietnamese, every other one English.
struct SummaryDesk {
    ScriptedTranslator engine;  // outlives the model that calls it
    AppModelTesting rig;
    std::map<std::string, std::string> languages;

    // Only "m1" gets text here. A test that uses "m2" gives it a summary first.
    explicit SummaryDesk(const std::string& markdown = sevenLines) {
        rig.store->addMeeting(translationMeeting("m1"), {});
        rig.store->addMeeting(translationMeeting("m2"), {});
        rig.store->setStoredSummaryMarkdown("m1", markdown);
        // With any other engine state a run ends at the door with a toast, so the desk starts out
        // ready.
        Staging::set(translationOf(*rig).translationEngine, TranslationEngineState::ready());
        translationOf(*rig).setTranslateTexts(engine.engine());
        // The hook keeps a pointer to this desk, so the desk must not be moved or copied. It
        // matches the whole body exactly, and a test has to fill the table before it starts a run.
        hooksOf(*rig).dominantLanguage = [this](std::string_view body) {
            const auto found = languages.find(std::string(body));
            return found == languages.end() ? std::string("en") : found->second;
        };
    }
    // Started now; runs as far as it can without an answer.
    std::shared_ptr<bool> start(const std::string& meetingID = "m1", std::stop_token stop = {}) {
        // The flag is shared between the caller and the coroutine, so a test may ignore the
        // returned pointer while the run still writes to it.
        auto done = std::make_shared<bool>(false);
        OrvoRuntime::spawn(awaitSummaryRun(*rig, meetingID, std::move(stop), done), "test run");
        rig.executor.runQueued();
        return done;
    }
    // Answers held calls until nothing is held.
    void answerAll() {
        while (rig.executor.heldCount() > 0) answerEngineCalls(rig);
        // The last answer, or a change made while nothing was held, can leave queued work behind.
        // This lets the run reach its end before the test looks.
        rig.executor.runQueued();
    }
    // Built from the text and target as they are now. After a saved edit or a new target, draft()
    // and finished() look under the new key and no longer see what was filed under the old one.
    std::string key(const std::string& meetingID = "m1") const {
        return summaryTranslationOf(*rig).summaryTranslationKey(
            meetingID, summaryTranslationOf(*rig).summaryMarkdown(meetingID));
    }
    std::optional<SummaryTranslationDraft> draft(const std::string& meetingID = "m1") const {
        const auto& drafts = summaryTranslationOf(*rig).summaryTranslationDrafts.get();
        const auto found = drafts.find(key(meetingID));
        if (found == drafts.end()) return std::nullopt;
        // A copy, so a test can keep it while the run goes on to replace or erase the entry.
        return found->second;
    }
    std::optional<std::string> finished(const std::string& meetingID = "m1") const {
        const auto& done = summaryTranslationOf(*rig).summaryTranslations.get();
        const auto found = done.find(key(meetingID));
        if (found == done.end()) return std::nullopt;
        return found->second;
    }
    // Flattens the recorded calls into one list in request order, whatever the size of each batch.
    std::vector<std::string> requestedTexts() const {
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < engine.calls.size(); ++i) {
            for (const std::string& text : engine.texts(i)) texts.push_back(text);
        }
        return texts;
    }
};

// Calls count from 0, so failing = 3 lets three calls through and fails the fourth. It answers for
// the first request alone, which suits runs that send one piece per call.
Results failingAtCall(std::size_t failing, std::size_t call, const std::vector<Request>& requests) {
    // One result that holds an error, which is different from an empty list of results.
    if (call == failing) return Results{std::nullopt};
    return Results{"T(" + requests.front().text + ")"};
}

}  // namespace

TEST(AppModelSummaryTranslation, KeysFollowTheCurrentVersionTheTargetAndEveryCharacter) {
    SummaryDesk desk("Hello");
    // With no versions set, the number in the key is 0.
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryDocumentKey("m1"), "m1#0");
    // The version marked current decides the number, so the key moves from m1#0 to m1#2.
    desk.rig.store->setSummaryVersions("m1", {{1, "Version 1", false}, {2, "Version 2", true}});
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryDocumentKey("m1"), "m1#2");
    // The key joins the document key, the target's code and a part that depends on the text. The
    // literal pins the format, so a change in how that part is computed shows up here.
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryTranslationKey("m1", "Hello"),
              "m1#2:vi:185f8db32271fe25f561a6fc938b2e264306ec304eda518007d1764826381969");
    EXPECT_NE(summaryTranslationOf(*desk.rig).summaryTranslationKey("m1", "Hello!"),
              summaryTranslationOf(*desk.rig).summaryTranslationKey("m1", "Hello"));
    Staging::set(translationOf(*desk.rig).translationDestination, TranslationDestination::english);
    // Eight characters cover "m1#2:en:", the part before the text. The target is thus checked
    // without spelling out the rest.
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryTranslationKey("m1", "Hello").substr(0, 8),
              "m1#2:en:");
}

TEST(AppModelSummaryTranslation, TheTextIsThisRunsSaveThenTheStoredMarkdownThenTheSections) {
    SummaryDesk desk;
    SummaryItem item;
    item.bullet = true;
    item.text = "Ship on Friday";
    const std::vector<SummarySection> sections{{"Decisions", {item}}};
    // "m2" has sections and no stored Markdown, so its text must come from rendering the sections.
    desk.rig.store->setSummary("m2", sections);
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryMarkdown("m2"),
              SummaryDocument::markdown(sections));
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryMarkdown("m1"), sevenLines);

    // Set before the save so that the edit is filed under m1#1.
    desk.rig.store->setSummaryVersions("m1", {{1, "Version 1", true}});
    ASSERT_TRUE(summaryTranslationOf(*desk.rig).saveSummaryMarkdown("Edited", "m1"));
    // The store now disagrees with the edit held in memory, and the edit must win as long as its
    // key is current.
    desk.rig.store->setStoredSummaryMarkdown("m1", "Stored later");
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryMarkdown("m1"), "Edited");
    // A new current version leaves this run's save under the old key.
    desk.rig.store->setSummaryVersions("m1", {{1, "Version 1", false}, {2, "Version 2", true}});
    // The document key is now m1#2. Nothing was saved under it in this run, so the lookup falls
    // through to the stored text.
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryMarkdown("m1"), "Stored later");
}

TEST(AppModelSummaryTranslation, SavingRefusesUnsafeTextAndKeepsMemoryWhenTheStoreFails) {
    SummaryDesk desk;
    // Makes 3 the current version, which is why the successful save below lands under m1#3.
    desk.rig.store->setSummaryVersions("m1", {{3, "Version 3", true}});
    ChangeCounter<AppModel> changes(*desk.rig);

    // The embedded image is what gets this text refused. The check comes before the write, so the
    // stored summary stays as it was.
    EXPECT_FALSE(
        summaryTranslationOf(*desk.rig).saveSummaryMarkdown("See ![x](http://a/b.png)", "m1"));
    EXPECT_EQ(toastsOf(*desk.rig).toast(),
              "Use plain Markdown without embedded images or executable content.");
    EXPECT_EQ(desk.rig.store->summaryMarkdown("m1"), sevenLines);

    desk.rig.store->failWrites = true;
    EXPECT_FALSE(summaryTranslationOf(*desk.rig).saveSummaryMarkdown("Fine text", "m1"));
    EXPECT_EQ(toastsOf(*desk.rig).toast(),
              "Couldn\u2019t save the summary. Your text is still in the editor.");
    // Neither refusal may touch the documents in memory. Otherwise the model would show text that
    // the store never took.
    EXPECT_EQ(changes.of(AppModelSummaryTranslationTopic::summaryDocuments), 0u);
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryDocuments.get(), Texts{});

    desk.rig.store->failWrites = false;
    EXPECT_TRUE(summaryTranslationOf(*desk.rig).saveSummaryMarkdown("Fine text", "m1"));
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryDocuments.get(),
              (Texts{{"m1#3", "Fine text"}}));
    EXPECT_EQ(desk.rig.store->summaryMarkdown("m1"), "Fine text");
    // Saving identical text succeeds but changes nothing, so the counter below stays at the one
    // change from the first save.
    EXPECT_TRUE(summaryTranslationOf(*desk.rig).saveSummaryMarkdown("Fine text", "m1"));
    EXPECT_EQ(changes.of(AppModelSummaryTranslationTopic::summaryDocuments), 1u);
}

TEST(AppModelSummaryTranslation, ALineFillsInPieceByPieceOnOneLine) {
    // Gives three pieces on two lines: the heading's "Plan" and the bullet's two sentences. The
    // blank line and the markers are not pieces.
    SummaryDesk desk("## Plan\n\n- First point. Second point.");
    desk.engine.script = [&](const std::vector<Request>& requests) {
        // The reply contains a line break on purpose. It has to become a space, or one translated
        // line would turn into two and the draft's lines would no longer match the source.
        return Results{"T(" + requests.front().text + ")\nmore"};
    };
    ChangeCounter<AppModel> changes(*desk.rig);
    const auto done = desk.start();
    EXPECT_TRUE(summaryTranslationOf(*desk.rig).summaryTranslationBusy.get());
    ASSERT_TRUE(desk.draft());
    // Before the first answer each line with text shows its marker and an ellipsis, so the layout
    // is in place from the start.
    EXPECT_EQ(desk.draft()->markdown, "## \u2026\n\n- \u2026");
    EXPECT_EQ(desk.draft()->total, 3);
    EXPECT_EQ(desk.draft()->completed, 0);

    answerEngineCalls(desk.rig);
    EXPECT_EQ(desk.draft()->markdown, "## T(Plan) more\n\n- \u2026");
    answerEngineCalls(desk.rig);
    // A line drops its ellipsis with its first finished piece. The second sentence is still
    // pending, so progress is 2 of 3 while both lines already show text.
    EXPECT_EQ(desk.draft()->markdown, "## T(Plan) more\n\n- T(First point.) more");
    EXPECT_EQ(desk.draft()->completed, 2);
    EXPECT_DOUBLE_EQ(desk.draft()->fraction(), 2.0 / 3.0);
    answerEngineCalls(desk.rig);
    desk.rig.executor.runQueued();

    EXPECT_TRUE(*done);
    // The pieces of one line are joined by a single space, and the finished text replaces the
    // draft.
    EXPECT_EQ(desk.finished(), "## T(Plan) more\n\n- T(First point.) more T(Second point.) more");
    EXPECT_FALSE(desk.draft());
    EXPECT_FALSE(summaryTranslationOf(*desk.rig).summaryTranslationBusy.get());
    // One change when the run starts and one when it ends. The flag must not flicker between
    // steps.
    EXPECT_EQ(changes.of(AppModelSummaryTranslationTopic::summaryTranslationBusy), 2u);
    ASSERT_EQ(desk.engine.calls.size(), 3u);
    // One piece per call is what lets the draft advance after each answer.
    for (const auto& call : desk.engine.calls) ASSERT_EQ(call.size(), 1u);
    EXPECT_EQ(desk.engine.calls[1].front(), (Request{"First point.", "en", "vi"}));
    EXPECT_EQ(toastsOf(*desk.rig).toast(), std::nullopt);
}

TEST(AppModelSummaryTranslation, ASummaryWithNothingToTranslateIsFinishedAtOnceWithoutADraft) {
    const std::string vietnamese = "Xin ch\u00E0o.";
    struct Case {
        const char* what;
        std::string document;
    };
    // In the first case the heading matches the language table only when its body is looked up
    // without the "# ". The second holds both a fenced and an indented code block.
    const Case cases[] = {
        {"every line in the target language", "# " + vietnamese + "\n\n" + vietnamese},
        {"code only", "```\nlet x = 1\n```\n    indented"},
        {"an empty summary", ""},
    };
    for (const Case& c : cases) {
        SummaryDesk desk(c.document);
        desk.languages[vietnamese] = "vi";
        ChangeCounter<AppModel> changes(*desk.rig);
        const auto done = desk.start();
        // True straight after start, with no answer given, so such a run does not wait for the
        // engine.
        EXPECT_TRUE(*done) << c.what;
        // For the empty summary this expects a stored empty string, which differs from finding no
        // translation at all.
        EXPECT_EQ(desk.finished(), c.document) << c.what;
        // Counts changes rather than looking for a draft at the end, so a draft that appeared
        // briefly would be caught too.
        EXPECT_EQ(changes.of(AppModelSummaryTranslationTopic::summaryTranslationDrafts), 0u)
            << c.what;
        EXPECT_TRUE(desk.engine.calls.empty()) << c.what;
        EXPECT_FALSE(summaryTranslationOf(*desk.rig).summaryTranslationBusy.get()) << c.what;
    }
}

TEST(AppModelSummaryTranslation, AFailedStepLeavesAFailedDraftThatTheNextRunResumes) {
    SummaryDesk desk;
    std::size_t call = 0;
    desk.engine.script = [&](const std::vector<Request>& requests) {
        // The counter lives outside the script and goes up with each call. Calls 0 to 2 translate
        // lines one to three, and call 3 fails on "Four."
        return failingAtCall(3, call++, requests);
    };
    const auto first = desk.start();
    desk.answerAll();
    EXPECT_TRUE(*first);
    ASSERT_TRUE(desk.draft());
    EXPECT_TRUE(desk.draft()->failed);
    EXPECT_EQ(desk.draft()->completed, 3);
    EXPECT_EQ(desk.draft()->total, 7);
    // The finished lines are kept and the other four stay as ellipses. Seven lines remain, which
    // is what lets the next run match the draft to its plan.
    EXPECT_EQ(desk.draft()->markdown,
              "T(One.)\nT(Two.)\nT(Three.)\n\u2026\n\u2026\n\u2026\n\u2026");
    EXPECT_EQ(toastsOf(*desk.rig).toast(), failedRunToast);
    EXPECT_FALSE(summaryTranslationOf(*desk.rig).summaryTranslationBusy.get());

    // The next run takes the draft's lines and asks only for the rest.
    desk.engine.calls.clear();
    // A different prefix shows in the final text which run translated each line: T for the first,
    // U for the second.
    desk.engine.script = [](const std::vector<Request>& requests) {
        return Results{"U(" + requests.front().text + ")"};
    };
    desk.start();
    // Starting again clears the failure at once, before any answer, while the count of three
    // finished steps is kept.
    EXPECT_FALSE(desk.draft()->failed);
    EXPECT_EQ(desk.draft()->completed, 3);
    desk.answerAll();
    EXPECT_EQ(desk.requestedTexts(),
              (std::vector<std::string>{"Four.", "Five.", "Six.", "Seven."}));
    EXPECT_EQ(desk.finished(),
              "T(One.)\nT(Two.)\nT(Three.)\nU(Four.)\nU(Five.)\nU(Six.)\nU(Seven.)");
    EXPECT_FALSE(desk.draft());
}

TEST(AppModelSummaryTranslation, AFailedDraftThatFitsNoPlanOrHasNoStepDoneStartsAfresh) {
    struct Case {
        const char* what;
        SummaryTranslationDraft draft;
    };
    // Each case breaks one condition for resuming. The first has two lines instead of seven, the
    // second has the right line count but no finished step, and the third fits and has progress
    // but was never marked failed.
    const Case cases[] = {
        {"another line count", {"a\nb", 3, 7, true, "old"}},
        {"failed on its first step",
         {"\u2026\n\u2026\n\u2026\n\u2026\n\u2026\n\u2026\nX", 0, 7, true, "old"}},
        {"not failed", {"X\nX\nX\nX\nX\nX\nX", 5, 7, false, "old"}},
    };
    for (const Case& c : cases) {
        SummaryDesk desk;
        // Planted under the key the run will compute itself, otherwise the run would never see it.
        Staging::modify(summaryTranslationOf(*desk.rig).summaryTranslationDrafts,
                        [&](auto& drafts) { drafts[desk.key()] = c.draft; });
        desk.start();
        EXPECT_EQ(desk.draft()->completed, 0) << c.what;
        // The stray X lines must be gone, so no text from the old draft leaks into the new one.
        EXPECT_EQ(desk.draft()->markdown, "\u2026\n\u2026\n\u2026\n\u2026\n\u2026\n\u2026\n\u2026")
            << c.what;
        desk.answerAll();
        // Seven calls for seven lines: nothing was taken over from the planted draft.
        EXPECT_EQ(desk.engine.calls.size(), 7u) << c.what;
        EXPECT_EQ(desk.finished(),
                  "T(One.)\nT(Two.)\nT(Three.)\nT(Four.)\nT(Five.)\nT(Six.)\nT(Seven.)")
            << c.what;
    }
}

TEST(AppModelSummaryTranslation, EveryKindOfEngineFailureMarksTheDraftFailedWithOneToast) {
    struct Case {
        const char* what;
        std::function<Results(const std::vector<Request>&)> script;
    };
    // A step accepts exactly one result with text in it. An error, too few results, too many
    // results and an exception must end in the same state.
    const Case cases[] = {
        {"an error for the piece", [](const auto&) { return Results{std::nullopt}; }},
        {"no result", [](const auto&) { return Results{}; }},
        {"two results",
         [](const auto&) {
             return Results{"a", "b"};
         }},
        {"the whole batch throws",
         [](const auto&) -> Results { throw std::runtime_error("engine died"); }},
    };
    for (const Case& c : cases) {
        SummaryDesk desk;
        desk.engine.script = c.script;
        const auto done = desk.start();
        desk.answerAll();
        EXPECT_TRUE(*done) << c.what;
        ASSERT_TRUE(desk.draft()) << c.what;
        EXPECT_TRUE(desk.draft()->failed) << c.what;
        EXPECT_EQ(desk.draft()->completed, 0) << c.what;
        EXPECT_EQ(toastsOf(*desk.rig).toast(), failedRunToast) << c.what;
        EXPECT_FALSE(summaryTranslationOf(*desk.rig).summaryTranslationBusy.get()) << c.what;
        // The first failure ends the run. The step is not retried and the six lines after it are
        // not requested.
        EXPECT_EQ(desk.engine.calls.size(), 1u) << c.what;
    }
}

TEST(AppModelSummaryTranslation, ARunThatIsNoLongerCurrentStopsQuietlyAndDropsItsOwnDraft) {
    struct Case {
        const char* what;
        std::function<void(SummaryDesk&, std::stop_source&)> change;
    };
    const Case cases[] = {
        {"an edit saved",
         [](SummaryDesk& desk, std::stop_source&) {
             // ASSERT_TRUE returns from this lambda alone, so after a failed save the rest of the
             // case still runs.
             ASSERT_TRUE(summaryTranslationOf(*desk.rig).saveSummaryMarkdown("Edited.", "m1"));
         }},
        {"another target",
         [](SummaryDesk& desk, std::stop_source&) {
             Staging::set(translationOf(*desk.rig).translationDestination,
                          TranslationDestination::french);
         }},
        {"the translation removed",
         [](SummaryDesk& desk, std::stop_source&) {
             summaryTranslationOf(*desk.rig).removeSummaryTranslation("m1");
         }},
        {"the caller cancelled", [](SummaryDesk&, std::stop_source& stop) { stop.request_stop(); }},
    };
    for (const Case& c : cases) {
        SummaryDesk desk;
        std::stop_source stop;
        // Taken before the change, because an edit or a new target alters what key() returns and
        // the draft is filed under the old key.
        const std::string key = desk.key();
        const auto done = desk.start("m1", stop.get_token());
        answerEngineCalls(desk.rig);  // step one done, step two held
        ASSERT_EQ(summaryTranslationOf(*desk.rig).summaryTranslationDrafts.get().at(key).completed,
                  1)
            << c.what;
        c.change(desk, stop);
        // The second step's call was already held when the change came. Its answer arrives late
        // and must not be written into a draft or a finished translation.
        desk.answerAll();
        EXPECT_TRUE(*done) << c.what;
        EXPECT_TRUE(summaryTranslationOf(*desk.rig).summaryTranslationDrafts.get().empty())
            << c.what;
        EXPECT_TRUE(summaryTranslationOf(*desk.rig).summaryTranslations.get().empty()) << c.what;
        EXPECT_EQ(toastsOf(*desk.rig).toast(), std::nullopt) << c.what;
        EXPECT_FALSE(summaryTranslationOf(*desk.rig).summaryTranslationBusy.get()) << c.what;
        // Step one plus at most the step that was held. A third call would mean the run went on
        // after it had become outdated.
        EXPECT_LE(desk.engine.calls.size(), 2u) << c.what;
    }
}

TEST(AppModelSummaryTranslation, AFailureThatComesBackForARemovedDraftBringsNothingBack) {
    SummaryDesk desk;
    // The return type is spelled out because a lambda that only throws would be deduced as
    // returning void and would not fit a script that returns results.
    desk.engine.script = [](const auto&) -> Results { throw std::runtime_error("engine died"); };
    const auto done = desk.start();
    // The first call is still held here, so its failure comes back after the draft is gone.
    // Marking the draft failed at that point would create it anew.
    summaryTranslationOf(*desk.rig).removeSummaryTranslation("m1");
    desk.answerAll();
    EXPECT_TRUE(*done);
    EXPECT_TRUE(summaryTranslationOf(*desk.rig).summaryTranslationDrafts.get().empty());
    EXPECT_EQ(toastsOf(*desk.rig).toast(), std::nullopt);
    EXPECT_FALSE(summaryTranslationOf(*desk.rig).summaryTranslationBusy.get());
}

TEST(AppModelSummaryTranslation, NoRunStartsWithoutAnEngineToServeIt) {
    SummaryDesk desk;
    int downloads = 0;
    int warmUps = 0;
    hooksOf(*desk.rig).onDownloadTranslator = [&] { ++downloads; };
    translationsOf(*desk.rig).setWarmUp([&] { ++warmUps; });
    translationOf(*desk.rig).setTranslationNeedsDownload();
    ChangeCounter<AppModel> changes(*desk.rig);
    // The run is over at once: it neither waits for the download nor queues itself for later.
    EXPECT_TRUE(*desk.start());
    EXPECT_EQ(toastsOf(*desk.rig).toast(),
              "Downloading the translation model (1.7 GB). Translate again when it is ready.");
    EXPECT_EQ(downloads, 1);
    // The refused run also moved the engine from needing a download to downloading.
    EXPECT_EQ(translationOf(*desk.rig).translationEngine.get().kind,
              TranslationEngineState::Kind::downloading);

    // Only the state is set to ready here, and the run is still turned away, this time with the
    // preparing toast.
    Staging::set(translationOf(*desk.rig).translationEngine, TranslationEngineState::ready());
    EXPECT_TRUE(*desk.start());
    EXPECT_EQ(toastsOf(*desk.rig).toast(), "Translation is preparing. Try again when it is ready.");
    // The counter is never reset, so 2 is the total up to this point and not the work of the last
    // run alone.
    EXPECT_EQ(warmUps, 2);

    // An engine that cannot come tells why instead of asking to wait, and
    // downloads nothing.
    for (const TranslationEngineState& state :
         {TranslationEngineState::unavailable("Translation model not installed"),
          TranslationEngineState::failed("Couldn\u2019t download the translation model.")}) {
        SCOPED_TRACE(state.message);
        Staging::set(translationOf(*desk.rig).translationEngine, state);
        EXPECT_TRUE(*desk.start());
        EXPECT_EQ(toastsOf(*desk.rig).toast(), state.message);
        EXPECT_EQ(toastsOf(*desk.rig).toastKind(), ToastKind::failure);
        EXPECT_EQ(translationOf(*desk.rig).translationEngine.get(), state);
    }
    EXPECT_EQ(downloads, 1);
    // The counter has watched all four refused runs. None of them may show as busy or leave a
    // draft, even for a moment.
    EXPECT_EQ(changes.of(AppModelSummaryTranslationTopic::summaryTranslationBusy), 0u);
    EXPECT_EQ(changes.of(AppModelSummaryTranslationTopic::summaryTranslationDrafts), 0u);
}

TEST(AppModelSummaryTranslation, ASecondRunWaitsPollingThenStartsOrFindsItsWorkDone) {
    SummaryDesk desk;
    desk.rig.store->setStoredSummaryMarkdown("m2", "Other.");
    const auto first = desk.start("m1");
    const auto second = desk.start("m2");
    const auto again = desk.start("m1");
    // The first run holds the engine and waits on its call, not on a timer. The two timers belong
    // to the two runs waiting their turn.
    EXPECT_EQ(desk.rig.executor.timerCount(), 2u);
    desk.rig.executor.advance(AppModelSummaryTranslation::summaryTranslationPollSeconds);
    // Both waiting runs woke, found the first still busy and set a new timer each.
    EXPECT_EQ(desk.rig.executor.timerCount(), 2u);
    // The first run's call is held and unanswered, and a call appears in this list once it is
    // answered.
    EXPECT_EQ(desk.engine.calls.size(), 0u);

    while (!*first) answerEngineCalls(desk.rig);
    EXPECT_EQ(desk.engine.calls.size(), 7u);
    EXPECT_FALSE(summaryTranslationOf(*desk.rig).summaryTranslationBusy.get());
    // Nothing starts before the next poll; then the one that waited longest
    // starts and the other waits again.
    EXPECT_EQ(desk.rig.executor.heldCount(), 0u);
    desk.rig.executor.advance(AppModelSummaryTranslation::summaryTranslationPollSeconds);
    EXPECT_EQ(desk.rig.executor.heldCount(), 1u);
    // The poll that started "m2" made the model busy again, so the other "m1" run has to wait for
    // another one.
    EXPECT_FALSE(*again);
    desk.answerAll();
    EXPECT_TRUE(*second);
    EXPECT_EQ(desk.finished("m2"), "T(Other.)");
    // The same meeting's second run finds its translation finished.
    desk.rig.executor.advance(AppModelSummaryTranslation::summaryTranslationPollSeconds);
    EXPECT_TRUE(*again);
    // Seven calls for the lines of "m1" and one for "m2". The repeated run adds none.
    EXPECT_EQ(desk.engine.calls.size(), 8u);
    EXPECT_EQ(desk.rig.executor.timerCount(), 0u);
}

TEST(AppModelSummaryTranslation, AWaitingRunThatIsCancelledOrOutdatedChangesNothing) {
    SummaryDesk desk;
    desk.rig.store->setStoredSummaryMarkdown("m2", "Other.");
    std::stop_source stop;
    // Keeps the model busy so that both "m2" runs below have to wait.
    desk.start("m1");
    const auto cancelled = desk.start("m2", stop.get_token());
    stop.request_stop();
    // The clock does not move here, so a cancelled wait has to end on its own and not at its next
    // poll.
    desk.rig.executor.runQueued();
    EXPECT_TRUE(*cancelled);

    const auto outdated = desk.start("m2");
    // The edit arrives while the run is waiting. The text it was started for is no longer current,
    // so it must give up when its turn comes.
    ASSERT_TRUE(summaryTranslationOf(*desk.rig).saveSummaryMarkdown("Edited.", "m2"));
    while (summaryTranslationOf(*desk.rig).summaryTranslationBusy.get())
        answerEngineCalls(desk.rig);
    desk.rig.executor.advance(AppModelSummaryTranslation::summaryTranslationPollSeconds);
    EXPECT_TRUE(*outdated);
    // These are the seven lines of "m1". Neither "m2" run reached the engine.
    EXPECT_EQ(desk.engine.calls.size(), 7u);
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryTranslationDrafts.get().size(), 0u);
    // The one finished translation is that of "m1", whose run was not disturbed by either waiting
    // run.
    EXPECT_EQ(summaryTranslationOf(*desk.rig).summaryTranslations.get().size(), 1u);
}
