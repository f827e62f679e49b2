#include "Orvo/MainWindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Orvo {
namespace {

using OrvoUI::Model::LayoutSize;

// How much of a window's top a screen must show for the window to be
// grabbed and moved back by its title bar.
constexpr double grabWidth = 96;
constexpr double grabHeight = 32;
// The room left around a window that the app places or fits to a screen.
constexpr double firstLaunchMargin = 24;
// A drag or a resize writes once it has rested this long.
constexpr int restMilliseconds = 600;
// The margins of the title bar and borders Qt's own Wayland decoration
// draws around a window's content.
constexpr FrameMargins qtDecoration{3, 30, 3, 3};

// The whole number after the blanks at the front of `text`, taken off it.
std::optional<long> nextWholeNumber(std::string_view& text) {
    const auto start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{}) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    return value;
}

double overlap(double start, double length, double areaStart, double areaLength) {
    return std::min(start + length, areaStart + areaLength) - std::max(start, areaStart);
}

bool grabbable(const WindowFrame& frame, const WindowFrame& area) {
    return overlap(frame.x, frame.width, area.x, area.width) >= grabWidth &&
           overlap(frame.y, std::min(frame.height, grabHeight), area.y, area.height) >=
               std::min(frame.height, grabHeight);
}

bool inside(const WindowFrame& frame, const WindowFrame& area) {
    return frame.x >= area.x && frame.y >= area.y && frame.x + frame.width <= area.x + area.width &&
           frame.y + frame.height <= area.y + area.height;
}

// `area` less the room kept around a window the app places itself: the
// numbers kept are the window's content, and the window manager's title bar
// and borders lie outside them.
WindowFrame room(const WindowFrame& area) {
    const double width = std::max(1.0, area.width - 2 * firstLaunchMargin);
    const double height = std::max(1.0, area.height - 2 * firstLaunchMargin);
    return {area.x + (area.width - width) / 2, area.y + (area.height - height) / 2, width, height};
}

// The window system never makes the window smaller than its minimum, so a
// frame is fitted at the size it will have: a smaller one, saved on a screen
// of another density, would grow past the bottom of the screen after it.
WindowFrame atLeast(WindowFrame frame, const LayoutSize& minimum) {
    frame.width = std::max(frame.width, minimum.width);
    frame.height = std::max(frame.height, minimum.height);
    return frame;
}

// `size` cut to fit `room`, never below the minimum.
WindowFrame cutToRoom(WindowFrame size, const WindowFrame& room, const LayoutSize& minimum) {
    size.width = std::min(size.width, room.width);
    size.height = std::min(size.height, room.height);
    return atLeast(size, minimum);
}

// `frame` as it is where `area` shows it whole; otherwise cut to fit the
// area's room, never below the minimum, and moved just enough to lie inside
// it (at its top left when it cannot), so that its title bar is not left
// above the screen.
WindowFrame fitted(WindowFrame frame, const WindowFrame& area, const LayoutSize& minimum) {
    frame = atLeast(frame, minimum);
    if (inside(frame, area)) return frame;
    const WindowFrame inner = room(area);
    frame = cutToRoom(frame, inner, minimum);
    frame.x = std::max(inner.x, std::min(frame.x, inner.x + inner.width - frame.width));
    frame.y = std::max(inner.y, std::min(frame.y, inner.y + inner.height - frame.height));
    return frame;
}

WindowFrame centred(const WindowFrame& size, const WindowFrame& area, const LayoutSize& minimum) {
    const WindowFrame inner = room(area);
    const WindowFrame cut = cutToRoom(size, inner, minimum);
    return {std::round(std::max(inner.x, area.x + (area.width - cut.width) / 2)),
            std::round(std::max(inner.y, area.y + (area.height - cut.height) / 2)), cut.width,
            cut.height};
}

WindowFrame withDecoration(const WindowFrame& content, const FrameMargins& decoration) {
    return {content.x - decoration.left, content.y - decoration.top,
            content.width + decoration.left + decoration.right,
            content.height + decoration.top + decoration.bottom};
}

WindowFrame withoutDecoration(const WindowFrame& frame, const FrameMargins& decoration) {
    return {frame.x + decoration.left, frame.y + decoration.top,
            frame.width - decoration.left - decoration.right,
            frame.height - decoration.top - decoration.bottom};
}

LayoutSize minimumSize(const QWindow& window) {
    return {double(window.minimumWidth()), double(window.minimumHeight())};
}

}  // namespace

std::optional<SavedMainWindow> SavedMainWindow::load(const OrvoUI::Model::Settings& settings) {
    const auto text = settings.string(defaultsKey);
    return text ? decoded(*text) : std::nullopt;
}

void SavedMainWindow::save(OrvoUI::Model::Settings& settings) const {
    settings.setString(defaultsKey, encoded());
}

std::string SavedMainWindow::encoded() const {
    std::string text;
    for (const double value : {frame.x, frame.y, frame.width, frame.height}) {
        if (!text.empty()) text += ' ';
        text += std::to_string(std::lround(value));
    }
    if (maximized) text += " maximized";
    return text;
}

std::optional<SavedMainWindow> SavedMainWindow::decoded(std::string_view text) {
    long numbers[4] = {};
    for (long& number : numbers) {
        const auto read = nextWholeNumber(text);
        if (!read) return std::nullopt;
        number = *read;
    }
    if (numbers[2] <= 0 || numbers[3] <= 0) return std::nullopt;
    SavedMainWindow saved;
    saved.frame = {double(numbers[0]), double(numbers[1]), double(numbers[2]), double(numbers[3])};
    if (text == " maximized")
        saved.maximized = true;
    else if (!text.empty())
        return std::nullopt;
    return saved;
}

