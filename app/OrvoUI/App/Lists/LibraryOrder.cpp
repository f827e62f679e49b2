/*
 * Keeps a sortable number per meeting: follow gives whole numbers from the list's positions, and
 * place fits a later meeting in between by halving the gap. Each follow has its own reading
 * number, which tells entries it touched from stale ones. Until the next follow, fractional places
 * stay valid beside the whole ones.
 */
#include "OrvoUI/App/Lists/LibraryOrder.h"

namespace OrvoUI::App {

void LibraryOrder::follow(const std::shared_ptr<const Model::MeetingList>& library) {
    if (placedFrom_.lock() == library) return;
    // Placed over the places there are, so a list that grew (a page of the
    // library coming in) makes entries only for its new meetings.
    ++readings_;
    places_.reserve(library->size());
    std::size_t placed = 0;
    for (std::size_t at = 0; at < library->size(); ++at) {
        Place& slot = places_[(*library)[at].id];
        // A new entry has reading 0, which never equals readings_ here, so each distinct id counts
        // once even if the list repeats it.
        if (slot.reading != readings_) ++placed;
        slot = Place{static_cast<double>(at), readings_};
    }
    if (places_.size() > placed)
        std::erase_if(places_,
                      [&](const auto& entry) { return entry.second.reading != readings_; });
    placedFrom_ = library;
}

std::optional<double> LibraryOrder::known(const std::string& id) const {
    const auto found = places_.find(id);
    if (found == places_.end()) return std::nullopt;
    return found->second.place;
}

std::optional<double> LibraryOrder::place(const Model::MeetingStore& store, const std::string& id) {
    if (const auto found = places_.find(id); found != places_.end()) return found->second.place;
    const auto library = store.sharedMeetings();
    const auto at = std::find_if(library->begin(), library->end(),
                                 [&](const Model::Meeting& m) { return m.id == id; });
    if (at == library->end()) return std::nullopt;
    std::optional<double> before;
    std::optional<double> after;
    for (auto other = at; other != library->begin() && !before;) {
        if (const auto found = places_.find((--other)->id); found != places_.end())
            before = found->second.place;
    }
    for (auto other = at + 1; other != library->end() && !after; ++other) {
        if (const auto found = places_.find(other->id); found != places_.end())
            after = found->second.place;
    }
    if (!before && !after) before = 0;
    // A missing side is taken one away: ahead of place 0 the bounds are -1 and 0, giving -0.5.
    if (!before) before = *after - 1;
    if (!after) after = *before + 1;
    const double place = *before + (*after - *before) / 2;
    // Fails when the doubles between the bounds run out, or when the known places contradict the
    // store's order, as with 5 before and 2 after.
    if (!(place > *before && place < *after)) return std::nullopt;
    places_.emplace(id, Place{place, readings_});
    return place;
}

}  // namespace OrvoUI::App
