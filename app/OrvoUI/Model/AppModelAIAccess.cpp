// AI access: what an on/off choice applies to, the consent request that
// turning AI on needs, the checks AI actions make before sending and the
// revision counters by which an action that waited sees a change of access.

#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelAnalytics.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/AppModelService.h"
#include "OrvoUI/Model/AppModelToasts.h"

#include "OrvoUI/Model/FreshID.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace OrvoUI::Model {

namespace {

using Target = AIAccessTarget;

constexpr std::string_view goneText = "This meeting no longer exists.";
constexpr std::string_view noLiveText = "Open a saved meeting or start recording to ask about it.";
constexpr std::string_view staleText = "The recording changed. Review AI access again.";
constexpr std::string_view meetingWriteText =
    "Couldn\u2019t save AI access. The meeting may have been deleted. Try again or cancel.";
constexpr std::string_view recordingWriteText =
    "Couldn\u2019t save AI access. Try again or cancel.";
constexpr std::string_view offFailedText = "Couldn\u2019t turn AI off. Try again.";
constexpr std::string_view offText = "AI off \u00B7 nothing more is sent";
constexpr std::string_view offContextText = "AI off \u00B7 nothing more is sent, context removed";

// Exactly 1: the slide's quarter steps and its snap land on it, and nothing
// short of the end may grant.
constexpr double fullSlide = 1.0;
constexpr double snapFrom = 0.95;

// The prefix keeps stored meetings apart from the running recording's own "live" key in the shared
// revision map: a meeting with the id "live" would count under "meeting.live".
std::string meetingKey(const std::string& meetingID) {
    return "meeting." + meetingID;
}

}  // namespace

bool AppModel::isLiveActive() const {
    return live_->state() != LiveState::idle;
}

// A key is created at 0 on its first change and so becomes 1. aiPermissionSnapshot reads an absent
// key as 0, which makes that first change visible too. Counts only go up here: off and on again
// moves a key from 3 to 5, so a waiting action notices even though the flag reads the same.
void AppModel::bumpAIRevision(const std::string& key) {
    ++aiAccessRevisions[key];
}

// The chosen meeting counts only while the store still has it. After it is deleted the choice
// falls back to the first meeting of the library, and an empty library gives nothing.
std::optional<std::string> AppModel::askScopeMeetingID() const {
    assertMainThread();
    if (const auto& chosen = askMeetingID.get(); chosen && store_->meeting(*chosen)) return chosen;
    // The shared list: this runs for every screen's AI status, and a copy
    // of the whole library for its first id cost more than a frame.
    const auto meetings = store_->sharedMeetings();
    if (meetings->empty()) return std::nullopt;
    return meetings->front().id;
}

// Folder comes before all meetings, and all meetings before a single one. A chosen folder that can
// no longer be found is passed over, so the answer then depends on the other two choices.
std::optional<AskScope> AppModel::askScope() const {
    assertMainThread();
    if (const auto& folderID = askFolderID.get(); folderID && folder(folderID))
        return AskScope::folder(*folderID);
    if (askAllMeetings.get()) {
        if (store_->sharedMeetings()->empty()) return std::nullopt;
        return AskScope::allMeetings();
    }
    if (auto meetingID = askScopeMeetingID()) return AskScope::meeting(std::move(*meetingID));
    return std::nullopt;
}

// A meeting's detail screen wins over a running recording, as does an ask screen that has a scope.
// An ask screen without one, such as with an empty library, falls through to the recording or,
// when idle, the next one.
AIAccessTarget AppModel::currentAITarget() const {
    assertMainThread();
    const Screen& shown = navigation().screen.get();
    if (shown.kind == Screen::Kind::detail) return {Target::Meeting{shown.meetingID}};
    if (shown.kind == Screen::Kind::ask) {
        if (auto scope = askScope()) {
            switch (scope->kind) {
                case AskScope::Kind::meeting:
                    return {Target::Meeting{scope->id}};
                case AskScope::Kind::folder:
                case AskScope::Kind::allMeetings:
                    return {Target::Scope{*scope}};
                case AskScope::Kind::live:
                    return {Target::Live{}};
            }
        }
    }
    if (isLiveActive()) return {Target::Live{}};
    return {Target::NextRecording{}};
}

