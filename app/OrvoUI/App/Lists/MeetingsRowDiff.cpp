// The list's row engine: how a change the store named, a page read after
// the first frame or a group opened or shut is patched into the rows shown,
// without reading the library again (MeetingsListModel.h).
#include "OrvoUI/App/Lists/MeetingsListModel.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/FolderScope.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingFolder.h"
#include "OrvoUI/Model/MeetingsLayout.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Kind = Model::MeetingsItem::Kind;

}  // namespace

bool MeetingsList::patch(const AppModel& model) {
    const Model::MeetingPlaces places(model);
    struct Edit {
        std::size_t row;
        std::shared_ptr<const MeetingEntry> entry;
    };
    std::vector<Edit> edits;
    std::vector<Joining> joining;
    for (const std::string& id : namedMeetings_) {
        std::optional<Model::Meeting> meeting = storeOf(model).meeting(id);
        const std::optional<std::string> now = places.of(meeting);
        const auto was = placed_.find(id);
        if (was == placed_.end() && !now) continue;
        if (was == placed_.end() && namedMeetings_.size() > 1) {
            joining.push_back({std::move(*meeting), *now});
            continue;
        }
        if (was == placed_.end() || !now || *now != was->second.group) {
            // One meeting that moves is placed alone; more read the library.
            return namedMeetings_.size() == 1 && relocate(model, id, meeting, now);
        }
        // In a collapsed group nothing of it shows, and its count stays.
        const std::optional<std::size_t> row = meetingRow(id, was->second.group);
        if (!row && groupOpen(was->second.group)) return false;
        if (row) edits.push_back({*row, entryOf(model, *meeting)});
    }
    // The edits first, at the rows found before anything went in.
    for (Edit& edit : edits) {
        MeetingsRow row = items_.rows()[edit.row];
        for (auto& entry : row.entries) {
            if (entry->value().id == edit.entry->value().id) entry = edit.entry;
        }
        items_.updateRow(edit.row, std::move(row));
    }
    return joining.empty() || join(model, std::move(joining));
}

MeetingsRow MeetingsList::listRow(const AppModel& model, const std::string& group,
                                  const Model::Meeting& meeting) {
    MeetingsRow row;
    row.kind = Kind::meeting;
    row.key = "meeting:" + meeting.id;
    row.groupKey = group;
    if (grouped_) {
        row.headerKey = "group:" + group;
    } else if (navigationOf(model).meetingsLayout.get() == Model::MeetingsLayout::list) {
        row.headerKey = "columns";
    }
    row.entries.push_back(entryOf(model, meeting));
    return row;
}

