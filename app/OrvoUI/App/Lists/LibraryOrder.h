#pragma once
// Each meeting's place in the library's order, for the lists that show the
// library's meetings in that order: a list finds a meeting's row, or the row
// a new one goes in at, by halving its rows on these places instead of
// keeping a row number per meeting that every row going in or out above
// would move. The places come from the store's shared list; a meeting new
// since then is placed between its neighbours there. Main thread only.

#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoUI::App {

class LibraryOrder {
  public:
    // Places the store's list's meetings again, unless it is the list they
    // were last placed from.
    void follow(const std::shared_ptr<const Model::MeetingList>& library);
    // The meeting's place; one unknown is placed between its neighbours in
    // the store's list. None when the store does not hold it or no place is
    // left between them.
    std::optional<double> place(const Model::MeetingStore& store, const std::string& id);
    // The place known for the meeting, none for one not placed yet.
    std::optional<double> known(const std::string& id) const;

    // The first of `rows` in [first, last) whose meeting (`idOf` of the row)
    // lies at `place` or after it; the rows must be in library order.
    template <class It, class IdOf>
    It firstFrom(It first, It last, double place, IdOf idOf) const {
        return std::partition_point(first, last, [&](const auto& row) {
            const auto found = places_.find(idOf(row));
            return found != places_.end() && found->second.place < place;
        });
    }

  private:
    struct Place {
        double place = 0;
        // The reading that placed it: the places of meetings no longer in
        // the list go after each reading.
        std::uint64_t reading = 0;
    };
    std::unordered_map<std::string, Place> places_;
    std::uint64_t readings_ = 0;
    std::weak_ptr<const Model::MeetingList> placedFrom_;
};

}  // namespace OrvoUI::App