std::vector<WindowFrame> visibleScreenAreas() {
    std::vector<WindowFrame> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) areas.push_back(windowFrame(primary->availableGeometry()));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) areas.push_back(windowFrame(screen->availableGeometry()));
    }
    return areas;
}

FrameMargins windowDecoration(const QWindow* window, bool placeable) {
    if (placeable) return {};
    const QMargins told = window ? window->frameMargins() : QMargins();
    if (told.isNull()) return qtDecoration;
    return {double(told.left()), double(told.top()), double(told.right()), double(told.bottom())};
}

WindowFrame openingMainWindowFrame(const std::optional<SavedMainWindow>& saved,
                                   const WindowFrame& preferred,
                                   const std::vector<WindowFrame>& visibleAreas, bool placeable,
                                   const LayoutSize& minimum, const FrameMargins& decoration) {
    const WindowFrame size = saved ? saved->frame : preferred;
    if (visibleAreas.empty()) return atLeast({0, 0, size.width, size.height}, minimum);
    // The whole window, its title bar and borders too, is what has to fit.
    const LayoutSize least{minimum.width + decoration.left + decoration.right,
                           minimum.height + decoration.top + decoration.bottom};
    if (saved && placeable) {
        const WindowFrame whole = withDecoration(saved->frame, decoration);
        for (const WindowFrame& area : visibleAreas) {
            if (grabbable(whole, area))
                return withoutDecoration(fitted(whole, area, least), decoration);
        }
    }
    // The user's own size, or the first launch's, on the screen the window
    // now opens on.
    return withoutDecoration(centred(withDecoration(size, decoration), visibleAreas.front(), least),
                             decoration);
}

MainWindowFrameKeeper::MainWindowFrameKeeper(QWindow* window,
                                             std::shared_ptr<OrvoUI::Model::Settings> settings,
                                             bool placeable)
    : QObject(window),
      window_(window),
      settings_(std::move(settings)),
      placeable_(placeable),
      timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    timer_->setInterval(restMilliseconds);
    connect(timer_, &QTimer::timeout, this, &MainWindowFrameKeeper::flush);
    for (const auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged,
                              &QWindow::heightChanged}) {
        connect(window, signal, this, &MainWindowFrameKeeper::changed);
    }
    connect(window, &QWindow::visibilityChanged, this, &MainWindowFrameKeeper::changed);
    window->installEventFilter(this);
    const auto visibility = window->visibility();
    if (visibility != QWindow::Hidden && visibility != QWindow::Minimized) shown_ = visibility;
    if (shown_ == QWindow::Windowed) normal_ = windowFrame(window->geometry());
}

MainWindowFrameKeeper::~MainWindowFrameKeeper() {
    flush();
}

bool MainWindowFrameKeeper::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && (event->type() == QEvent::Hide || event->type() == QEvent::Close))
        flush();
    return false;
}

void MainWindowFrameKeeper::changed() {
    const auto visibility = window_->visibility();
    if (visibility == QWindow::Hidden || visibility == QWindow::Minimized) return;
    // The frame is read once the window rests: a window manager that
    // maximizes may tell the new size before the new state, and the frame
    // to come back to must not be the maximized one.
    shown_ = visibility;
    owed_ = true;
    timer_->start();
}

void MainWindowFrameKeeper::flush() {
    timer_->stop();
    if (!std::exchange(owed_, false) || !settings_) return;
    // Maximized or full screen: the frame to come back to stays the one it
    // had before.
    if (shown_ == QWindow::Windowed) normal_ = windowFrame(window_->geometry());
    if (!normal_) return;
    SavedMainWindow saved{*normal_, shown_ == QWindow::Maximized};
    if (!placeable_) {
        // Where no client learns its place, a position read back is
        // meaningless: only the size is the user's. The place stays the one
        // a session that places windows left (the same settings serve a
        // desktop's X11 and Wayland sessions), else where such a session
        // opens a first window of this size, so that it does not open in
        // the screen's corner with its title bar out of reach.
        const auto before = SavedMainWindow::load(*settings_);
        const WindowFrame place =
            before ? before->frame
                   : openingMainWindowFrame(std::nullopt, saved.frame, visibleScreenAreas(), true,
                                            minimumSize(*window_));
        saved.frame.x = place.x;
        saved.frame.y = place.y;
    }
    saved.save(*settings_);
}

void MainWindowFrameKeeper::fitToScreens() {
    if (!placeable_ || window_->isVisible() || window_->windowStates() != Qt::WindowNoState) return;
    const WindowFrame frame = windowFrame(window_->geometry());
    const std::vector<WindowFrame> areas = visibleScreenAreas();
    const bool reachable = std::any_of(areas.begin(), areas.end(), [&](const WindowFrame& area) {
        return grabbable(frame, area);
    });
    if (areas.empty()) return;
    if (reachable) {
        // A window the app never placed (a first launch's) asks for no
        // place when it is mapped again, and the window manager then
        // places it anew, away from where the user left it: it is given
        // its own place, which Qt then asks for.
        window_->setPosition(int(std::lround(frame.x)), int(std::lround(frame.y)));
        return;
    }
    const WindowFrame opening = openingMainWindowFrame(SavedMainWindow{frame, false}, frame, areas,
                                                       true, minimumSize(*window_));
    window_->setGeometry(int(std::lround(opening.x)), int(std::lround(opening.y)),
                         int(std::lround(opening.width)), int(std::lround(opening.height)));
}

}  // namespace Orvo
