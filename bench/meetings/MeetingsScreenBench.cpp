// The meetings screen over a synthetic library of 10,000 meetings in 20
// workspaces (a tenth unfiled), with tags and three speakers each, in each
// layout: the scroller model's first build; the time of one star, move
// between workspaces, new meeting, deletion and collapse, each until its
// keyed diff is applied, with the items its signals touched (a new meeting
// both as the store names it and unnamed, which reads the library again);
// the same changes over the real SQLite store at 1,000 and 10,000 meetings,
// each until the store's announcements are applied; the main thread's time
// per page of the rest of the stored library read after the first frame;
// the p95 frame of flicking the screen's list on the offscreen software
// renderer; and the heap the screen's model holds beside an empty library's.
// Goals: build 50 ms, a one-meeting change 1 ms touching at most 3 items
// (list, compact), a frame 16 ms, 40 MB. Run with QT_QPA_PLATFORM=offscreen.
#include "../ListRowsTouched.h"
#include "AppModelBenchSupport.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Lists/MeetingsListModel.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using OrvoUI::App::AppBridge;
using OrvoUI::App::MeetingsList;
using OrvoUI::Model::MeetingsLayout;
using OrvoUI::Model::ContractKit::AppModelTesting;

constexpr int libraryMeetings = 10'000;
constexpr int workspaces = 20;

void fillLibrary(AppModelTesting& testing, int meetings) {
    for (int w = 0; w < workspaces; ++w) {
        testing.store->addFolder(
            OrvoUI::Model::MeetingFolder{"f" + std::to_string(w), "Workspace " + std::to_string(w),
                                         std::nullopt, std::nullopt, static_cast<std::int64_t>(w)});
    }
    for (int p = 0; p < 12; ++p) {
        testing.store->addPerson(OrvoUI::Model::Person{
            "p" + std::to_string(p), "Person " + std::to_string(p), "P", "", 1 + p % 7});
    }
    for (int n = 0; n < meetings; ++n) {
        OrvoUI::Model::Meeting m;
        m.id = "m" + std::to_string(n);
        m.title = "Planning meeting number " + std::to_string(n);
        m.when = "Mon 3 Mar, 10:00";
        m.duration = "45 min";
        m.template_ = n % 3 ? "General" : "Stand-up";
        m.status = "Summary ready";
        m.tone = OrvoUI::Model::MeetingTone::ready;
        m.startedAt = 1'700'000'000.0 - n * 3600.0;
        if (n % 10 != 9) m.folderID = "f" + std::to_string(n % workspaces);
        m.tags = {"tag" + std::to_string(n % 7), "client" + std::to_string(n % 13)};
        m.speakerIDs = {"p" + std::to_string(n % 12), "p" + std::to_string((n + 1) % 12),
                        "p" + std::to_string((n + 5) % 12)};
        testing.store->addMeeting(std::move(m));
    }
}

MeetingsLayout layoutOf(const benchmark::State& state) {
    return static_cast<MeetingsLayout>(state.range(0));
}

