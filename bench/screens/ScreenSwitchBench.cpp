// The real app on a library of 10,000 meetings: its own composition root,
// SQLite store, QML and main window, driven in-process the way a user drives
// it. For each main screen, the time from its shortcut (Ctrl+1 … Ctrl+7,
// Ctrl+Shift+F, Ctrl+,) to the last frame of its settled content; and the
// time from a click on a row of the meetings list to the meeting's settled
// screen. Content is settled when no frame follows for 300 ms; a screen that
// keeps drawing for 5 s is reported as not settled. The app draws its
// animations as it ships them (the screens' fades, the meeting's), so a
// settled figure is the switch as felt. Then, with the sidebar's
// "Meetings" entry open on its 9,000 meetings in no workspace: the way back
// from Settings to Home (which makes the sidebar anew), one wheel step over
// the sidebar, and a fast wheel scroll over it (900 steps a millisecond
// apart, as input queues them) with the longest stretch the main thread
// took no input. Beside them, the same figures of an empty Qt Quick window
// in the same process (a key, a click and a wheel step that swap its
// content): the floor of input, layout and one frame.
// Goals: a switch or a scroll step within 100 ms, opening a meeting within
// 300 ms, no stall over 100 ms in the fast scroll.
//
// Run under a display, as the window tests do:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/ci/bench/screen_switch_bench
// The library is built once into $ORVO_BENCH_LIBRARY (default
// /tmp/orvo-screen-bench-10k); settings and state live in a fresh temporary
// home. ORVO_BENCH_ROUNDS sets the warm rounds (default 5); the first visit
// of each screen is reported on its own as "cold".
#include "Orvo/Process.h"
#include "OrvoStore/OrvoStore.h"
#include "SyntheticLibrary.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto quietAfterLastFrame = 300ms;
constexpr auto settleLimit = 5s;
constexpr int fastScrollSteps = 900;

fs::path benchLibraryFolder() {
    if (const char* dir = std::getenv("ORVO_BENCH_LIBRARY"); dir && *dir) return dir;
    return fs::temp_directory_path() / "orvo-screen-bench-10k";
}

int warmRounds() {
    if (const char* text = std::getenv("ORVO_BENCH_ROUNDS"); text && *text)
        return std::max(1, std::atoi(text));
    return 5;
}

// The store benchmarks' library of 10,000 meetings, built when missing.
void ensureLibrary(const fs::path& root) {
    const bool exists = fs::exists(root / "orvo.sqlite");
    OrvoStore::OrvoStore store(root);
    if (!exists) {
        std::fprintf(stderr, "building the 10,000-meeting library in %s ...\n", root.c_str());
        orvo_bench::SyntheticText text;
        orvo_bench::buildLibrary(store, {}, text);
    }
    store.checkpoint();
}

// What one action took: to the first frame that shows its screen (its
// content made and drawn, the cross-fade begun) and to the last frame
// before the window goes quiet (the content settled, the fade ended).
struct Timing {
    std::optional<double> shown;
    std::optional<double> settled;
};

// Times actions by the window's frames. The window draws on the main
// thread (the basic render loop), so a frame's check may read its items.
class FrameWatch {
  public:
    explicit FrameWatch(QQuickWindow* window) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                last_ = Clock::now();
                if (!shownAt_ && shows_ && shows_()) shownAt_ = last_;
            },
            Qt::DirectConnection);
    }

    // From `act` on; `shows` tells whether a frame shows the action's
    // screen. Nothing settled when frames never stop.
    Timing settle(const std::function<void()>& act, std::function<bool()> shows = {}) {
        const auto start = Clock::now();
        last_ = start;
        shownAt_.reset();
        shows_ = std::move(shows);
        act();
        Timing timing;
        bool quiet = false;
        while (!quiet) {
            QTest::qWait(5);
            const auto now = Clock::now();
            quiet = now - last_ >= quietAfterLastFrame;
            if (!quiet && now - start >= settleLimit) break;
        }
        const auto since = [start](Clock::time_point t) {
            return std::chrono::duration<double, std::milli>(t - start).count();
        };
        if (quiet) timing.settled = since(last_);
        if (shownAt_) timing.shown = since(*shownAt_);
        shows_ = nullptr;
        return timing;
    }

    // Waits until the window has not drawn for the quiet time.
    void calm() {
        const auto start = Clock::now();
        while (Clock::now() - last_ < quietAfterLastFrame && Clock::now() - start < settleLimit)
            QTest::qWait(5);
    }

  private:
    Clock::time_point last_ = Clock::now();
    std::optional<Clock::time_point> shownAt_;
    std::function<bool()> shows_;
};

