// Library operations: swipe deletions that wait out a toast's undo window,
// confirmed deletions of a meeting or its audio, renaming, starring and
// exporting a meeting, moving an action item, and the lists the library
// screens and the sidebar show.

#include "OrvoUI/Model/Areas/AppModelLibrary.h"

#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/DetailTab.h"
#include "OrvoUI/Model/LibraryRecords.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/MeetingList.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/UnicodeText.h"

#include "Log/Log.h"
#include "Text/Text.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace OrvoUI::Model {

namespace {

// Both limits count the ellipsis that cut() may add.
constexpr std::size_t titleCharacters = 32;
constexpr std::size_t taskCharacters = 36;
constexpr std::string_view recordingDeletionRefusal =
    "Stop the recording before deleting this meeting";
constexpr std::string_view meetingNotDeletedToast = "Couldn\u2019t delete the meeting";
constexpr std::string_view audioNotDeletedToast = "Couldn\u2019t delete the audio";
constexpr std::string_view meetingNotRenamedToast = "Couldn\u2019t rename the meeting";

// Looked up on the first call only; later calls reuse the same reference.
const platform::Logger& libraryLogger() {
    static const platform::Logger& instance = platform::appLogger("library");
    return instance;
}

// Whole up to `limit` user-perceived characters, else the first limit - 1
// and an ellipsis, so the toast stays on one line.
std::string cut(const std::string& text, std::size_t limit) {
    // With a limit of 32, a title of 32 characters stays whole, while one of 40 becomes its first
    // 31 and the ellipsis, 32 again. Counting graphemes rather than bytes keeps an accented letter
    // or an emoji from being split.
    if (platform::text::graphemeCount(text) <= limit) return text;
    return platform::text::graphemePrefix(text, limit - 1) + "\u2026";
}

// A deleted meeting leaves nothing behind in the model's per-meeting maps.
void forgetMeeting(AppModel& model, const std::string& meetingID) {
    // Call this only once the store no longer has the meeting; one that survived a failed deletion
    // still needs its chat, job and player.
    askOf(model).forgetChat(meetingID);
    summariesOf(model).forgetJob(meetingID);
    playbackOf(model).forgetMeeting(meetingID);
}

// The swipe's own toast already said "Deleted": a deletion that failed when
// it became final must be said as plainly.
void tellSwipeFailed(AppModel& model, const Meeting& kept) {
    libraryLogger().error("a swiped meeting is still in the library after its deletion");
    toastsOf(model).showStoreFailureToast("Couldn\u2019t delete " +
                                          unicode::quoted(cut(kept.title, titleCharacters)));
}

bool showsDetailOf(const Screen& screen, const std::string& meetingID) {
    return screen.kind == Screen::Kind::detail && screen.meetingID == meetingID;
}

}  // namespace

void AppModelLibrary::release(Observed<AppModelLibrary, std::set<std::string>>& pending,
                              const std::string& id) {
    // An id that is not in the set is no error, erase then removes nothing.
    pending.update([&](std::set<std::string>& ids) { ids.erase(id); });
}

AppModelLibrary::AppModelLibrary(AppModel& model, AppModelToasts& toasts,
                                 AppModelNavigation& navigation, AppModelWorkspaces& workspaces)
    : AppModelArea(model), toasts_(toasts), navigation_(navigation), workspaces_(workspaces) {}

std::vector<Meeting> AppModelLibrary::libraryMeetings() const {
    assertMainThread();
    std::vector<Meeting> meetings = store().meetings();
    const std::set<std::string>& hidden = pendingMeetingDeletions.get();
    // Swiped meetings are still in the store until their toast ends, so they are filtered out
    // here, from the copy and not from the store.
    if (!hidden.empty())
        std::erase_if(meetings, [&](const Meeting& m) { return hidden.contains(m.id); });
    return meetings;
}

