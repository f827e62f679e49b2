#pragma once
// The state of one row that deletes with a two-finger swipe: how far it is
// shifted, how close the swipe is to deleting, and the leave sequence once
// it deletes. SwipeToDelete.qml draws it; this decides it.
//
// The delete action is a function with its argument, taken when the swipe
// decides, so the sequence calls it exactly once even when the row is gone
// by then (a list that refreshed under it). Give a function that does not
// read the row's own context, such as a bridge's method:
//
//     SwipeToDelete { deleteAction: library.deleteMeeting; deleteArgument: meetingId }

#include "OrvoUI/DesignSystem/Components/SwipeScrollMonitor.h"

#include <QtQml/qqmlregistration.h>
#include <QJSValue>
#include <QObject>
#include <QVariant>

namespace OrvoUI::DesignSystem {

class SwipeDeleteRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool armed READ armed WRITE setArmed NOTIFY armedChanged)
    Q_PROPERTY(bool reduceMotion MEMBER reduceMotion_ NOTIFY reduceMotionChanged)
    Q_PROPERTY(
        QJSValue deleteAction READ deleteAction WRITE setDeleteAction NOTIFY deleteActionChanged)
    // A new argument is another item shown in the row (a list that reuses
    // its rows): the row is back in place at once, whatever the last one's
    // swipe had reached; a delete already decided still goes to the last one.
    Q_PROPERTY(QVariant deleteArgument READ deleteArgument WRITE setDeleteArgument NOTIFY
                   deleteArgumentChanged)
    Q_PROPERTY(qreal offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY offsetChanged)
    Q_PROPERTY(bool leaving READ leaving NOTIFY leavingChanged)
    // How the next change of offset (and of leaving) is to be drawn. It is
    // announced before the change it applies to.
    Q_PROPERTY(Motion motion READ motion NOTIFY motionChanged)

  public:
    // Capitalised, as QML reads enum values only so.
    enum class Motion { None, Spring, Sweep, FadeIn };
    Q_ENUM(Motion)

    static constexpr double sweepOffset = 700;
    static constexpr double waitBeforeDelete = 0.2;
    static constexpr double waitAfterDelete = 0.3;

    explicit SwipeDeleteRow(QObject* parent = nullptr);

    bool armed() const { return monitor_.running(); }
    // Arming watches the application's scroll events; disarming stops and
    // springs the row back unless it is leaving.
    void setArmed(bool armed);
    QJSValue deleteAction() const { return deleteAction_; }
    void setDeleteAction(const QJSValue& action);
    QVariant deleteArgument() const { return deleteArgument_; }
    void setDeleteArgument(const QVariant& argument);
    qreal offset() const { return offset_; }
    qreal progress() const { return progress_; }
    bool leaving() const { return leaving_; }
    Motion motion() const { return motion_; }

    // Feeds one event as the monitor would; for tests and for a platform
    // path that delivers scroll events elsewhere.
    bool handle(const SwipeScrollEvent& event);
    // The end of the leave sequence: back in place, fading in.
    void comeBack();

  signals:
    void armedChanged();
    void reduceMotionChanged();
    void deleteActionChanged();
    void deleteArgumentChanged();
    void offsetChanged();
    void leavingChanged();
    void motionChanged();

  private:
    void follow(const SwipeDeleteTracker& tracker);
    void springBack();
    void leave();
    void setMotion(Motion motion);
    void setOffset(qreal offset, qreal progress);
    void setLeaving(bool leaving);

    SwipeScrollMonitor monitor_;
    bool reduceMotion_ = false;
    QJSValue deleteAction_;
    QVariant deleteArgument_;
    qreal offset_ = 0;
    qreal progress_ = 0;
    bool leaving_ = false;
    Motion motion_ = Motion::None;
};

}  // namespace OrvoUI::DesignSystem
