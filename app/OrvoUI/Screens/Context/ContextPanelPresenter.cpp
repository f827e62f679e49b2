/*
 * Passes the context panel's reads and operations straight to the bridge's ContextArea, keeping no
 * state of its own. Each method gets the area through area() and falls back to an empty value, or
 * to doing nothing, when there is none. Changes come back the other way: following() relays the
 * area's signals to the presenter's signals of the same names, which are the ones the properties
 * notify with.
 */
#include "OrvoUI/Screens/Context/ContextPanelPresenter.h"

namespace OrvoUI::Screens {

using App::ContextArea;

// Asked for on each use and not stored, so no pointer to an area can outlast its bridge here.
// Callers must test the result for null.
ContextArea* ContextPanelPresenter::area() const {
    App::AppBridge* bridge = Presenter::bridge();
    return bridge ? bridge->context() : nullptr;
}

void ContextPanelPresenter::following(const std::shared_ptr<Model::AppModel>&) {
    // Signals of the area are tied to those of this presenter pair by pair. A signal left out here
    // would leave the properties that notify with it stale after later changes.
    if (ContextArea* area = this->area()) {
        relay(area, &ContextArea::pendingContextChanged,
              &ContextPanelPresenter::pendingContextChanged);
        relay(area, &ContextArea::itemsChanged, &ContextPanelPresenter::itemsChanged);
        relay(area, &ContextArea::aiOnChanged, &ContextPanelPresenter::aiOnChanged);
        relay(area, &ContextArea::recordingChanged, &ContextPanelPresenter::recordingChanged);
        relay(area, &ContextArea::headlineChanged, &ContextPanelPresenter::headlineChanged);
        relay(area, &ContextArea::discoveryChanged, &ContextPanelPresenter::discoveryChanged);
        relay(area, &ContextArea::proposalChanged, &ContextPanelPresenter::proposalChanged);
        relay(area, &ContextArea::problemChanged, &ContextPanelPresenter::problemChanged);
        relay(area, &ContextArea::readingChanged, &ContextPanelPresenter::readingChanged);
        relay(area, &ContextArea::pictureOffersChanged,
              &ContextPanelPresenter::pictureOffersChanged);
        relay(area, &ContextArea::describingChanged, &ContextPanelPresenter::describingChanged);
        relay(area, &ContextArea::canDescribeChanged, &ContextPanelPresenter::canDescribeChanged);
    }
    // These run with or without an area. Relays report just later changes, so bindings must be
    // told once to read the new area's present values, or to fall back to the defaults when it is
    // gone.
    emit pendingContextChanged();
    emit itemsChanged();
    emit aiOnChanged();
    emit recordingChanged();
    emit headlineChanged();
    emit discoveryChanged();
    emit proposalChanged();
    emit problemChanged();
    emit readingChanged();
    emit pictureOffersChanged();
    emit describingChanged();
    emit canDescribeChanged();
}

// int{} is 0, so a panel without an area counts nothing; the other numbers here fall back the same
// way.
int ContextPanelPresenter::pendingContextCount() const {
    ContextArea* area = this->area();
    return area ? area->pendingContextCount() : int{};
}

int ContextPanelPresenter::itemCount() const {
    ContextArea* area = this->area();
    return area ? area->itemCount() : int{};
}

// Null without an area, so a view must accept having no list. A change of this pointer is told by
// bridgeChanged, not by the signals relayed above.
App::ContextItemListModel* ContextPanelPresenter::items() const {
    ContextArea* area = this->area();
    return area ? area->items() : nullptr;
}

// Shares itemsChanged with itemCount(), so a change in cost reaches the panel when the area emits
// that signal.
QString ContextPanelPresenter::cost() const {
    ContextArea* area = this->area();
    return area ? area->cost() : QString{};
}

bool ContextPanelPresenter::aiOn() const {
    ContextArea* area = this->area();
    return area ? area->aiOn() : bool{};
}

bool ContextPanelPresenter::recording() const {
    ContextArea* area = this->area();
    return area ? area->recording() : bool{};
}

QString ContextPanelPresenter::headline() const {
    ContextArea* area = this->area();
    return area ? area->headline() : QString{};
}

// This and discoveringText() are announced together by discoveryChanged, so a panel reads both
// again for one change.
QString ContextPanelPresenter::discoveringFolder() const {
    ContextArea* area = this->area();
    return area ? area->discoveringFolder() : QString{};
}

QString ContextPanelPresenter::discoveringText() const {
    ContextArea* area = this->area();
    return area ? area->discoveringText() : QString{};
}

QString ContextPanelPresenter::problem() const {
    ContextArea* area = this->area();
    return area ? area->problem() : QString{};
}

// A number and not a flag, though it reads like one; readingText() is announced by the same
// signal.
int ContextPanelPresenter::reading() const {
    ContextArea* area = this->area();
    return area ? area->reading() : int{};
}

QString ContextPanelPresenter::readingText() const {
    ContextArea* area = this->area();
    return area ? area->readingText() : QString{};
}

// False without an area. The proposal's texts and counts share proposalChanged with this flag, so
// one signal makes a panel read the flag and its contents again together.
bool ContextPanelPresenter::proposalShown() const {
    ContextArea* area = this->area();
    return area ? area->proposalShown() : bool{};
}

QString ContextPanelPresenter::proposalFolder() const {
    ContextArea* area = this->area();
    return area ? area->proposalFolder() : QString{};
}

int ContextPanelPresenter::proposalFileCount() const {
    ContextArea* area = this->area();
    return area ? area->proposalFileCount() : int{};
}

// Unlike the other proposal values, the list pointer is not announced by proposalChanged but by
// bridgeChanged.
App::ContextProposalFileListModel* ContextPanelPresenter::proposalFiles() const {
    ContextArea* area = this->area();
    return area ? area->proposalFiles() : nullptr;
}

QString ContextPanelPresenter::proposalTitle() const {
    ContextArea* area = this->area();
    return area ? area->proposalTitle() : QString{};
}

QString ContextPanelPresenter::proposalNote() const {
    ContextArea* area = this->area();
    return area ? area->proposalNote() : QString{};
}

QString ContextPanelPresenter::proposalEstimate() const {
    ContextArea* area = this->area();
    return area ? area->proposalEstimate() : QString{};
}

QString ContextPanelPresenter::proposalAddLabel() const {
    ContextArea* area = this->area();
    return area ? area->proposalAddLabel() : QString{};
}

int ContextPanelPresenter::proposalChosenCount() const {
    ContextArea* area = this->area();
    return area ? area->proposalChosenCount() : int{};
}

int ContextPanelPresenter::pictureOfferCount() const {
    ContextArea* area = this->area();
    return area ? area->pictureOfferCount() : int{};
}

App::PictureOfferListModel* ContextPanelPresenter::pictureOffers() const {
    ContextArea* area = this->area();
    return area ? area->pictureOffers() : nullptr;
}

// A list of the same type that leavePictures() takes, so a panel can pass it back as it is.
QStringList ContextPanelPresenter::pictureOfferIDs() const {
    ContextArea* area = this->area();
    return area ? area->pictureOfferIDs() : QStringList{};
}

QString ContextPanelPresenter::picturesTitle() const {
    ContextArea* area = this->area();
    return area ? area->picturesTitle() : QString{};
}

QString ContextPanelPresenter::picturesExplanation() const {
    ContextArea* area = this->area();
    return area ? area->picturesExplanation() : QString{};
}

bool ContextPanelPresenter::describing() const {
    ContextArea* area = this->area();
    return area ? area->describing() : bool{};
}

// Has its own signal, apart from describingChanged, so the area must emit both when a change
// touches both values.
bool ContextPanelPresenter::canDescribePictures() const {
    ContextArea* area = this->area();
    return area ? area->canDescribePictures() : bool{};
}

// Takes a QVariant because the list can arrive in two forms: a typed list of URLs, passed on
// unchanged, or a general list whose entries are converted one by one.
void ContextPanelPresenter::addFiles(const QVariant& files) {
    ContextArea* area = this->area();
    if (!area) return;
    if (files.metaType() == QMetaType::fromType<QList<QUrl>>()) {
        area->addFiles(files.value<QList<QUrl>>());
        return;
    }
    QList<QUrl> urls;
    // An entry that can't be converted becomes an empty URL and is still passed on, so the count
    // stays the same: three entries give three URLs. A value that is not a list gives an empty
    // list, and the area is called with that.
    for (const QVariant& file : files.toList()) urls.push_back(file.toUrl());
    area->addFiles(urls);
}

void ContextPanelPresenter::addFolder(const QUrl& folder) {
    if (ContextArea* area = this->area()) area->addFolder(folder);
}

// Gives the area's own result, and false when there is no area to take the note.
bool ContextPanelPresenter::addNote(const QString& title, const QString& text) {
    ContextArea* area = this->area();
    return area ? area->addNote(title, text) : bool{};
}

// Returns nothing, as do the operations below, so a call dropped for want of an area leaves no
// sign for the caller.
void ContextPanelPresenter::setIncluded(const QString& itemID, bool included) {
    if (ContextArea* area = this->area()) area->setIncluded(itemID, included);
}

void ContextPanelPresenter::remove(const QString& itemID) {
    if (ContextArea* area = this->area()) area->remove(itemID);
}

void ContextPanelPresenter::dismissProblem() {
    if (ContextArea* area = this->area()) area->dismissProblem();
}

void ContextPanelPresenter::turnOnAI() {
    if (ContextArea* area = this->area()) area->turnOnAI();
}

// The file is named by its path, not by its row in proposalFiles().
void ContextPanelPresenter::setProposalChosen(const QString& path, bool chosen) {
    if (ContextArea* area = this->area()) area->setProposalChosen(path, chosen);
}

void ContextPanelPresenter::cancelProposal() {
    if (ContextArea* area = this->area()) area->cancelProposal();
}

// Does not look at proposalShown() or proposalChosenCount() first; the call goes to the area
// whatever they read.
void ContextPanelPresenter::confirmProposal() {
    if (ContextArea* area = this->area()) area->confirmProposal();
}

void ContextPanelPresenter::skipPictureOffer(const QString& offerID) {
    if (ContextArea* area = this->area()) area->skipPictureOffer(offerID);
}

void ContextPanelPresenter::leavePictures(const QStringList& offerIDs) {
    if (ContextArea* area = this->area()) area->leavePictures(offerIDs);
}

// canDescribePictures() is not tested here, so a control that should be disabled has to bind to
// that property itself.
void ContextPanelPresenter::describePictures() {
    if (ContextArea* area = this->area()) area->describePictures();
}

}  // namespace OrvoUI::Screens
