/*
 * Drives a session through its public commands and checks two things: the state it is in after
 * each command, and how often it announced each topic, counted by a ChangeCounter. Each test
 * starts from a fresh idle session made by the factory, so no test depends on another. The tests
 * are type-parameterised templates: they run only where a test source instantiates a suite with a
 * factory, and each must be named in its suite's registration list.
 */
#pragma once
// The typed suites of LiveSession implementations; a factory gives `static
// LiveSessionSubject make();` with an idle session. Every session passes
// LiveSessionContract. Sessions that record for real (the capture session,
// the kit's fake) also pass RecordingLiveSessionContract: a recording starts
// only from idle, stop ends only a recording, and every speaker the user has
// not named counts as unnamed. The sample session simulates looser rules.

#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace OrvoUI::Model::ContractKit {

struct LiveSessionSubject {
    // A session's finish() returns a task, and the tests read the state right after handing it to
    // `run`, so `run` must not return before the task is complete.
    std::shared_ptr<LiveSession> session;
    // Drives an asynchronous command of the session to its end.
    std::function<void(QCoro::Task<void>)> run;
    std::shared_ptr<void> keepAlive;
};

template <class Factory>
class LiveSessionContract : public ::testing::Test {
  protected:
    // Declared before the reference below, which is initialised from it; the factory's session
    // must not be null.
    LiveSessionSubject subject = Factory::make();
    LiveSession& session = *subject.session;
};

TYPED_TEST_SUITE_P(LiveSessionContract);

TYPED_TEST_P(LiveSessionContract, AnIdleSessionIgnoresPauseAndResume) {
    // `this->` is needed because the fixture is a template base here, and its members are not
    // found by plain name.
    LiveSession& session = this->session;
    ChangeCounter<LiveSession> changes(session);
    ASSERT_EQ(session.state(), LiveState::idle);
    session.pause();
    session.resume();
    EXPECT_EQ(session.state(), LiveState::idle);
    // With nothing recorded, the levels equal a default-constructed InputLevels.
    EXPECT_EQ(session.levels(), InputLevels{});
    EXPECT_EQ(changes.of(LiveSession::Topic::state), 0u);
}

TYPED_TEST_P(LiveSessionContract, StatesFollowTheCommands) {
    LiveSession& session = this->session;
    session.start();
    EXPECT_EQ(session.state(), LiveState::recording);
    // Resuming while already recording is harmless and leaves the state as it was.
    session.resume();
    EXPECT_EQ(session.state(), LiveState::recording);
    // Stop leads to paused, not idle, so the session can be resumed; here only finish() brings it
    // back to idle.
    session.stop();
    EXPECT_EQ(session.state(), LiveState::paused);
    session.resume();
    EXPECT_EQ(session.state(), LiveState::recording);
    this->subject.run(session.finish());
    EXPECT_EQ(session.state(), LiveState::idle);
}