std::shared_ptr<const MeetingList> AppModelLibrary::sharedLibraryMeetings() const {
    assertMainThread();
    auto shared = store().sharedMeetings();
    const std::set<std::string>& hidden = pendingMeetingDeletions.get();
    // The store's own list is handed out uncopied unless it holds a hidden meeting. A pending id
    // that the store no longer lists therefore costs no copy.
    if (hidden.empty() || std::none_of(shared->begin(), shared->end(),
                                       [&](const Meeting& m) { return hidden.contains(m.id); }))
        return shared;
    auto meetings = std::make_shared<MeetingList>();
    MeetingList::Entries& kept = meetings->entries();
    kept.reserve(shared->size());
    // Filters into a new list, because the shared one may be in use elsewhere and must not change
    // under its readers.
    std::copy_if(shared->entries().begin(), shared->entries().end(), std::back_inserter(kept),
                 [&](const MeetingList::Entry& m) { return !hidden.contains(m->id); });
    return meetings;
}

std::vector<Meeting> AppModelLibrary::folderMeetings() const {
    assertMainThread();
    // The filters narrow one another: pending deletions go first, then what lies outside the
    // library folder, then what the smart folder does not match.
    std::vector<Meeting> meetings =
        inFolder(libraryMeetings(), libraryFolder.get(), workspaces_.folders());
    if (const auto& smart = meetingsFolder.get()) {
        const AppModelEnvironment& environment = this->environment();
        // Read once, so that every meeting is matched against the same moment even if the clock
        // moves on during the loop.
        const double now = environment.wallClock();
        std::erase_if(meetings, [&](const Meeting& m) {
            return !smart->matches(m, now, environment.calendar);
        });
    }
    return meetings;
}

std::vector<ActionItem> AppModelLibrary::libraryActionItems() const {
    assertMainThread();
    std::vector<ActionItem> items = store().actionItems();
    const std::set<std::string>& hidden = pendingActionDeletions.get();
    if (!hidden.empty())
        std::erase_if(items, [&](const ActionItem& item) { return hidden.contains(item.id); });
    return items;
}

std::optional<std::int64_t> AppModelLibrary::openActionItemCount() const {
    assertMainThread();
    // Starts from the filtered list, so an item swiped away leaves the count at once and returns
    // to it on undo.
    const std::vector<ActionItem> items = libraryActionItems();
    const auto open = std::count_if(items.begin(), items.end(),
                                    [&](const ActionItem& item) { return !store().isDone(item); });
    // Zero is given as no value: three items that are all done yield none, not 0.
    if (open == 0) return std::nullopt;
    return static_cast<std::int64_t>(open);
}

void AppModelLibrary::swipeDeleteMeeting(const std::string& meetingID) {
    assertMainThread();
    const std::optional<Meeting> meeting = store().meeting(meetingID);
    // A second swipe on a meeting already pending is dropped, so it gets no second toast and no
    // second deletion.
    if (!meeting || pendingMeetingDeletions.get().contains(meetingID)) return;
    if (refusesWhileRecorded(meetingID)) return;
    // This only hides the meeting. The store is not touched until the toast's second action runs,
    // which is why undo has nothing to restore.
    pendingMeetingDeletions.update([&](std::set<std::string>& ids) { ids.insert(meetingID); });
    // The detail screen of a meeting that is now hidden must not stay open; any other screen is
    // left as it is.
    if (showsDetailOf(navigation_.screen.get(), meetingID))
        navigation_.go(Screen{Screen::Kind::meetings});
    toasts_.showToast("Deleted " + unicode::quoted(cut(meeting->title, titleCharacters)),
                      weakAction(model_,
                                 [meetingID](AppModel& m) {
                                     // Undo: taking the id out of the set is enough to list the
                                     // meeting again. The action captures the id alone and is
                                     // handed the model when it runs.
                                     release(libraryOf(m).pendingMeetingDeletions, meetingID);
                                 }),
                      weakAction(model_, [meetingID](AppModel& m) {
                          // The order matters: the store deletes while the id is still pending, so
                          // the meeting does not reappear in the lists between the deletion and
                          // the release.
                          storeOf(m).deleteMeeting(meetingID);
                          // The store logs its own failure and says nothing more;
                          // releasing the id lists the meeting again, with its
                          // player and chat as they were.
                          const std::optional<Meeting> kept = storeOf(m).meeting(meetingID);
                          // The per-meeting state goes only when the store confirms the meeting is
                          // gone.
                          if (!kept) forgetMeeting(m, meetingID);
                          release(libraryOf(m).pendingMeetingDeletions, meetingID);
                          if (kept) tellSwipeFailed(m, *kept);
                      }));
}