bool MeetingsList::join(const AppModel& model, std::vector<Joining> joining) {
    // A list that fills shows no note any more.
    if (shownCount_ == 0) return false;
    // Every meeting joining is in the store's list: placed from it again,
    // the rows shown keep their order.
    order_.follow(storeOf(model).sharedMeetings());
    std::map<std::string, std::optional<std::pair<std::size_t, std::size_t>>> spans;
    const auto spanOf = [&](const std::string& group) {
        auto found = spans.find(group);
        if (found == spans.end()) found = spans.emplace(group, meetingSpan(group)).first;
        return found->second;
    };
    std::vector<double> ranks;
    ranks.reserve(joining.size());
    for (const Joining& j : joining) {
        const std::optional<double> rank = order_.known(j.meeting.id);
        // A group the list does not show yet comes with its header.
        if (!rank || (grouped_ && !spanOf(j.group))) return false;
        ranks.push_back(*rank);
    }
    const bool cards = navigationOf(model).meetingsLayout.get() == Model::MeetingsLayout::cards;
    if (cards) {
        std::map<std::string, std::vector<RankedEntry>> byGroup;
        for (std::size_t at = 0; at < joining.size(); ++at) {
            byGroup[joining[at].group].emplace_back(ranks[at], entryOf(model, joining[at].meeting));
        }
        // From the last group shown, so the rows of those before stay put.
        std::vector<std::pair<std::size_t, std::string>> order;
        for (const auto& [group, entries] : byGroup)
            order.emplace_back(spanOf(group) ? spanOf(group)->first : 0, group);
        std::sort(order.begin(), order.end(), std::greater<>());
        for (auto& [first, group] : order) relayCards(group, {}, std::move(byGroup[group]));
    } else {
        // Where each row lands among the rows shown now; the rows landing at
        // one place go in together, in library order.
        struct Landing {
            std::size_t row;
            double rank;
            std::size_t joining;
        };
        std::vector<Landing> landings;
        const auto& rows = items_.rows();
        for (std::size_t at = 0; at < joining.size(); ++at) {
            const std::string& group = joining[at].group;
            if (grouped_ && !groupOpen(group)) continue;
            const auto [begin, end] = *spanOf(group);
            const auto landing =
                order_.firstFrom(rows.begin() + static_cast<std::ptrdiff_t>(begin),
                                 rows.begin() + static_cast<std::ptrdiff_t>(end), ranks[at],
                                 [](const MeetingsRow& row) -> const std::string& {
                                     return row.entries.front()->value().id;
                                 });
            landings.push_back({static_cast<std::size_t>(landing - rows.begin()), ranks[at], at});
        }
        std::sort(landings.begin(), landings.end(), [](const Landing& a, const Landing& b) {
            return a.row != b.row ? a.row < b.row : a.rank < b.rank;
        });
        std::vector<std::pair<std::size_t, std::vector<MeetingsRow>>> runs;
        for (const Landing& landing : landings) {
            if (runs.empty() || runs.back().first != landing.row)
                runs.emplace_back(landing.row, std::vector<MeetingsRow>{});
            const Joining& j = joining[landing.joining];
            runs.back().second.push_back(listRow(model, j.group, j.meeting));
        }
        // Each run costs a pass over the rows; past this many, one reading
        // of the library costs less.
        constexpr std::size_t mostRuns = 64;
        if (runs.size() > mostRuns || !items_.putRowRuns(std::move(runs))) return false;
    }
    for (const Joining& j : joining) {
        placed_[j.meeting.id] = Placed{j.group};
        if (grouped_) counts_[j.group] += 1;
    }
    shownCount_ += joining.size();
    emit contentChanged();
    return true;
}

std::optional<std::size_t> MeetingsList::groupRow(const std::string& groupKey) const {
    const auto& rows = items_.rows();
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (rows[at].kind == Kind::groupHeader && rows[at].groupKey == groupKey) return at;
    }
    return std::nullopt;
}

std::optional<std::pair<std::size_t, std::size_t>> MeetingsList::meetingSpan(
    const std::string& group) const {
    const auto& rows = items_.rows();
    auto holdsMeetings = [&](std::size_t at) {
        return rows[at].kind == Kind::meeting || rows[at].kind == Kind::cardRow;
    };
    std::size_t first = 0;
    if (grouped_) {
        const std::optional<std::size_t> header = groupRow(group);
        if (!header) return std::nullopt;
        first = *header + 1;
    } else {
        while (first < rows.size() && !holdsMeetings(first)) ++first;
    }
    std::size_t end = first;
    while (end < rows.size() && holdsMeetings(end)) ++end;
    return std::pair(first, end);
}

std::optional<std::size_t> MeetingsList::meetingRow(const std::string& id,
                                                    const std::string& group) const {
    const auto& rows = items_.rows();
    const auto span = meetingSpan(group);
    if (!span) return std::nullopt;
    const auto [first, end] = *span;
    const std::optional<double> place = order_.known(id);
    if (!place || first == end) return std::nullopt;
    const auto begin = rows.begin() + static_cast<std::ptrdiff_t>(first);
    const auto at = order_.firstFrom(begin, rows.begin() + static_cast<std::ptrdiff_t>(end), *place,
                                     [](const MeetingsRow& row) -> const std::string& {
                                         return row.entries.front()->value().id;
                                     });
    // The row that starts at the meeting, or (cards) the one before it that
    // holds it among its others.
    const std::size_t found = static_cast<std::size_t>(at - rows.begin());
    for (std::size_t candidate : {found, found - 1}) {
        if (candidate < first || candidate >= end) continue;
        for (const auto& entry : rows[candidate].entries) {
            if (entry->value().id == id) return candidate;
        }
    }
    return std::nullopt;
}

