#pragma once
// The drop target that stands for a workspace: its owner learns when a
// dragged meeting hovers (`targeted`) and, when `accepts` holds, gets the
// dropped drag texts in the drag's order (`perform`), once per drop, on the
// view executor's next turn, after the drop has been answered. Only the
// private meeting type sealed by this process counts: plain text and drags
// from other processes are not taken at all. With `accepts` false it only
// reports the hovering and refuses the drop.
//
//     MoveDrop {
//         anchors.fill: header; accepts: true
//         onTargeted: on => header.targeted = on
//         onPerform: texts => AppBridge.library.dropMeetings(texts, folderID)
//     }

#include <QtQml/qqmlregistration.h>
#include <QQuickItem>
#include <QStringList>

#include <optional>

class QMimeData;

namespace OrvoUI::DesignSystem {

class MoveDrop : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool accepts READ accepts WRITE setAccepts NOTIFY acceptsChanged)

  public:
    explicit MoveDrop(QQuickItem* parent = nullptr);

    bool accepts() const { return accepts_; }
    void setAccepts(bool accepts);

    // The meeting drag texts the data carries, or nothing for data this
    // target does not take.
    static std::optional<QStringList> payloads(const QMimeData* data);

  signals:
    void acceptsChanged();
    void targeted(bool on);
    void perform(const QStringList& payloads);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    bool accepts_ = false;
};

}  // namespace OrvoUI::DesignSystem
