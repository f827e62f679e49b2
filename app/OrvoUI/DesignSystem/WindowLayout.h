#pragma once
// The window's layout context as QML reads it. The root view writes its
// window's size (and the width it leaves for content) into that window's
// environment; every item below reads the context of the window it is in,
// the default one of 1100 x 780 until something is written:
//
//     Item {                                   // the root view
//         WindowLayout.size: Qt.size(width, height)
//         WindowLayout.contentWidth: width - sidebarWidth
//     }
//     Item { visible: WindowLayout.context.atLeastM }   // any view below
//
// Each window has its own context, so the overlay and the main window do
// not see each other's.

#include "OrvoUI/Model/Layout.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>

#include <optional>

class QQuickWindow;

namespace OrvoUI::DesignSystem {

// The width and height classes, for comparisons in QML:
// WindowLayout.context.sizeClass >= LayoutClass.M.
namespace LayoutClass {
Q_NAMESPACE
QML_ELEMENT

enum Width { XS, S, M, L, XL };
Q_ENUM_NS(Width)
enum Height { Short, Regular, Tall };
Q_ENUM_NS(Height)

}  // namespace LayoutClass

class QmlLayoutContext {
    Q_GADGET
    QML_VALUE_TYPE(layoutContext)
    Q_PROPERTY(qreal width READ width CONSTANT)
    Q_PROPERTY(qreal height READ height CONSTANT)
    // A LayoutClass.Width as its number, 0 for XS up to 4 for XL: read as
    // the enumeration, QML compiled ahead of time (Qt 6.4) stops with a
    // type error.
    Q_PROPERTY(int sizeClass READ sizeClass CONSTANT)
    // "XS" ... "XL".
    Q_PROPERTY(QString sizeClassLabel READ sizeClassLabel CONSTANT)
    Q_PROPERTY(OrvoUI::DesignSystem::LayoutClass::Height heightClass READ heightClass CONSTANT)
    Q_PROPERTY(qreal contentWidth READ contentWidth CONSTANT)
    Q_PROPERTY(bool isShort READ isShort CONSTANT)
    Q_PROPERTY(bool isTall READ isTall CONSTANT)
    Q_PROPERTY(qreal padX READ padX CONSTANT)
    Q_PROPERTY(bool atLeastS READ atLeastS CONSTANT)
    Q_PROPERTY(bool atLeastM READ atLeastM CONSTANT)
    Q_PROPERTY(bool atLeastL READ atLeastL CONSTANT)
    Q_PROPERTY(bool atMostS READ atMostS CONSTANT)
    Q_PROPERTY(bool atMostM READ atMostM CONSTANT)

  public:
    QmlLayoutContext() = default;
    explicit QmlLayoutContext(const Model::LayoutContext& context) : context_(context) {}

    const Model::LayoutContext& context() const { return context_; }
    qreal width() const { return context_.size.width; }
    qreal height() const { return context_.size.height; }
    int sizeClass() const { return Model::rawValue(context_.sizeClass); }
    QString sizeClassLabel() const;
    LayoutClass::Height heightClass() const;
    qreal contentWidth() const { return context_.contentWidth; }
    bool isShort() const { return context_.isShort(); }
    bool isTall() const { return context_.heightClass == Model::HeightClass::tall; }
    qreal padX() const { return context_.padX(); }
    bool atLeastS() const { return context_.atLeastS(); }
    bool atLeastM() const { return context_.atLeastM(); }
    bool atLeastL() const { return context_.atLeastL(); }
    bool atMostS() const { return context_.atMostS(); }
    bool atMostM() const { return context_.atMostM(); }

    bool operator==(const QmlLayoutContext& other) const { return context_ == other.context_; }

  private:
    Model::LayoutContext context_;
};

class WindowLayoutAttached;

// Holds the attached properties; never created.
class WindowLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("WindowLayout only has attached properties")
    QML_ATTACHED(OrvoUI::DesignSystem::WindowLayoutAttached)

  public:
    static WindowLayoutAttached* qmlAttachedProperties(QObject* object);

    // The context written into `window`'s environment (the default one when
    // nothing is); and the writing, for the root view and for tests.
    static Model::LayoutContext context(const QQuickWindow* window);
    static void write(QQuickWindow& window, const Model::LayoutContext& context);
};

class WindowLayoutAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(OrvoUI::DesignSystem::QmlLayoutContext context READ context NOTIFY contextChanged)
    // Writing either writes the window's context; a content width below 0
    // is none (the window's width).
    Q_PROPERTY(QSizeF size READ size WRITE setSize NOTIFY contextChanged)
    Q_PROPERTY(qreal contentWidth READ contentWidth WRITE setContentWidth NOTIFY contextChanged)

  public:
    explicit WindowLayoutAttached(QObject* target);

    QmlLayoutContext context() const;
    QSizeF size() const;
    void setSize(const QSizeF& size);
    qreal contentWidth() const;
    void setContentWidth(qreal width);

  signals:
    void contextChanged();

  private:
    void follow(QQuickWindow* window);
    void writeWindow();

    QPointer<QQuickWindow> window_;
    // What this object wrote, kept until it has a window to write it to.
    std::optional<QSizeF> size_;
    qreal contentWidth_ = -1;
};

}  // namespace OrvoUI::DesignSystem