// Live and NextRecording share the last branch, because the live session's flag also holds the
// choice for a recording that has not started. A Scope reads as off whatever its meetings allow,
// so requestAIChange puts up a request for it and does not try to turn it off.
bool AppModel::aiEnabled(const AIAccessTarget& target) const {
    assertMainThread();
    return std::visit(
        [this](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Target::Meeting>) {
                return store_->isAIAllowed(kind.id);
            } else if constexpr (std::is_same_v<Kind, Target::Scope>) {
                return false;
            } else if constexpr (std::is_same_v<Kind, Target::NewMeetings>) {
                return newMeetingsAIOn.get();
            } else {
                return live_->aiEnabled();
            }
        },
        target.kind);
}

// Returns the stored meetings a scope covers, whether or not AI is allowed for them. A deleted
// meeting gives an empty list, and so does the live scope, whose permission is read from the
// session instead.
std::vector<Meeting> AppModel::aiAccessMeetings(const AskScope& scope) const {
    assertMainThread();
    switch (scope.kind) {
        case AskScope::Kind::meeting:
            if (auto meeting = store_->meeting(scope.id)) return {std::move(*meeting)};
            return {};
        case AskScope::Kind::folder: {
            auto meetings = store_->meetings();
            std::erase_if(meetings, [&](const Meeting& m) { return m.folderID != scope.id; });
            return meetings;
        }
        case AskScope::Kind::live:
            return {};
        case AskScope::Kind::allMeetings:
            return store_->meetings();
    }
    return {};
}

// Turning off takes effect at once, while turning on only opens a request that the slide and
// confirmAIConsent must complete.
void AppModel::requestAIChange(const std::optional<AIAccessTarget>& given,
                               const std::string& reason) {
    assertMainThread();
    const AIAccessTarget target = given ? *given : currentAITarget();
    if (aiEnabled(target)) {
        applyAI(false, target);
        return;
    }
    presentAIConsent(target, reason);
}

// Puts up the request and grants nothing. A second call replaces the pending request under a fresh
// id, so a confirmation still holding the earlier id is turned down. A deleted meeting gets a
// toast and leaves any request already showing as it was.
void AppModel::presentAIConsent(const AIAccessTarget& target, const std::string& reason) {
    if (service().refusesWithoutService()) return;
    std::string title;
    if (const auto* meeting = std::get_if<Target::Meeting>(&target.kind)) {
        const auto stored = store_->meeting(meeting->id);
        if (!stored) {
            toasts().showToast(std::string(goneText));
            return;
        }
        title = stored->title;
    } else if (std::holds_alternative<Target::Scope>(target.kind)) {
        title = "Choose a meeting";
    } else if (std::holds_alternative<Target::NextRecording>(target.kind)) {
        title = "Your next meeting";
    } else if (std::holds_alternative<Target::Live>(target.kind)) {
        title = live_->title();
    } else {
        title = "New meetings";
    }
    // Progress and problem are cleared before the new request appears, so it cannot start with the
    // slide position or error of the one before.
    aiConsentProgress.set(0.0);
    aiConsentProblem.set(std::nullopt);
    aiAccessRequest.set(AIAccessRequest{
        .id = freshID(),
        .target = target,
        .title = std::move(title),
        .reason = reason,
        .liveGeneration = liveAIConsentGeneration,
    });
}

void AppModel::cancelAIConsent() {
    assertMainThread();
    aiAccessRequest.set(std::nullopt);
    aiConsentProgress.set(0.0);
    aiConsentProblem.set(std::nullopt);
}

// Progress without a pending request is ignored. Otherwise 1.3 becomes 1.0 and -0.2 becomes 0,
// while NaN and infinity count as 0: NaN would pass through the clamp, and infinity would be
// clamped to a full slide.
void AppModel::updateAIConsentSlide(double progress) {
    assertMainThread();
    if (!aiAccessRequest.get()) return;
    aiConsentProgress.set(std::isfinite(progress) ? std::clamp(progress, 0.0, fullSlide) : 0.0);
}

