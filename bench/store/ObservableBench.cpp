// The observable meeting store over the synthetic 10,000-meeting library
// (or as many as ORVO_BENCH_MEETINGS says):
// construction (the first snapshot as the app reads it before its first
// frame, and read whole), a full reload, and one change of a
// meeting (a star, a rename, a move, a new meeting another writer adds, a
// deletion) until the store's own announcements have come back and been
// applied, with the meetings the store's emissions named per change (one
// that names none counts the whole list), beside the same eight list reads
// through the store alone. Then one action item's status and one person's
// name changed by another writer, as the store names them, beside the same
// changes announced without names (which read those lists whole). Median
// and 95th percentile of single runs.

#include "ObservableBenchSupport.h"

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include <fmt/format.h>

#include <QObject>

#include <functional>
#include <string>
#include <thread>

namespace {

using orvo_bench::timed;

std::shared_ptr<OrvoStore::OrvoStore> library() {
    return orvo_bench::observableLibrary("orvo-store-bench-observable");
}

OrvoRuntime::ManualMainExecutor& executor() {
    return orvo_bench::mainExecutor();
}

OrvoStore::UI::PersistentMeetingStore& observable() {
    static OrvoStore::UI::PersistentMeetingStore store(library(), executor(), true);
    return store;
}

// As the app makes it before its first frame: the first pages, the rest
// handed to work that never runs here.
void Construction(benchmark::State& state) {
    auto store = library();
    timed(state, [&] {
        OrvoStore::UI::PersistentMeetingStore made(
            store, executor(), false, OrvoStore::OrvoStore::systemNow, {},
            OrvoUI::Model::Calendar::current(),
            OrvoStore::UI::MeetingPaging{.later = [](std::function<void()>) {}});
        benchmark::DoNotOptimize(made.meetings().size());
    });
}

// The same reading every meeting at once.
void WholeConstruction(benchmark::State& state) {
    auto store = library();
    timed(state, [&] {
        OrvoStore::UI::PersistentMeetingStore made(store, executor(), false);
        benchmark::DoNotOptimize(made.meetings().size());
    });
}

void FullReload(benchmark::State& state) {
    auto& store = observable();
    timed(state, [&] { store.reload(); });
}

// Until every announcement of the write has been applied on the main
// executor.
void applyAnnounced(const OrvoStore::UI::PersistentMeetingStore& store) {
    while (store.hasUnappliedChanges())
        if (executor().runQueued() == 0) std::this_thread::yield();
    executor().runQueued();
}

// The meetings named by the store's emissions while it lives.
class MeetingsNamed {
  public:
    explicit MeetingsNamed(OrvoStore::UI::PersistentMeetingStore& store)
        : connection_(QObject::connect(
              &store, &OrvoUI::Model::MeetingStore::changed,
              [this, &store](OrvoUI::Model::MeetingStore::Topic topic) {
                  if (topic != OrvoUI::Model::MeetingStore::Topic::meetings) return;
                  const auto named = store.changedMeetings();
                  rows += static_cast<double>(named ? named->size() : store.meetings().size());
              })) {}
    ~MeetingsNamed() { QObject::disconnect(connection_); }
    MeetingsNamed(const MeetingsNamed&) = delete;
    MeetingsNamed& operator=(const MeetingsNamed&) = delete;
    double rows = 0;

