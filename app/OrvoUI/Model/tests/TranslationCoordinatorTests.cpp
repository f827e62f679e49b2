/*
 * Drives the translation coordinator step by step with a manual executor, so each test decides
 * when a delay ends, when an engine call runs and when its results are applied. Lines queued by
 * translate wait for a batch task, the task puts a call in the executor's held background work,
 * and releasing that work runs the scripted engine. heldCount therefore shows a call that was
 * started, while the engine's own count rises only on release. Draining the main queue afterwards
 * applies the results and writes them to the spy store. A last test checks separately that the
 * meeting store adapter passes its arguments and answers through.
 */
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"
#include "OrvoUI/Model/TranslationCoordinator.h"
#include "OrvoUI/Model/TranslationHash.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>
#include <stdexcept>

using namespace OrvoUI::Model;

namespace {

using TC = TranslationCoordinator;
using State = TC::Entry::State;
using StateKind = State::Kind;
using Priority = TC::Priority;
using Results = std::vector<std::optional<std::string>>;
using CoordinatorCounter = ContractKit::ChangeCounter<TC>;

// The library side: what was stored, what the cache holds, every call.
class SpyStore final : public LineTranslationStore {
  public:
    struct Write {
        std::string meetingID;
        std::string target;
        LineTranslations translations;
    };
    // One entry per store call, in call order, so tests can check both how results were grouped
    // and when they were written.
    std::vector<Write> writes;
    std::map<std::string, LineTranslations> stored;  // by meeting, for `target`
    std::map<std::string, std::string> cache;
    // Mutable because the lookup that records here is const in the interface.
    mutable std::vector<std::set<std::string>> cacheQueries;

    LineTranslations storedLineTranslations(const std::string& meetingID,
                                            const std::string&) const override {
        // The target argument is ignored, so a test fills `stored` for the one target it uses. A
        // meeting without an entry gives an empty map.
        const auto found = stored.find(meetingID);
        return found == stored.end() ? LineTranslations{} : found->second;
    }
    void storeLineTranslations(const std::string& meetingID, const std::string& target,
                               const LineTranslations& translations) override {
        // A write is recorded but does not reach `stored` or `cache`. A later hit that the test
        // did not put there must therefore come from the coordinator's own memory.
        writes.push_back({meetingID, target, translations});
    }
    std::map<std::string, std::string> cachedTranslations(
        const std::set<std::string>& keys) const override {
        cacheQueries.push_back(keys);
        std::map<std::string, std::string> out;
        // Keys without a translation are left out of the answer instead of being mapped to an
        // empty text.
        for (const auto& key : keys) {
            if (cache.count(key)) out[key] = cache.at(key);
        }
        return out;
    }
};

// An engine whose calls run only when the test releases them; each call takes
// the next scripted answer, or translates every text when none is left.
struct ScriptedEngine {
    struct Answer {
        // The list may be shorter than the request list, and a nullopt inside it is an error for
        // one line. An absent list makes the call throw.
        std::optional<Results> results;  // none: the call fails whole
    };
    // Guards the recorded calls and the script, because the engine function runs as background
    // work while the test reads the calls.
    std::mutex mutex;
    std::vector<std::vector<TC::Request>> calls;
    std::deque<Answer> script;

    TC::Engine function() {
        // Captures this object by pointer, so the engine must outlive the coordinator that holds
        // the function.
        return [this](const std::vector<TC::Request>& requests) {
            std::lock_guard lock(mutex);
            // Recorded before the answer is chosen, so a call that throws is counted too.
            calls.push_back(requests);
            if (script.empty()) {
                Results out;
                for (const auto& r : requests) out.push_back("T:" + r.text);
                return out;
            }
            Answer answer = script.front();
            script.pop_front();
            if (!answer.results) throw std::runtime_error("engine down");
            return *answer.results;
        };
    }
    std::vector<std::string> texts(std::size_t call) {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        // at() makes a test fail with an exception when it asks for a call that was never made.
        for (const auto& r : calls.at(call)) out.push_back(r.text);
        return out;
    }
    std::size_t callCount() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

TranscriptLine sourceLine(const std::string& id, const std::string& text,
                          LineLanguage language = LineLanguage::en) {
    return TranscriptLine{id, "00:00:01", "s1", language, text};
}

// Numbering starts at 1: lines(2, "n") gives ids n1 and n2 with the texts "sentence n1" and
// "sentence n2".
std::vector<TranscriptLine> lines(int count, const std::string& prefix = "l") {
    std::vector<TranscriptLine> out;
    for (int i = 1; i <= count; ++i) {
        out.push_back(
            sourceLine(prefix + std::to_string(i), "sentence " + prefix + std::to_string(i)));
    }
    return out;
}

// Members are destroyed in reverse order, so the coordinator goes before the engine, store and
// executor it uses. Keep it declared last.
struct CoordinatorTest : ::testing::Test {
    OrvoRuntime::ManualMainExecutor executor{OrvoRuntime::ManualMainExecutor::BackgroundMode::held};
    std::shared_ptr<SpyStore> store = std::make_shared<SpyStore>();
    ScriptedEngine engine;
    // Held by pointer so that a test can destroy the coordinator early. The delay of 0.25 is the
    // same amount that startBatch advances.
    std::unique_ptr<TC> coordinator = std::make_unique<TC>(executor, store, "vi", "m2m100", 0.25);