// The visible items whose object name starts with `prefix`, in tree order.
std::vector<QQuickItem*> visibleNamed(QQuickWindow* window, const QString& prefix) {
    std::vector<QQuickItem*> found;
    std::vector<QQuickItem*> items{window->contentItem()};
    while (!items.empty()) {
        QQuickItem* item = items.back();
        items.pop_back();
        if (!item->isVisible()) continue;
        if (item->objectName().startsWith(prefix)) found.push_back(item);
        const auto children = item->childItems();
        for (auto it = children.rbegin(); it != children.rend(); ++it) items.push_back(*it);
    }
    return found;
}

bool shows(QQuickWindow* window, const QString& screen) {
    return !visibleNamed(window, QStringLiteral("screen.") + screen).empty();
}

// One action's timings over the rounds: the first apart (cold), the
// median and worst of the others (warm).
struct Series {
    std::optional<double> cold;
    std::vector<double> warm;

    void add(std::optional<double> ms, bool first) {
        if (!ms) return;
        if (first)
            cold = ms;
        else
            warm.push_back(*ms);
    }
    std::optional<double> median() const {
        if (warm.empty()) return std::nullopt;
        std::vector<double> sorted = warm;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    std::optional<double> worst() const {
        if (warm.empty()) return std::nullopt;
        return *std::max_element(warm.begin(), warm.end());
    }
};

struct Figures {
    Series shown;
    Series settled;
    int unsettled = 0;
    bool wrongScreen = false;

