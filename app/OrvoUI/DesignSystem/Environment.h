#pragma once
// The appearance and motion settings as QML reads them: one per engine,
// following the desktop portal on the session bus, the app's appearance
// setting and the overrides that tests and snapshots set from C++. Every
// property shares one change signal, emitted once per actual change, so a
// binding that reads several re-evaluates once.

#include "OrvoUI/DesignSystem/EnvironmentValues.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <map>
#include <optional>
#include <string>

class QDBusConnection;
class QJSEngine;
class QQmlEngine;

namespace OrvoUI::DesignSystem {

class DesktopPortal;

class Environment : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString colorScheme READ colorScheme NOTIFY changed)
    Q_PROPERTY(bool increasedContrast READ increasedContrast NOTIFY changed)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY changed)
    Q_PROPERTY(bool staticMotion READ staticMotion NOTIFY changed)
    Q_PROPERTY(qreal uiScale READ uiScale NOTIFY changed)
    Q_PROPERTY(bool motionAllowed READ motionAllowed NOTIFY changed)
    // The window's glossary tips, term → tip: the root view sets them from
    // the library; until then the demo library's.
    Q_PROPERTY(QVariantMap glossaryTips READ glossaryTipsForQml NOTIFY changed)

  public:
    // Follows the portal on `bus`; a bus that is not connected leaves the
    // desktop's defaults (light, no increased contrast, motion on).
    explicit Environment(const QDBusConnection& bus, QObject* parent = nullptr);
    ~Environment() override;

    // The engine's instance follows the session bus.
    static Environment* create(QQmlEngine* engine, QJSEngine* scriptEngine);
    // The instance `engine` gives QML, created on first use. Cheap once the
    // engine has imported the module.
    static Environment* of(QQmlEngine& engine);

    const EnvironmentValues& values() const { return values_; }
    QString colorScheme() const;
    bool increasedContrast() const { return values_.increasedContrast; }
    bool reduceTransparency() const { return values_.reduceTransparency; }
    bool reduceMotion() const { return values_.reduceMotion; }
    bool staticMotion() const { return values_.staticMotion; }
    qreal uiScale() const { return values_.uiScale; }
    bool motionAllowed() const { return values_.motionAllowed(); }

    void setAppearance(AppearanceChoice appearance);
    // The app's reduce-transparency setting (off until set).
    void setReduceTransparency(bool reduce);
    void setOverrides(const EnvironmentOverrides& overrides);
    const EnvironmentOverrides& overrides() const { return overrides_; }
    // Whether the desktop's first answers are in (at once without a bus).
    bool desktopRead() const;
    // The desktop's own colour scheme, whatever the app's appearance
    // setting; none where the desktop states no preference.
    std::optional<ColorScheme> desktopColorScheme() const { return desktopScheme_; }

    using GlossaryTips = std::map<std::string, std::string, std::less<>>;
    const GlossaryTips& glossaryTips() const { return glossaryTips_; }
    void setGlossaryTips(GlossaryTips tips);
    QVariantMap glossaryTipsForQml() const;

  signals:
    void changed();
    void desktopReadFinished();

  private:
    void update();

    DesktopPortal* portal_;
    AppearanceChoice appearance_ = AppearanceChoice::followDesktop;
    bool reduceTransparency_ = false;
    EnvironmentOverrides overrides_;
    EnvironmentValues values_;
    std::optional<ColorScheme> desktopScheme_;
    GlossaryTips glossaryTips_;
};

}  // namespace OrvoUI::DesignSystem
