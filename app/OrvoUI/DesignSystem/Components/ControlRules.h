#pragma once
// The button style, the drag payload, the segment drop rule and the
// scroll that reveals a span as QML reads them (the ControlRules singleton). Colours come resolved
// for the settings passed in, so a binding that names the settings follows them.

#include "ButtonFaces.h"
#include "DragPayload.h"
#include "SegmentDropTarget.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace OrvoUI::DesignSystem {

class ControlRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Raw values in declaration order.
    Q_PROPERTY(QStringList buttonKinds READ buttonKinds CONSTANT)
    Q_PROPERTY(QStringList buttonStates READ buttonStates CONSTANT)
    Q_PROPERTY(QStringList dragTypes READ dragTypes CONSTANT)

  public:
    using QObject::QObject;

    static QStringList buttonKinds();
    static QStringList buttonStates();
    static QStringList dragTypes();

    Q_INVOKABLE static QString buttonKindLabel(const QString& kind);
    // The weight a style uses when its caller names none.
    Q_INVOKABLE static int defaultWeight(const QString& kind);
    // An empty `forced` is none; an unknown kind or state warns and draws
    // primary or unforced.
    Q_INVOKABLE OrvoUI::DesignSystem::ButtonLookFace buttonLook(
        const QString& kind, const QString& forced, bool enabled, bool pressed, bool hovering,
        bool focused, const QString& colorScheme, bool increasedContrast,
        bool reduceTransparency) const;
    Q_INVOKABLE static OrvoUI::DesignSystem::RecordMetricsFace recordMetrics(bool large,
                                                                             qreal uiScale);
    // The wash behind a hovered or selected plain button.
    Q_INVOKABLE static QColor hoverWash(const QString& colorScheme);

    // A payload for an in-app drag source.
    Q_INVOKABLE static QByteArray encodeDrag(const QStringList& strings);
    // The first string of the first of `types` (private types only) that
    // the drop carries and that decodes, or null. `data` maps each offered
    // type to its bytes.
    Q_INVOKABLE static QVariant firstDroppedString(const QStringList& types,
                                                   const QVariantMap& data);
    // Whether any of `formats` is one of `types` and a private type.
    Q_INVOKABLE static bool offersPrivateType(const QStringList& types, const QStringList& formats);

    // Whether `item` is `ancestor` or lies inside it; false when either is
    // null.
    Q_INVOKABLE static bool within(QQuickItem* item, QQuickItem* ancestor);

    // Puts a list's row among its siblings in the order of their `index`:
    // Tab walks an item's children in their order, and a list appends the
    // rows it makes as it scrolls, so rows made above the others would
    // come last. Siblings without an index (a highlight) are passed over.
    Q_INVOKABLE static void keepInRowOrder(QQuickItem* row, int index);

    // Puts in the word an input method is composing in `field` (a text
    // input or edit), as committed: the input method commits and forgets
    // it, and one that keeps its word to itself has it committed here.
    Q_INVOKABLE static void commitComposition(QQuickItem* field);

    // A scrolled view's offset that shows a span of its content (see
    // revealOffset).
    Q_INVOKABLE static qreal revealOffset(qreal offset, qreal viewExtent, qreal contentExtent,
                                          qreal start, qreal size, qreal before, qreal after);
};

// One segmented control's drag-over state for QML: `target` is -1 for
// none.
class SegmentDropState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int target READ target NOTIFY targetChanged)

  public:
    using QObject::QObject;

    int target() const { return rule_.target().value_or(-1); }
    Q_INVOKABLE void enter(int segment);
    Q_INVOKABLE void leave(int segment);

  signals:
    void targetChanged();

  private:
    SegmentDropTarget rule_;
};

}  // namespace OrvoUI::DesignSystem