void FirstBuild(benchmark::State& state) {
    AppModelTesting testing;
    fillLibrary(testing, libraryMeetings);
    navigationOf(*testing.model).showMeetingsAs(layoutOf(state));
    AppBridge bridge(testing.model);
    double teardown = 0;
    int rounds = 0;
    for (auto _ : state) {
        auto list = std::make_unique<MeetingsList>();
        list->setWidth(1300);
        list->setSizeClass(3);
        list->setBridge(&bridge);
        benchmark::DoNotOptimize(list->items()->rowCount());
        state.PauseTiming();
        state.counters["items"] = list->items()->rowCount();
        // Tearing the rows down again is not the build's: it is printed
        // beside it, as leaving the screen pays it.
        const auto start = std::chrono::steady_clock::now();
        list.reset();
        teardown +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        ++rounds;
        state.ResumeTiming();
    }
    state.counters["teardownMs"] = teardown / rounds;
}
BENCHMARK(FirstBuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

// The n-th meeting a change adds, newer than the whole library.
OrvoUI::Model::Meeting newMeeting(int n) {
    OrvoUI::Model::Meeting m;
    m.id = "new" + std::to_string(n);
    m.title = "New meeting";
    m.startedAt = 1'800'000'000.0 + n;
    m.folderID = "f1";
    return m;
}

// One change of the library, from the call to the applied diff.
void OneChange(benchmark::State& state, const char* what) {
    AppModelTesting testing;
    fillLibrary(testing, libraryMeetings);
    navigationOf(*testing.model).showMeetingsAs(layoutOf(state));
    AppBridge bridge(testing.model);
    MeetingsList list;
    list.setWidth(1300);
    list.setSizeClass(3);
    list.setBridge(&bridge);
    // What building the list left queued is not the first change's.
    testing.executor.runQueued();
    ListRowsTouched touched(*list.items());
    const std::string kind = what;
    long items = 0;
    long changes = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        touched.rows = 0;
        const std::string id = "m" + std::to_string(500 + (n % 200) * 10);
        state.ResumeTiming();
        if (kind == "star") {
            testing.store->setStarred(id, n % 2 == 0);
        } else if (kind == "move") {
            testing.store->moveMeeting(id, "f" + std::to_string((n + 3) % workspaces));
        } else if (kind == "insert") {
            testing.store->addMeeting(newMeeting(n));
            emit testing.store->changed(OrvoUI::Model::MeetingStore::Topic::meetings);
        } else if (kind == "insertNamed") {
            // As a finished recording adds one: the store names it.
            testing.store->recordMeeting(newMeeting(n));
        } else if (kind == "delete") {
            libraryOf(*testing.model).swipeDeleteMeeting(id);
        } else {
            list.toggle(QString::fromStdString("f" + std::to_string(n % workspaces)));
        }
        testing.executor.runQueued();
        state.PauseTiming();
        // The change's own items: the undo that puts a deleted meeting back
        // for the next round is not part of it.
        items += touched.rows;
        if (kind == "delete") toastsOf(*testing.model).dismissToast(true);
        testing.executor.runQueued();
        ++changes;
        ++n;
        state.ResumeTiming();
    }
    state.counters["itemsTouched"] = static_cast<double>(items) / static_cast<double>(changes);
}
BENCHMARK_CAPTURE(OneChange, star, "star")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(OneChange, move, "move")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(OneChange, insert, "insert")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(OneChange, insertNamed, "insertNamed")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(OneChange, delete, "delete")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);
BENCHMARK_CAPTURE(OneChange, collapse, "collapse")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// The library above in the real store: written in one transaction into a
// SQLite library in a temporary folder, removed again when it goes.
class StoredLibrary {
  public:
    explicit StoredLibrary(int meetings)
        : root_(std::filesystem::temp_directory_path() /
                ("orvo-meetings-bench-" + std::to_string(meetings))) {
        std::filesystem::remove_all(root_);
        store = std::make_shared<OrvoStore::OrvoStore>(root_);
        store->write([&](OrvoStore::Connection& c) {
            for (int w = 0; w < workspaces; ++w)
                c.run(
                    "INSERT INTO folders (id, name, position, created_at, updated_at) VALUES (?, "
                    "?, ?, 1, 1)",
                    {"f" + std::to_string(w), "Workspace " + std::to_string(w),
                     static_cast<std::int64_t>(w)});
            for (int p = 0; p < 12; ++p)
                c.run(
                    "INSERT INTO people (id, name, initials, slot, created_at, updated_at) VALUES "
                    "(?, ?, 'P', ?, 1, 1)",
                    {"p" + std::to_string(p), "Person " + std::to_string(p),
                     static_cast<std::int64_t>(1 + p % 7)});
            for (int n = 0; n < meetings; ++n) {
                const std::string id = "m" + std::to_string(n);
                c.run(
                    "INSERT INTO meetings (id, title, started_at, duration_seconds, template, "
                    "lifecycle, ai_state, tags, folder_id, created_at, updated_at) VALUES (?, ?, "
                    "?, 2700, ?, 'finished', 'ready', ?, ?, 1, 1)",
                    {id, "Planning meeting number " + std::to_string(n),
                     1'700'000'000.0 - n * 3600.0, n % 3 ? "General" : "Stand-up",
                     "[\"tag" + std::to_string(n % 7) + "\",\"client" + std::to_string(n % 13) +
                         "\"]",
                     n % 10 != 9 ? OrvoStore::SQLValue("f" + std::to_string(n % workspaces))
                                 : OrvoStore::SQLValue()});
                const int speakers[] = {n % 12, (n + 1) % 12, (n + 5) % 12};
                for (std::int64_t at = 0; at < 3; ++at)
                    c.run("INSERT INTO meeting_participants VALUES (?, ?, ?)",
                          {id, "p" + std::to_string(speakers[at]), at});
            }
        });
    }
    ~StoredLibrary() {
        store.reset();
        std::filesystem::remove_all(root_);
    }
    StoredLibrary(const StoredLibrary&) = delete;
    StoredLibrary& operator=(const StoredLibrary&) = delete;