    void add(const Timing& timing, bool first) {
        shown.add(timing.shown, first);
        settled.add(timing.settled, first);
        if (!timing.settled) ++unsettled;
    }
};

std::string ms(std::optional<double> value) {
    return value ? fmt::format("{:7.1f}", *value) : std::string("      -");
}

void printHeader() {
    std::printf("%-24s %23s   %23s\n", "", "first frame of it", "settled");
    std::printf("%-24s %7s %7s %7s   %7s %7s %7s\n", "", "cold", "median", "worst", "cold",
                "median", "worst");
}

void printRow(const std::string& name, const Figures& f, double goal) {
    const auto median = f.settled.median();
    std::string note;
    if (f.wrongScreen) note += "  (did not show its screen)";
    if (f.unsettled > 0) note += fmt::format("  ({} not settled within 5 s)", f.unsettled);
    if (median) note += fmt::format("  goal {:.0f}: {}", goal, *median <= goal ? "met" : "missed");
    std::printf("%-24s %s %s %s   %s %s %s%s\n", name.c_str(), ms(f.shown.cold).c_str(),
                ms(f.shown.median()).c_str(), ms(f.shown.worst()).c_str(),
                ms(f.settled.cold).c_str(), ms(median).c_str(), ms(f.settled.worst()).c_str(),
                note.c_str());
}

// Fast wheel scrolls over the rounds: the longest the window took no
// input in each, and the main thread's processor time from its first step
// to its last frame.
struct FastScroll {
    Series stall;
    Series busy;
};

void printScroll(const std::string& name, const FastScroll& scroll, double goal) {
    const auto line = [](const char* what, const Series& series) {
        return fmt::format("{:<10} {} {} {}", what, ms(series.cold), ms(series.median()),
                           ms(series.worst()));
    };
    const auto worst = scroll.stall.worst();
    const std::string note =
        worst ? fmt::format("  goal {:.0f}: {}", goal, *worst <= goal ? "met" : "missed") : "";
    std::printf("%-24s %d steps a millisecond apart; cold, median, worst:\n", name.c_str(),
                fastScrollSteps);
    std::printf("%-24s %s%s\n", "", line("stall", scroll.stall).c_str(), note.c_str());
    std::printf("%-24s %s\n", "", line("busy", scroll.busy).c_str());
}

struct Screen {
    const char* name;  // the screen item's name after "screen."
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const Screen screens[] = {
    {"home", Qt::Key_1, Qt::ControlModifier},
    {"meetings", Qt::Key_2, Qt::ControlModifier},
    {"actions", Qt::Key_3, Qt::ControlModifier},
    {"ask", Qt::Key_4, Qt::ControlModifier},
    {"templates", Qt::Key_5, Qt::ControlModifier},
    {"glossary", Qt::Key_6, Qt::ControlModifier},
    {"people", Qt::Key_7, Qt::ControlModifier},
    {"search", Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier},
    {"settings", Qt::Key_Comma, Qt::ControlModifier},
};

// The empty window's key and click swap its content, as a screen
// switch and an opened meeting swap the app's.
const char* const emptyWindowQml = R"(
import QtQuick
import QtQuick.Window
Window {
    id: root
    title: "empty"
    property int page: 0
    Item { anchors.fill: parent; focus: true; Keys.onPressed: root.page += 1 }
    WheelHandler { onWheel: root.page += 1 }
    Loader { anchors.fill: parent; sourceComponent: root.page % 2 ? one : other }
    MouseArea { anchors.fill: parent; onClicked: root.page += 1 }
    Component { id: one; Rectangle { color: "#ffffff" } }
    Component { id: other; Rectangle { color: "#eeeeee" } }
}
)";

struct Yardstick {
    Figures switches;
    Figures clicks;
    Figures wheels;
    FastScroll fastScroll;
};

// One wheel step (a notch, down) at `at`, queued as input is, and stamped
// with the time: a flickable tells a wheel's speed by the stamps.
void postWheel(QQuickWindow* window, QPointF at) {
    auto* event = new QWheelEvent(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    event->setTimestamp(static_cast<quint64>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count()));
    QCoreApplication::postEvent(window, event);
}

// The main thread's processor time so far.
double threadBusyMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// `steps` wheel steps at `at`, one a millisecond, queued as the input of a
// fast wheel is: those due while the main thread was busy arrive together
// after it. The longest time between two turns of the scroll's clock is
// the longest the window took no input.
void fastScroll(QQuickWindow* window, FrameWatch& frames, QPointF at, bool first,
                FastScroll& into) {
    const int steps = fastScrollSteps;
    const double busyBefore = threadBusyMs();
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    const auto start = Clock::now();
    auto lastTurn = start;
    double longest = 0;
    int posted = 0;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        longest =
            std::max(longest, std::chrono::duration<double, std::milli>(now - lastTurn).count());
        lastTurn = now;
        const int due = std::min(
            steps, static_cast<int>(
                       std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()) +
                       1);
        for (; posted < due; ++posted) postWheel(window, at);
        if (posted >= steps) tick.stop();
    });
    tick.start();
    while (tick.isActive()) QTest::qWait(5);
    frames.calm();
    into.stall.add(longest, first);
    into.busy.add(threadBusyMs() - busyBefore, first);
}

