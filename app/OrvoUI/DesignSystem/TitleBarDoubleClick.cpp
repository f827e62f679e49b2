/*
 * Carries out a title-bar double click by asking for the desktop's setting first and acting on the
 * window when the answer arrives. The settings source hangs on the QML engine as a dynamic
 * property, so callers need only the engine. Because the answer may come later, the engine is held
 * weakly and its window actions are looked up only then.
 */
#include "OrvoUI/DesignSystem/TitleBarDoubleClick.h"

#include "OrvoUI/DesignSystem/Components/WindowActions.h"
#include "OrvoUI/DesignSystem/DesktopPortal.h"

#include <QDBusConnection>
#include <QPointer>
#include <QQmlEngine>
#include <QVariant>

#include <utility>

namespace OrvoUI::DesignSystem {

namespace {

constexpr const char* settingsProperty = "orvoTitleBarSettings";

}  // namespace

DoubleClick doubleClickAction(const std::optional<QString>& gnomeAction) {
    if (!gnomeAction) return DoubleClick::zoom;
    if (*gnomeAction == QLatin1String("toggle-maximize") ||
        *gnomeAction == QLatin1String("toggle-maximize-horizontally") ||
        *gnomeAction == QLatin1String("toggle-maximize-vertically"))
        return DoubleClick::zoom;
    if (*gnomeAction == QLatin1String("minimize")) return DoubleClick::minimize;
    return DoubleClick::none;
}

PortalTitleBarSettings::PortalTitleBarSettings()
    : PortalTitleBarSettings(QDBusConnection::sessionBus()) {}

PortalTitleBarSettings::PortalTitleBarSettings(const QDBusConnection& bus)
    : bus_(std::make_unique<QDBusConnection>(bus)) {}

// Defined here, where QDBusConnection is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
PortalTitleBarSettings::~PortalTitleBarSettings() = default;

void PortalTitleBarSettings::readDoubleClickAction(
    std::function<void(std::optional<QString>)> answer) {
    DesktopPortal::readOnce(*bus_, QStringLiteral("org.gnome.desktop.wm.preferences"),
                            QStringLiteral("action-double-click-titlebar"), this,
                            [answer = std::move(answer)](std::optional<QVariant> value) {
                                // The type is checked because QVariant would turn a number into
                                // text: 1 would become "1", which does nothing, while an absent
                                // value zooms.
                                if (value && value->metaType() == QMetaType::fromType<QString>()) {
                                    answer(value->toString());
                                } else {
                                    answer(std::nullopt);
                                }
                            });
}

void attachTitleBarSettings(QQmlEngine& engine, TitleBarSettings& settings) {
    // The engine keeps a bare pointer and does not own the settings. It must be stored as a
    // TitleBarSettings pointer, the type it is cast back to: PortalTitleBarSettings has two bases,
    // and its own address may differ.
    engine.setProperty(settingsProperty, QVariant::fromValue(static_cast<void*>(&settings)));
}

TitleBarSettings* titleBarSettings(const QQmlEngine& engine) {
    // With nothing attached the property is an invalid QVariant, which gives null.
    return static_cast<TitleBarSettings*>(engine.property(settingsProperty).value<void*>());
}

void performTitleBarDoubleClick(QQmlEngine* engine) {
    if (!engine) return;
    QPointer<QQmlEngine> guard(engine);
    auto act = [guard](const std::optional<QString>& setting) {
        if (!guard) return;
        WindowActions* actions = windowActions(*guard);
        if (!actions) return;
        switch (doubleClickAction(setting)) {
            case DoubleClick::zoom:
                actions->toggleZoom();
                break;
            case DoubleClick::minimize:
                actions->minimise();
                break;
            case DoubleClick::none:
                break;
        }
    };
    if (TitleBarSettings* settings = titleBarSettings(*engine)) {
        settings->readDoubleClickAction(std::move(act));
    } else {
        // With no source attached the double click acts at once, and as for an absent setting it
        // zooms.
        act(std::nullopt);
    }
}

}  // namespace OrvoUI::DesignSystem