    std::shared_ptr<OrvoStore::OrvoStore> store;

  private:
    std::filesystem::path root_;
};

// Until every change the store announced has been applied on the main
// thread, and what applying them queued has run.
void applyAnnounced(const OrvoStore::UI::PersistentMeetingStore& facade) {
    auto& executor = orvo_bench::mainExecutor();
    while (facade.hasUnappliedChanges())
        if (executor.runQueued() == 0) std::this_thread::yield();
    executor.runQueued();
}

// The meetings screen's list over a model, laid out at the width of a wide
// window, with the store's first announcements applied.
struct WideList {
    WideList(const std::shared_ptr<OrvoUI::Model::AppModel>& model,
             const OrvoStore::UI::PersistentMeetingStore& facade)
        : bridge(model) {
        list.setWidth(1300);
        list.setSizeClass(3);
        list.setBridge(&bridge);
        applyAnnounced(facade);
    }
    AppBridge bridge;
    MeetingsList list;
};

// One change through the real store, from the call until the store's own
// announcements have come back and been applied: the star, move and
// deletion as the screen's actions make them, a new meeting as another
// writer of the library adds it.
void OneStoredChange(benchmark::State& state, const char* what) {
    const int meetings = static_cast<int>(state.range(1));
    StoredLibrary library(meetings);
    auto facade = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(
        library.store, orvo_bench::mainExecutor(), true, [] { return 1'700'000'000.0; });
    auto model = orvo_bench::benchAppModel(OrvoUI::Model::Screen{}, facade);
    navigationOf(*model).showMeetingsAs(layoutOf(state));
    {
        WideList screen(model, *facade);
        ListRowsTouched touched(*screen.list.items());
        const std::string kind = what;
        long items = 0;
        long changes = 0;
        int n = 0;
        for (auto _ : state) {
            state.PauseTiming();
            touched.rows = 0;
            // Every round a meeting of its own, so a deletion never runs out.
            const std::string id = "m" + std::to_string(meetings / 2 + (n % 200) * 10);
            state.ResumeTiming();
            if (kind == "star") {
                facade->setStarred(id, n % 2 == 0);
            } else if (kind == "move") {
                facade->moveMeeting(id, "f" + std::to_string((n + 3) % workspaces));
            } else if (kind == "insert") {
                OrvoStore::MeetingRecord record;
                record.id = "new" + std::to_string(n);
                record.title = "New meeting";
                record.startedAt = 1'800'000'000.0 + n;
                record.folderID = "f1";
                record.lifecycle = OrvoStore::MeetingLifecycle::finished;
                library.store->createMeeting(record);
            } else {
                facade->deleteMeeting(id);
            }
            applyAnnounced(*facade);
            state.PauseTiming();
            items += touched.rows;
            ++changes;
            ++n;
            state.ResumeTiming();
        }
        state.counters["itemsTouched"] = static_cast<double>(items) / static_cast<double>(changes);
    }
    model.reset();
    facade.reset();
    orvo_bench::mainExecutor().runQueued();
}
void storedLibraries(benchmark::internal::Benchmark* b) {
    b->ArgsProduct({{0, 1, 2}, {1'000, libraryMeetings}})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(40);
}
BENCHMARK_CAPTURE(OneStoredChange, star, "star")->Apply(storedLibraries);
BENCHMARK_CAPTURE(OneStoredChange, move, "move")->Apply(storedLibraries);
BENCHMARK_CAPTURE(OneStoredChange, insert, "insert")->Apply(storedLibraries);
BENCHMARK_CAPTURE(OneStoredChange, delete, "delete")->Apply(storedLibraries);

// The rest of the stored 10,000-meeting library as the app reads it after
// its first frame: the whole list read on a worker, then put in a page a
// turn while the screen's list and the application model follow. The time
// is the main thread's per page; the items its signals touched per page
// beside the meetings a page adds.
void RestPages(benchmark::State& state) {
    StoredLibrary library(libraryMeetings);
    auto& executor = orvo_bench::mainExecutor();
    double pages = 0;
    double added = 0;
    double items = 0;
    for (auto _ : state) {
        std::function<void()> later;
        auto facade = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(
            library.store, executor, true, [] { return 1'700'000'000.0; },
            OrvoStore::UI::PersistentMeetingStore::PersonFallback{},
            OrvoUI::Model::Calendar::current(),
            OrvoStore::UI::MeetingPaging{
                .later = [&](std::function<void()> work) { later = std::move(work); }});
        auto model = orvo_bench::benchAppModel(OrvoUI::Model::Screen{}, facade);
        navigationOf(*model).showMeetingsAs(layoutOf(state));
        {
            WideList screen(model, *facade);
            const auto first = facade->meetings().size();
            ListRowsTouched touched(*screen.list.items());
            int turns = 0;
            QObject::connect(facade.get(), &OrvoUI::Model::MeetingStore::changed,
                             [&turns](OrvoUI::Model::MeetingStore::Topic topic) {
                                 if (topic == OrvoUI::Model::MeetingStore::Topic::meetings) ++turns;
                             });
            later();
            executor.releaseBackground();
            const auto start = std::chrono::steady_clock::now();
            executor.runQueued();
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(seconds / std::max(turns, 1));
            pages += turns;
            added += static_cast<double>(facade->meetings().size() - first);
            items += static_cast<double>(touched.rows);
        }
        model.reset();
        facade.reset();
        executor.runQueued();
    }
    state.counters["pages"] = pages / static_cast<double>(state.iterations());
    state.counters["meetingsPerPage"] = added / std::max(pages, 1.0);
    state.counters["itemsPerPage"] = items / std::max(pages, 1.0);
}
BENCHMARK(RestPages)
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The screen in an offscreen window, its list moved a step per frame.
void FlickFrames(benchmark::State& state) {
    AppModelTesting testing;
    fillLibrary(testing, libraryMeetings);
    navigationOf(*testing.model).showMeetingsAs(layoutOf(state));
    AppBridge bridge(testing.model);
    OrvoUI::Testing::QmlHarness harness;
    AppBridge::install(harness.engine(), bridge);
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.Screens
        MeetingsScreen { width: 1300; height: 800 })");
    if (!root) {
        state.SkipWithError("no screen");
        return;
    }
    OrvoUI::DesignSystem::WindowLayout::write(
        *harness.window(), OrvoUI::Model::LayoutContext(OrvoUI::Model::LayoutSize{1300, 800}));
    testing.executor.runQueued();
    harness.settle();
    harness.grab();
    auto* scroller = root->property("scroller").value<QQuickItem*>();
    auto* view = scroller ? scroller->property("view").value<QQuickItem*>() : nullptr;
    if (!view) {
        state.SkipWithError("no list");
        return;
    }
    std::vector<double> frames;
    // Of each frame: moving the list (the delegates it makes and lets go),
    // then polishing, syncing and drawing.
    std::vector<double> moves;
    std::vector<double> draws;
    double y = 0;
    for (auto _ : state) {
        for (int frame = 0; frame < 120; ++frame) {
            y += 90;
            const auto start = std::chrono::steady_clock::now();
            view->setProperty("contentY", y);
            moves.push_back(msSince(start));
            const auto drawing = std::chrono::steady_clock::now();
            harness.grab();
            draws.push_back(msSince(drawing));
            frames.push_back(msSince(start));
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["p95FrameMs"] = frames[frames.size() * 95 / 100];
    state.counters["medianFrameMs"] = frames[frames.size() / 2];
    state.counters["medianMoveMs"] = medianOf(moves);
    state.counters["medianDrawMs"] = medianOf(draws);
}
BENCHMARK(FlickFrames)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1);

// The screen's first build as the user waits for it, in its steps: the
// component made (the scroller model built inside it), the events that
// follow (layouts, the list's first delegates) and the first frame grabbed.
// The window is up before, so its own start is not counted.
void ScreenFirstBuild(benchmark::State& state) {
    AppModelTesting testing;
    fillLibrary(testing, libraryMeetings);
    navigationOf(*testing.model).showMeetingsAs(layoutOf(state));
    AppBridge bridge(testing.model);
    std::vector<double> create;
    std::vector<double> settle;
    std::vector<double> frame;
    std::vector<double> total;
    for (auto _ : state) {
        OrvoUI::Testing::QmlHarness harness;
        AppBridge::install(harness.engine(), bridge);
        auto* host = qobject_cast<QQuickItem*>(harness.loadInline(R"(
            import QtQuick
            Item { width: 1300; height: 800 })"));
        if (!host) {
            state.SkipWithError("no window");
            return;
        }
        OrvoUI::DesignSystem::WindowLayout::write(
            *harness.window(), OrvoUI::Model::LayoutContext(OrvoUI::Model::LayoutSize{1300, 800}));
        QQmlComponent component(&harness.engine());
        component.setData(R"(
            import QtQuick
            import Orvo.Screens
            MeetingsScreen { anchors.fill: parent })",
                          QUrl(QStringLiteral("file:///orvo-bench/Screen.qml")));
        harness.grab();
        const auto start = std::chrono::steady_clock::now();
        QObject* made = component.beginCreate(harness.engine().rootContext());
        auto* screen = qobject_cast<QQuickItem*>(made);
        if (!screen) {
            state.SkipWithError("no screen");
            return;
        }
        screen->setParentItem(host);
        component.completeCreate();
        testing.executor.runQueued();
        create.push_back(msSince(start));
        const auto settling = std::chrono::steady_clock::now();
        harness.settle();
        settle.push_back(msSince(settling));
        const auto drawn = std::chrono::steady_clock::now();
        harness.window()->grabWindow();
        frame.push_back(msSince(drawn));
        total.push_back(msSince(start));
        state.PauseTiming();
        delete screen;
        harness.settle();
        state.ResumeTiming();
    }
    state.counters["createMs"] = medianOf(create);
    state.counters["settleMs"] = medianOf(settle);
    state.counters["firstFrameMs"] = medianOf(frame);
    state.counters["totalMs"] = medianOf(total);
}
BENCHMARK(ScreenFirstBuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(5);

// The heap the scroller model holds over the library, beside an empty one.
void HeapBesideEmpty(benchmark::State& state) {
    for (auto _ : state) {
        double held[2] = {0, 0};
        for (const int meetings : {0, libraryMeetings}) {
            AppModelTesting testing;
            fillLibrary(testing, meetings);
            navigationOf(*testing.model).showMeetingsAs(layoutOf(state));
            AppBridge bridge(testing.model);
            const std::size_t before = mallinfo2().uordblks;
            auto list = std::make_unique<MeetingsList>();
            list->setWidth(1300);
            list->setSizeClass(3);
            list->setBridge(&bridge);
            held[meetings ? 1 : 0] = static_cast<double>(mallinfo2().uordblks - before);
        }
        state.counters["extraMB"] = (held[1] - held[0]) / (1024.0 * 1024.0);
    }
}
BENCHMARK(HeapBesideEmpty)->DenseRange(0, 2)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
