#pragma once
// Decides whether the app's one tooltip may open for an item: only while
// the pointer has really moved, or the wheel turned under it, of late in
// the item's window (an item sliding under a resting pointer by itself
// does not count), never again for an item pressed or typed into until the
// pointer leaves it, and never for an item an open sheet covers. It reads
// the input events of every window of the app, the overlay's too, which
// the hover Qt Quick replays for items that move does not pass through.
// Main thread only.

#include <QtQml/qqmlregistration.h>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>

#include <functional>
#include <optional>

class QQuickWindow;

namespace OrvoUI::DesignSystem {

class TooltipGate : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The open sheet; items outside it show no tooltip while it is set.
    // Popups keep theirs: a sheet's menus lie in the window's overlay.
    Q_PROPERTY(QQuickItem* sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
    // How long after the pointer last moved a tooltip may still open, in
    // milliseconds: the hover delay and a little more.
    Q_PROPERTY(int moveWindow READ moveWindow WRITE setMoveWindow NOTIFY moveWindowChanged)

  public:
    explicit TooltipGate(QQuickItem* parent = nullptr);
    ~TooltipGate() override;

    QQuickItem* sheet() const { return sheet_; }
    void setSheet(QQuickItem* sheet);
    int moveWindow() const { return moveWindow_; }
    void setMoveWindow(int milliseconds);
    // Seconds on a steady clock; tests hand in their own.
    void setClock(std::function<double()> now);

    // Whether the tooltip may open for `target` now; a yes makes `target`
    // the item a press or key then spends.
    Q_INVOKABLE bool allows(QQuickItem* target);
    // Where the pointer last really was, in the coordinates of the window
    // it was in.
    Q_INVOKABLE QPointF pointer() const { return pointer_.value_or(QPointF()); }

  signals:
    void sheetChanged();
    void moveWindowChanged();
    // A press, a key or the wheel: the tooltip on show closes.
    void interrupted();

  protected:
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void watch(QQuickWindow* window);
    static bool holds(const QQuickItem* item, QPointF scenePoint);
    static bool inPopup(const QQuickItem* item);

    QPointer<QQuickWindow> watched_;
    // The window the pointer last moved in: `pointer_` is in its
    // coordinates.
    QPointer<QQuickWindow> pointerWindow_;
    QPointer<QQuickItem> sheet_;
    QPointer<QQuickItem> candidate_;
    QPointer<QQuickItem> spent_;
    std::optional<QPointF> pointer_;
    std::optional<double> movedAt_;
    int moveWindow_ = 1200;
    std::function<double()> now_;
};

}  // namespace OrvoUI::DesignSystem