    void SetUp() override { coordinator->setEngine(engine.function()); }

    // Lets the batch task start its engine call.
    void startBatch() { executor.advance(0.25); }
    // Completes the call in flight and applies its results.
    void completeCall() {
        // The order matters: releasing runs the engine function and produces the results, and only
        // then is there something in the main queue to apply.
        executor.releaseBackground();
        executor.runQueued();
    }
    // Must use the same model name as the fixture's coordinator, or the keys computed here would
    // not match its entries.
    std::string key(const std::string& text, const std::string& source = "en",
                    const std::string& target = "vi") {
        return TranslationHash::sourceKey(text, source, target, "m2m100");
    }
    // Dereferences the entry as it is, so ask only about lines that are known to have one.
    StateKind kind(const std::string& id) { return coordinator->entry(id)->state.kind; }
};

// Twenty lines split into 8 + 8 + 4. The two full batches start without any time passing, and the
// remainder waits for the delay.
TEST_F(CoordinatorTest, BacklogGoesOutInBatchesOfEightInQueueingOrder) {
    coordinator->translate(lines(20), std::string("m1"), Priority::backlog);
    EXPECT_EQ(coordinator->progress(), (TranslationProgress{0, 20}));
    EXPECT_TRUE(coordinator->isBusy());
    // A full batch is waiting, so the task does not wait for the delay.
    executor.runQueued();
    ASSERT_EQ(executor.heldCount(), 1U);
    completeCall();
    EXPECT_EQ(coordinator->progress(), (TranslationProgress{8, 20}));
    executor.runQueued();
    completeCall();
    EXPECT_EQ(coordinator->progress(), (TranslationProgress{16, 20}));
    // Four waiting lines do not fill a batch, so no call may have started yet.
    EXPECT_EQ(executor.heldCount(), 0U);
    startBatch();  // four left: the delay applies
    completeCall();
    // When the last line is settled the run ends and both counts return to zero, instead of
    // staying at 20 of 20.
    EXPECT_EQ(coordinator->progress(), (TranslationProgress{0, 0}));
    EXPECT_FALSE(coordinator->isBusy());

    ASSERT_EQ(engine.callCount(), 3U);
    std::vector<std::string> sent;
    for (std::size_t c = 0; c < 3; ++c) {
        const auto texts = engine.texts(c);
        EXPECT_EQ(texts.size(), c < 2 ? 8U : 4U);
        sent.insert(sent.end(), texts.begin(), texts.end());
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sent[i], "sentence l" + std::to_string(i + 1));
    EXPECT_EQ(coordinator->text("l20"), "T:sentence l20");
    // One write per meeting per batch.
    ASSERT_EQ(store->writes.size(), 3U);
    EXPECT_EQ(store->writes[0].translations.size(), 8U);
    EXPECT_EQ(store->writes[0].translations.at("l1"),
              (StoredTranslation{"T:sentence l1", key("sentence l1"), "en"}));
}

// After the first eight leave, l9 and l10 wait. The three live lines go ahead of them in reverse
// order of queueing, while the backlog keeps its order; five lines are fewer than eight, so the
// delay applies.
TEST_F(CoordinatorTest, LiveLinesLeadTheNextBatchNewestFirst) {
    coordinator->translate(lines(10), std::nullopt, Priority::backlog);
    executor.runQueued();  // first 8 out
    coordinator->translate(lines(3, "live"), std::nullopt, Priority::live);
    completeCall();
    startBatch();
    completeCall();
    ASSERT_EQ(engine.callCount(), 2U);
    EXPECT_EQ(engine.texts(1),
              (std::vector<std::string>{"sentence live3", "sentence live2", "sentence live1",
                                        "sentence l9", "sentence l10"}));
}

TEST_F(CoordinatorTest, ATargetChangeDuringACallDropsItsResults) {
    CoordinatorCounter counter(*coordinator);
    coordinator->translate(lines(2), std::string("m1"), Priority::backlog);
    startBatch();
    ASSERT_EQ(executor.heldCount(), 1U);
    coordinator->setTarget("fr");
    // Setting the same target again is not a change, so the counter stays at one.
    coordinator->setTarget("fr");
    EXPECT_EQ(counter.of(TC::Topic::target), 1U);
    EXPECT_TRUE(coordinator->entries().empty());
    // The engine still runs for the old target, but its results find no entries to fill and
    // nothing is written for m1.
    completeCall();
    EXPECT_TRUE(coordinator->entries().empty());
    EXPECT_TRUE(store->writes.empty());
    EXPECT_EQ(coordinator->progress(), (TranslationProgress{0, 0}));

    // A change while the batch task waits cancels it before any call.
    coordinator->translate(lines(2, "n"), std::nullopt, Priority::backlog);
    // Stops 0.1 into the 0.25 delay, so the task is still waiting when the target changes.
    executor.advance(0.1);
    coordinator->setTarget("de");
    executor.advance(5);
    EXPECT_EQ(executor.heldCount(), 0U);
    // The one call counted is the earlier one whose results were dropped.
    EXPECT_EQ(engine.callCount(), 1U);
    // A cancelled task must not block later ones: the same line can be queued again and goes out
    // normally.
    coordinator->translate(lines(1, "n"), std::nullopt, Priority::backlog);
    startBatch();
    completeCall();
    EXPECT_EQ(coordinator->text("n1"), "T:sentence n1");
}

TEST_F(CoordinatorTest, ATextChangeDuringACallKeepsTheNewPendingState) {
    coordinator->translate(lines(2), std::nullopt, Priority::backlog);
    startBatch();
    // The new text gives l1 a new key while the old text is in flight. The old answer must not
    // fill the new entry, but l2 from the same call is still accepted.
    coordinator->translate({sourceLine("l1", "a different sentence")}, std::nullopt,
                           Priority::backlog);
    completeCall();
    EXPECT_EQ(coordinator->entry("l1"), (TC::Entry{key("a different sentence"), State::pending()}));
    EXPECT_EQ(kind("l2"), StateKind::done);
    startBatch();
    completeCall();
    EXPECT_EQ(coordinator->text("l1"), "T:a different sentence");
}

TEST_F(CoordinatorTest, ShortAnswersAndWholeFailures) {
    // Three results for a batch of eight: a text, an error and an empty text. Lines l4 to l8 get
    // no result and must fail too, otherwise they would stay pending for good.
    engine.script.push_back({Results{"one", std::nullopt, ""}});
    // No result list makes the engine throw, which fails the whole second batch, l9 to l16.
    engine.script.push_back({std::nullopt});
    coordinator->translate(lines(16), std::nullopt, Priority::backlog);
    executor.runQueued();
    completeCall();
    EXPECT_EQ(coordinator->text("l1"), "one");
    EXPECT_EQ(kind("l2"), StateKind::failed);  // an error
    EXPECT_EQ(kind("l3"), StateKind::failed);  // an empty text
    for (int i = 4; i <= 8; ++i) EXPECT_EQ(kind("l" + std::to_string(i)), StateKind::failed);
    // The count is 3, matching the number of results returned, although eight lines have already
    // left the pending state.
    EXPECT_EQ(coordinator->progress(), (TranslationProgress{3, 16}));
    executor.runQueued();
    completeCall();
    for (int i = 9; i <= 16; ++i) EXPECT_EQ(kind("l" + std::to_string(i)), StateKind::failed);
    EXPECT_EQ(coordinator->progress(), (TranslationProgress{0, 0}));

    // A failed line stays failed for translate, and goes again through retry.
    coordinator->translate({sourceLine("l2", "sentence l2")}, std::nullopt, Priority::live);
    // No timer means that translate did not schedule anything for the failed line.
    EXPECT_EQ(executor.timerCount(), 0U);
    // The ids choose what to retry and the lines supply the text. l1 is done and keeps its text;
    // l3 has failed too but is not named, so the next call contains l2 alone.
    coordinator->retry({"l2", "l1"}, lines(3), std::nullopt);
    EXPECT_EQ(kind("l2"), StateKind::pending);
    EXPECT_EQ(coordinator->text("l1"), "one");
    startBatch();
    completeCall();
    EXPECT_EQ(engine.texts(2), (std::vector<std::string>{"sentence l2"}));
}

TEST_F(CoordinatorTest, HeldBlocksBatchesAndEveryReleaseSchedulesOne) {
    CoordinatorCounter counter(*coordinator);
    coordinator->setHeld(true);
    // Lines are still accepted and queued while held; only the sending is blocked.
    coordinator->translate(lines(2), std::nullopt, Priority::backlog);
    executor.advance(10);
    EXPECT_EQ(executor.heldCount(), 0U);
    coordinator->setHeld(false);
    // Release schedules a batch that still waits for the normal delay.
    startBatch();
    EXPECT_EQ(executor.heldCount(), 1U);
    completeCall();
    EXPECT_EQ(counter.of(TC::Topic::held), 2U);

    // Held set while the task waits: its flush does nothing, the lines wait.
    coordinator->translate(lines(1, "x"), std::nullopt, Priority::backlog);
    coordinator->setHeld(true);
    executor.advance(1);
    EXPECT_EQ(executor.heldCount(), 0U);
    EXPECT_EQ(kind("x1"), StateKind::pending);
    // Setting true over true announces nothing. The three signals so far are true, false and true.
    coordinator->setHeld(true);
    EXPECT_EQ(counter.of(TC::Topic::held), 3U);

    // false -> false: no signal, yet a batch is scheduled.
    coordinator->setHeld(false);
    executor.advance(1);
    completeCall();
    EXPECT_EQ(coordinator->text("x1"), "T:sentence x1");
    coordinator->translate(lines(1, "y"), std::nullopt, Priority::backlog);
    // Removing the engine before the delay ends makes the task pass without a call, which leaves
    // y1 waiting for a new batch.
    coordinator->setEngine(nullptr);
    executor.advance(1);
    EXPECT_EQ(executor.heldCount(), 0U);
    // Read here so that the repeated false below can be shown to announce nothing, although a call
    // for y1 then starts.
    const auto announced = counter.of(TC::Topic::held);
    coordinator->setEngine(engine.function());
    coordinator->setHeld(false);
    EXPECT_EQ(counter.of(TC::Topic::held), announced);
    executor.advance(1);
    EXPECT_EQ(executor.heldCount(), 1U);
}

TEST_F(CoordinatorTest, ABusyRecognizerDelaysTheBatchByAboutTwoSeconds) {
    int asked = 0;
    // Answers busy each time, which proves that the wait has an upper bound and a recognizer that
    // never rests cannot hold the lines back forever.
    coordinator->setRecognizerBusy([&asked] {
        ++asked;
        return true;
    });
    coordinator->translate(lines(1), std::nullopt, Priority::live);
    // The delay of 0.25 plus about 2 seconds puts the call near 2.25. Nothing has started at 2.15,
    // and the call is there at 2.35.
    executor.advance(0.25 + 1.9);
    EXPECT_EQ(executor.heldCount(), 0U);
    executor.advance(0.2);
    EXPECT_EQ(executor.heldCount(), 1U);
    // About twenty questions in two seconds means one roughly every 0.1 seconds; the range leaves
    // room for rounding at the ends.
    EXPECT_GE(asked, 19);
    EXPECT_LE(asked, 22);
}

TEST_F(CoordinatorTest, AReleasedCoordinatorMakesNoEngineCall) {
    coordinator->translate(lines(2), std::nullopt, Priority::backlog);
    coordinator.reset();
    // Passes the delay, then releases background work and drains the main queue, so that a task
    // left behind at any of these stages would show up as an engine call.
    executor.advance(5);
    executor.releaseBackground();
    executor.runQueued();
    EXPECT_EQ(engine.callCount(), 0U);
}

TEST_F(CoordinatorTest, TheMemoryCacheDropsTheFirstRememberedKey) {
    std::vector<TranscriptLine> many;
    // Runs to 2000 inclusive, which makes 2001 keys. That is one more than the memory keeps, so
    // remembering the last key drops the first, "w0".
    for (int i = 0; i <= 2000; ++i)
        many.push_back(sourceLine("m" + std::to_string(i), "w" + std::to_string(i)));
    for (const auto& l : many) store->cache[key(l.text)] = "cached " + l.text;
    coordinator->translate(many, std::nullopt, Priority::backlog);
    EXPECT_EQ(store->cacheQueries.size(), 1U);  // one query for all new lines
    // The library answered each line, so nothing was queued and no batch task was set.
    EXPECT_EQ(executor.timerCount(), 0U);
    // Emptying the library leaves the coordinator's memory as the only source. Forgetting both
    // lines removes their entries, so translate has to look them up again.
    store->cache.clear();
    coordinator->forget({"m0", "m1"});
    coordinator->translate({many[0], many[1]}, std::nullopt, Priority::backlog);
    EXPECT_EQ(kind("m0"), StateKind::pending);        // evicted, asks the library again
    EXPECT_EQ(coordinator->text("m1"), "cached w1");  // still remembered
}

TEST_F(CoordinatorTest, AdoptAttachesQueuedAndInFlightLinesAndStoresDoneOnes) {
    coordinator->translate(lines(2), std::nullopt, Priority::live);
    startBatch();
    coordinator->translate(lines(1, "q"), std::nullopt, Priority::live);
    // At this point l1 is in flight and q1 is queued. Neither has a text, so adopting only notes
    // the meeting and the write comes with the results.
    coordinator->adopt({"l1", "q1"}, "m9");
    EXPECT_TRUE(store->writes.empty());
    completeCall();
    ASSERT_EQ(store->writes.size(), 1U);
    EXPECT_EQ(store->writes[0].meetingID, "m9");
    // l2 was in the same call but belongs to no meeting yet, so its result stays out of the write.
    EXPECT_EQ(store->writes[0].translations.size(), 1U);
    EXPECT_TRUE(store->writes[0].translations.count("l1"));
    startBatch();
    completeCall();
    ASSERT_EQ(store->writes.size(), 2U);
    EXPECT_TRUE(store->writes[1].translations.count("q1"));

    // l2 is already done, so adopting it writes at once without waiting for another batch.
    coordinator->adopt({"l2"}, "m9");
    ASSERT_EQ(store->writes.size(), 3U);
    EXPECT_EQ(store->writes[2].translations.at("l2"),
              (StoredTranslation{"T:sentence l2", key("sentence l2"), "en"}));
}

TEST_F(CoordinatorTest, RestoreThenAdoptKeepsTheStoredSourceLanguage) {
    const auto french = sourceLine("f1", "bonjour tout le monde", LineLanguage::fr);
    // The first key is computed from the line's present text and matches. The second does not
    // match its line, so that translation is outdated and gets no entry.
    store->stored["m1"] = {
        {"f1", {"xin chào mọi người", key(french.text, "fr"), "fr"}},
        {"stale", {"old", "not-the-key", "en"}},
    };
    coordinator->restore("m1", {french, sourceLine("stale", "changed since")});
    EXPECT_EQ(coordinator->text("f1"), "xin chào mọi người");
    EXPECT_FALSE(coordinator->entry("stale"));
    coordinator->adopt({"f1"}, "m2");
    ASSERT_EQ(store->writes.size(), 1U);
    // The source language has to survive the restore, because adopting writes the record again for
    // another meeting.
    EXPECT_EQ(store->writes[0].translations.at("f1").sourceLanguage, "fr");
    // Translated from the memory the restore filled, with no engine call.
    coordinator->forget({"f1"});
    coordinator->translate({french}, std::nullopt, Priority::visible);
    EXPECT_EQ(coordinator->text("f1"), "xin chào mọi người");
    EXPECT_EQ(executor.timerCount(), 0U);
}

TEST_F(CoordinatorTest, AnnouncesBusyWhenTheQueueFillsAndDrains) {
    CoordinatorCounter counter(*coordinator);
    coordinator->translate(lines(3), std::nullopt, Priority::live);
    EXPECT_TRUE(coordinator->isBusy());
    // Three lines queued together give one signal, since only the change from idle to busy is
    // announced.
    EXPECT_EQ(counter.of(TC::Topic::busy), 1U);
    // Sending the batch keeps it busy: nothing new to announce.
    startBatch();
    EXPECT_EQ(counter.of(TC::Topic::busy), 1U);
    completeCall();
    EXPECT_FALSE(coordinator->isBusy());
    EXPECT_EQ(counter.of(TC::Topic::busy), 2U);
    // A new batch is announced again.
    coordinator->translate({sourceLine("n1", "one more line")}, std::nullopt, Priority::live);
    EXPECT_EQ(counter.of(TC::Topic::busy), 3U);
    startBatch();
    completeCall();
    EXPECT_FALSE(coordinator->isBusy());
    EXPECT_EQ(counter.of(TC::Topic::busy), 4U);
}

// Covers lines that need no translation, then what repeated or changed requests do to the key, the
// progress total and the queue order.
TEST_F(CoordinatorTest, LineRules) {
    CoordinatorCounter counter(*coordinator);
    coordinator->translate(
        {sourceLine("e", "  {uh}  "), sourceLine("m", "xin chào", LineLanguage::mixed)},
        std::nullopt, Priority::backlog);
    // A line made of nothing but a braced piece and spaces gets no entry at all, not even a failed
    // one.
    EXPECT_FALSE(coordinator->entry("e"));
    // A mixed line counts as Vietnamese, the target here, so there is nothing to translate and
    // display returns neither text nor status.
    EXPECT_EQ(kind("m"), StateKind::sameLanguage);
    EXPECT_EQ(coordinator->display("m"),
              (std::pair<std::optional<std::string>, std::optional<LineTranslationStatus>>{}));

    coordinator->translate(lines(2), std::nullopt, Priority::backlog);
    const auto announced = counter.total();
    const auto queries = store->cacheQueries.size();
    // Repeating a request for pending lines is free: no signal and no further library query.
    // Callers may therefore pass the same lines again.
    coordinator->translate(lines(2), std::nullopt, Priority::backlog);
    EXPECT_EQ(counter.total(), announced);
    EXPECT_EQ(store->cacheQueries.size(), queries);
    EXPECT_EQ(coordinator->display("l1").second, LineTranslationStatus::pending);

    // Case and spacing only: same entry, same request, counted once.
    coordinator->translate({sourceLine("l1", "SENTENCE   l1")}, std::nullopt, Priority::backlog);
    EXPECT_EQ(coordinator->progress().total, 2);
    // A new word: a new request in place of the old, still one line of the run.
    coordinator->translate({sourceLine("l1", "sentence one")}, std::nullopt, Priority::backlog);
    EXPECT_EQ(coordinator->entry("l1")->key, key("sentence one"));
    EXPECT_EQ(coordinator->progress().total, 2);
    // Priorities only move up.
    coordinator->translate({sourceLine("l2", "sentence l2")}, std::nullopt, Priority::live);
    coordinator->translate({sourceLine("l2", "sentence l2")}, std::nullopt, Priority::backlog);
    coordinator->translate(lines(1, "z"), std::nullopt, Priority::visible);
    startBatch();
    completeCall();
    EXPECT_EQ(engine.texts(0),
              (std::vector<std::string>{"sentence l2", "sentence z1", "sentence one"}));
}

TEST_F(CoordinatorTest, TargetSwitchesAndFailWaiting) {
    coordinator->translate(lines(2), std::nullopt, Priority::backlog);
    startBatch();
    completeCall();
    // The current target again keeps the entries, whereas a real change to "fr" clears them.
    coordinator->setTarget("vi");
    EXPECT_EQ(coordinator->entries().size(), 2U);
    coordinator->setTarget("fr");
    EXPECT_TRUE(coordinator->entries().empty());
    coordinator->setTarget("vi");
    coordinator->translate(lines(2), std::nullopt, Priority::backlog);
    // Coming back to "vi" fills the lines from the coordinator's memory: the spy library is empty
    // and the engine count stays at one.
    EXPECT_EQ(coordinator->text("l1"), "T:sentence l1");
    EXPECT_EQ(engine.callCount(), 1U);

    // With nothing waiting this changes nothing; the done lines have already left the queue.
    coordinator->failWaiting();
    EXPECT_EQ(coordinator->progress(), (TranslationProgress{0, 0}));
    coordinator->translate(lines(3, "w"), std::nullopt, Priority::backlog);
    // Fails the three queued lines at once and ends the busy state. The time advanced below shows
    // that no batch task sends them afterwards.
    coordinator->failWaiting();
    EXPECT_EQ(kind("w1"), StateKind::failed);
    EXPECT_FALSE(coordinator->isBusy());
    executor.advance(5);
    EXPECT_EQ(executor.heldCount(), 0U);

    coordinator->setForPreview({{"p", State::done("preview text")}});
    // Preview entries have no source text to hash, so their key is built from the id.
    EXPECT_EQ(coordinator->entry("p"), (TC::Entry{"preview.p", State::done("preview text")}));
    EXPECT_EQ(TC::priority(2), Priority::backlog);
    // 2 is a valid priority number and 3 lies beyond the range, so it gives no value instead of
    // the nearest priority.
    EXPECT_EQ(TC::priority(3), std::nullopt);
    EXPECT_EQ(TC::sourceLanguage(LineLanguage::mixed), "vi");
}

// Forwards each call to the meeting store with the arguments unchanged.
class RecordingMeetingStore final : public ContractKit::FakeMeetingStore {
  public:
    mutable std::vector<std::pair<std::string, std::string>> readArgs;
    std::vector<std::tuple<std::string, std::string, LineTranslations>> writes;
    mutable std::vector<std::set<std::string>> keyArgs;