TYPED_TEST_P(LiveSessionContract, EachActualChangeIsAnnouncedOnceAndEqualValuesNever) {
    LiveSession& session = this->session;
    ChangeCounter<LiveSession> changes(session);

    session.setTitle("Weekly sync");
    EXPECT_EQ(changes.of(LiveSession::Topic::title), 1u);
    session.setTitle("Weekly sync");
    EXPECT_EQ(changes.of(LiveSession::Topic::title), 1u);

    // A session may start with marks of its own.
    const std::set<std::string> marked = session.bookmarks();
    // The toggles below assume "l1" starts unmarked; otherwise the first would remove it and the
    // comparison with `withL1` would fail.
    ASSERT_EQ(marked.count("l1"), 0u);
    std::set<std::string> withL1 = marked;
    withL1.insert("l1");
    session.toggleBookmark("l1");
    EXPECT_EQ(session.bookmarks(), withL1);
    session.toggleBookmark("l1");
    EXPECT_EQ(session.bookmarks(), marked);
    // Two toggles are two real changes, even though the set ends as it began.
    EXPECT_EQ(changes.of(LiveSession::Topic::bookmarks), 2u);

    const auto terms = session.glossaryTerms();
    // Writing back the value just read must stay silent, whatever terms the session started with.
    session.setGlossaryTerms(terms);
    EXPECT_EQ(changes.of(LiveSession::Topic::glossaryTerms), 0u);
    // Counts as a change only if the session did not start with exactly this one term.
    session.setGlossaryTerms({"Orvo"});
    EXPECT_EQ(changes.of(LiveSession::Topic::glossaryTerms), 1u);

    session.setBanner(session.banner());
    EXPECT_EQ(changes.of(LiveSession::Topic::banner), 0u);

    session.rename("s1", "Ann");
    EXPECT_EQ(session.displayName("s1"), "Ann");
    EXPECT_FALSE(session.isUnnamed("s1"));
    // The name is compared after trimming, so "  Ann " equals the stored "Ann"; "pending" is a
    // fixed key whose renaming is ignored. Of the three renames only the first is announced, so
    // the count stays 1.
    session.rename("s1", "  Ann ");
    session.rename("pending", "Somebody");
    EXPECT_EQ(changes.of(LiveSession::Topic::speakerNames), 1u);
}

TYPED_TEST_P(LiveSessionContract, FixedSpeakerKeysAreNeverUnnamedAndTheUserHasNoPresence) {
    LiveSession& session = this->session;
    for (const char* key : {"me", "pending", "unknown"})
        EXPECT_FALSE(session.isUnnamed(key)) << key;
    EXPECT_FALSE(session.presence("me"));
}

TYPED_TEST_P(LiveSessionContract, CallsOffTheMainThreadStopDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread check runs in debug builds only";
#else
    // The threadsafe style runs the test afresh in a child process for each death check, so the
    // session that aborts there is not the one in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LiveSession& session = this->session;
    EXPECT_DEATH(std::thread([&] { (void)session.state(); }).join(), "off the main thread");
    EXPECT_DEATH(std::thread([&] { (void)session.sources(); }).join(), "off the main thread");
#endif
}

REGISTER_TYPED_TEST_SUITE_P(LiveSessionContract, AnIdleSessionIgnoresPauseAndResume,
                            StatesFollowTheCommands,
                            EachActualChangeIsAnnouncedOnceAndEqualValuesNever,
                            FixedSpeakerKeysAreNeverUnnamedAndTheUserHasNoPresence,
                            CallsOffTheMainThreadStopDebugBuilds);

// Inherits the fixture's members but not the tests of LiveSessionContract, so a recording
// session's factory has to instantiate both suites.
template <class Factory>
class RecordingLiveSessionContract : public LiveSessionContract<Factory> {};

TYPED_TEST_SUITE_P(RecordingLiveSessionContract);

TYPED_TEST_P(RecordingLiveSessionContract, StopOnAnIdleSessionDoesNothing) {
    LiveSession& session = this->session;
    ChangeCounter<LiveSession> changes(session);
    session.stop();
    EXPECT_EQ(session.state(), LiveState::idle);
    EXPECT_EQ(changes.of(LiveSession::Topic::state), 0u);
}

TYPED_TEST_P(RecordingLiveSessionContract, StartFromAPauseIsRefused) {
    LiveSession& session = this->session;
    session.start();
    session.stop();
    // The refused start must leave the pause intact: the state goes recording, paused, still
    // paused, and the resume afterwards must still work.
    session.start();
    EXPECT_EQ(session.state(), LiveState::paused);
    session.resume();
    EXPECT_EQ(session.state(), LiveState::recording);
}

TYPED_TEST_P(RecordingLiveSessionContract, ASpeakerWithoutANameIsUnnamed) {
    EXPECT_TRUE(this->session.isUnnamed("s7"));
}

REGISTER_TYPED_TEST_SUITE_P(RecordingLiveSessionContract, StopOnAnIdleSessionDoesNothing,
                            StartFromAPauseIsRefused, ASpeakerWithoutANameIsUnnamed);

}  // namespace OrvoUI::Model::ContractKit
