// What the first pages leave out: the whole list of meetings and the
// action items read on a worker once the first frame is up, then the
// meetings put into the list a page a turn at the places library order
// gives them, so that nothing shown moves, and the action items after them.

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
    // The date texts are made on the worker too; only the progress of a
    // transcript, which lives here, is added on the main thread.
    auto work = [store, now, calendar, actionsAt]() -> std::shared_ptr<Rest> {
        try {
            auto rest = std::make_shared<Rest>();
            auto records = store->meetings();
            DisplayFormat::Dates dates(now, calendar);
            rest->meetings.reserve(records.size());
            for (auto& record : records) {
                auto meeting = ui(record, dates);
                rest->meetings.push_back({std::move(record), std::move(meeting)});
            }
            rest->actionItems = store->placedActionItems(std::nullopt);
            rest->actionsAt = actionsAt;
            return rest;
        } catch (const std::exception& error) {
            logFailure(*store, error);
            return nullptr;
        }
    };
    auto background = executor_.runInBackground(std::move(work));
    std::shared_ptr<Rest> rest = co_await background;
    // A failed read leaves the first pages; the next full reading completes
    // the lists.
    if (!rest || !isAlive(alive)) co_return;
    if (reading != listReadings_) {
        putRestActions(*rest);
        co_return;
    }
    std::erase_if(rest->meetings, [&](const RestMeeting& m) {
        return meetingRecords_.contains(m.record.id) || namedBeforeWhole_.contains(m.record.id);
    });
    putRest(std::move(rest), 0, pageSize, reading);
}

void PersistentMeetingStore::putRest(std::shared_ptr<Rest> rest, std::size_t next,
                                     std::size_t pageSize, std::uint64_t reading) {
    executor_.assertMainThread();
    if (reading != listReadings_) {
        putRestActions(*rest);
        return;
    }
    auto& meetings = rest->meetings;
    const std::size_t end = std::min(meetings.size(), next + std::max<std::size_t>(pageSize, 1));
    DisplayFormat::Dates dates(now_(), calendar_);
    // Made on another day than the list's: made again.
    const bool sameDay = dates.startOfToday() == shownDay_;
    OrvoUI::Model::MeetingList::Entries page;
    std::vector<std::string> added;
    page.reserve(end - next);
    added.reserve(end - next);
    for (std::size_t at = next; at < end; ++at) {
        auto& [record, meeting] = meetings[at];
        // Changes named since the rest was read put their meetings in (or
        // took them out) by themselves.
        if (meetingRecords_.contains(record.id) || namedBeforeWhole_.contains(record.id)) continue;
        page.push_back(std::make_shared<const OrvoUI::Model::Meeting>(
            withProgress(sameDay ? std::move(meeting) : ui(record, dates))));
        added.push_back(record.id);
        meetingRecords_.emplace(record.id, std::move(record));
    }
    const bool last = end == meetings.size();
    if (last) {
        wholeList_ = true;
        namedBeforeWhole_.clear();
    }
    if (!page.empty()) {
        // Both in library order: one pass puts each page meeting at its
        // place and leaves the others' order as it was.
        // The meetings before the page's first stay where they are: a page
        // of older meetings moves only those listed after it.
        auto& listed = ownMeetings();
        using Entry = OrvoUI::Model::MeetingList::Entry;
        const auto from = std::partition_point(listed.begin(), listed.end(), [&](const Entry& m) {
            return listedBefore(*m, *page.front());
        });
        OrvoUI::Model::MeetingList::Entries merged;
        merged.reserve(static_cast<std::size_t>(listed.end() - from) + page.size());
        std::merge(std::make_move_iterator(from), std::make_move_iterator(listed.end()),
                   std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()),
                   std::back_inserter(merged),
                   [](const Entry& a, const Entry& b) { return listedBefore(*a, *b); });
        listed.erase(from, listed.end());
        listed.insert(listed.end(), std::make_move_iterator(merged.begin()),
                      std::make_move_iterator(merged.end()));
        announceMeetings(std::move(added));
    }
    if (last) {
        putRestActions(*rest);
        return;
    }
    executor_.post([this, alive = std::weak_ptr<bool>(alive_), rest = std::move(rest), end,
                    pageSize, reading]() mutable {
        if (isAlive(alive)) putRest(std::move(rest), end, pageSize, reading);
    });
}

void PersistentMeetingStore::putRestActions(const Rest& rest) {
    // Items a change read by their meetings meanwhile may be newer than
    // these: then all of them are read again.
    if (!wholeActions_) {
        if (rest.actionsAt == actionReadings_)
            setActions(rest.actionItems);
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
