// Library operations: swipe deletions that wait out a toast's undo window,
// confirmed deletions of a meeting or its audio, renaming, starring and
// exporting a meeting, moving an action item, and the lists the library
// screens and the sidebar show.

#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelAsk.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/AppModelSummaries.h"
#include "OrvoUI/Model/AppModelToasts.h"
#include "OrvoUI/Model/SampleDataScreens.h"

#include "Log/Log.h"
#include "Text/Text.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace OrvoUI::Model {

namespace {

// Both lengths count user-perceived characters, not bytes, and include the ellipsis that cut()
// adds.
constexpr std::size_t titleCharacters = 32;
constexpr std::size_t taskCharacters = 36;
constexpr std::size_t smartFolderLimit = 2;

const platform::Logger& libraryLogger() {
    static const platform::Logger& instance = platform::appLogger("library");
    return instance;
}

std::string libraryQuoted(const std::string& text) {
    return "\u201C" + text + "\u201D";
}

// Whole up to `limit` user-perceived characters, else the first limit - 1
// and an ellipsis, so the toast stays on one line.
std::string cut(const std::string& text, std::size_t limit) {
    // With a limit of 32, a title of 32 characters stays whole, while one of 40 becomes its first
    // 31 and the ellipsis, again 32 in all.
    if (platform::text::graphemeCount(text) <= limit) return text;
    return platform::text::graphemePrefix(text, limit - 1) + "\u2026";
}

// A deleted meeting leaves nothing behind in the model's per-meeting maps.
void forgetMeeting(AppModel& model, const std::string& meetingID) {
    // Erasing an id that has no entry changes nothing, so a meeting without a chat or a summary
    // job needs no check.
    model.ask().chatTurns.update([&](auto& turns) { turns.erase(meetingID); });
    model.summaries().summaryJobs.update([&](auto& jobs) { jobs.erase(meetingID); });
}

// Takes either pending set, of meetings or of action items. Dropping an id from it ends the
// hiding: the entry shows again if the store still has it.
template <class Field>
void release(Field& pending, const std::string& id) {
    pending.update([&](std::set<std::string>& ids) { ids.erase(id); });
}

bool showsDetailOf(const Screen& screen, const std::string& meetingID) {
    return screen.kind == Screen::Kind::detail && screen.meetingID == meetingID;
}

}  // namespace

// A swiped item stays in the store until its toast runs out, so it is filtered here rather than by
// the store.
std::vector<ActionItem> AppModel::libraryActionItems() const {
    assertMainThread();
    std::vector<ActionItem> items = store_->actionItems();
    const std::set<std::string>& hidden = pendingActionDeletions.get();
    if (!hidden.empty())
        std::erase_if(items, [&](const ActionItem& item) { return hidden.contains(item.id); });
    return items;
}

// Zero is returned as nullopt, so a caller never gets a count of 0. Swiped items are left out:
// five open items with one of them swiped give 4.
std::optional<std::int64_t> AppModel::openActionItemCount() const {
    assertMainThread();
    const std::vector<ActionItem> items = libraryActionItems();
    const auto open = std::count_if(items.begin(), items.end(),
                                    [&](const ActionItem& item) { return !store_->isDone(item); });
    if (open == 0) return std::nullopt;
    return static_cast<std::int64_t>(open);
}

