// The demo meetings as sample mode shows them and as "Load sample meetings"
// stores them: what the meetings list says of a summary is what opening the
// meeting shows.

#include "OrvoStore/SampleDataImporter.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/SampleData/SampleMeetingStore.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace OrvoStore::UI {
namespace {

using OrvoUI::Model::MeetingStore;

const OrvoUI::Model::Calendar kUTC{"UTC", "en_GB"};
constexpr double kNow = 1'800'000'000;

// Every meeting the list shows as "Summary ready" opens on a summary, and
// at least one does, so the check cannot pass on an empty or summary-less
// library.
void expectReadySummariesShow(const MeetingStore& store, const std::string& library) {
    std::size_t ready = 0;
    for (const auto& meeting : store.meetings()) {
        if (meeting.status != "Summary ready") continue;
        ++ready;
        EXPECT_FALSE(store.summary(meeting.id).empty()) << library << ": " << meeting.id;
    }
    EXPECT_GT(ready, 0u) << library;
}

TEST(SampleLibrary, EveryMeetingListedWithASummaryOpensOnIt) {
    OrvoRuntime::ManualMainExecutor executor;

    const OrvoUI::Model::SampleMeetingStore sample(executor, {});
    expectReadySummariesShow(sample, "sample mode");

    platform::testing::TemporaryFolder folder{"orvo-sample-library"};
    auto library = std::make_shared<OrvoStore>(folder.path() / "library", [] { return kNow; });
    SampleDataImporter::importSampleData(*library, SampleDataImporter::demoData(), kNow, kUTC);
    const PersistentMeetingStore loaded(
        library, executor, false, [] { return kNow; }, {}, kUTC);
    expectReadySummariesShow(loaded, "loaded sample meetings");
    // The meetings a demo user opens after the workshop have their own.
    for (const char* id : {"standup", "uat", "plan"}) {
        EXPECT_EQ(loaded.meeting(id)->status, "Summary ready") << id;
    }
}

}  // namespace
}  // namespace OrvoStore::UI
