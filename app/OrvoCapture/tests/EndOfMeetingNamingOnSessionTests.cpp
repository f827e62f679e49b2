// The end-of-meeting naming on the real session: naming a speaker keeps
// its key, so the merges that Continue makes after its names still find
// their target, and the whole commit shows one toast.

#include "SessionRig.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/FakeAIServices.h"
#include "OrvoUI/Model/ContractKit/FakeAccountService.h"
#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"
#include "OrvoUI/Model/ContractKit/ScriptedDeviceStatus.h"
#include "OrvoUI/Model/EndOfMeetingNaming.h"
#include "OrvoUI/Model/SampleData/SampleAppUpdater.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OrvoCapture::testing {
namespace {

using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;
using namespace OrvoUI::Model;

// The application model over the rig's session, which the rig keeps.
std::shared_ptr<AppModel> modelOver(SessionRig& rig) {
    SampleAppUpdater::Setup setup;
    setup.currentVersion = "1.4.0";
    setup.now = [] { return 1'700'000'000.0; };
    // The executor is the rig's own, so one runQueued drains work queued by the model and by the
    // session alike. Both clocks return the same fixed time, which keeps elapsed time out of the
    // result.
    AppModelEnvironment environment{
        .executor = *rig.executor,
        .wallClock = [] { return 1'700'000'000.0; },
        .calendar = Calendar{"UTC", "en_GB"},
        .physicalMemory = 16ULL << 30,
        .redactor = [](std::string_view text) { return std::string(text); },
    };
    // The session pointer has a deleter that does nothing, because the rig owns the session and
    // frees it. The model must therefore not outlive the rig; in the test below the rig is
    // declared first and so is destroyed last.
    return AppModel::make(
        Screen{}, std::make_shared<ContractKit::FakeMeetingStore>(),
        std::shared_ptr<LiveSession>(rig.session.get(), [](LiveSession*) {}),
        std::make_shared<ContractKit::FakeAskService>(),
        std::make_shared<ContractKit::FakeAccountService>("me@example.com", "pass"),
        std::make_shared<SampleAppUpdater>(*rig.executor, std::move(setup)),
        std::make_shared<ContractKit::ScriptedDeviceStatus>(true, MicrophonePermission::granted),
        std::move(environment));
}

TEST(EndOfMeetingNamingOnSession, ContinueMergesIntoASpeakerItHasJustNamed) {
    SessionRig rig;
    rig.startReady();
    rig.event(lineEvent(pipelineLine("a", Track::others, 0, 2, "a line of the call audio here",
                                     SpeakerLabel::speaker(1))));
    rig.event(lineEvent(pipelineLine("b", Track::others, 2, 4, "another line of the call audio",
                                     SpeakerLabel::speaker(3))));
    rig.session->pause();
    rig.executor->runQueued();
    const auto model = modelOver(rig);

    EndOfMeetingNaming naming(EndOfMeetingNaming::Host::of(model));
    std::vector<std::string> keys;
    for (const auto& row : naming.rows()) keys.push_back(row.speakerID);
    // The keys follow the speaker numbers of the labels, so speakers 1 and 3 give "s1" and "s3"
    // with no "s2" between them.
    ASSERT_EQ(keys, (std::vector<std::string>{"s1", "s3"}));

    // The two names differ in case, accent and outer spaces, yet count as the same person. Neither
    // speaker has the name before the commit, so the merge target exists only once "s1" has been
    // named.
    naming.setFieldText("s1", "Lân");
    naming.setFieldText("s3", " lan ");
    naming.commitSpeakers();
    rig.executor->runQueued();

    // The commit both names and merges, and the toast tells of the merge, already using the new
    // name for its target.
    EXPECT_EQ(toastsOf(*model).toast(), "Merged Speaker 3 into Lân");
    EXPECT_EQ(rig.session->displayName("s1"), "Lân");
    std::vector<std::string> speakers;
    for (const auto& line : rig.session->lines()) speakers.push_back(line.speakerID);
    // Line "b" has moved from "s3" to "s1", which shows that naming left the target's key alone.
    EXPECT_EQ(speakers, (std::vector<std::string>{"s1", "s1"}));
    const auto rows = naming.rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].lineCount, 2);
    EXPECT_FALSE(rows[0].isUnnamed);

    // Undo gives the merged speaker back.
    toastsOf(*model).dismissToast(true);
    rig.executor->runQueued();
    // Two rows again means that the undo split the lines of "s1" and "s3" apart.
    EXPECT_EQ(naming.rows().size(), 2u);
}

}  // namespace
}  // namespace OrvoCapture::testing
