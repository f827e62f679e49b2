// What the first pages leave out: the whole list of meetings read on a
// worker once the first frame is up, a page a read, each page put into the
// list on a turn of its own at the places library order gives them, so that
// nothing shown moves, and the action items after them.

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoStore/UI/DisplayFormat.h"
#include "OrvoStore/UI/RecordMapping.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace OrvoStore::UI {

namespace {

// Library order as the store reads it: newest first, then by id.
bool listedBefore(const OrvoUI::Model::Meeting& a, const OrvoUI::Model::Meeting& b) {
    const double first = a.startedAt.value_or(0);
    const double second = b.startedAt.value_or(0);
    if (first != second) return first > second;
    return a.id < b.id;
}

}  // namespace

std::optional<OrvoUI::Model::Meeting> PersistentMeetingStore::unlistedMeeting(
    const std::string& meetingID) const {
    if (wholeList_) return std::nullopt;
    const auto record = load([&] { return store_->meeting(meetingID); }).value_or(std::nullopt);
    if (!record) return std::nullopt;
    DisplayFormat::Dates dates(now_(), calendar_);
    return shown(*record, dates);
}

// Every value of this coroutine is a named, non-const local (see refresh).
QCoro::Task<void> PersistentMeetingStore::readRest(std::size_t pageSize) {
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<OrvoStore> store = store_;
    std::uint64_t reading = listReadings_;
    std::uint64_t actionsAt = actionReadings_;
    double now = now_();
    OrvoUI::Model::Calendar calendar = calendar_;
    auto limit = static_cast<std::int64_t>(std::max<std::size_t>(pageSize, 1));
    // Each page goes to the main thread as soon as it is read, so the
    // worker holds no more than a page; the date texts are made on the
    // worker too, and only the progress of a transcript, which lives here,
    // is added there.
    auto hand = [this, &executor = executor_, alive, reading](RestPage page) {
        executor.post([this, alive, reading, page = std::move(page)]() mutable {
            if (isAlive(alive)) putRest(std::move(page), reading);
        });
    };
    auto work = [store, now, calendar, actionsAt, limit, hand]() -> std::optional<RestActions> {
        try {
            DisplayFormat::Dates dates(now, calendar);
            std::optional<OrvoStore::MeetingCursor> after;
            for (bool more = true; more;) {
                auto records = store->meetingsAfter(after, limit);
                more = static_cast<std::int64_t>(records.size()) == limit;
                if (records.empty()) break;
                after = OrvoStore::MeetingCursor{records.back().startedAt, records.back().id};
                RestPage page;
                page.reserve(records.size());
                for (auto& record : records) {
                    auto meeting = ui(record, dates);
                    page.push_back({std::move(record), std::move(meeting)});
                }
                hand(std::move(page));
            }
            return RestActions{store->placedActionItems(std::nullopt), actionsAt};
        } catch (const std::exception& error) {
            logFailure(*store, error);
            return std::nullopt;
        }
    };
    auto background = executor_.runInBackground(std::move(work));
    std::optional<RestActions> actions = co_await background;
    // A failed read leaves the pages it put in; the next full reading
    // completes the lists.
    if (!actions || !isAlive(alive)) co_return;
    // Every page was handed over before this resumed, so all are in.
    if (reading == listReadings_) {
        wholeList_ = true;
        namedBeforeWhole_.clear();
    }
    putRestActions(*actions);
}

void PersistentMeetingStore::putRest(RestPage page, std::uint64_t reading) {
    executor_.assertMainThread();
    if (reading != listReadings_) return;
    DisplayFormat::Dates dates(now_(), calendar_);
    // Made on another day than the list's: made again.
    const bool sameDay = dates.startOfToday() == shownDay_;
    OrvoUI::Model::MeetingList::Entries entries;
    std::vector<std::string> added;
    entries.reserve(page.size());
    added.reserve(page.size());
    for (auto& [record, meeting] : page) {
        // Changes named since the page was read put their meetings in (or
        // took them out) by themselves, and the first pages hold theirs.
        if (meetingRecords_.contains(record.id) || namedBeforeWhole_.contains(record.id)) continue;
        entries.push_back(std::make_shared<const OrvoUI::Model::Meeting>(
            withProgress(sameDay ? std::move(meeting) : ui(record, dates))));
        added.push_back(record.id);
        meetingRecords_.emplace(record.id, std::move(record));
    }
    if (entries.empty()) return;
    // Both in library order: one pass puts each page meeting at its place
    // and leaves the others' order as it was. The meetings before the
    // page's first stay where they are: a page of older meetings moves only
    // those listed after it.
    auto& listed = ownMeetings();
    using Entry = OrvoUI::Model::MeetingList::Entry;
    const auto from = std::partition_point(listed.begin(), listed.end(), [&](const Entry& m) {
        return listedBefore(*m, *entries.front());
    });
    OrvoUI::Model::MeetingList::Entries merged;
    merged.reserve(static_cast<std::size_t>(listed.end() - from) + entries.size());
    std::merge(std::make_move_iterator(from), std::make_move_iterator(listed.end()),
               std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()),
               std::back_inserter(merged),
               [](const Entry& a, const Entry& b) { return listedBefore(*a, *b); });
    listed.erase(from, listed.end());
    listed.insert(listed.end(), std::make_move_iterator(merged.begin()),
                  std::make_move_iterator(merged.end()));
    announceMeetings(std::move(added));
}

void PersistentMeetingStore::putRestActions(const RestActions& rest) {
    // Items a change read by their meetings meanwhile may be newer than
    // these: then all of them are read again.
    if (!wholeActions_) {
        if (rest.actionsAt == actionReadings_)
            setActions(rest.items);
        else
            reloadActions();
    }
    // On a turn of its own, once the caller let go of the rest.
    if (auto restIn = std::exchange(restIn_, {}))
        executor_.post([restIn = std::move(restIn), alive = std::weak_ptr<bool>(alive_)] {
            if (isAlive(alive)) restIn();
        });
}

}  // namespace OrvoStore::UI
