/*
 * Resolves the brand colours for QML in the current colour scheme. The factory hands the engine's
 * Environment singleton to the constructor, which copies its scheme and subscribes to its changes;
 * the colour getters read that copy.
 */
#include "OrvoUI/DesignSystem/Brand.h"

#include "OrvoUI/DesignSystem/Environment.h"

#include <QQmlEngine>

#include <cassert>

namespace OrvoUI::DesignSystem {

QmlBrand::QmlBrand(Environment* environment, QObject* parent)
    : QObject(parent), environment_(environment) {
    if (!environment_) return;
    scheme_ = environment_->values().colorScheme;
    connect(environment_, &Environment::changed, this, &QmlBrand::follow);
}

QmlBrand* QmlBrand::create(QQmlEngine* engine, QJSEngine*) {
    // Created while the module is being imported, so its types exist.
    const int type = qmlTypeId("Orvo.DesignSystem", 1, 0, "Environment");
    assert(type >= 0 && "the Orvo.DesignSystem module is not registered");
    return new QmlBrand(engine->singletonInstance<Environment*>(type));
}

QColor QmlBrand::color(const BrandColor& brand) const {
    const RGBA& value = brand.in(scheme_);
    return QColor::fromRgbF(static_cast<float>(value.r), static_cast<float>(value.g),
                            static_cast<float>(value.b), static_cast<float>(value.a));
}

// The copy is updated before the signal, because bindings read the colours again while it is
// emitted. Environment changes that leave the scheme alone emit nothing.
void QmlBrand::follow() {
    const ColorScheme scheme = environment_->values().colorScheme;
    if (scheme == scheme_) return;
    scheme_ = scheme;
    emit changed();
}

}  // namespace OrvoUI::DesignSystem