bool MeetingsList::relocate(const AppModel& model, const std::string& id,
                            const std::optional<Model::Meeting>& meeting,
                            const std::optional<std::string>& place) {
    const auto was = placed_.find(id);
    const bool leaves = was != placed_.end();
    // A list that empties or fills shows or hides its note, and a meeting
    // out of the library's order has no place.
    if (shownCount_ == (leaves ? 1u : 0u)) return false;
    const std::optional<double> rank = place ? order_.place(storeOf(model), id) : std::nullopt;
    if (place && !rank) return false;
    // A group's first meeting comes with its header.
    const bool newGroup = place && grouped_ && !groupRow(*place);
    std::optional<std::size_t> oldRow;
    std::string oldGroup;
    if (leaves) {
        oldGroup = was->second.group;
        oldRow = meetingRow(id, oldGroup);
        // Shown in an open group yet in no row: the rows are not what they
        // should be, so they are read again.
        if (!oldRow && groupOpen(oldGroup)) return false;
    }
    const bool headerGoes = leaves && grouped_ && groupCount(oldGroup) == 1;
    if (leaves) placed_.erase(was);

    auto recount = [&](const std::string& group, std::int64_t by) { counts_[group] += by; };
    if (headerGoes) counts_.erase(oldGroup);
    auto counted = [&] {
        if (leaves != place.has_value()) {
            shownCount_ = leaves ? shownCount_ - 1 : shownCount_ + 1;
            emit contentChanged();
        }
    };
    // Cards fill grid rows, so the card rows of the groups it leaves and
    // joins are laid again.
    if (navigationOf(model).meetingsLayout.get() == Model::MeetingsLayout::cards) {
        if (leaves && headerGoes) {
            const std::size_t header = *groupRow(oldGroup);
            items_.takeRows(header, cardsEnd(header + 1) - 1);
        } else if (leaves) {
            relayCards(oldGroup, id, nullptr, 0);
            if (grouped_) recount(oldGroup, -1);
        }
        if (place) {
            placed_[id] = Placed{*place};
            if (newGroup) {
                putGroup(model, *place, *meeting);
            } else {
                relayCards(*place, id, entryOf(model, *meeting), *rank);
                if (grouped_) recount(*place, 1);
            }
        }
        counted();
        return true;
    }
    // Where the meeting's row goes among its new group's rows, in the rows as
    // they are now; none while that group is collapsed.
    auto target = [&]() -> std::optional<std::size_t> {
        const auto& rows = items_.rows();
        if (grouped_ && !groupOpen(*place)) return std::nullopt;
        const auto [begin, end] = *meetingSpan(*place);
        // A group's rows are in library order.
        const auto at = std::partition_point(
            rows.begin() + static_cast<std::ptrdiff_t>(begin),
            rows.begin() + static_cast<std::ptrdiff_t>(end), [&](const MeetingsRow& r) {
                if (r.entries.front()->value().id == id) return true;
                const auto other = order_.known(r.entries.front()->value().id);
                return other && *other < *rank;
            });
        return static_cast<std::size_t>(at - rows.begin());
    };
    auto placedRow = [&] { return listRow(model, *place, *meeting); };

    std::optional<std::size_t> newRow = place && !newGroup ? target() : std::nullopt;
    if (oldRow && newRow) {
        // From one shown group to another: one move, then the new values.
        std::size_t to = *newRow > *oldRow ? *newRow - 1 : *newRow;
        items_.shiftRow(*oldRow, to);
        if (headerGoes) {
            const std::size_t header = *groupRow(oldGroup);
            items_.takeRows(header, header);
            if (header < to) --to;
        } else if (grouped_) {
            recount(oldGroup, -1);
        }
        if (grouped_) recount(*place, 1);
        items_.updateRow(to, placedRow());
    } else {
        if (leaves) {
            const std::size_t header = grouped_ ? *groupRow(oldGroup) : 0;
            if (headerGoes) {
                // A group's last meeting takes its header along.
                items_.takeRows(header, oldRow ? header + 1 : header);
            } else {
                if (oldRow) items_.takeRows(*oldRow, *oldRow);
                if (grouped_) recount(oldGroup, -1);
            }
        }
        if (place && newGroup) {
            putGroup(model, *place, *meeting);
        } else if (place) {
            newRow = target();
            if (newRow) items_.putRow(*newRow, placedRow());
            if (grouped_) recount(*place, 1);
        }
    }
    if (place) placed_[id] = Placed{*place};
    counted();
    return true;
}