void AppModelLibrary::swipeDeleteActionItem(const std::string& itemID) {
    assertMainThread();
    // Searches the store's unfiltered items, so an item already pending is found here and then
    // turned away by the check on the pending set.
    const std::vector<ActionItem> items = store().actionItems();
    const auto item = std::find_if(items.begin(), items.end(),
                                   [&](const ActionItem& i) { return i.id == itemID; });
    if (item == items.end() || pendingActionDeletions.get().contains(itemID)) return;
    pendingActionDeletions.update([&](std::set<std::string>& ids) { ids.insert(itemID); });
    toasts_.showToast(
        "Deleted " + unicode::quoted(cut(item->task, taskCharacters)),
        weakAction(model_,
                   [itemID](AppModel& m) { release(libraryOf(m).pendingActionDeletions, itemID); }),
        weakAction(model_, [itemID](AppModel& m) {
            // The store is told before the id is released; the other way round, the item would be
            // listed again in between.
            storeOf(m).rejectSuggestion(itemID);
            release(libraryOf(m).pendingActionDeletions, itemID);
        }));
}

void AppModelLibrary::deleteMeeting(const std::string& meetingID) {
    assertMainThread();
    // The sheet closes before the checks, so it is gone even when the deletion is refused and only
    // a toast answers.
    navigation_.closeSheet();
    if (refusesWhileRecorded(meetingID)) return;
    store().deleteMeeting(meetingID);
    // A failed write is only logged by the store: the meeting still there
    // is how the failure shows, and the user stays with it.
    if (store().meeting(meetingID)) {
        // Returning here keeps the chat, the summary job, the player and the screen as they were.
        toasts_.showStoreFailureToast(std::string(meetingNotDeletedToast));
        return;
    }
    // Reached only after the store has dropped the meeting. Unlike a swipe, this deletion is
    // already final, so its toast carries no actions.
    forgetMeeting(model_, meetingID);
    navigation_.go(Screen{Screen::Kind::meetings});
    toasts_.showToast("Meeting deleted");
}

bool AppModelLibrary::refusesWhileRecorded(const std::string& meetingID) {
    // A true result has already shown the toast, so callers just return and add no message of
    // their own.
    if (!isBeingRecorded(meetingID)) return false;
    toasts_.showGuidanceToast(std::string(recordingDeletionRefusal));
    return true;
}

bool AppModelLibrary::isBeingRecorded(const std::string& meetingID) const {
    assertMainThread();
    const LiveSession& session = live();
    // An idle session still counts as recording while the finishing step runs, since the meeting
    // may yet be written to. Only idle and not finishing rules every meeting out.
    if (session.state() == LiveState::idle && !isFinishingOf(model_)) return false;
    return session.recordedMeetingID() == meetingID;
}