// Keeps a running tally between calls and corrects it only for the meetings that changed, so
// reading the folders does not count the whole library each time. The tally members are therefore
// updated from a const method. Sample data has fixed folders and bypasses all of this.
std::vector<SmartFolder> AppModel::smartFolders() const {
    assertMainThread();
    if (isSampleData()) return SampleData::smartFolders();
    const auto library = store_->sharedMeetings();
    const std::set<std::string>& hidden = pendingMeetingDeletions.get();
    // A list the tally has not followed through named changes (it was
    // read again, or is asked for before the change reached the tally)
    // is counted anew.
    std::optional<std::set<std::string>> named = smartTallyChanges_.take();
    // Two cases force a full count: the noted changes cannot be named one by one, or the store
    // hands out a different list while no change was named. The earlier list is remembered through
    // a weak pointer, so the tally does not keep it alive.
    if (!named || (smartTallyOf_.lock() != library && named->empty())) {
        smartTally_ = SmartFolderTally(*library);
        // The full count includes swiped meetings, so they are taken out again one at a time.
        for (const std::string& id : hidden) smartTally_.update(id, nullptr);
    } else {
        // Adds the ids whose hidden state flipped either way since the last call. With {a, b}
        // hidden before and {b, c} now, a and c are tallied again, while b is only if the store
        // named it. Both inputs are std::set and so already sorted, as the algorithm requires.
        std::set_symmetric_difference(hidden.begin(), hidden.end(), smartTallyHidden_.begin(),
                                      smartTallyHidden_.end(), std::inserter(*named, named->end()));
        for (const std::string& id : *named) {
            // A hidden meeting and one that is gone from the store are treated alike: both reach
            // the tally as null and are removed from it.
            const std::optional<Meeting> meeting =
                hidden.contains(id) ? std::nullopt : store_->meeting(id);
            smartTally_.update(id, meeting ? &*meeting : nullptr);
        }
    }
    // These two record what the tally now stands for. The next call compares against them, so they
    // must change together with it.
    smartTallyOf_ = library;
    smartTallyHidden_ = hidden;
    // The clock is read on every call, even when no meeting changed.
    return smartTally_.folders(environment_.wallClock(), environment_.calendar, smartFolderLimit);
}

// Only notes the change; the counting waits until smartFolders() is next asked. As this object is
// the connection's context, Qt drops the connection when it is destroyed.
void AppModel::followSmartFolderCounts() {
    connect(store_.get(), &MeetingStore::changed, this, [this](MeetingStore::Topic topic) {
        if (topic == MeetingStore::Topic::meetings) smartTallyChanges_.note(*store_);
    });
}

void AppModel::swipeDeleteMeeting(const std::string& meetingID) {
    assertMainThread();
    const std::optional<Meeting> meeting = store_->meeting(meetingID);
    // A second swipe on a meeting that is still waiting is ignored, so it cannot raise a second
    // toast with its own deletion.
    if (!meeting || pendingMeetingDeletions.get().contains(meetingID)) return;
    // Hides the meeting at once, although the store still has it until the toast's second action
    // runs.
    pendingMeetingDeletions.update([&](std::set<std::string>& ids) { ids.insert(meetingID); });
    if (showsDetailOf(navigation().screen.get(), meetingID))
        navigation().go(Screen{Screen::Kind::meetings});
    // The first action is the undo and only releases the id; the second carries the deletion out.
    // Both capture the id alone and are handed the model when they run.
    toasts().showToast(
        "Deleted " + libraryQuoted(cut(meeting->title, titleCharacters)),
        weakAction([meetingID](AppModel& m) { release(m.pendingMeetingDeletions, meetingID); }),
        weakAction([meetingID](AppModel& m) {
            m.store().deleteMeeting(meetingID);
            // The store logs its own failure and says nothing more;
            // releasing the id lists the meeting again.
            if (m.store().meeting(meetingID))
                libraryLogger().error(
                    "a swiped meeting is still in the library after its deletion");
            forgetMeeting(m, meetingID);
            // Released last: were it released before the store's deletion, the meeting would be
            // listed again for a moment.
            release(m.pendingMeetingDeletions, meetingID);
        }));
}

// Works like the swipe on a meeting, with the same two toast actions, but has no screen to leave.
void AppModel::swipeDeleteActionItem(const std::string& itemID) {
    assertMainThread();
    const std::vector<ActionItem> items = store_->actionItems();
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const ActionItem& i) { return i.id == itemID; });
    if (item == items.end() || pendingActionDeletions.get().contains(itemID)) return;
    pendingActionDeletions.update([&](std::set<std::string>& ids) { ids.insert(itemID); });
    toasts().showToast(
        "Deleted " + libraryQuoted(cut(item->task, taskCharacters)),
        weakAction([itemID](AppModel& m) { release(m.pendingActionDeletions, itemID); }),
        weakAction([itemID](AppModel& m) {
            // For the store, deleting an action item is rejecting it as a suggestion.
            m.store().rejectSuggestion(itemID);
            release(m.pendingActionDeletions, itemID);
        }));
}