// Settles the slide at one of its ends: 0.96 becomes 1.0 and 0.94 goes back to 0. As
// confirmAIConsent accepts nothing but 1.0, a slide let go just short of the end must pass through
// here first.
void AppModel::finishAIConsentSlide() {
    assertMainThread();
    aiConsentProgress.set(aiConsentProgress.get() >= snapFrom ? fullSlide : 0.0);
}

// Grants only the request whose id the caller names, and only at a full slide. If the store cannot
// save the choice, the request and its progress stay in place beside the problem text, so the same
// id can be confirmed again.
bool AppModel::confirmAIConsent(const std::string& requestID) {
    assertMainThread();
    const auto& pending = aiAccessRequest.get();
    if (!pending || pending->id != requestID) return false;
    if (aiConsentProgress.get() != fullSlide) return false;
    // Copied: applying drops the request.
    const AIAccessRequest request = *pending;
    const bool live = std::holds_alternative<Target::Live>(request.target.kind);
    const bool next = std::holds_alternative<Target::NextRecording>(request.target.kind);
    if (live || next) {
        // Consent for a recording holds only for the situation it was asked in. A request for the
        // next recording, opened while idle, is stale once a recording runs; one for a live
        // recording is stale once that has ended. The generation catches a change that leaves the
        // session looking the same, and a recording being finished accepts no grant.
        const bool stale = request.liveGeneration != liveAIConsentGeneration ||
                           (live && !isLiveActive()) || (next && isLiveActive()) ||
                           isFinishing.get();
        if (stale) {
            cancelAIConsent();
            toasts().showToast(std::string(staleText));
            return false;
        }
    }
    return applyAI(true, request.target);
}

// Saves a choice already made and does not ask for consent itself, so turning AI on has to come
// through confirmAIConsent. False means nothing was granted or withdrawn. A Scope is refused
// because it names no single meeting whose flag could be set.
bool AppModel::applyAI(bool on, const AIAccessTarget& target) {
    if (std::holds_alternative<Target::Scope>(target.kind)) return false;
    if (const auto* meeting = std::get_if<Target::Meeting>(&target.kind)) {
        const std::string meetingID = meeting->id;
        if (!store_->setAIEnabled(on, meetingID)) {
            aiConsentProblem.set(std::string(meetingWriteText));
            if (!on) toasts().showFailureToast(std::string(offFailedText));
            return false;
        }
        // Counted only after the store took the change, so a failed write does not make waiting
        // actions believe that access moved.
        bumpAIRevision(meetingKey(meetingID));
        // A meeting being recorded has its flag in the store and in the live session. Both must
        // follow the choice, or the recording would go on under the old one.
        if (isLiveActive() && live_->recordedMeetingID() == meetingID) setMeetingAI(on);
        // Turning off also deletes the context stored for the meeting. It comes after the flag is
        // saved, so a failed write leaves the context in place.
        if (!on) {
            for (const auto& item : store_->meetingContext(meetingID))
                store_->deleteMeetingContext(item.id, meetingID);
        }
        return endAIChange(on, target);
    }
    if (std::holds_alternative<Target::NewMeetings>(target.kind)) {
        newMeetingsAIOn.set(on);
        // Every choice is a usage event, also one that changed nothing.
        using Event = AppModelAnalytics::AnalyticsEvent;
        analytics().trackSettingChange(Event::SettingChange{
            Event::SettingChange::Toggle{Event::ToggleSetting::aiFeatures, on}});
        return endAIChange(on, target);
    }
    return applyRecordingAI(on, target);
}

// Handles the running recording and the next one. While recording, the stored meeting is written
// first, and a failure there returns before the session's flag changes, so the two do not drift
// apart. With no stored meeting yet, or when idle, only the session's flag is set.
bool AppModel::applyRecordingAI(bool on, const AIAccessTarget& target) {
    // Noted before the flag changes, which removes the context when off.
    const bool hadContext = !contextItems().empty();
    if (isLiveActive()) {
        const auto meetingID = live_->recordedMeetingID();
        if (meetingID && store_->meeting(*meetingID) && !store_->setAIEnabled(on, *meetingID)) {
            aiConsentProblem.set(std::string(recordingWriteText));
            if (!on) toasts().showFailureToast(std::string(offFailedText));
            return false;
        }
    }
    setMeetingAI(on);
    // Returns without endAIChange so that one toast appears, the one that also mentions the
    // context. The pending request is already gone by then, since setMeetingAI closes it.
    if (!on && hadContext) {
        toasts().showToast(std::string(offContextText));
        return true;
    }
    return endAIChange(on, target);
}

