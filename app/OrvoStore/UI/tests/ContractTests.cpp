// The observable store passes the contract kit's suites on a temporary
// library.

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/ContractKit/LiveMeetingRecorderContract.h"
#include "OrvoUI/Model/ContractKit/MeetingStoreContract.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

namespace OrvoStore::UI {
namespace {

// Everything the recorder needs, destroyed together with it.
struct RecorderLibrary {
    platform::testing::TemporaryFolder folder{"orvo-contract"};
    std::shared_ptr<OrvoStore> store = std::make_shared<OrvoStore>(folder.path() / "library");
    OrvoRuntime::ManualMainExecutor executor;
    PersistentMeetingStore recorder{store, executor, true};
};

// A finished meeting with one line and an open action item, on a library
// whose store follows the changes other writers announce.
struct SharedLibrary {
    platform::testing::TemporaryFolder folder{"orvo-contract"};
    std::shared_ptr<OrvoStore> store = std::make_shared<OrvoStore>(folder.path() / "library");
    OrvoRuntime::ManualMainExecutor executor;
    std::optional<PersistentMeetingStore> facade;
};

struct StoreFactory {
    static OrvoUI::Model::ContractKit::MeetingStoreSubject make() {
        auto library = std::make_shared<SharedLibrary>();
        auto& store = *library->store;
        MeetingRecord meeting;
        meeting.id = "m1";
        meeting.title = "Planning";
        meeting.lifecycle = MeetingLifecycle::finished;
        store.createMeeting(meeting);
        store.appendLines(
            "m1", {NewLine::make("L1", 0, 1000, "s1", std::nullopt, LineLanguage::en, "Hi")});
        ActionItemRecord item;
        item.id = "A1";
        item.meetingID = "m1";
        item.task = "Send the notes";
        store.upsertActionItem(item);
        // Made after the setup, so no announcement of it arrives later.
        library->facade.emplace(library->store, library->executor, true);
        std::shared_ptr<OrvoUI::Model::MeetingStore> facade(library, &*library->facade);
        // The writer then refuses every change.
        auto failWrites = [library] {
            library->store->write([](Connection& c) { c.run("PRAGMA query_only = 1"); });
        };
        auto retitle = [library](const std::string& title) {
            library->store->setTitle("m1", title);
            ASSERT_TRUE(platform::testing::eventually([&] {
                library->executor.runQueued();
                const auto shown = library->facade->meeting("m1");
                return shown && shown->title == title;
            }));
        };
        // Every change the store announced is taken from the stream on the
        // main thread, so an empty stream and an empty queue mean all of it
        // was applied.
        auto settle = [library] {
            ASSERT_TRUE(platform::testing::eventually([&] {
                library->executor.runQueued();
                return !library->facade->hasUnappliedChanges() &&
                       library->executor.queuedCount() == 0;
            }));
        };
        return {facade, "m1", "L1", "A1", failWrites, library, retitle, settle};
    }
};

struct RecorderFactory {
    static OrvoUI::Model::ContractKit::LiveMeetingRecorderSubject make() {
        auto library = std::make_shared<RecorderLibrary>();
        std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder(library, &library->recorder);
        return {recorder,
                [library] { return static_cast<std::size_t>(library->store->meetingCount()); },
                library};
    }
};

}  // namespace
}  // namespace OrvoStore::UI

namespace OrvoUI::Model::ContractKit {
INSTANTIATE_TYPED_TEST_SUITE_P(Persistent, MeetingStoreContract,
                               ::testing::Types<OrvoStore::UI::StoreFactory>);
INSTANTIATE_TYPED_TEST_SUITE_P(Persistent, LiveMeetingRecorderContract,
                               ::testing::Types<OrvoStore::UI::RecorderFactory>);
}  // namespace OrvoUI::Model::ContractKit