void MeetingsList::putGroup(const AppModel& model, const std::string& group,
                            const Model::Meeting& meeting) {
    const auto folder = std::find_if(folders_.begin(), folders_.end(),
                                     [&](const Model::MeetingFolder& f) { return f.id == group; });
    // Before the header of the next workspace shown, by the workspaces'
    // order, and Unfiled last.
    std::optional<std::size_t> before;
    if (folder != folders_.end()) {
        for (auto next = folder + 1; next != folders_.end() && !before; ++next)
            before = groupRow(next->id);
        if (!before) before = groupRow(Model::groupKey(Model::FolderScope::unfiled()));
    }
    Model::MeetingsFlattening::Input input;
    input.groups.emplace().push_back({folder != folders_.end() ? Model::FolderScope::folder(group)
                                                               : Model::FolderScope::unfiled(),
                                      {meeting}});
    input.folders = folders_;
    input.layout = navigationOf(model).meetingsLayout.get();
    for (const QString& key : collapsed_) input.collapsed.insert(key.toStdString());
    input.cardColumns = grid_.columns;
    items_.putRows(before.value_or(items_.rows().size()),
                   rowsOf(model, Model::MeetingsFlattening::flatten(std::move(input))));
}

std::size_t MeetingsList::cardsEnd(std::size_t first) const {
    const auto& rows = items_.rows();
    while (first < rows.size() && rows[first].kind == Kind::cardRow) ++first;
    return first;
}

void MeetingsList::relayCards(const std::string& group, const std::string& id,
                              std::shared_ptr<const MeetingEntry> joining, double rank) {
    std::vector<RankedEntry> one;
    if (joining) one.emplace_back(rank, std::move(joining));
    relayCards(group, id, std::move(one));
}