    LineTranslations storedLineTranslations(const std::string& meetingID,
                                            const std::string& target) const override {
        readArgs.emplace_back(meetingID, target);
        // A fixed answer that does not depend on the arguments, so the test can see that it comes
        // back unaltered.
        return {{"l1", {"t", "k", "en"}}};
    }
    void storeLineTranslations(const std::string& meetingID, const std::string& target,
                               const LineTranslations& translations) override {
        writes.emplace_back(meetingID, target, translations);
    }
    std::map<std::string, std::string> cachedTranslations(
        const std::set<std::string>& keys) const override {
        keyArgs.push_back(keys);
        // Answers for "k" whatever was asked, so the query for "k" and "z" also shows that the
        // adapter does not fill in the missing key.
        return {{"k", "t"}};
    }
};

TEST(MeetingTranslationStore, ForwardsUnchanged) {
    auto meetings = std::make_shared<RecordingMeetingStore>();
    MeetingTranslationStore store(meetings);
    EXPECT_EQ(store.storedLineTranslations("m1", "vi"),
              (LineTranslationStore::LineTranslations{{"l1", {"t", "k", "en"}}}));
    // An empty set of translations is still passed on, which is why two writes are expected below.
    store.storeLineTranslations("m1", "fr", {});
    store.storeLineTranslations("m2", "vi", {{"l2", {"x", "y", "de"}}});
    EXPECT_EQ(store.cachedTranslations({"k", "z"}),
              (std::map<std::string, std::string>{{"k", "t"}}));
    // One read through the adapter must cause exactly one read of the meeting store, with meeting
    // and target in the same order.
    EXPECT_EQ(meetings->readArgs, (std::vector<std::pair<std::string, std::string>>{{"m1", "vi"}}));
    ASSERT_EQ(meetings->writes.size(), 2U);
    EXPECT_EQ(std::get<0>(meetings->writes[0]), "m1");
    EXPECT_EQ(std::get<1>(meetings->writes[0]), "fr");
    EXPECT_TRUE(std::get<2>(meetings->writes[0]).empty());
    EXPECT_EQ(std::get<2>(meetings->writes[1]).at("l2"), (StoredTranslation{"x", "y", "de"}));
    EXPECT_EQ(meetings->keyArgs, (std::vector<std::set<std::string>>{{"k", "z"}}));

    // A meeting store that keeps nothing: empty answers, writes dropped.
    MeetingTranslationStore plain(std::make_shared<ContractKit::FakeMeetingStore>());
    EXPECT_TRUE(plain.storedLineTranslations("m1", "vi").empty());
    plain.storeLineTranslations("m1", "vi", {{"l1", {"t", "k", "en"}}});
    EXPECT_TRUE(plain.cachedTranslations({"k"}).empty());
}

}  // namespace
