#pragma once
// The sidebar's outline: which sections and workspaces are expanded, and the
// manual meeting order of each list, keyed by the list's outline key (a
// workspace id, or "unfiled").
//
// A stored order only ranks: meetings it names come first in its order, the
// others follow in the order they came, and ids that match nothing are
// skipped, so an order may keep the ids of meetings deleted or moved away
// and a meeting that comes back takes its old place.
//
// It is kept in the settings under four keys, each read on its own: a value
// of another type under a key reads as that key's default, and the order
// is taken whole or not at all.

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Model {

class Settings;

struct SidebarOutlineState {
    static constexpr std::string_view meetingsKey = "OrvoSidebarMeetingsExpanded";
    static constexpr std::string_view foldersKey = "OrvoSidebarFoldersExpanded";
    static constexpr std::string_view expandedFoldersKey = "OrvoSidebarExpandedFolderIDs";
    static constexpr std::string_view meetingOrderKey = "OrvoSidebarMeetingOrder";

    bool meetingsExpanded = true;
    bool foldersExpanded = true;
    std::set<std::string> expandedFolderIDs{};
    std::map<std::string, std::vector<std::string>> meetingOrder{};

    // `items` (anything with a string `id`) in the order of the list `key`;
    // unchanged when the list has no stored order.
    template <class Item>
    std::vector<Item> ordered(std::vector<Item> items, const std::string& key) const;

    // Places `meetingID` before the first `before` of `shown` (the list's ids
    // as shown), or at the end when there is no such target, and stores the
    // whole list as the order of `key`. A meeting not shown, or dropped on
    // itself, changes nothing.
    void move(const std::string& meetingID, const std::optional<std::string>& before,
              std::vector<std::string> shown, const std::string& key);

    // Opens a closed workspace, closes an open one.
    void toggleFolder(const std::string& folderID);

    // Never fails: what is missing or unreadable reads as the initial value.
    static SidebarOutlineState saved(const Settings& settings);
    // Writes all four keys, the workspace ids in ascending byte order.
    void save(Settings& settings) const;

    bool operator==(const SidebarOutlineState&) const = default;
};

template <class Item>
std::vector<Item> SidebarOutlineState::ordered(std::vector<Item> items,
                                               const std::string& key) const {
    const auto entry = meetingOrder.find(key);
    if (entry == meetingOrder.end() || entry->second.empty()) return items;
    std::unordered_map<std::string_view, std::size_t> rank;
    rank.reserve(entry->second.size());
    // emplace keeps the first place of an id the order holds twice.
    for (std::size_t i = 0; i < entry->second.size(); ++i) rank.emplace(entry->second[i], i);

    struct Place {
        bool unranked;
        std::size_t rank;
        std::size_t position;
    };
    std::vector<Place> places;
    places.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto found = rank.find(std::string_view(items[i].id));
        places.push_back(found == rank.end() ? Place{true, 0, i} : Place{false, found->second, i});
    }
    std::stable_sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
        return std::tie(a.unranked, a.rank, a.position) < std::tie(b.unranked, b.rank, b.position);
    });
    std::vector<Item> out;
    out.reserve(items.size());
    for (const Place& place : places) out.push_back(std::move(items[place.position]));
    return out;
}

}  // namespace OrvoUI::Model
