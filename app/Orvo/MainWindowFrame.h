#pragma once
// The main window's place and size between runs. The desktop's window
// system keeps neither for an app, so the app keeps them in its settings
// under "OrvoWindowFrame main" as the text "x y width height", in the
// desktop's device-independent coordinates, with " maximized" after them
// when the window was left maximized (the numbers are then the frame it
// had before). A launch puts the window back only where a screen still
// shows it, fitted to that screen.

#include "Orvo/UITestWindowPlacement.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Settings.h"

#include <QObject>
#include <QWindow>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTimer;

namespace Orvo {

struct SavedMainWindow {
    WindowFrame frame;
    bool maximized = false;

    static constexpr std::string_view defaultsKey = "OrvoWindowFrame main";

    // None for no value, a value that is not a text or a text that does not
    // read: the window then opens as on a first launch.
    static std::optional<SavedMainWindow> load(const OrvoUI::Model::Settings& settings);
    void save(OrvoUI::Model::Settings& settings) const;

    std::string encoded() const;
    // Four whole numbers, the size positive, then " maximized" or nothing.
    static std::optional<SavedMainWindow> decoded(std::string_view text);

    bool operator==(const SavedMainWindow&) const = default;
};

// The visible areas of the screens, the primary first.
std::vector<WindowFrame> visibleScreenAreas();

// The title bar and borders drawn around the window's content, which the
// screen has to hold as well.
struct FrameMargins {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const FrameMargins&) const = default;
};

// Where a window manager places windows (X11), none: its frame is known
// only once it has mapped the window, and the room kept around a window the
// app places holds it. Where none does (Wayland), the title bar is Qt's
// own, whose margins Qt tells once the window is shown, or the
// compositor's, which nobody tells; before the window is shown, and for
// the compositor's, the margins Qt's own decoration has stand in. The
// compositor's panels are not taken out of a Wayland screen's visible area
// either: the room kept around the whole frame leaves them theirs.
FrameMargins windowDecoration(const QWindow* window, bool placeable);

// Where the main window opens, given the visible areas of the screens (the
// primary first; none when the platform tells none):
// - the saved frame, when some screen shows enough of its top to grab it
//   (at least 96 by 32): as it is where that screen's area holds it whole,
//   otherwise cut to the area less a margin of 24 all round and moved into
//   it, so that the window manager's title bar stays on the screen;
// - otherwise, and with no saved frame, `preferred` (a saved frame's size
//   when there is one) cut to fit the primary screen's area with that
//   margin, and centred on it.
// `placeable` false (Wayland, where no client places its windows) keeps
// only the size, fitted to the primary screen. The frames given and the
// one answered are the window's content: what is fitted is the content
// with the `decoration` around it. The content is never smaller than the
// window's `minimum`, which the window system would enforce after the
// fitting; a window that cannot fit is placed at the top left of the room.
WindowFrame openingMainWindowFrame(const std::optional<SavedMainWindow>& saved,
                                   const WindowFrame& preferred,
                                   const std::vector<WindowFrame>& visibleAreas, bool placeable,
                                   const OrvoUI::Model::LayoutSize& minimum,
                                   const FrameMargins& decoration = {});

// Keeps the window's frame in the settings as the user moves, resizes,
// maximizes and restores it: a moment after the last change, so that a
// drag writes once, and at once when the window is hidden or this object
// goes. The frame of a maximized or full-screen window is the last one it
// had in a normal state.
class MainWindowFrameKeeper final : public QObject {
  public:
    MainWindowFrameKeeper(QWindow* window, std::shared_ptr<OrvoUI::Model::Settings> settings,
                          bool placeable);
    ~MainWindowFrameKeeper() override;

    // Writes what is owed now.
    void flush();

    // Called before the hidden window is shown again: the screens may have
    // changed while it was hidden (its monitor unplugged), and the window
    // manager maps it where it was. Moves it where a launch would open it
    // when no screen shows enough of its top to grab it, and otherwise asks
    // for the place it had; a maximized or full-screen window is left to
    // the window manager.
    void fitToScreens();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void changed();

    QWindow* window_;
    std::shared_ptr<OrvoUI::Model::Settings> settings_;
    bool placeable_;
    QTimer* timer_;
    std::optional<WindowFrame> normal_;
    // How it was last shown: a hidden or minimized window keeps what it was.
    QWindow::Visibility shown_ = QWindow::Windowed;
    bool owed_ = false;
};

}  // namespace Orvo
