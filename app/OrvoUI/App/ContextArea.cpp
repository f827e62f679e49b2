/*
 * Gives QML a read-only view of the context the model has gathered, as counts, texts and flags.
 * Getters read the model when called, and the table ties each listed topic to the signal that
 * makes QML call them again. Three getters take the proposal apart and share proposalChanged, so
 * they refresh together.
 */
#include "OrvoUI/App/ContextArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

}  // namespace

ContextArea::ContextArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("context", std::move(model), parent) {
    // A property whose topic were left out of this table would keep its first value in QML
    // bindings, as no signal would ask for a new read.
    static constexpr Entry<ContextArea> table[] = {
        {Topic::pendingContext, &ContextArea::pendingContextChanged},
        {Topic::contextItems, &ContextArea::itemsChanged},
        {Topic::contextDiscovery, &ContextArea::discoveryChanged},
        {Topic::contextProposal, &ContextArea::proposalChanged},
        {Topic::contextProblem, &ContextArea::problemChanged},
        {Topic::contextReading, &ContextArea::readingChanged},
        {Topic::contextPictureOffers, &ContextArea::pictureOffersChanged},
        {Topic::contextDescribing, &ContextArea::describingChanged},
    };
    setTable(table);
}

int ContextArea::pendingContextCount() const {
    return read<int>(
        [](const AppModel& m) { return static_cast<int>(m.pendingContext.get().size()); });
}

// contextItems() is a method of the model and not a value read with get(), unlike the sources of
// the other getters.
int ContextArea::itemCount() const {
    return read<int>([](const AppModel& m) { return static_cast<int>(m.contextItems().size()); });
}

QString ContextArea::discoveringFolder() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.contextDiscovery.get()); });
}

bool ContextArea::proposalShown() const {
    return read<bool>([](const AppModel& m) { return m.contextProposal.get().has_value(); });
}

QString ContextArea::proposalFolder() const {
    // Tests the proposal before reaching through it, since dereferencing an empty optional is
    // undefined.
    return read<QString>([](const AppModel& m) {
        return m.contextProposal.get() ? QString::fromStdString(m.contextProposal.get()->folder)
                                       : QString();
    });
}

// A proposal without files and no proposal both count 0; proposalShown tells them apart.
int ContextArea::proposalFileCount() const {
    return read<int>([](const AppModel& m) {
        return m.contextProposal.get() ? static_cast<int>(m.contextProposal.get()->files.size())
                                       : 0;
    });
}

QString ContextArea::problem() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.contextProblem.get()); });
}

int ContextArea::reading() const {
    return read<int>([](const AppModel& m) { return static_cast<int>(m.contextReading.get()); });
}

int ContextArea::pictureOfferCount() const {
    return read<int>(
        [](const AppModel& m) { return static_cast<int>(m.contextPictureOffers.get().size()); });
}

bool ContextArea::describing() const {
    return read<bool>([](const AppModel& m) { return m.contextDescribing.get(); });
}

}  // namespace OrvoUI::App
