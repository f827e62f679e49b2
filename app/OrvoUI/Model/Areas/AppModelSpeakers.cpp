// Naming, merging and moving the speakers of a stored meeting or of the live
// recording, keeping the two sides in step and handing back toasts with undo.

#include "OrvoUI/Model/Areas/AppModelSpeakers.h"

#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/SpeakerOverrides.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeakerKeys.h"
#include "OrvoUI/Model/SpeakerName.h"

#include "Text/Text.h"

#include <algorithm>
#include <map>
#include <unordered_set>

namespace OrvoUI::Model {
namespace {

// Whether `meetingID` is the meeting the session is recording now. Read at
// each call: the state and the id change under the model's feet.
bool recordingMatches(const LiveSession& live, const std::string& meetingID) {
    // A paused recording still counts as the one being recorded.
    const LiveState state = live.state();
    if (state != LiveState::recording && state != LiveState::paused) return false;
    // The recorded id is optional; without one the comparison is false.
    return live.recordedMeetingID() == meetingID;
}

// The stored meeting of the live recording once the store holds it, whatever
// the session's state: an edit just after the recording ended still reaches it.
std::optional<std::string> recordingMeetingID(const MeetingStore& store, const LiveSession& live) {
    auto id = live.recordedMeetingID();
    // Both conditions matter: the session may have no id yet, or have one that the store does not
    // know.
    if (!id || !store.meeting(*id)) return std::nullopt;
    return id;
}

// What a change's undo reverts, filled while the change is made.
struct UndoHolders {
    // Both values sit behind shared pointers, so the undo action made from this holder reads what
    // the change stored. An empty inner value means that this side was not changed and has nothing
    // to revert.
    std::shared_ptr<std::optional<SpeakerEdit>> edit =
        std::make_shared<std::optional<SpeakerEdit>>();
    std::shared_ptr<std::optional<SpeakerOverrides>> overrides =
        std::make_shared<std::optional<SpeakerOverrides>>();

