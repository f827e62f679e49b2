#pragma once
// The overlay tracker's world in tests: a window whose notices come at once
// or only when the test delivers them (as X11 sends them), displays, the
// drag handle's button, and settings that count the saves of the table.

#include "OrvoUI/Model/Settings.h"
#include "OrvoUI/Surfaces/Overlay/OverlayAnchorTracker.h"
#include "OrvoUI/Surfaces/Overlay/OverlayPositions.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace OrvoUI::Surfaces::Fakes {

inline const OverlayDisplay primaryDisplay{"Primary", {0, 0, 800, 600}, {0, 0, 800, 575}};
inline const OverlayDisplay wideDisplay{"Wide", {800, 0, 1920, 1080}, {800, 0, 1920, 1080}};

class FakeWindow final : public TrackedWindow {
  public:
    enum class Echo { synchronous, late };

    FakeWindow(ScreenRect frame, std::optional<OverlayDisplay> display, Echo echo)
        : current(frame), on(std::move(display)), echo(echo) {}

    ScreenRect frame() const override { return current; }
    std::optional<OverlayDisplay> display() const override { return on; }

    ScreenRect setFrame(const ScreenRect& frame) override {
        requested.push_back(frame);
        if (echo == Echo::synchronous) {
            change(frame);
        } else {
            // The frame reads as before until the window system reports it.
            late.push_back(frame);
        }
        return frame;
    }

    void watch(std::function<void()> moved, std::function<void()> resized) override {
        onMoved = std::move(moved);
        onResized = std::move(resized);
    }

    bool watched() const { return bool(onMoved) || bool(onResized); }

    void deliverLateNotices() {
        while (deliverLateNotice()) {
        }
    }
    // The oldest notice still to come; false when none is.
    bool deliverLateNotice() {
        if (late.empty()) return false;
        const ScreenRect frame = late.front();
        late.pop_front();
        change(frame);
        return true;
    }

    // A move the tracker did not make: the user's drag or the system's.
    void moveTo(double x, double y) { change({x, y, current.width, current.height}); }
    // A change of the content's size; like a Qt window, it keeps its top-left
    // corner, which is its top edge here.
    void resizeTo(double width, double height) {
        change({current.x, current.maxY() - height, width, height});
    }

    ScreenRect current;
    std::optional<OverlayDisplay> on;
    Echo echo;
    std::vector<ScreenRect> requested;

  private:
    void change(const ScreenRect& frame) {
        const ScreenRect old = current;
        current = frame;
        // Qt reports a move when the top-left corner moves.
        if ((old.x != frame.x || old.maxY() != frame.maxY()) && onMoved) onMoved();
        if (old.size() != frame.size() && onResized) onResized();
    }

    std::function<void()> onMoved;
    std::function<void()> onResized;
    std::deque<ScreenRect> late;
};

class FakeDisplays final : public DisplayList {
  public:
    std::optional<OverlayDisplay> mainWindowDisplay() const override { return mainWindow; }
    std::optional<OverlayDisplay> mainDisplay() const override { return main; }
    std::optional<OverlayDisplay> primaryDisplay() const override { return primary; }

    std::optional<OverlayDisplay> mainWindow;
    std::optional<OverlayDisplay> main = Fakes::primaryDisplay;
    std::optional<OverlayDisplay> primary = Fakes::primaryDisplay;
};

class FakeButtons final : public PointerButtons {
  public:
    bool anyPressed() const override { return held; }
    bool held = false;
};

// Memory settings that count the saves of the overlay table.
class CountingSettings final : public Model::Settings {
  public:
    int saves = 0;
    Model::MemorySettings stored;

    OverlayPositions positions() const { return OverlayPositions::load(stored); }

    bool contains(std::string_view key) const override { return stored.contains(key); }
    std::optional<bool> boolean(std::string_view key) const override { return stored.boolean(key); }
    std::optional<std::int64_t> integer(std::string_view key) const override {
        return stored.integer(key);
    }
    std::optional<double> number(std::string_view key) const override { return stored.number(key); }
    std::optional<std::string> string(std::string_view key) const override {
        return stored.string(key);
    }
    std::optional<std::vector<std::string>> stringArray(std::string_view key) const override {
        return stored.stringArray(key);
    }
    std::optional<std::vector<std::uint8_t>> bytes(std::string_view key) const override {
        return stored.bytes(key);
    }
    std::optional<std::map<std::string, double>> numberMap(std::string_view key) const override {
        return stored.numberMap(key);
    }
    void setBoolean(std::string_view key, bool value) override { stored.setBoolean(key, value); }
    void setInteger(std::string_view key, std::int64_t value) override {
        stored.setInteger(key, value);
    }
    void setNumber(std::string_view key, double value) override { stored.setNumber(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        if (key == OverlayPositions::defaultsKey) ++saves;
        stored.setString(key, value);
    }
    void setStringArray(std::string_view key, const std::vector<std::string>& value) override {
        stored.setStringArray(key, value);
    }
    void setBytes(std::string_view key, std::span<const std::uint8_t> value) override {
        stored.setBytes(key, value);
    }
    void setNumberMap(std::string_view key, const std::map<std::string, double>& value) override {
        stored.setNumberMap(key, value);
    }
    void remove(std::string_view key) override { stored.remove(key); }
    std::vector<std::string> keys() const override { return stored.keys(); }
};

}  // namespace OrvoUI::Surfaces::Fakes
