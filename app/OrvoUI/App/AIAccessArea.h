#pragma once
// `AppBridge.aiAccess`: AI access as the views drive it: the consent request
// on screen (the sheet shows exactly while `requestOpen`), the slide's
// progress and the problem of a failed write, and whether AI is on for what
// is on screen, which follows the model's derived flag topic and the
// screen's target. The invokables forward to the model's consent flow; the
// slide confirms by the shown request's id. Texts absent in the model read
// as "".

#include "OrvoUI/App/BridgeArea.h"

#include <QString>

namespace OrvoUI::App {

class AIAccessArea : public BridgeArea {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an area of AppBridge")
    Q_PROPERTY(bool requestOpen READ requestOpen NOTIFY requestChanged)
    Q_PROPERTY(QString requestID READ requestID NOTIFY requestChanged)
    Q_PROPERTY(QString requestTitle READ requestTitle NOTIFY requestChanged)
    Q_PROPERTY(QString requestReason READ requestReason NOTIFY requestChanged)
    // 0...1; 1 is fully slid.
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString problem READ problem NOTIFY problemChanged)
    // AI is on for the target of what is on screen.
    Q_PROPERTY(bool currentEnabled READ currentEnabled NOTIFY enabledChanged)

  public:
    explicit AIAccessArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    bool requestOpen() const;
    QString requestID() const;
    QString requestTitle() const;
    QString requestReason() const;
    double progress() const;
    QString problem() const;
    bool currentEnabled() const;

    // For what is on screen, with no reason: off at once, or the sheet.
    Q_INVOKABLE void requestChange();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void updateSlide(double progress);
    Q_INVOKABLE void finishSlide();
    Q_INVOKABLE bool confirm(const QString& requestID);

  signals:
    void requestChanged();
    void progressChanged();
    void problemChanged();
    void enabledChanged();
};

}  // namespace OrvoUI::App
