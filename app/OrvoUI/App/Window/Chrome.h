#pragma once
// Values a part of the view tree hands to everything below it, as the root
// view does for the screen it hosts: `Chrome.toolbarLeadingInset`, the
// room every ScreenToolbar leaves before its leading padding (104 while
// the sidebar is hidden, so the window's controls float clear of the
// toolbar's content). Read anywhere, it is the value of the item itself
// when set there, else of the nearest item above that sets it, else 0; it
// follows the item being moved and the value changing above.
//
//     Item { Chrome.toolbarLeadingInset: sidebarHidden ? 50 : 0; ScreenToolbar { } }

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <optional>

class QQuickItem;

namespace OrvoUI::App {

class ChromeAttached;

// Holds the attached properties; never created.
class Chrome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Chrome only has attached properties")
    QML_ATTACHED(OrvoUI::App::ChromeAttached)

  public:
    static ChromeAttached* qmlAttachedProperties(QObject* object);
};

class ChromeAttached : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qreal toolbarLeadingInset READ toolbarLeadingInset WRITE setToolbarLeadingInset RESET
                   resetToolbarLeadingInset NOTIFY toolbarLeadingInsetChanged)

  public:
    explicit ChromeAttached(QObject* target);

    qreal toolbarLeadingInset() const;
    void setToolbarLeadingInset(qreal inset);
    // Back to the value from above.
    void resetToolbarLeadingInset();

  signals:
    void toolbarLeadingInsetChanged();

  private:
    // Follows the item's current parent: its attached values stand for
    // everything above.
    void followParent();
    void changeTo(qreal value);

    QObject* target_;
    std::optional<qreal> own_;
    QPointer<ChromeAttached> above_;
    QMetaObject::Connection aboveChanged_;
    qreal value_ = 0;
};

}  // namespace OrvoUI::App