void MeetingsList::relayCards(const std::string& group, const std::string& id,
                              std::vector<RankedEntry> joining) {
    std::size_t first = 0;
    if (grouped_) {
        if (!groupOpen(group)) return;
        first = *groupRow(group) + 1;
    }
    const std::size_t end = cardsEnd(first);
    std::vector<std::shared_ptr<const MeetingEntry>> cards;
    for (std::size_t at = first; at < end; ++at) {
        for (const auto& entry : items_.rows()[at].entries) {
            if (entry->value().id != id) cards.push_back(entry);
        }
    }
    if (joining.size() == 1) {
        // A group's cards are in library order.
        const auto at = order_.firstFrom(
            cards.begin(), cards.end(), joining.front().first,
            [](const auto& entry) -> const std::string& { return entry->value().id; });
        cards.insert(at, std::move(joining.front().second));
    } else if (!joining.empty()) {
        // Both in library order: one pass puts each at its place.
        std::stable_sort(joining.begin(), joining.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::shared_ptr<const MeetingEntry>> merged;
        merged.reserve(cards.size() + joining.size());
        auto next = joining.begin();
        for (auto& card : cards) {
            const std::optional<double> place = order_.known(card->value().id);
            while (next != joining.end() && place && next->first < *place)
                merged.push_back(std::move((next++)->second));
            merged.push_back(std::move(card));
        }
        for (; next != joining.end(); ++next) merged.push_back(std::move(next->second));
        cards = std::move(merged);
    }
    const std::size_t columns = static_cast<std::size_t>(std::max(1, grid_.columns));
    const std::string groupKey = grouped_ ? group : std::string{};
    std::vector<MeetingsRow> laid;
    for (std::size_t from = 0; from < cards.size(); from += columns) {
        MeetingsRow row;
        row.kind = Kind::cardRow;
        row.key = Model::cardRowKey(groupKey, laid.size());
        row.groupKey = groupKey;
        if (grouped_) row.headerKey = "group:" + group;
        const auto begin = cards.begin() + static_cast<std::ptrdiff_t>(from);
        row.entries.assign(
            begin, begin + static_cast<std::ptrdiff_t>(std::min(columns, cards.size() - from)));
        laid.push_back(std::move(row));
    }
    if (!laid.empty()) laid.back().closesGrid = true;
    // The rows keep their keys by number: changed where their cards moved,
    // the extra ones put in or taken out at the end.
    const std::size_t kept = std::min(laid.size(), end - first);
    for (std::size_t at = 0; at < kept; ++at) items_.updateRow(first + at, std::move(laid[at]));
    if (laid.size() > kept) {
        items_.putRows(first + kept,
                       std::vector<MeetingsRow>(std::make_move_iterator(laid.begin() + kept),
                                                std::make_move_iterator(laid.end())));
    } else if (end - first > kept) {
        items_.takeRows(first + kept, end - 1);
    }
}

std::vector<MeetingsRow> MeetingsList::rowsOf(const AppModel& model,
                                              std::vector<Model::MeetingsItem> items) {
    std::vector<MeetingsRow> rows;
    rows.reserve(items.size());
    for (Model::MeetingsItem& item : items) {
        MeetingsRow row;
        row.kind = item.kind;
        row.key = std::move(item.key);
        row.groupKey = std::move(item.groupKey);
        row.headerKey = std::move(item.headerKey);
        row.folderID = item.scope.folderID.value_or(std::string{});
        row.name = std::move(item.name);
        if (item.kind == Kind::groupHeader) counts_[row.groupKey] = item.count;
        row.expanded = item.expanded;
        row.entries.reserve(item.meetings.size());
        for (const Model::Meeting& meeting : item.meetings)
            row.entries.push_back(entryOf(model, meeting));
        rows.push_back(std::move(row));
    }
    for (std::size_t at = 0; at < rows.size(); ++at) {
        rows[at].closesGrid = rows[at].kind == Kind::cardRow &&
                              (at + 1 == rows.size() || rows[at + 1].kind != Kind::cardRow);
    }
    return rows;
}

bool MeetingsList::foldGroup(const AppModel& model, const std::string& groupKey) {
    if (!grouped_) return true;
    const std::optional<std::size_t> header = groupRow(groupKey);
    // A group not shown has nothing to fold; it opens or stays shut when it
    // comes back, by the set.
    if (!header) return true;
    const bool expanded = groupOpen(groupKey);
    const MeetingsRow& head = items_.rows()[*header];
    if (head.expanded == expanded) return true;
    const std::size_t first = *header + 1;
    if (!expanded) {
        std::size_t end = first;
        const auto& rows = items_.rows();
        while (end < rows.size() && rows[end].kind != Kind::groupHeader) ++end;
        if (end > first) items_.takeRows(first, end - 1);
    } else {
        // The group's meetings in library order, as the store holds them.
        Model::FolderMeetingGroup group;
        const std::string& folderID = head.folderID;
        group.scope =
            folderID.empty() ? Model::FolderScope::unfiled() : Model::FolderScope::folder(folderID);
        for (const Model::Meeting& meeting : *storeOf(model).sharedMeetings()) {
            // A workspace's group holds only meetings filed in it.
            if (!folderID.empty() && meeting.folderID != folderID) continue;
            const auto found = placed_.find(meeting.id);
            if (found != placed_.end() && found->second.group == groupKey)
                group.meetings.push_back(meeting);
        }
        if (static_cast<std::int64_t>(group.meetings.size()) != groupCount(groupKey)) return false;
        Model::MeetingsFlattening::Input input;
        input.groups.emplace().push_back(std::move(group));
        input.layout = navigationOf(model).meetingsLayout.get();
        input.cardColumns = grid_.columns;
        std::vector<MeetingsRow> block =
            rowsOf(model, Model::MeetingsFlattening::flatten(std::move(input)));
        // Its own header is the one shown already.
        if (block.size() > 1) {
            block.erase(block.begin());
            items_.putRows(first, std::move(block));
        }
    }
    return true;
}

void MeetingsList::flagFolded(const std::set<std::string>& groupKeys) {
    for (const std::string& key : groupKeys) {
        const std::optional<std::size_t> header = groupRow(key);
        if (!header) continue;
        MeetingsRow row = items_.rows()[*header];
        row.expanded = groupOpen(key);
        items_.updateRow(*header, std::move(row));
    }
}

bool MeetingsList::groupOpen(const std::string& groupKey) const {
    return !collapsed_.contains(QString::fromStdString(groupKey));
}

}  // namespace OrvoUI::App
