#pragma once
// The start-recording button's and the waiting start's banner's reads of
// the model for QML: the start availability with its reason, whether a
// start waits for the speech models and why, starting a manual recording
// and cancelling the start that waits. A part of the presenter of each
// screen that shows them, which hands it to them. Main thread only; once
// the model is gone reads give their defaults and the operations do
// nothing.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/AppEnums.h"
#include "OrvoUI/App/Presenter.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <memory>

namespace OrvoUI::Screens {

class StartRecordingPresenter : public OrvoUI::App::Presenter {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrvoUI::App::AppEnums::StartAvailability availability READ availability NOTIFY
                   availabilityChanged)
    Q_PROPERTY(QString availabilityReason READ availabilityReason NOTIFY availabilityChanged)
    Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
    Q_PROPERTY(QString pendingReason READ pendingReason NOTIFY pendingChanged)

  public:
    explicit StartRecordingPresenter(QObject* parent = nullptr) : Presenter(parent) {}

    App::AppEnums::StartAvailability availability() const;
    QString availabilityReason() const;
    bool pending() const;
    QString pendingReason() const;

    Q_INVOKABLE void startRecording();
    Q_INVOKABLE void cancelPendingStart();

  signals:
    void availabilityChanged();
    void pendingChanged();

  private:
    void following(const std::shared_ptr<Model::AppModel>& model) override;
};

}  // namespace OrvoUI::Screens
