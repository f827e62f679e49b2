/*
 * Passes the bridge's AI access area on to the views. Reads and operations look the area up afresh
 * through area(), so no pointer to it is kept across a change of bridge, while following() relays
 * the area's signals as the presenter's own.
 */
#include "OrvoUI/App/ScreenModels/AIAccessPresenter.h"

namespace OrvoUI::App {

AIAccessArea* AIAccessPresenter::area() const {
    AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->aiAccess() : nullptr;
}

void AIAccessPresenter::following(const std::shared_ptr<Model::AppModel>&) {
    if (AIAccessArea* area = this->area()) {
        // Relays are held with the model followed, so the next follow() drops them before this
        // runs again; otherwise each change would add a second relay and signal twice.
        relay(area, &AIAccessArea::requestChanged, &AIAccessPresenter::requestChanged);
        relay(area, &AIAccessArea::problemChanged, &AIAccessPresenter::problemChanged);
        relay(area, &AIAccessArea::pickerMeetingsChanged,
              &AIAccessPresenter::pickerMeetingsChanged);
        relay(area, &AIAccessArea::enabledChanged, &AIAccessPresenter::enabledChanged);
    }
    // Sent even without an area: the values may differ from those of the bridge or model before,
    // and bindings read again only when told to.
    emit requestChanged();
    emit problemChanged();
    emit pickerMeetingsChanged();
    emit enabledChanged();
}

bool AIAccessPresenter::requestOpen() const {
    AIAccessArea* area = this->area();
    return area && area->requestOpen();
}

AIAccessRequestValue AIAccessPresenter::request() const {
    AIAccessArea* area = this->area();
    return area ? area->request() : AIAccessRequestValue{};
}

QString AIAccessPresenter::problem() const {
    AIAccessArea* area = this->area();
    return area ? area->problem() : QString();
}

QList<AIAccessMeetingFace> AIAccessPresenter::pickerMeetings() const {
    AIAccessArea* area = this->area();
    return area ? area->pickerMeetings() : QList<AIAccessMeetingFace>{};
}

int AIAccessPresenter::revision() const {
    AIAccessArea* area = this->area();
    return area ? area->revision() : 0;
}

bool AIAccessPresenter::enabled(int kind, const QString& id) const {
    AIAccessArea* area = this->area();
    return area && area->enabled(kind, id);
}

void AIAccessPresenter::requestChangeFor(int kind, const QString& id) {
    if (AIAccessArea* area = this->area()) area->requestChangeFor(kind, id);
}

void AIAccessPresenter::cancel() {
    if (AIAccessArea* area = this->area()) area->cancel();
}

}  // namespace OrvoUI::App
