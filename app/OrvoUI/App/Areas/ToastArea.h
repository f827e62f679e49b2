#pragma once
// `AppBridge.toast`: the one toast on screen, its undo window and the length
// of that window. The toast closes by its timer, by the next toast or by
// dismissToast; the model runs the undo or the deferred commit.

#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/App/ToastValues.h"

#include <QString>

namespace OrvoUI::App {

class ToastArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(bool shown READ shown NOTIFY textChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // Something went wrong: the toast shows the error look.
    Q_PROPERTY(bool failure READ failure NOTIFY textChanged)
    // What to do next, or why nothing was done: neither error nor check.
    Q_PROPERTY(bool guidance READ guidance NOTIFY textChanged)
    // A click on the toast opens what it tells of (a recovered meeting).
    Q_PROPERTY(bool opens READ opens NOTIFY textChanged)
    // Exactly while the toast has an undo action.
    Q_PROPERTY(bool hasUndo READ hasUndo NOTIFY countdownChanged)
    Q_PROPERTY(OrvoUI::App::ToastCountdown countdown READ countdown NOTIFY countdownChanged)
    Q_PROPERTY(double undoSeconds READ undoSeconds WRITE setUndoSeconds NOTIFY undoSecondsChanged)

  public:
    explicit ToastArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    bool shown() const;
    QString text() const;
    bool failure() const;
    bool guidance() const;
    bool opens() const;
    bool hasUndo() const;
    ToastCountdown countdown() const;
    double undoSeconds() const;
    void setUndoSeconds(double seconds);

    // The Undo button passes true; false makes a pending commit final.
    Q_INVOKABLE void dismissToast(bool undo);
    // Opens what the toast tells of, and closes it.
    Q_INVOKABLE void openToast();

  signals:
    void textChanged();
    void countdownChanged();
    void undoSecondsChanged();
};

}  // namespace OrvoUI::App
