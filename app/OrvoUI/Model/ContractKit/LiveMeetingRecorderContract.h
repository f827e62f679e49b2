/*
 * Checks a recorder only from outside: every test gets a fresh subject from the factory, calls it
 * through the LiveMeetingRecorder interface, and judges the result by the value returned or by the
 * library's meeting count before and after. The suite is type-parameterised, so nothing runs until
 * a test source instantiates it with a factory, and a new test must also be added to the
 * registration list at the end.
 */
#pragma once
// The typed suite every LiveMeetingRecorder implementation passes; the
// factory gives `static LiveMeetingRecorderSubject make();`.

#include "OrvoUI/Model/Services/LiveMeetingRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace OrvoUI::Model::ContractKit {

struct LiveMeetingRecorderSubject {
    std::shared_ptr<LiveMeetingRecorder> recorder;
    // The number of meetings the recorder's library holds.
    std::function<std::size_t()> meetingCount;
    // Type-erased, so a factory can hand over an object of its own type and have it destroyed
    // properly.
    std::shared_ptr<void> keepAlive;
};

template <class Factory>
class LiveMeetingRecorderContract : public ::testing::Test {
  protected:
    // Must stay declared above the reference below: members initialise in declaration order, and
    // the reference binds to what this subject holds, which must not be null.
    LiveMeetingRecorderSubject subject = Factory::make();
    LiveMeetingRecorder& recorder = *subject.recorder;
};

TYPED_TEST_SUITE_P(LiveMeetingRecorderContract);

TYPED_TEST_P(LiveMeetingRecorderContract, AnIDThatIsNotOnePlainPathComponentGetsNoAudioFolder) {
    // The last id is built with its length, 3; from the bare literal the string would end at the
    // NUL and become "a", a plain component.
    for (const std::string& id :
         std::vector<std::string>{"..", ".", "a/b", "", "/tmp", std::string("a\0b", 3)}) {
        EXPECT_FALSE(this->recorder.liveAudioDirectory(id)) << "meeting id '" << id << "'";
    }
}

TYPED_TEST_P(LiveMeetingRecorderContract, MembersForAMeetingNeverBegunDoNothing) {
    LiveMeetingRecorder& recorder = this->recorder;
    const std::size_t before = this->subject.meetingCount();
    const std::string never = "never-begun";
    TranscriptLine line{"l1", "00:00:01", "s1", LineLanguage::en, "Hello"};
    recorder.syncLiveLines({line}, never);
    recorder.saveLiveProgress(never, "Title", {"l1"}, {}, {{"s1", "Ann"}}, 5);
    recorder.removeLiveLines({"l1"}, never);
    recorder.setLiveRoomVoices(RoomVoices::separate, 1, never);
    recorder.checkpointLiveMeeting(never);
    // Even finishing with a line to store must not create the meeting, so the count below still
    // equals the one taken first.
    recorder.finishLiveMeeting(never, "Title", {line}, {}, {}, {}, 5, false);
    EXPECT_EQ(this->subject.meetingCount(), before);
}

TYPED_TEST_P(LiveMeetingRecorderContract, BeginningAMeetingGivesItsID) {
    const std::size_t before = this->subject.meetingCount();
    const auto id = this->recorder.beginLiveMeeting("Standup", false);
    ASSERT_TRUE(id);
    EXPECT_FALSE(id->empty());
    EXPECT_EQ(this->subject.meetingCount(), before + 1);
}

TYPED_TEST_P(LiveMeetingRecorderContract, CallsOffTheMainThreadStopDebugBuilds) {
#ifdef NDEBUG
    GTEST_SKIP() << "the main-thread check runs in debug builds only";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LiveMeetingRecorder& recorder = this->recorder;
    // If the call does not abort, the thread joins normally, the statement completes and the death
    // test fails.
    EXPECT_DEATH(std::thread([&] { recorder.beginLiveMeeting("Title", false); }).join(),
                 "off the main thread");
    EXPECT_DEATH(std::thread([&] { recorder.checkpointLiveMeeting("any"); }).join(),
                 "off the main thread");
#endif
}

REGISTER_TYPED_TEST_SUITE_P(LiveMeetingRecorderContract,
                            AnIDThatIsNotOnePlainPathComponentGetsNoAudioFolder,
                            MembersForAMeetingNeverBegunDoNothing, BeginningAMeetingGivesItsID,
                            CallsOffTheMainThreadStopDebugBuilds);

}  // namespace OrvoUI::Model::ContractKit
