#pragma once
// `AppBridge.aiAccess`: AI access as the views drive it: the consent request
// on screen (the sheet shows exactly while `requestOpen`), the slide's
// progress and the problem of a failed write, and whether AI is on for what
// is on screen, which follows the model's derived flag topic and the
// screen's target. The invokables forward to the model's consent flow; the
// slide confirms by the shown request's id. Texts absent in the model read
// as "".

#include "OrvoUI/App/Areas/BridgeArea.h"
#include "OrvoUI/Model/AIAccessRequest.h"
#include "OrvoUI/Model/Meeting.h"

#include <QList>
#include <QString>

namespace OrvoUI::App {

// The consent request as QML reads it: its target as a kind of
// AIAccessArea::TargetKind with the meeting's or workspace's id ("" for
// the other kinds and for all meetings).
class AIAccessRequestValue {
    Q_GADGET
    QML_VALUE_TYPE(aiAccessRequest)
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString reason READ reason CONSTANT)
    Q_PROPERTY(int targetKind READ targetKind CONSTANT)
    Q_PROPERTY(QString targetID READ targetID CONSTANT)

  public:
    AIAccessRequestValue() = default;
    explicit AIAccessRequestValue(Model::AIAccessRequest request) : value_(std::move(request)) {}
    const Model::AIAccessRequest& value() const { return value_; }
    QString id() const { return QString::fromStdString(value_.id); }
    QString title() const { return QString::fromStdString(value_.title); }
    QString reason() const { return QString::fromStdString(value_.reason); }
    int targetKind() const { return static_cast<int>(value_.target.kind.index()); }
    QString targetID() const;
    bool operator==(const AIAccessRequestValue& other) const { return value_ == other.value_; }

  private:
    Model::AIAccessRequest value_;
};

// A meeting a scope request covers, as the picker lists it.
struct AIAccessMeetingFace {
    Q_GADGET
    QML_VALUE_TYPE(aiAccessMeetingFace)
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)

  public:
    QString id;
    QString title;

    bool operator==(const AIAccessMeetingFace&) const = default;
};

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
    // The pending request, empty (no id) while none is.
    Q_PROPERTY(OrvoUI::App::AIAccessRequestValue request READ request NOTIFY requestChanged)
    // Moves whenever some target's flag may have changed: bindings that call
    // enabled() read it first.
    Q_PROPERTY(int revision READ revision NOTIFY enabledChanged)
    // The target of what is on screen.
    Q_PROPERTY(int currentKind READ currentKind NOTIFY enabledChanged)
    Q_PROPERTY(QString currentID READ currentID NOTIFY enabledChanged)
    // For a scope request: the meetings it covers, AI on or off, in the
    // library's order; empty for any other.
    Q_PROPERTY(QList<OrvoUI::App::AIAccessMeetingFace> pickerMeetings READ pickerMeetings NOTIFY
                   pickerMeetingsChanged)

  public:
    // The cases of AIAccessTarget, in its order.
    enum class TargetKind { Meeting, Scope, NextRecording, Live, NewMeetings };
    Q_ENUM(TargetKind)

    explicit AIAccessArea(std::weak_ptr<Model::AppModel> model, QObject* parent = nullptr);

    bool requestOpen() const;
    QString requestID() const;
    QString requestTitle() const;
    QString requestReason() const;
    double progress() const;
    QString problem() const;
    bool currentEnabled() const;
    AIAccessRequestValue request() const;
    int revision() const { return revision_; }
    int currentKind() const;
    QString currentID() const;
    QList<AIAccessMeetingFace> pickerMeetings() const;

    // The target of a kind and an id; an unknown kind is the next recording.
    static Model::AIAccessTarget target(int kind, const QString& id);
    Q_INVOKABLE bool enabled(int kind, const QString& id) const;
    // With no reason, as a status button asks.
    Q_INVOKABLE void requestChangeFor(int kind, const QString& id);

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
    void pickerMeetingsChanged();

  protected:
    void modelChanged(Topic topic) override;

  private:
    int revision_ = 0;
};

}  // namespace OrvoUI::App
