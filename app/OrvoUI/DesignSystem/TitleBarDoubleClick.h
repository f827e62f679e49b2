#pragma once
// What a double click on a title bar does (the title-bar strip, every
// screen toolbar): the desktop's own choice, the GNOME setting
// "action-double-click-titlebar" of "org.gnome.desktop.wm.preferences",
// read through the desktop portal at each double click so that a change
// counts at once. Zoom where nothing is known. The process attaches a
// PortalTitleBarSettings to its engine; tests attach a fake.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QDBusConnection;
class QQmlEngine;

namespace OrvoUI::DesignSystem {

enum class DoubleClick { zoom, minimize, none };

// "toggle-maximize" and its horizontal and vertical forms zoom, "minimize"
// minimises; "none", "lower", "menu", "toggle-shade" and any other text do
// nothing (this window manager offers no such act on our window); no value
// zooms.
DoubleClick doubleClickAction(const std::optional<QString>& gnomeAction);

// Where the setting comes from. An answer may come later, on the main
// thread; nothing is an absent setting.
class TitleBarSettings {
  public:
    virtual ~TitleBarSettings() = default;
    virtual void readDoubleClickAction(std::function<void(std::optional<QString>)> answer) = 0;
};

// The portal's Settings interface on `bus`; a value that is no string is
// taken as absent.
class PortalTitleBarSettings final : public QObject, public TitleBarSettings {
  public:
    // On the session bus.
    PortalTitleBarSettings();
    explicit PortalTitleBarSettings(const QDBusConnection& bus);
    ~PortalTitleBarSettings() override;

    void readDoubleClickAction(std::function<void(std::optional<QString>)> answer) override;

  private:
    std::unique_ptr<QDBusConnection> bus_;
};

// The settings must outlive the engine's views.
void attachTitleBarSettings(QQmlEngine& engine, TitleBarSettings& settings);
TitleBarSettings* titleBarSettings(const QQmlEngine& engine);

// Reads the setting of `engine` (none attached: absent) and acts on its
// window actions (WindowActions.h); nothing when there are none, or the
// engine is gone by the answer.
void performTitleBarDoubleClick(QQmlEngine* engine);

}  // namespace OrvoUI::DesignSystem