void AppModelLibrary::deleteAudio(const std::string& meetingID) {
    assertMainThread();
    navigation_.closeSheet();
    // None comes back both when there was no audio and when its deletion
    // failed; only the audio there before tells the two apart.
    const bool hadAudio = store().hasAudio(meetingID);
    std::optional<AudioDeletion> deletion = store().deleteAudio(meetingID);
    if (!deletion) {
        if (hadAudio)
            toasts_.showStoreFailureToast(std::string(audioNotDeletedToast));
        else
            toasts_.showGuidanceToast("No audio to delete");
        return;
    }
    // The player lets go of the audio only after a successful deletion; on the failure path above
    // it keeps what it had.
    playbackOf(model_).releaseAudio(meetingID);
    // The files are gone already; the toast's timer only closes it.
    toasts_.showToast("Audio deleted \u00B7 transcript kept",
                      weakAction(model_, [deletion = std::move(*deletion)](AppModel& m) {
                          // The action owns the deletion record, moved into it, because undo needs
                          // that record after this method has returned.
                          storeOf(m).undoDeleteAudio(deletion);
                      }));
}

std::optional<std::string> AppModelLibrary::acceptedTitle(std::string_view typed) {
    // The emptiness check follows the reduction to a single line, so input that leaves nothing
    // over is refused like an empty title.
    std::string line = platform::text::singleLine(typed);
    if (line.empty()) return std::nullopt;
    return line;
}

void AppModelLibrary::renameMeeting(const std::string& meetingID, const std::string& title) {
    assertMainThread();
    const std::optional<std::string> accepted = acceptedTitle(title);
    if (!accepted) return;
    // The comparison uses the accepted form, so a title that comes out unchanged causes no write.
    if (const auto meeting = store().meeting(meetingID); meeting && meeting->title == *accepted)
        return;
    store().setTitle(meetingID, *accepted);
    // A failed write is only logged by the store: the old title still
    // there is how the failure shows, where the title would snap back.
    if (const auto meeting = store().meeting(meetingID); meeting && meeting->title != *accepted)
        toasts_.showStoreFailureToast(std::string(meetingNotRenamedToast));
}

void AppModelLibrary::requestRenameMeeting(const std::string& meetingID) {
    assertMainThread();
    if (!store().meeting(meetingID)) return;
    const Screen& shown = navigation_.screen.get();
    // Renaming from a detail screen keeps its current tab, for example the transcript; from any
    // other screen the meeting opens on its summary.
    const DetailTab tab = shown.kind == Screen::Kind::detail ? shown.tab : DetailTab::summary;
    navigation_.go(Screen::detail(meetingID, tab, {.editTitle = true}));
}

void AppModelLibrary::toggleStar(const std::string& meetingID) {
    assertMainThread();
    // The new value is the opposite of what the store holds now, not of what a view last showed.
    // An unknown id changes nothing.
    if (const auto meeting = store().meeting(meetingID))
        store().setStarred(meetingID, !meeting->starred);
}

void AppModelLibrary::exportMeeting(const std::string& meetingID) {
    assertMainThread();
    if (!store().meeting(meetingID)) return;
    // Navigates only if the meeting is not on screen already, so exporting from its transcript tab
    // does not switch the tab. The export opens after that, over the meeting it belongs to.
    if (!showsDetailOf(navigation_.screen.get(), meetingID))
        navigation_.go(Screen::detail(meetingID, DetailTab::summary));
    navigation_.openExport(meetingID);
}

void AppModelLibrary::moveActionItem(const std::string& itemID, ActionStatus status) {
    assertMainThread();
    store().setStatus(itemID, status);
}

void AppModelLibrary::setActionDone(const std::string& itemID, bool done) {
    assertMainThread();
    store().setDone(itemID, done);
}

void AppModelLibrary::openFolder(const std::optional<SmartFolder>& folder) {
    assertMainThread();
    // Choosing a smart folder clears the library folder, as folderMeetings() would otherwise apply
    // both. Passing none clears both choices.
    meetingsFolder.set(folder);
    workspaces_.selectLibraryFolder(std::nullopt);
    navigation_.go(Screen{Screen::Kind::meetings});
}

}  // namespace OrvoUI::Model
