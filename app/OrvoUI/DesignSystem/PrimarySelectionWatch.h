#pragma once
// Takes the desktop's primary selection back from a Qt Quick text edit,
// which writes its selection there in its own form (HTML with the
// document's colours and sizes) while it handles a press, a click or a key.
// Armed before the text edit handles such an event, the watch notes
// whether the selection was written meanwhile and, once the event is done,
// has its owner write it again, unless another program has taken it since.
// Main thread.

#include <QObject>

#include <functional>

class QEvent;

namespace OrvoUI::DesignSystem {

class PrimarySelectionWatch : public QObject {
    Q_OBJECT

  public:
    // `offer` writes the primary selection again in the owner's form.
    explicit PrimarySelectionWatch(std::function<void()> offer, QObject* parent = nullptr);

    // Whether a text edit may write the primary selection as it handles
    // `event`.
    static bool mayWrite(const QEvent& event);
    // Called before `textEdit` handles such an event; the check runs on
    // its view executor once the event is done.
    void arm(const QObject* textEdit);

  private:
    std::function<void()> offer_;
    // Listening to the clipboard only while armed: a watch sits on every
    // such text of a page, and most never see a press.
    QMetaObject::Connection written_{};
    bool armed_ = false;
    bool wrote_ = false;
};

}  // namespace OrvoUI::DesignSystem
