// The sidebar's list in its manual order over the synthetic 10,000-meeting
// library, seen through the observable store (the meetings it lists, all
// unfiled): sidebarMeetings with a stored order that names every one of
// them, newest last, beside the workspace filter alone over the same list. Median and 95th
// percentile of single runs, in microseconds per call.

#include "AppModelBenchSupport.h"

#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Screen.h"

#include <algorithm>
#include <vector>

namespace {

using orvo_bench::timed;
using namespace OrvoUI::Model;

std::shared_ptr<OrvoStore::UI::PersistentMeetingStore> observable() {
    static auto store = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(
        orvo_bench::observableLibrary("orvo-store-bench-sidebar"), orvo_bench::mainExecutor(),
        false);
    return store;
}

AppModel& model() {
    static std::shared_ptr<AppModel> made = [] {
        auto m = orvo_bench::benchAppModel(Screen{}, observable());
        // Every meeting placed by hand, in the reverse of the library's order.
        std::vector<std::string> ids;
        for (const auto& meeting : workspacesOf(*m).sidebarMeetings(FolderScope::unfiled()))
            ids.push_back(meeting.id);
        std::reverse(ids.begin(), ids.end());
        SidebarOutlineState outline;
        outline.meetingOrder[outlineKey(FolderScope::unfiled())] = std::move(ids);
        Staging::set(workspacesOf(*m).sidebarOutline, std::move(outline));
        return m;
    }();
    return *made;
}

void SidebarMeetingsInStoredOrder(benchmark::State& state) {
    auto& m = model();
    timed(state, [&] {
        benchmark::DoNotOptimize(workspacesOf(m).sidebarMeetings(FolderScope::unfiled()));
    });
    state.counters["meetings"] =
        static_cast<double>(workspacesOf(m).sidebarMeetings(FolderScope::unfiled()).size());
}

void InFolderAlone(benchmark::State& state) {
    auto store = observable();
    const std::vector<Meeting> meetings = store->meetings();
    const std::vector<MeetingFolder> folders = store->folders();
    timed(state,
          [&] { benchmark::DoNotOptimize(inFolder(meetings, FolderScope::unfiled(), folders)); });
}

void singleRuns(benchmark::internal::Benchmark* b) {
    orvo_bench::singleRuns(b, 101, benchmark::kMicrosecond);
}

BENCHMARK(SidebarMeetingsInStoredOrder)->Apply(singleRuns);
BENCHMARK(InFolderAlone)->Apply(singleRuns);

}  // namespace

BENCHMARK_MAIN();
