// The observable store passes the contract kit's suites on a temporary
// library.

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoUI/Model/ContractKit/LiveMeetingRecorderContract.h"
#include "testing/TemporaryFolder.h"

namespace OrvoStore::UI {
namespace {

// Everything the recorder needs, destroyed together with it.
struct Library {
    platform::testing::TemporaryFolder folder{"orvo-contract"};
    std::shared_ptr<OrvoStore> store = std::make_shared<OrvoStore>(folder.path() / "library");
    OrvoRuntime::ManualMainExecutor executor;
    PersistentMeetingStore recorder{store, executor, true};
};

struct RecorderFactory {
    static OrvoUI::Model::ContractKit::LiveMeetingRecorderSubject make() {
        auto library = std::make_shared<Library>();
        std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder(library, &library->recorder);
        return {recorder,
                [library] { return static_cast<std::size_t>(library->store->meetingCount()); },
                library};
    }
};

}  // namespace
}  // namespace OrvoStore::UI

namespace OrvoUI::Model::ContractKit {
INSTANTIATE_TYPED_TEST_SUITE_P(Persistent, LiveMeetingRecorderContract,
                               ::testing::Types<OrvoStore::UI::RecorderFactory>);
}  // namespace OrvoUI::Model::ContractKit
