/*
 * Hands the speaker questions and edits of a transcript's controls to the bridge's SpeakersArea
 * and passes the answers back unchanged. The area is looked up anew for each call that needs it,
 * so no pointer to it is stored here and every such call has its own fallback. The scopes and the
 * allowance are built from the arguments alone. Changes travel the other way: the area's
 * speakersChanged is relayed as this object's own signal, which moves `revision` for QML.
 */
#include "OrvoUI/App/ScreenModels/SpeakersPresenter.h"

#include "OrvoUI/App/ScreenModels/SpeakerEditing.h"

namespace OrvoUI::App {

// Null without a bridge, and whenever the bridge has no area to give, so callers test the result
// before use.
SpeakersArea* SpeakersPresenter::area() const {
    App::AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->speakers() : nullptr;
}

void SpeakersPresenter::following(const std::shared_ptr<Model::AppModel>&) {
    if (SpeakersArea* area = this->area()) {
        // Ties this presenter's signal to the area's, so a later change there reaches QML without
        // a further call here.
        relay(area, &SpeakersArea::speakersChanged, &SpeakersPresenter::speakersChanged);
    }
    // Sent even when there is no area: what QML read before may be out of date, and reading again
    // then yields the defaults.
    emit speakersChanged();
}

// The other reads are plain invokables, which a QML binding does not run again by itself. A
// binding that also reads this property is run again on speakersChanged.
int SpeakersPresenter::revision() const {
    SpeakersArea* area = this->area();
    return area ? area->revision() : int{};
}

App::SpeakerScope SpeakersPresenter::meetingScope(const QString& meetingID) const {
    return SpeakerScope(Model::SpeakerScope::meeting(meetingID.toStdString()));
}

App::SpeakerScope SpeakersPresenter::liveScope() const {
    return SpeakerScope(Model::SpeakerScope::live());
}

// Asks the key rules directly rather than the area, which is why it answers the same with or
// without a model.
App::SpeakerAllowance SpeakersPresenter::allowance(const QString& key) const {
    return SpeakerAllowance(SpeakerEditing::allowance(key.toStdString()));
}

App::SpeakerPersonFace SpeakersPresenter::person(const QString& key) const {
    SpeakersArea* area = this->area();
    return area ? area->person(key) : App::SpeakerPersonFace{};
}

QString SpeakersPresenter::displayName(const QString& key,
                                       const OrvoUI::App::SpeakerScope& scope) const {
    SpeakersArea* area = this->area();
    return area ? area->displayName(key, scope) : QString{};
}

QList<App::SpeakerChoiceFace> SpeakersPresenter::choices(
    const OrvoUI::App::SpeakerScope& scope) const {
    SpeakersArea* area = this->area();
    return area ? area->choices(scope) : QList<App::SpeakerChoiceFace>{};
}

QList<App::SpeakerChoiceFace> SpeakersPresenter::offeredChoices(
    const OrvoUI::App::SpeakerScope& scope, const QString& key) const {
    SpeakersArea* area = this->area();
    return area ? area->offeredChoices(scope, key) : QList<App::SpeakerChoiceFace>{};
}

App::SpeakerChoiceFace SpeakersPresenter::speakerNamed(const QString& name,
                                                       const OrvoUI::App::SpeakerScope& scope,
                                                       const QString& excluding) const {
    SpeakersArea* area = this->area();
    return area ? area->speakerNamed(name, scope, excluding) : App::SpeakerChoiceFace{};
}

App::SavedPeopleFace SpeakersPresenter::savedPeople(const QString& key) const {
    SpeakersArea* area = this->area();
    return area ? area->savedPeople(key) : App::SavedPeopleFace{};
}

// False without an area, so a caller cannot tell that case from a refusal by the area itself.
bool SpeakersPresenter::nameOrMerge(const QString& key, const QString& name,
                                    const OrvoUI::App::SpeakerScope& scope) {
    SpeakersArea* area = this->area();
    return area ? area->nameOrMerge(key, name, scope) : bool{};
}

bool SpeakersPresenter::merge(const QString& source, const QString& target,
                              const OrvoUI::App::SpeakerScope& scope) {
    SpeakersArea* area = this->area();
    return area ? area->merge(source, target, scope) : bool{};
}

bool SpeakersPresenter::drop(const QVariantMap& data, const QString& target,
                             const OrvoUI::App::SpeakerScope& scope) {
    SpeakersArea* area = this->area();
    return area ? area->drop(data, target, scope) : bool{};
}

// Gives no result: without an area no drag begins and the caller is not told.
void SpeakersPresenter::startDrag(QQuickItem* source, const QString& key, const QImage& preview) {
    if (SpeakersArea* area = this->area()) area->startDrag(source, key, preview);
}

QList<App::SpeakerHint> SpeakersPresenter::hints(const OrvoUI::App::SpeakerScope& scope) const {
    SpeakersArea* area = this->area();
    return area ? area->hints(scope) : QList<App::SpeakerHint>{};
}

QString SpeakersPresenter::hintTitle(const OrvoUI::App::SpeakerHint& hint,
                                     const OrvoUI::App::SpeakerScope& scope) const {
    SpeakersArea* area = this->area();
    return area ? area->hintTitle(hint, scope) : QString{};
}

// Unlike declineHint, this reports an outcome; false also stands for having no area.
bool SpeakersPresenter::acceptHint(const OrvoUI::App::SpeakerHint& hint,
                                   const OrvoUI::App::SpeakerScope& scope) {
    SpeakersArea* area = this->area();
    return area ? area->acceptHint(hint, scope) : bool{};
}

void SpeakersPresenter::declineHint(const OrvoUI::App::SpeakerHint& hint,
                                    const OrvoUI::App::SpeakerScope& scope) {
    if (SpeakersArea* area = this->area()) area->declineHint(hint, scope);
}

}  // namespace OrvoUI::App
