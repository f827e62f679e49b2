#pragma once
// The keys a transcript line's toolbar names in its tooltips, from the
// command table: {bookmark: "Ctrl+B"}. Only actions the table binds are
// there; highlight, ask about this and more have no command, so their
// tooltips show the label alone. Hosts pass it as the line view's
// `actionKeys` (`actionKeys: LineActionKeys.keys`).

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>

namespace OrvoUI::App {

class LineActionKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap keys READ keys CONSTANT)

  public:
    explicit LineActionKeys(QObject* parent = nullptr) : QObject(parent) {}

    static QVariantMap keys();
};

}  // namespace OrvoUI::App
