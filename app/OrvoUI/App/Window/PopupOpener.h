#pragma once
// For one window: what had the keyboard's focus when a popup (a menu, the
// palette, a popover) took it, so that a sheet opened from a popup's entry
// gives the focus back to that control rather than to the entry, which goes
// with its popup; and the focus ring on that control again when the keys
// close the popup (Escape, or an entry run from the keys) and the focus comes
// back to it. Qt hands it back with no keyboard reason, so its visual focus
// would stay off and the user would not see where the keys are.
//
//     PopupOpener { overlay: root.T.Overlay.overlay }

#include <QtQml/qqmlregistration.h>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

class QEvent;
class QQuickItem;
class QQuickWindow;

namespace OrvoUI::App {

class PopupOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The window's popup layer (`T.Overlay.overlay`), where every open popup
    // lies; its window is the one followed.
    Q_PROPERTY(QQuickItem* overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)

  public:
    explicit PopupOpener(QObject* parent = nullptr);
    ~PopupOpener() override;

    QQuickItem* overlay() const { return overlay_; }
    void setOverlay(QQuickItem* overlay);

    // `item` itself, or, when it lies in a popup, what had the focus outside
    // every popup when the first of them took it (null when that is gone).
    Q_INVOKABLE QQuickItem* outside(QQuickItem* item) const;

    bool eventFilter(QObject* watched, QEvent* event) override;

  signals:
    void overlayChanged();

  private:
    bool inPopup(const QQuickItem* item) const;
    void focusMoved();
    void showRing(QQuickItem* item) const;

    QPointer<QQuickItem> overlay_;
    QPointer<QQuickWindow> window_;
    QPointer<QQuickItem> content_;
    QMetaObject::Connection focusChanges_;
    // The last item outside the popups that had the focus, and that item
    // when a popup took the focus, while one holds it.
    QPointer<QQuickItem> lastOutside_;
    QPointer<QQuickItem> opener_;
    bool inPopups_ = false;
    // Whether the user's last press was a key's rather than a pointer's.
    bool keys_ = false;
};

}  // namespace OrvoUI::App