Yardstick measureEmptyWindow(QSize size, int rounds) {
    Yardstick result;
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(emptyWindowQml, QUrl());
    std::unique_ptr<QObject> root(component.create());
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    if (!window) {
        std::fprintf(stderr, "the empty window cannot be made: %s\n",
                     qPrintable(component.errorString()));
        return result;
    }
    window->resize(size);
    FrameWatch frames(window);
    window->show();
    window->requestActivate();
    (void)QTest::qWaitForWindowActive(window, 5000);
    frames.calm();
    // Kept before each key: the app's windows may take the activation.
    const auto focusWindow = [window] {
        window->requestActivate();
        (void)QTest::qWaitForWindowActive(window, 1000);
    };
    const QPoint centre(size.width() / 2, size.height() / 2);
    for (int round = 0; round <= rounds; ++round) {
        focusWindow();
        frames.calm();
        result.switches.add(
            frames.settle([&] { QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier); },
                          [] { return true; }),
            round == 0);
        result.clicks.add(
            frames.settle([&] { QTest::mouseClick(window, Qt::LeftButton, {}, centre); },
                          [] { return true; }),
            round == 0);
        result.wheels.add(frames.settle([&] { postWheel(window, centre); }, [] { return true; }),
                          round == 0);
    }
    for (int round = 0; round <= rounds; ++round)
        fastScroll(window, frames, centre, round == 0, result.fastScroll);
    window->hide();
    return result;
}

QQuickWindow* findMainWindow() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(window);
        if (quick && quick->isVisible() && quick->title() == QStringLiteral("Orvo")) return quick;
    }
    return nullptr;
}

// The screen frames the main window's screen host stacks: the parent of
// the first screen shown.
QQuickItem* screenStack(QQuickWindow* window) {
    const auto shown = visibleNamed(window, QStringLiteral("screen."));
    return shown.empty() ? nullptr : shown.front()->parentItem();
}

// Whether the stack holds the named screen, shown and fully faded in.
bool stackShows(const QQuickItem* stack, const QString& name) {
    for (const QQuickItem* child : stack->childItems())
        if (child->isVisible() && child->objectName() == QStringLiteral("screen.") + name)
            return true;
    return false;
}

void runScenario() {
    const int rounds = warmRounds();
    QQuickWindow* window = nullptr;
    const auto start = Clock::now();
    while (!(window = findMainWindow()) || !shows(window, QStringLiteral("home"))) {
        if (Clock::now() - start > 120s) {
            std::fprintf(stderr, "the main window did not show the home screen within 120 s\n");
            QCoreApplication::exit(1);
            return;
        }
        QTest::qWait(20);
    }
    FrameWatch frames(window);
    window->requestActivate();
    (void)QTest::qWaitForWindowActive(window, 5000);
    frames.calm();
    // Settings replaces the window's whole content, the screen stack with
    // it: then the window is searched.
    QPointer<QQuickItem> stack;
    const QSize size = window->size();
    const auto showing = [&stack, window](const char* name) {
        stack = screenStack(window);
        return [&stack, window, name] {
            const QString screen = QString::fromLatin1(name);
            return stack ? stackShows(stack, screen) : shows(window, screen);
        };
    };

    std::vector<Figures> switches(std::size(screens));
    Figures opening;
    for (int round = 0; round <= rounds; ++round) {
        for (std::size_t s = 0; s < std::size(screens); ++s) {
            const Screen& screen = screens[s];
            // From another screen: home leads to each but itself, the
            // meetings to home.
            if (shows(window, QString::fromLatin1(screen.name))) {
                QTest::keyClick(window, s == 0 ? Qt::Key_2 : Qt::Key_1, Qt::ControlModifier);
                frames.calm();
            }
            switches[s].add(
                frames.settle([&] { QTest::keyClick(window, screen.key, screen.modifiers); },
                              showing(screen.name)),
                round == 0);
            if (!shows(window, QString::fromLatin1(screen.name))) switches[s].wrongScreen = true;
        }
        // A meeting of the list, a different one each round.
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        frames.calm();
        const auto rows = visibleNamed(window, QStringLiteral("meetings.row."));
        if (rows.empty()) {
            opening.wrongScreen = true;
            continue;
        }
        QQuickItem* row = rows[static_cast<std::size_t>(round) % rows.size()];
        const QPoint centre =
            row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
        opening.add(frames.settle([&] { QTest::mouseClick(window, Qt::LeftButton, {}, centre); },
                                  showing("detail")),
                    round == 0);
        if (!shows(window, QStringLiteral("detail"))) opening.wrongScreen = true;
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        frames.calm();
    }

    // The sidebar's "Meetings" entry open (as a new home has it), its
    // meetings' rows under it.
    Figures backHome;
    Figures wheelStep;
    FastScroll scroll;
    const auto sidebarRow = [window]() -> QQuickItem* {
        for (QQuickItem* item : visibleNamed(window, QStringLiteral("sidebar.meeting."))) {
            const QPointF top = item->mapToScene(QPointF(0, 0));
            if (top.y() >= 0 && top.y() + item->height() <= window->height()) return item;
        }
        return nullptr;
    };
    bool sidebarShown = sidebarRow() != nullptr;
    if (sidebarShown) {
        for (int round = 0; round <= rounds; ++round) {
            QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
            frames.calm();
            backHome.add(
                frames.settle([&] { QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier); },
                              [window] { return shows(window, QStringLiteral("home")); }),
                round == 0);
        }
        frames.calm();
        if (QQuickItem* row = sidebarRow()) {
            const QPointF at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2));
            // The pointer rests over the list, as a wheel's does: the rows
            // pass under it.
            QTest::mouseMove(window, at.toPoint());
            frames.calm();
            for (int round = 0; round <= rounds; ++round)
                wheelStep.add(frames.settle([&] { postWheel(window, at); }, [] { return true; }),
                              round == 0);
            for (int round = 0; round <= rounds; ++round)
                fastScroll(window, frames, at, round == 0, scroll);
        } else {
            sidebarShown = false;
        }
    }

    const Yardstick empty = measureEmptyWindow(size, rounds);

    std::printf(
        "\nThe real app on 10,000 meetings, window %dx%d, %d warm rounds; "
        "milliseconds from the key or click\n",
        size.width(), size.height(), rounds);
    printHeader();
    for (std::size_t s = 0; s < std::size(screens); ++s)
        printRow(fmt::format("switch to {}", screens[s].name), switches[s], 100);
    printRow("open a meeting", opening, 300);
    if (sidebarShown) {
        std::printf("sidebar, \"Meetings\" open:\n");
        printRow("  settings to home", backHome, 100);
        printRow("  wheel step", wheelStep, 100);
        printScroll("  fast scroll", scroll, 100);
    } else {
        std::printf("sidebar: no meeting row under \"Meetings\" in view, not measured\n");
    }
    std::printf("empty Qt Quick window, same run:\n");
    printRow("  key swaps content", empty.switches, 100);
    printRow("  click swaps content", empty.clicks, 300);
    printRow("  wheel swaps content", empty.wheels, 100);
    printScroll("  fast scroll", empty.fastScroll, 100);
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

