/*
 * Passes the recording area's start state on to QML and sends start and cancel requests back to
 * it. Nothing is cached: a read asks the bridge at that moment and falls back to a default when
 * there is none, so the two change signals are what makes QML read again.
 */
#include "OrvoUI/Screens/StartRecordingPresenter.h"

namespace OrvoUI::Screens {

using App::AppBridge;
using App::RecordingArea;

void StartRecordingPresenter::following(const std::shared_ptr<Model::AppModel>&) {
    if (AppBridge* bridge = Presenter::bridge()) {
        relay(bridge->recording(), &RecordingArea::startAvailabilityChanged,
              &StartRecordingPresenter::availabilityChanged);
        relay(bridge->recording(), &RecordingArea::pendingStartChanged,
              &StartRecordingPresenter::pendingChanged);
    }
    // Sent even without a bridge, because a switch of model can change the values without the
    // recording area signalling it.
    emit availabilityChanged();
    emit pendingChanged();
}

App::AppEnums::StartAvailability StartRecordingPresenter::availability() const {
    AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->recording()->startAvailability()
                  : App::AppEnums::StartAvailability::Now;
}

QString StartRecordingPresenter::availabilityReason() const {
    AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->recording()->startAvailabilityReason() : QString();
}

bool StartRecordingPresenter::pending() const {
    AppBridge* bridge = Presenter::bridge();
    return bridge && bridge->recording()->isStartPending();
}

QString StartRecordingPresenter::pendingReason() const {
    AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->recording()->pendingStartReason() : QString();
}

void StartRecordingPresenter::startRecording() {
    if (AppBridge* bridge = Presenter::bridge())
        bridge->recording()->startRecording(App::AppEnums::RecordingTrigger::Manual);
}

void StartRecordingPresenter::cancelPendingStart() {
    if (AppBridge* bridge = Presenter::bridge()) bridge->recording()->cancelPendingStart();
}

}  // namespace OrvoUI::Screens