    // One changed side is enough to make the whole a change, with a toast and an undo.
    bool changedSomething() const { return edit->has_value() || overrides->has_value(); }
};

// Applies `edit` to the session's overrides, keeping the earlier value for
// undo; an edit that leaves them as they were is no change.
template <class Edit>
void editOverrides(LiveSession& live, const UndoHolders& held, Edit&& edit) {
    // The edit runs on a copy, so the session is written once, with the finished value, or not at
    // all.
    const SpeakerOverrides before = live.speakerOverrides();
    SpeakerOverrides after = before;
    std::forward<Edit>(edit)(after);
    if (after == before) return;
    *held.overrides = before;
    live.setSpeakerOverrides(after);
}

// Reverts a change while the model exists: the store's edit first, then the
// session's overrides as they were before the change.
AppModelSpeakers::Action undoOf(std::weak_ptr<AppModel> model, const UndoHolders& held) {
    // The action holds the model weakly, so a toast that is still waiting does not keep the model
    // alive. It shares the holders' pointers, not the UndoHolders object, which is gone by then.
    return [model = std::move(model), edit = held.edit, overrides = held.overrides] {
        const auto self = model.lock();
        if (!self) return;
        if (*edit) storeOf(*self).undoSpeakerEdit(**edit);
        if (*overrides) liveOf(*self).setSpeakerOverrides(**overrides);
    };
}

// The source's name in a merge toast; one that shares the target's name
// would read "Merged Host into Host", so it is told apart by its default name.
std::string toastLabel(const AppModelSpeakers& speakers, const std::string& speakerID,
                       const SpeakerScope& scope, const std::string& against) {
    // `against` is the target's name. Unless the two names match, the source's own name is used as
    // it is.
    std::string name = speakers.speakerName(speakerID, scope);
    if (!SpeakerName::matches(name, against)) return name;
    // A key without a default name keeps the shared name.
    return SpeakerKeys::defaultName(speakerID).value_or(std::move(name));
}

std::string lineCountText(std::size_t count) {
    return count == 1 ? "1 line" : std::to_string(count) + " lines";
}

// No name and a name that is blank once put on a single line both come back as no value, so
// callers have one case to handle.
std::optional<std::string> trimmedName(const std::optional<std::string>& name) {
    if (!name) return std::nullopt;
    std::string line = platform::text::singleLine(*name);
    if (line.empty()) return std::nullopt;
    return line;
}

}  // namespace

AppModelSpeakers::AppModelSpeakers(AppModel& model, AppModelToasts& toasts,
                                   AppModelNavigation& navigation)
    : AppModelArea(model), toasts_(toasts), navigation_(navigation) {}

bool AppModelSpeakers::isShowingEndOfMeeting() const {
    const auto& shown = navigation_.sheet.get();
    return shown && shown->kind == SheetKind::Kind::endOfMeeting;
}

// Live scope reads the session, other scopes the store. A scope that is not live must carry a
// meeting id, here and in the methods below, as it is read without a check.
std::vector<TranscriptLine> AppModelSpeakers::speakerLines(const SpeakerScope& scope) const {
    assertMainThread();
    return scope.isLive() ? live().lines() : store().transcript(*scope.meetingID);
}

std::string AppModelSpeakers::speakerName(const std::string& speakerID,
                                          const SpeakerScope& scope) const {
    assertMainThread();
    return scope.isLive() ? live().displayName(speakerID) : store().person(speakerID).name;
}

// The reserved keys are settled first: "me" counts as named whatever it is called, while pending
// and unknown never do.
bool AppModelSpeakers::isSpeakerNamed(const std::string& speakerID,
                                      const SpeakerScope& scope) const {
    assertMainThread();
    if (speakerID == SpeakerKeys::me) return true;
    if (speakerID == SpeakerKeys::pending || speakerID == SpeakerKeys::unknown) return false;
    if (scope.isLive()) return !live().isUnnamed(speakerID);
    const auto defaultName = SpeakerKeys::defaultName(speakerID);
    // In a stored meeting an id that has no default name counts as named. One that has a default
    // counts as named only when its current name differs from it.
    return !defaultName || speakerName(speakerID, scope) != *defaultName;
}

std::vector<SpeakerChoice> AppModelSpeakers::speakerChoices(
    const SpeakerScope& scope, const std::optional<std::string>& excluding) const {
    assertMainThread();
    // The map counts lines by id but sorts by key, so the order for display is kept apart in
    // `order`.
    std::map<std::string, std::int64_t> counts;
    std::vector<std::string> order;
    // These roles enter with a count of 0, so they are offered at the top even when they have no
    // lines.
    for (const auto& reserved : SpeakerKeys::reservedRoles) {
        if (reserved.role.offeredFirst) {
            order.emplace_back(reserved.key);
            counts[std::string(reserved.key)] = 0;
        }
    }
    for (const auto& line : speakerLines(scope)) {
        if (!SpeakerKeys::role(line.speakerID).offered) continue;
        // try_emplace leaves an existing count alone and reports whether the id is new. Lines by
        // A, B, A give A 2 and B 1, with A listed before B.
        const auto [count, first] = counts.try_emplace(line.speakerID, 0);
        if (first) order.push_back(line.speakerID);
        ++count->second;
    }
    std::vector<SpeakerChoice> choices;
    for (const auto& id : order) {
        // With no exclusion given the comparison is false for each id, and nobody is left out.
        if (id == excluding) continue;
        choices.push_back(SpeakerChoice{id, speakerName(id, scope), counts[id]});
    }
    return choices;
}

std::optional<SpeakerChoice> AppModelSpeakers::speaker(const std::string& name,
                                                       const SpeakerScope& scope,
                                                       const std::string& excluding) const {
    assertMainThread();
    // A name with an empty key would name nobody, so it is turned away before the choices are
    // built.
    if (SpeakerName::key(name).empty()) return std::nullopt;
    // The first match in the order of speakerChoices wins, so a role offered first comes before a
    // speaker of the same name found in the lines.
    for (auto& choice : speakerChoices(scope, excluding)) {
        if (SpeakerName::matches(choice.name, name)) return std::move(choice);
    }
    return std::nullopt;
}

// Merges one speaker into another on both sides that hold the meeting, and hands back the message
// and the undo without showing them. No value means refused or nothing changed. The callers decide
// about the toast, which lets mergeSpeakers put several changes under one.
std::optional<AppModelSpeakers::SpeakerChange> AppModelSpeakers::applyMerge(
    const std::string& source, const std::string& target, const SpeakerScope& scope) {
    assertMainThread();
    const auto sourceRole = SpeakerKeys::role(source);
    // Roles limit both ends: the source must be one that may be merged away, the target one that
    // may receive lines.
    if (source == target || !sourceRole.canMerge || !SpeakerKeys::role(target).canReceive) {
        return std::nullopt;
    }
    // Ids are collected, not just counted, because some roles are merged by moving their lines.
    std::vector<std::string> sourceLines;
    for (const auto& line : speakerLines(scope)) {
        if (line.speakerID == source) sourceLines.push_back(line.id);
    }
    // A speaker without lines in this scope cannot be merged.
    if (sourceLines.empty()) return std::nullopt;
    // For such a role the merge becomes a move of the lines it has now, with the message and undo
    // of a move.
    if (sourceRole.mergeMovesLines) return applyMove(sourceLines, target, scope);

    // Both names are read before any edit, since the merge may change what the ids are called.
    const std::string targetName = speakerName(target, scope);
    const std::string sourceLabel = toastLabel(*this, source, scope, targetName);
    // A name is not lost by merging into an unnamed speaker: if the source is called "Host" and
    // the target still has its default name, the target becomes "Host" in the session's overrides.
    // A target that has a name keeps it.
    std::optional<std::string> carriedName;
    if (!isSpeakerNamed(target, scope) && isSpeakerNamed(source, scope)) {
        carriedName = speakerName(source, scope);
    }

    UndoHolders held;
    // Merge and carried name are one edit of the overrides, so one undo takes back both. The lines
    // are passed in because the stored branch has already fetched them for its check.
    const auto sessionStep = [&](const std::vector<TranscriptLine>& liveLines) {
        editOverrides(live(), held, [&](SpeakerOverrides& overrides) {
            overrides.merge(source, target, liveLines);
            if (carriedName) overrides.names[target] = *carriedName;
        });
    };
    if (scope.isLive()) {
        // The store is edited too as soon as it holds the recorded meeting. Until then only the
        // session changes.
        if (const auto stored = recordingMeetingID(store(), live())) {
            *held.edit = store().mergeSpeaker(*stored, source, target);
        }
        sessionStep(live().lines());
    } else {
        const std::string& meetingID = *scope.meetingID;
        *held.edit = store().mergeSpeaker(meetingID, source, target);
        // A stored meeting may also be the one being recorded. The session then has to follow, or
        // its live lines would keep the old speaker.
        if (recordingMatches(live(), meetingID)) {
            const auto liveLines = live().lines();
            // If the session has no line by the source there is nothing to merge on its side, and
            // its overrides stay as they are.
            if (std::any_of(liveLines.begin(), liveLines.end(),
                            [&](const TranscriptLine& line) { return line.speakerID == source; })) {
                sessionStep(liveLines);
            }
        }
    }
    // Neither the store nor the overrides changed, so there is nothing to announce or undo.
    if (!held.changedSomething()) return std::nullopt;

    renamePopoverGroup.set(std::nullopt);
    using platform::text::directionIsolated;
    // Names are isolated by direction, so a right-to-left name does not reorder the words around
    // it.
    return SpeakerChange{
        "Merged " + directionIsolated(sourceLabel) + " into " + directionIsolated(targetName),
        undoOf(weakOf(model_), held)};
}

// Gives single lines to another speaker, on the store and the session as applyMerge does, and
// likewise leaves the toast to the caller.
std::optional<AppModelSpeakers::SpeakerChange> AppModelSpeakers::applyMove(
    const std::vector<std::string>& lineIDs, const std::string& target, const SpeakerScope& scope) {
    assertMainThread();
    if (!SpeakerKeys::role(target).canReceive) return std::nullopt;
    const std::unordered_set<std::string> wanted(lineIDs.begin(), lineIDs.end());
    std::vector<std::string> taken;
    for (const auto& line : speakerLines(scope)) {
        // Ids not in this transcript and lines that already belong to the target drop out. Of
        // three ids with one already there, two are moved and the message says "2 lines".
        if (wanted.contains(line.id) && line.speakerID != target) taken.push_back(line.id);
    }
    if (taken.empty()) return std::nullopt;
    // Read before the edit, so the message uses the name the target had when the move was asked
    // for.
    const std::string targetName = speakerName(target, scope);

    UndoHolders held;
    const auto sessionStep = [&] {
        editOverrides(live(), held,
                      [&](SpeakerOverrides& overrides) { overrides.move(taken, target); });
    };
    if (scope.isLive()) {
        // As in a merge, the store is edited only once it holds the recording, while the session's
        // step below runs in either case.
        if (const auto stored = recordingMeetingID(store(), live())) {
            *held.edit = store().reassignLines(*stored, taken, target);
        }
        sessionStep();
    } else {
        *held.edit = store().reassignLines(*scope.meetingID, taken, target);
        // Lines the session does not hold yet take the move once they arrive.
        if (recordingMatches(live(), *scope.meetingID)) sessionStep();
    }
    if (!held.changedSomething()) return std::nullopt;
    return SpeakerChange{"Moved " + lineCountText(taken.size()) + " to " +
                             platform::text::directionIsolated(targetName),
                         undoOf(weakOf(model_), held)};
}

// The result tells whether anything changed, with or without a toast. A caller that passes false
// for `toast` also gives up the undo, which is dropped here.
bool AppModelSpeakers::mergeSpeaker(const std::string& source, const std::string& into,
                                    const SpeakerScope& scope, bool toast) {
    assertMainThread();
    auto change = applyMerge(source, into, scope);
    if (change && toast) toasts_.showToast(std::move(change->message), std::move(change->undo));
    return change.has_value();
}

bool AppModelSpeakers::mergeSpeakers(const std::vector<SpeakerMerge>& merges,
                                     const SpeakerScope& scope) {
    assertMainThread();
    std::vector<SpeakerChange> changes;
    // The merges run in the given order, and each reads the lines again after the ones before it.
    // A refused merge is skipped and not counted: three merges with one refused report "Merged 2
    // speakers".
    for (const auto& merge : merges) {
        if (auto change = applyMerge(merge.source, merge.target, scope)) {
            changes.push_back(std::move(*change));
        }
    }
    if (changes.empty()) return false;
    // A single change keeps its own message, which names both speakers.
    if (changes.size() == 1) {
        toasts_.showToast(std::move(changes.front().message), std::move(changes.front().undo));
        return true;
    }
    std::vector<Action> undos;
    for (auto& change : changes) undos.push_back(std::move(change.undo));
    toasts_.showToast("Merged " + std::to_string(changes.size()) + " speakers",
                      [undos = std::move(undos)] {
                          // Undone from last to first, because each undo puts back the whole
                          // overrides as they were before its own merge. If two merges took them
                          // from state 0 to 1 to 2, undoing the second gives 1 and the first then
                          // gives 0; the other way round would end at 1.
                          for (auto undo = undos.rbegin(); undo != undos.rend(); ++undo) (*undo)();
                      });
    return true;
}

bool AppModelSpeakers::reassignLines(const std::vector<std::string>& lineIDs, const std::string& to,
                                     const SpeakerScope& scope, bool toast) {
    assertMainThread();
    auto change = applyMove(lineIDs, to, scope);
    if (change && toast) toasts_.showToast(std::move(change->message), std::move(change->undo));
    return change.has_value();
}

void AppModelSpeakers::moveLinesToNewSpeaker(const std::vector<std::string>& lineIDs,
                                             const SpeakerScope& scope) {
    assertMainThread();
    const std::unordered_set<std::string> wanted(lineIDs.begin(), lineIDs.end());
    // The first wanted line in transcript order, whatever the order of `lineIDs`. The rename
    // popover opens at it below.
    std::optional<std::string> firstLine;
    for (const auto& line : speakerLines(scope)) {
        if (wanted.contains(line.id)) {
            firstLine = line.id;
            break;
        }
    }
    // Checked before an id is asked for, so no new speaker id is requested when none of the lines
    // exist.
    if (!firstLine) return;
    // The new id comes from the side that owns the scope, the session or the store.
    const std::string newID =
        scope.isLive() ? live().newSpeakerID() : store().newSpeakerID(*scope.meetingID);
    auto change = applyMove(lineIDs, newID, scope);
    // Without a move there is neither a toast nor a popover to name the new speaker.
    if (!change) return;
    toasts_.showToast(std::move(change->message), std::move(change->undo));
    // The id of the turn that begins with the first moved line.
    renamePopoverGroup.set("t." + *firstLine);
}

bool AppModelSpeakers::dropOnSpeaker(const std::string& dragged, const std::string& target,
                                     const SpeakerScope& scope) {
    assertMainThread();
    // Text that is not a speaker payload is refused before anything is touched.
    const auto payload = SpeakerDragPayload::fromString(dragged);
    if (!payload) return false;
    std::optional<SpeakerChange> change;
    // The payload is either a speaker, dropped to merge it into the target, or a set of lines,
    // dropped to move them there.
    if (const auto* speaker = std::get_if<SpeakerDragPayload::Speaker>(&payload->value)) {
        change = applyMerge(speaker->key, target, scope);
    } else {
        change = applyMove(std::get<SpeakerDragPayload::Lines>(payload->value).ids, target, scope);
    }
    // A refused drop is silent; the result tells the caller.
    if (!change) return false;
    toasts_.showToast(std::move(change->message), std::move(change->undo));
    return true;
}

AppModelSpeakers::ParagraphSpeakerActions AppModelSpeakers::paragraphSpeakerActions(
    const SpeakerScope& scope) {
    assertMainThread();
    // The callbacks may outlive the model, so they hold it weakly and look the area up again at
    // each call.
    const std::weak_ptr<AppModel> model = weakOf(model_);
    // The paragraph that holds these is made anew when the store announces
    // the edit, and its callbacks go with it: an edit works on copies of
    // what they hold, never on their captures.
    return {
        [model, scope] {
            const auto self = model.lock();
            // After the model's release the list is simply empty.
            return self ? speakersOf(*self).speakerChoices(scope) : std::vector<SpeakerChoice>{};
        },
        [model, scope](const std::vector<std::string>& lineIDs, const std::string& target) {
            const SpeakerScope held = scope;
            const std::vector<std::string> lines = lineIDs;
            const std::string to = target;
            if (const auto self = model.lock())
                speakersOf(*self).reassignLines(lines, to, held, true);
        },
        [model, scope](const std::vector<std::string>& lineIDs) {
            const SpeakerScope held = scope;
            const std::vector<std::string> lines = lineIDs;
            if (const auto self = model.lock())
                speakersOf(*self).moveLinesToNewSpeaker(lines, held);
        },
    };
}

std::vector<SpeakerHint> AppModelSpeakers::speakerHints(const SpeakerScope& scope) const {
    assertMainThread();
    // While a stored meeting is being recorded, the session's hints are shown and not the store's,
    // so both views of it offer the same ones.
    if (scope.isLive() || recordingMatches(live(), *scope.meetingID)) return live().speakerHints();
    return store().speakerHints(*scope.meetingID);
}

void AppModelSpeakers::declineSpeakerHint(const SpeakerHint& hint, const SpeakerScope& scope) {
    assertMainThread();
    // The decline goes to both sides that hold the meeting, so a hint turned down in one is not
    // left open in the other.
    if (scope.isLive()) {
        live().declineSpeakerHint(hint);
        if (const auto stored = recordingMeetingID(store(), live())) {
            store().declineSpeakerHint(*stored, hint);
        }
        return;
    }
    store().declineSpeakerHint(*scope.meetingID, hint);
    // A meeting that is no longer being recorded is declined in the store alone.
    if (recordingMatches(live(), *scope.meetingID)) live().declineSpeakerHint(hint);
}

// Typing a name that another speaker already has merges the two; otherwise it renames. True means
// merged, false that the name was handed to renameSpeaker.
bool AppModelSpeakers::nameOrMergeSpeaker(const std::string& speakerID, const std::string& name,
                                          const SpeakerScope& scope) {
    assertMainThread();
    // Only a speaker that may be merged away is merged by a name; "me" and
    // "pending" take the name.
    if (SpeakerKeys::canMerge(speakerID)) {
        // The speaker itself is left out of the search, so entering its own name again does not
        // find it as the bearer.
        if (const auto bearer = speaker(name, scope, speakerID)) {
            // When the merge is refused, for instance because the speaker has no lines yet, the
            // code falls through to the rename.
            if (auto change = applyMerge(speakerID, bearer->id, scope)) {
                toasts_.showToast(std::move(change->message), std::move(change->undo));
                // applyMerge does not clear this when it turns the merge into a move of lines, so
                // it is cleared here for both ways.
                renamePopoverGroup.set(std::nullopt);
                return true;
            }
        }
    }
    renameSpeaker(speakerID, name, scope);
    return false;
}

void AppModelSpeakers::renameSpeaker(const std::string& speakerID,
                                     const std::optional<std::string>& name,
                                     const SpeakerScope& scope) {
    assertMainThread();
    // A missing or blank name is passed on as no value, never as an empty string.
    const auto trimmed = trimmedName(name);
    if (scope.isLive()) {
        live().rename(speakerID, trimmed);
    } else {
        store().renameSpeaker(*scope.meetingID, speakerID, trimmed);
    }
    // Cleared after each rename, also when the name was blank, so the popover does not stay open.
    renamePopoverGroup.set(std::nullopt);
}

}  // namespace OrvoUI::Model