void startScenario() {
    QTimer::singleShot(0, qApp, runScenario);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(startScenario)

int main(int argc, char** argv) {
    const fs::path library = benchLibraryFolder();
    ensureLibrary(library);
    const fs::path home =
        fs::temp_directory_path() / fmt::format("orvo-screen-bench-home-{}", ::getpid());
    fs::create_directories(home / "runtime");
    fs::permissions(home / "runtime", fs::perms::owner_all);
    for (const auto& [name, folder] :
         {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
          std::pair{"XDG_STATE_HOME", "state"}, std::pair{"XDG_CACHE_HOME", "cache"},
          std::pair{"XDG_RUNTIME_DIR", "runtime"}})
        ::setenv(name, (home / folder).c_str(), 1);
    ::setenv("ORVO_STORE_ROOT", library.c_str(), 1);
    ::setenv("ORVO_UITEST", "1", 1);
    // The screens' fades and the meeting's animations as the app ships them.
    ::setenv("ORVO_UITEST_MOTION", "1", 1);
    ::setenv("ORVO_ACCOUNT", "signedin", 1);
    ::setenv("ORVO_WINDOW_SIZE", "1200x780", 0);
    // As the window tests draw: the software renderer, no display scaling.
    ::setenv("QT_QUICK_BACKEND", "software", 0);
    ::setenv("QSG_RENDER_LOOP", "basic", 0);
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 0);
    ::setenv("QT_SCALE_FACTOR", "1", 0);
    if (::getuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    const int status = Orvo::runProcess(argc, argv);
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return status;
}
