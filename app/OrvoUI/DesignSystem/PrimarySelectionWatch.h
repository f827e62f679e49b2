#pragma once
// Takes the desktop's primary selection back from a Qt Quick text edit,
// which writes its selection there in its own form (HTML with the
// document's colours and sizes) while it handles a press, a click or a key.
// Before the text edit it watches handles such an event, the watch arms:
// it notes whether the selection was written meanwhile and, once the event
// is done, has its owner write it again, unless another program has taken
// it since. Main thread.

#include <QObject>
#include <QPointer>

#include <functional>

class QEvent;

namespace OrvoUI::DesignSystem {

class PrimarySelectionWatch : public QObject {
    Q_OBJECT

  public:
    // `offer` writes the primary selection again in the owner's form.
    explicit PrimarySelectionWatch(std::function<void()> offer, QObject* parent = nullptr);

    // Watches `textEdit` from now on instead of the one watched so far;
    // null watches none.
    void watch(QObject* textEdit);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Whether a text edit may write the primary selection as it handles
    // `event`.
    static bool mayWrite(const QEvent& event);
    // Called before the text edit handles such an event; the check runs on
    // its view executor once the event is done.
    void arm();

    std::function<void()> offer_;
    QPointer<QObject> textEdit_;
    // Listening to the clipboard only while armed: a watch sits on every
    // such text of a page, and most never see a press.
    QMetaObject::Connection written_{};
    bool armed_ = false;
    bool wrote_ = false;
};

}  // namespace OrvoUI::DesignSystem