// Closes the request before it reads the target again for the toast. The target must therefore not
// refer into aiAccessRequest, or it would be gone by then.
bool AppModel::endAIChange(bool on, const AIAccessTarget& target) {
    cancelAIConsent();
    if (!on) {
        toasts().showToast(std::string(offText));
        return true;
    }
    std::string what = "this meeting";
    if (std::holds_alternative<Target::NextRecording>(target.kind)) what = "the next meeting";
    if (std::holds_alternative<Target::NewMeetings>(target.kind)) what = "new meetings";
    toasts().showToast("AI enabled for " + what);
    return true;
}

// True means the action may go on now. False has already been answered on this side, by a toast or
// a consent request, except when the service refuses. It does not wait for the user's choice, and
// the request carries only the target and the reason, not the action.
bool AppModel::requireAI(const AskScope& scope, const std::string& reason) {
    assertMainThread();
    // Also for a meeting that had AI on before: nothing can send it now.
    if (service().refusesWithoutService()) return false;
    switch (scope.kind) {
        case AskScope::Kind::meeting:
            if (!store_->meeting(scope.id)) {
                toasts().showToast(std::string(goneText));
                return false;
            }
            if (store_->isAIAllowed(scope.id)) return true;
            presentAIConsent({Target::Meeting{scope.id}}, reason);
            return false;
        case AskScope::Kind::live:
            if (!isLiveActive()) {
                toasts().showToast(std::string(noLiveText));
                return false;
            }
            if (live_->aiEnabled()) return true;
            presentAIConsent({Target::Live{}}, reason);
            return false;
        case AskScope::Kind::folder:
        case AskScope::Kind::allMeetings:
            // One allowed meeting is enough: a folder of five with AI on for one passes. This says
            // nothing about the other four. An empty folder has none and leads to the request.
            if (isAIAllowed(scope)) return true;
            presentAIConsent({Target::Scope{scope}}, reason);
            return false;
    }
    return false;
}

// Answers the same question as requireAI without toasts or requests, so it can be read at any time
// on the main thread. It does not look at whether the service refuses.
bool AppModel::isAIAllowed(const AskScope& scope) const {
    assertMainThread();
    switch (scope.kind) {
        case AskScope::Kind::meeting:
            return store_->isAIAllowed(scope.id);
        case AskScope::Kind::live:
            return isLiveActive() && live_->aiEnabled();
        case AskScope::Kind::folder:
        case AskScope::Kind::allMeetings: {
            const auto meetings = aiAccessMeetings(scope);
            return std::any_of(meetings.begin(), meetings.end(),
                               [this](const Meeting& m) { return store_->isAIAllowed(m.id); });
        }
    }
    return false;
}

// An action takes this before it waits and compares it with a new one afterwards. For a folder or
// all meetings the ids count as well as the numbers: a meeting added or removed meanwhile changes
// the map. Meetings with AI off are included, so turning one on shows too.
std::map<std::string, std::int64_t> AppModel::aiPermissionSnapshot(const AskScope& scope) const {
    assertMainThread();
    const auto revision = [this](const std::string& key) -> std::int64_t {
        const auto found = aiAccessRevisions.find(key);
        return found == aiAccessRevisions.end() ? 0 : found->second;
    };
    if (scope.kind == AskScope::Kind::live) return {{"live", revision("live")}};
    std::map<std::string, std::int64_t> snapshot;
    for (const auto& meeting : aiAccessMeetings(scope))
        snapshot[meeting.id] = revision(meetingKey(meeting.id));
    return snapshot;
}