// Deletes at once, with no pending id and no undo. The sheet is closed first, and the screen moves
// to the list because the meeting it may be showing no longer exists.
void AppModel::deleteMeeting(const std::string& meetingID) {
    assertMainThread();
    navigation().sheet.set(std::nullopt);
    store_->deleteMeeting(meetingID);
    forgetMeeting(*this, meetingID);
    navigation().go(Screen{Screen::Kind::meetings});
    toasts().showToast("Meeting deleted");
}

void AppModel::deleteAudio(const std::string& meetingID) {
    assertMainThread();
    navigation().sheet.set(std::nullopt);
    // The store returns a record of what it removed, or nothing if the meeting had no audio. That
    // record is the only way back, so it is moved into the undo action and lives as long as the
    // toast keeps that.
    std::optional<AudioDeletion> deletion = store_->deleteAudio(meetingID);
    if (!deletion) {
        toasts().showToast("No audio to delete");
        return;
    }
    // The files are gone already; the toast's timer only closes it.
    toasts().showToast("Audio deleted \u00B7 transcript kept",
                       weakAction([deletion = std::move(*deletion)](AppModel& m) {
                           m.store().undoDeleteAudio(deletion);
                       }));
}

// A title of only white space is ignored, and one that equals the stored title after trimming is
// not written: " Standup " changes nothing for a meeting already called "Standup".
void AppModel::renameMeeting(const std::string& meetingID, const std::string& title) {
    assertMainThread();
    const std::string trimmed(platform::text::trimmedWhiteSpace(title));
    if (trimmed.empty()) return;
    if (const auto meeting = store_->meeting(meetingID); meeting && meeting->title == trimmed)
        return;
    store_->setTitle(meetingID, trimmed);
}

void AppModel::requestRenameMeeting(const std::string& meetingID) {
    assertMainThread();
    if (!store_->meeting(meetingID)) return;
    // Set before navigating, so the request is already there when the detail screen opens.
    navigation().titleEditRequest.set(meetingID);
    const Screen& shown = navigation().screen.get();
    if (showsDetailOf(shown, meetingID)) return;
    // Coming from another meeting's detail keeps the tab the user was on; from any other screen
    // the summary tab opens.
    const DetailTab tab = shown.kind == Screen::Kind::detail ? shown.tab : DetailTab::summary;
    navigation().go(Screen::detail(meetingID, tab));
}

void AppModel::toggleStar(const std::string& meetingID) {
    assertMainThread();
    if (const auto meeting = store_->meeting(meetingID))
        store_->setStarred(meetingID, !meeting->starred);
}

void AppModel::exportMeeting(const std::string& meetingID) {
    assertMainThread();
    if (!store_->meeting(meetingID)) return;
    if (!showsDetailOf(navigation().screen.get(), meetingID))
        navigation().go(Screen::detail(meetingID, DetailTab::summary));
    // This sheet kind carries no meeting id, so the detail screen of the right meeting has to be
    // showing before it is set.
    navigation().sheet.set(SheetKind::of(SheetKind::Kind::export_));
}

void AppModel::moveActionItem(const std::string& itemID, ActionStatus status) {
    assertMainThread();
    store_->setStatus(itemID, status);
}

void AppModel::setActionDone(const std::string& itemID, bool done) {
    assertMainThread();
    store_->setDone(itemID, done);
}

// With nullopt the smart folder is cleared and the meetings list opens without one. The selected
// library folder is dropped in both cases.
void AppModel::openFolder(const std::optional<SmartFolder>& folder) {
    assertMainThread();
    meetingsFolder.set(folder);
    selectLibraryFolder(std::nullopt);
    navigation().go(Screen{Screen::Kind::meetings});
}

}  // namespace OrvoUI::Model