  private:
    QMetaObject::Connection connection_;
};

// One change of the n-th round, with a meeting of its own from the middle of
// the library (whatever its size), timed until it is applied.
template <class Change>
void roundTrip(benchmark::State& state, Change&& change) {
    auto& store = observable();
    applyAnnounced(store);
    MeetingsNamed named(store);
    // Counted across the repetitions, each of which calls this again.
    static int round = 0;
    int runs = 0;
    timed(state, [&] {
        change(store, fmt::format("m{:05d}", orvo_bench::libraryMeetings() / 2 + round * 7), round);
        applyAnnounced(store);
        ++round;
        ++runs;
    });
    state.counters["meetingsNamed"] = named.rows / runs;
}

void StarRoundTrip(benchmark::State& state) {
    roundTrip(state,
              [](auto& store, const std::string& id, int n) { store.setStarred(id, n % 2 == 0); });
}

void RenameRoundTrip(benchmark::State& state) {
    roundTrip(state, [](auto& store, const std::string& id, int n) {
        store.setTitle(id, "Renamed " + std::to_string(n));
    });
}

void MoveRoundTrip(benchmark::State& state) {
    roundTrip(state, [](auto& store, const std::string& id, int n) {
        store.moveMeeting(id, n % 2 ? std::optional<std::string>("f1") : std::nullopt);
    });
}

void NewMeetingRoundTrip(benchmark::State& state) {
    roundTrip(state, [](auto& store, const std::string&, int n) {
        OrvoStore::MeetingRecord record;
        record.id = fmt::format("new{}", n);
        record.title = "New meeting";
        record.startedAt = 1.6e9 + n * 3600.0 + 1800.0;
        record.lifecycle = OrvoStore::MeetingLifecycle::finished;
        store.store().createMeeting(record);
    });
}

void DeleteRoundTrip(benchmark::State& state) {
    roundTrip(state, [](auto& store, const std::string& id, int) { store.deleteMeeting(id); });
}

// An action item of the round's meeting done or not; `named` as the store
// announces it, else followed by the same change without names.
void actionItemRoundTrip(benchmark::State& state, bool named) {
    roundTrip(state, [named](auto& store, const std::string& id, int n) {
        store.store().setStatus(
            id + "-a1", n % 2 ? OrvoStore::ActionStatus::done : OrvoStore::ActionStatus::todo);
        if (!named) store.store().notify({OrvoStore::StoreChange::actionItems()});
    });
}

void ActionItemRoundTrip(benchmark::State& state) {
    actionItemRoundTrip(state, true);
}

void UnnamedActionItemRoundTrip(benchmark::State& state) {
    actionItemRoundTrip(state, false);
}

// A person renamed by another writer, the same way.
void personRoundTrip(benchmark::State& state, bool named) {
    roundTrip(state, [named](auto& store, const std::string&, int n) {
        store.store().upsertPerson({fmt::format("p{}", n % 50),
                                    fmt::format("Person {} {}", n % 50, n), "P", "", 1,
                                    OrvoStore::VoiceProfile::none});
        if (!named) store.store().notify({OrvoStore::StoreChange::people()});
    });
}

void PersonRoundTrip(benchmark::State& state) {
    personRoundTrip(state, true);
}

void UnnamedPersonRoundTrip(benchmark::State& state) {
    personRoundTrip(state, false);
}

void EightReadsThroughTheStore(benchmark::State& state) {
    auto store = library();
    timed(state, [&] { benchmark::DoNotOptimize(OrvoStore::UI::Snapshot::read(*store)); });
}

void singleRuns(benchmark::internal::Benchmark* b) {
    orvo_bench::singleRuns(b, 21, benchmark::kMillisecond);
}

BENCHMARK(Construction)->Apply(singleRuns);
BENCHMARK(WholeConstruction)->Apply(singleRuns);
BENCHMARK(FullReload)->Apply(singleRuns);
BENCHMARK(StarRoundTrip)->Apply(singleRuns);
BENCHMARK(RenameRoundTrip)->Apply(singleRuns);
BENCHMARK(MoveRoundTrip)->Apply(singleRuns);
BENCHMARK(NewMeetingRoundTrip)->Apply(singleRuns);
BENCHMARK(DeleteRoundTrip)->Apply(singleRuns);
BENCHMARK(ActionItemRoundTrip)->Apply(singleRuns);
BENCHMARK(UnnamedActionItemRoundTrip)->Apply(singleRuns);
BENCHMARK(PersonRoundTrip)->Apply(singleRuns);
BENCHMARK(UnnamedPersonRoundTrip)->Apply(singleRuns);
BENCHMARK(EightReadsThroughTheStore)->Apply(singleRuns);

}  // namespace

BENCHMARK_MAIN();
