#pragma once
// AI access as its views read it: the consent request on hand (whether one
// is open, the request, the model's problem with it and, for a workspace,
// the meetings it covers), whether AI is on for a target, asking to turn it
// on or off, and cancelling the request. The root view, the consent host
// and card and each AI status button make their own over `AppBridge`. Main
// thread only; without a bridge, or once the model is gone, reads give
// their defaults and the operations do nothing.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace OrvoUI::App {

class AIAccessPresenter : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool requestOpen READ requestOpen NOTIFY requestChanged)
    // The pending request, empty (no id) while none is.
    Q_PROPERTY(OrvoUI::App::AIAccessRequestValue request READ request NOTIFY requestChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // For a scope request: the meetings it covers, in the library's order.
    Q_PROPERTY(QList<OrvoUI::App::AIAccessMeetingFace> pickerMeetings READ pickerMeetings NOTIFY
                   pickerMeetingsChanged)
    // Moves whenever some target's flag may have changed: bindings that call
    // enabled() read it first.
    Q_PROPERTY(int revision READ revision NOTIFY enabledChanged)

  public:
    explicit AIAccessPresenter(QObject* parent = nullptr) : Presenter(parent) {}

    bool requestOpen() const;
    AIAccessRequestValue request() const;
    QString problem() const;
    QList<AIAccessMeetingFace> pickerMeetings() const;
    int revision() const;

    // `kind` is an AIAccessArea.TargetKind.
    Q_INVOKABLE bool enabled(int kind, const QString& id) const;
    // With no reason, as a status button asks.
    Q_INVOKABLE void requestChangeFor(int kind, const QString& id);
    Q_INVOKABLE void cancel();

  signals:
    void requestChanged();
    void problemChanged();
    void pickerMeetingsChanged();
    void enabledChanged();

  private:
    AIAccessArea* area() const;
    void following(const std::shared_ptr<Model::AppModel>& model) override;
};

}  // namespace OrvoUI::App
