#pragma once
// How each Icon is drawn: a glyph of the embedded Material Icons font, or,
// for the few the font lacks, an SVG of our own, tinted like the glyphs.
// QML names icons by their raw values ("mic").

#include "OrvoUI/Model/Icon.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace OrvoUI::DesignSystem {

// Exactly one of the two is set.
struct IconArt {
    char32_t codepoint = 0;
    // A file name in the embedded icon folder (svgFolder).
    const char* svg = nullptr;
};

class Icons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

  public:
    static IconArt art(Model::Icon icon);
    // None for a name that is no Icon's raw value.
    static std::optional<IconArt> art(const QString& name);
    // The resource path of an SVG of `art`.
    static QString svgPath(const IconArt& art);

    static Icons* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    Q_INVOKABLE bool contains(const QString& name) const;
    // The character of the icon font that draws `name`; empty for the icons
    // drawn from an SVG and for unknown names.
    Q_INVOKABLE QString glyph(const QString& name) const;
    // The "qrc:" URL of the SVG that draws `name`; empty otherwise.
    Q_INVOKABLE QString svg(const QString& name) const;
};

}  // namespace OrvoUI::DesignSystem
