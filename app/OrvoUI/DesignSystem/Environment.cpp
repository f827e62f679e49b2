/*
 * Merges the desktop's settings, the app's choices and the overrides into one set of values for
 * QML. Each of these inputs is stored first and then passes through update(), which resolves
 * everything again and emits changed() only when the outcome differs. Glossary tips are kept apart
 * from those values but share the same signal. C++ code reaches the instance that QML uses through
 * of().
 */
#include "OrvoUI/DesignSystem/Environment.h"

#include "OrvoUI/DesignSystem/DesktopPortal.h"
#include "OrvoUI/Model/SampleData/SampleData.h"

#include <QDBusConnection>
#include <QQmlComponent>
#include <QQmlEngine>

#include <cassert>
#include <memory>
#include <utility>

namespace OrvoUI::DesignSystem {

Environment::Environment(const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      portal_(new DesktopPortal(bus, this)),
      glossaryTips_(Model::SampleData::glossaryTips()) {
    connect(portal_, &DesktopPortal::settingsChanged, this, &Environment::update);
    connect(portal_, &DesktopPortal::read, this, &Environment::desktopReadFinished);
    // The portal's replies arrive on the event loop, so its settings are still empty here and this
    // yields the defaults. Later answers come in through update().
    values_ = resolveEnvironment(portal_->settings(), appearance_, reduceTransparency_, overrides_);
    desktopScheme_ = portal_->settings().colorScheme;
}

Environment::~Environment() = default;

Environment* Environment::create(QQmlEngine*, QJSEngine*) {
    // A connection of its own: the process's shared one holds back signals
    // until the event loop is entered, and tests never enter it.
    return new Environment(QDBusConnection::sessionBus());
}

Environment* Environment::of(QQmlEngine& engine) {
    int type = qmlTypeId("Orvo.DesignSystem", 1, 0, "Environment");
    // qmlTypeId gives a negative number while the type is not registered.
    if (type < 0) {
        // A static module's types exist only once an engine has imported it.
        QQmlComponent importer(&engine);
        // The created object is dropped at once; only the import's effect of registering the
        // module's types is wanted.
        importer.setData("import QtQml\nimport Orvo.DesignSystem\nQtObject {}\n", QUrl());
        std::unique_ptr<QObject>(importer.create());
        type = qmlTypeId("Orvo.DesignSystem", 1, 0, "Environment");
    }
    assert(type >= 0 && "the Orvo.DesignSystem module is not linked into this program");
    return engine.singletonInstance<Environment*>(type);
}

QString Environment::colorScheme() const {
    return values_.colorScheme == ColorScheme::dark ? QStringLiteral("dark")
                                                    : QStringLiteral("light");
}

void Environment::setAppearance(AppearanceChoice appearance) {
    appearance_ = appearance;
    update();
}

void Environment::setReduceTransparency(bool reduce) {
    reduceTransparency_ = reduce;
    update();
}

void Environment::setOverrides(const EnvironmentOverrides& overrides) {
    overrides_ = overrides;
    update();
}

bool Environment::desktopRead() const {
    // Without a bus this is true from the start and desktopReadFinished is not emitted, so ask
    // here before waiting for that signal.
    return portal_->isRead();
}

void Environment::setGlossaryTips(GlossaryTips tips) {
    if (tips == glossaryTips_) return;
    glossaryTips_ = std::move(tips);
    emit changed();
}

QVariantMap Environment::glossaryTipsForQml() const {
    QVariantMap out;
    for (const auto& [term, tip] : glossaryTips_)
        out.insert(QString::fromStdString(term), QString::fromStdString(tip));
    return out;
}

void Environment::update() {
    const EnvironmentValues next =
        resolveEnvironment(portal_->settings(), appearance_, reduceTransparency_, overrides_);
    const std::optional<ColorScheme> desktop = portal_->settings().colorScheme;
    // The desktop's scheme is compared separately because the values can hide it: with the
    // appearance set to light, a desktop turning dark leaves values_ equal, yet
    // desktopColorScheme() has a new answer.
    if (next == values_ && desktop == desktopScheme_) return;
    values_ = next;
    desktopScheme_ = desktop;
    emit changed();
}

}  // namespace OrvoUI::DesignSystem