// Sets the live session's flag, for a running recording or the next one. A refusing service blocks
// only turning on; turning off goes through regardless.
void AppModel::setMeetingAI(bool on) {
    assertMainThread();
    if (on && service().refusesWithoutService()) return;
    // Compared before the flag is set, so repeating the same choice does not disturb waiting
    // actions. The recorded meeting's key is raised as well, because a snapshot of a meeting scope
    // does not contain "live".
    if (on != live_->aiEnabled()) {
        bumpAIRevision("live");
        if (const auto meetingID = live_->recordedMeetingID())
            bumpAIRevision(meetingKey(*meetingID));
    }
    live_->setAIEnabled(on);
    if (!on) discardContext();
    // The sample session has no summarizer to say so itself.
    if (isSampleData()) live_->setSummaryState(on ? LiveSummaryState::ok : LiveSummaryState::off);
    setPrivacyConfirm(false);
}

bool AppModel::privacyConfirm() const {
    assertMainThread();
    return aiAccessRequest.get().has_value();
}

// With true the choice goes to the current screen's target through requestAIChange, so if AI is
// already on there, it is turned off and no request opens.
void AppModel::setPrivacyConfirm(bool confirm) {
    assertMainThread();
    if (confirm) {
        requestAIChange(std::nullopt, "");
    } else {
        cancelAIConsent();
    }
}

// Reads the flag of the whole library, which is why followAIFlags does it only when it has no set
// of changed ids.
AppModel::AIFlags AppModel::aiFlags() const {
    AIFlags flags{.meetings = {}, .live = live_->aiEnabled(), .newMeetings = newMeetingsAIOn.get()};
    const auto library = store_->sharedMeetings();
    flags.meetings.reserve(library->size());
    for (const auto& meeting : *library)
        flags.meetings.insert_or_assign(meeting.id, store_->isAIAllowed(meeting.id));
    return flags;
}

// Tells whether any flag differs from the last announced state and records the new state in the
// same pass, so a second call without further changes returns false.
bool AppModel::followAIFlags() {
    const std::optional<std::set<std::string>> named = aiFlagChanges_.take();
    if (!named) {
        auto flags = aiFlags();
        if (flags == announcedAIFlags_) return false;
        announcedAIFlags_ = std::move(flags);
        return true;
    }
    bool changed = false;
    // The stored value is updated even when an earlier difference was already found; otherwise the
    // next pass would report the same change again.
    for (const auto& [field, now] :
         {std::pair{&announcedAIFlags_.live, live_->aiEnabled()},
          std::pair{&announcedAIFlags_.newMeetings, newMeetingsAIOn.get()}}) {
        changed = changed || *field != now;
        *field = now;
    }
    // Only the meetings the library's changes named can read otherwise now.
    auto& meetings = announcedAIFlags_.meetings;
    for (const std::string& id : *named) {
        const auto at = meetings.find(id);
        // A deleted meeting counts as a change only if it had been announced. One added and
        // deleted between two passes is skipped.
        if (!store_->meeting(id)) {
            if (at == meetings.end()) continue;
            meetings.erase(at);
            changed = true;
            continue;
        }
        const bool allowed = store_->isAIAllowed(id);
        if (at == meetings.end()) {
            // A new meeting is a new target, whatever its flag.
            meetings.emplace(id, allowed);
            changed = true;
        } else if (allowed != at->second) {
            at->second = allowed;
            changed = true;
        }
    }
    return changed;
}

// The state at this moment becomes the baseline, so only later changes are announced.
void AppModel::watchAIEnabled() {
    announcedAIFlags_ = aiFlags();
    // Drops changes noted so far, as the baseline just read already contains them.
    aiFlagChanges_.take();
    // Both store topics that wake the loop below must also be noted here. When there is a set of
    // ids, followAIFlags rereads only those, so a meeting missing from it would keep its old flag
    // and no change would be announced.
    connect(store_.get(), &MeetingStore::changed, this, [this](MeetingStore::Topic topic) {
        if (topic == MeetingStore::Topic::meetingData) aiFlagChanges_.noteData(*store_);
        if (topic == MeetingStore::Topic::meetings) aiFlagChanges_.note(*store_);
    });
    startWatchLoop(
        {.model = {Topic::newMeetingsAIOn},
         .store = {MeetingStore::Topic::meetings, MeetingStore::Topic::meetingData},
         .live = {LiveSession::Topic::aiEnabled}},
        [](AppModel&) {},
        [](AppModel& model) {
            if (model.followAIFlags()) model.announce(Topic::aiEnabled);
        });
}

}  // namespace OrvoUI::Model
