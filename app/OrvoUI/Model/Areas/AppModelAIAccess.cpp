// AI access: what an on/off choice applies to, the consent request that
// turning AI on needs, the checks AI actions make before sending and the
// revision counters by which an action that waited sees a change of access.

#include "OrvoUI/Model/Areas/AppModelAIAccess.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelContext.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelService.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelWorkspaces.h"

#include "OrvoUI/Model/FreshID.h"
#include "OrvoUI/Model/Services/LiveSession.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace OrvoUI::Model {

namespace {

using Target = AIAccessTarget;

// Each refusal below has its own text. The two write texts go to aiConsentProblem, beside the
// request that stays open for another try; the others are shown as toasts.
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
// Where a released slide counts as complete: 0.95 snaps to 1.0, while 0.94 falls back to 0.
constexpr double snapFrom = 0.95;

// The prefix keeps meeting counters apart from the recording's "live" counter: a meeting whose ID
// is "live" gets the key "meeting.live".
std::string meetingKey(const std::string& meetingID) {
    return "meeting." + meetingID;
}

}  // namespace

// This area is built before context, ask, analytics and service, so the references are stored here
// and must not be used until construction is over.
AppModelAIAccess::AppModelAIAccess(AppModel& model, AppModelToasts& toasts,
                                   AppModelNavigation& navigation, AppModelRecording& recording,
                                   AppModelContext& context, AppModelAsk& ask,
                                   AppModelAnalytics& analytics, AppModelService& service)
    : AppModelArea(model),
      toasts_(toasts),
      navigation_(navigation),
      recording_(recording),
      context_(context),
      ask_(ask),
      analytics_(analytics),
      service_(service) {}

// Every state other than idle counts as active. While idle, the session's AI flag belongs to the
// next recording and not to a current one.
bool AppModelAIAccess::isLiveActive() const {
    return live().state() != LiveState::idle;
}

// A missing key starts at 0, so the first change makes it 1. That differs from the 0 which
// aiPermissionSnapshot reports for a key it cannot find.
void AppModelAIAccess::bumpAIRevision(const std::string& key) {
    ++aiAccessRevisions_[key];
}

// Two counters move because two kinds of waiting depend on them: the generation makes an open
// consent request for the recording stale, and the "live" revision shows up in the snapshot of an
// action that is under way.
void AppModelAIAccess::passRecordingBoundary() {
    ++liveAIConsentGeneration_;
    bumpAIRevision("live");
}

// What is on screen wins over what is being recorded: with a saved meeting open during a
// recording, the choice applies to the saved meeting. An Ask screen without a scope falls through
// to the recording, or to the next one when the session is idle.
AIAccessTarget AppModelAIAccess::currentAITarget() const {
    assertMainThread();
    const Screen& shown = navigation_.screen.get();
    if (shown.kind == Screen::Kind::detail) return {Target::Meeting{shown.meetingID}};
    if (shown.kind == Screen::Kind::ask) {
        if (auto scope = ask_.askScope()) {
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

bool AppModelAIAccess::aiEnabled(const AIAccessTarget& target) const {
    assertMainThread();
    return std::visit(
        [this](const auto& kind) {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Target::Meeting>) {
                return store().isAIAllowed(kind.id);
            } else if constexpr (std::is_same_v<Kind, Target::Scope>) {
                // A folder or the whole library has no flag of its own. Answering false sends
                // requestAIChange to the consent request, and never to switching off.
                return false;
            } else if constexpr (std::is_same_v<Kind, Target::NewMeetings>) {
                return newMeetingsAIOnOf(model_);
            } else {
                // Live and NextRecording share the session's flag, which is the next recording's
                // while the session is idle.
                return live().aiEnabled();
            }
        },
        target.kind);
}

// Lists the stored meetings a scope covers. A deleted meeting and the live scope both give an
// empty list, so callers handle live before or apart from this.
std::vector<Meeting> AppModelAIAccess::aiAccessMeetings(const AskScope& scope) const {
    assertMainThread();
    switch (scope.kind) {
        case AskScope::Kind::meeting:
            if (auto meeting = store().meeting(scope.id)) return {std::move(*meeting)};
            return {};
        case AskScope::Kind::folder: {
            // This is a local copy, so erasing the meetings of other folders leaves the store as
            // it is.
            auto meetings = store().meetings();
            std::erase_if(meetings, [&](const Meeting& m) { return m.folderID != scope.id; });
            return meetings;
        }
        case AskScope::Kind::live:
            return {};
        case AskScope::Kind::allMeetings:
            return store().meetings();
    }
    return {};
}

// Works as a toggle. Turning off is applied at once without a question, while turning on just
// opens the request and changes no flag until confirmAIConsent. Without a given target, the one on
// screen is used.
void AppModelAIAccess::requestAIChange(const std::optional<AIAccessTarget>& given,
                                       const std::string& reason) {
    assertMainThread();
    const AIAccessTarget target = given ? *given : currentAITarget();
    if (aiEnabled(target)) {
        applyAI(false, target);
        return;
    }
    presentAIConsent(target, reason);
}

void AppModelAIAccess::presentAIConsent(const AIAccessTarget& target, const std::string& reason) {
    if (service_.refusesAIWithoutService()) return;
    std::string title;
    if (const auto* meeting = std::get_if<Target::Meeting>(&target.kind)) {
        // Looked up again because the meeting may have been deleted since the target was chosen.
        // In that case no new request is opened.
        const auto stored = store().meeting(meeting->id);
        if (!stored) {
            toasts_.showFailureToast(std::string(goneText));
            return;
        }
        title = stored->title;
    } else if (std::holds_alternative<Target::Scope>(target.kind)) {
        title = "Choose a meeting";
    } else if (std::holds_alternative<Target::NextRecording>(target.kind)) {
        title = "Your next meeting";
    } else if (std::holds_alternative<Target::Live>(target.kind)) {
        title = live().title();
    } else {
        title = "New meetings";
    }
    // Cleared before the new request is set, so it does not appear with the slide position or the
    // error of the previous one.
    aiConsentProgress.set(0.0);
    aiConsentProblem.set(std::nullopt);
    // The fresh ID ties a confirmation to this very request, and the generation records which
    // recording period it was made in. Both are checked in confirmAIConsent.
    aiAccessRequest.set(AIAccessRequest{
        .id = freshID(),
        .target = target,
        .title = std::move(title),
        .reason = reason,
        .liveGeneration = liveAIConsentGeneration_,
    });
}

// Also the normal way to close after success, through endAIChange. It touches no AI flag.
void AppModelAIAccess::cancelAIConsent() {
    assertMainThread();
    aiAccessRequest.set(std::nullopt);
    aiConsentProgress.set(0.0);
    aiConsentProblem.set(std::nullopt);
}

void AppModelAIAccess::updateAIConsentSlide(double progress) {
    assertMainThread();
    if (!aiAccessRequest.get()) return;
    // Keeps the slide within 0 to 1: 1.2 becomes 1 and -0.3 becomes 0. Infinity and NaN become 0,
    // so a broken value cannot grant; clamp alone would let NaN through and turn infinity into a
    // full slide.
    aiConsentProgress.set(std::isfinite(progress) ? std::clamp(progress, 0.0, fullSlide) : 0.0);
}

// Settles the slide at one of its ends when it is released. It grants nothing itself;
// confirmAIConsent does that and accepts a full slide alone.
void AppModelAIAccess::finishAIConsentSlide() {
    assertMainThread();
    aiConsentProgress.set(aiConsentProgress.get() >= snapFrom ? fullSlide : 0.0);
}

// Returns true once the choice has been applied. A wrong ID or an unfinished slide changes
// nothing, and a failed write leaves the request open with its problem text.
bool AppModelAIAccess::confirmAIConsent(const std::string& requestID) {
    assertMainThread();
    const auto& pending = aiAccessRequest.get();
    if (!pending || pending->id != requestID) return false;
    // The exact comparison of doubles works because both the clamp and the snap store fullSlide
    // itself at the end.
    if (aiConsentProgress.get() != fullSlide) return false;
    // Copied: applying drops the request.
    const AIAccessRequest request = *pending;
    const bool live = std::holds_alternative<Target::Live>(request.target.kind);
    const bool next = std::holds_alternative<Target::NextRecording>(request.target.kind);
    if (live || next) {
        // Consent holds for the recording period it was asked in. If a request was made at
        // generation 3 and a boundary has since raised the counter to 4, it is refused even when a
        // recording is active again, since that may be another one. Meeting and NewMeetings
        // targets do not depend on the session and skip this test.
        const bool stale = request.liveGeneration != liveAIConsentGeneration_ ||
                           (live && !isLiveActive()) || (next && isLiveActive()) ||
                           isFinishingOf(model_);
        if (stale) {
            cancelAIConsent();
            toasts_.showGuidanceToast(std::string(staleText));
            return false;
        }
    }
    return applyAI(true, request.target);
}

// Writes the choice where the target keeps it, and reports success only after the write. The store
// comes first: if it refuses, no revision, session flag or context has been touched yet.
bool AppModelAIAccess::applyAI(bool on, const AIAccessTarget& target) {
    if (std::holds_alternative<Target::Scope>(target.kind)) return false;
    if (const auto* meeting = std::get_if<Target::Meeting>(&target.kind)) {
        const std::string meetingID = meeting->id;
        if (!store().setAIEnabled(on, meetingID)) {
            aiConsentProblem.set(std::string(meetingWriteText));
            // Turning off can happen without an open request, where the problem text would have no
            // place to show, so a toast tells it too.
            if (!on) toasts_.showFailureToast(std::string(offFailedText));
            return false;
        }
        bumpAIRevision(meetingKey(meetingID));
        // The saved meeting may be the one being recorded, and then the session has to follow its
        // flag. An empty recordedMeetingID compares unequal to any ID, so a recording without one
        // is left alone.
        if (isLiveActive() && live().recordedMeetingID() == meetingID) setMeetingAI(on);
        if (!on) {
            // Switching off also removes the context items stored with the meeting.
            for (const auto& item : store().meetingContext(meetingID))
                store().deleteMeetingContext(item.id, meetingID);
        }
        return endAIChange(on, target);
    }
    if (std::holds_alternative<Target::NewMeetings>(target.kind)) {
        // The field's hook in AppModel does the rest: it tells the root and, when the session is
        // idle, sets the next recording's flag.
        startNewMeetingsWithAI(model_, on);
        // Every choice is a usage event, also one that changed nothing.
        using Event = AppModelAnalytics::AnalyticsEvent;
        analytics_.trackSettingChange(Event::SettingChange{
            Event::SettingChange::Toggle{Event::ToggleSetting::aiFeatures, on}});
        return endAIChange(on, target);
    }
    return applyRecordingAI(on, target);
}

// Serves Live and NextRecording, the targets left over by applyAI.
bool AppModelAIAccess::applyRecordingAI(bool on, const AIAccessTarget& target) {
    // Noted before the flag changes, which removes the context when off.
    const bool hadContext = !context_.contextItems().empty();
    if (isLiveActive()) {
        const auto meetingID = live().recordedMeetingID();
        // The store is written before the session, so a failure leaves the two in agreement. A
        // recording whose meeting is not in the store skips the write and changes the session's
        // flag alone.
        if (meetingID && store().meeting(*meetingID) && !store().setAIEnabled(on, *meetingID)) {
            aiConsentProblem.set(std::string(recordingWriteText));
            if (!on) toasts_.showFailureToast(std::string(offFailedText));
            return false;
        }
    }
    setMeetingAI(on);
    if (!on && hadContext) {
        // This replaces the plain message of endAIChange. Returning here is enough, because
        // setMeetingAI has already closed the request.
        toasts_.showToast(std::string(offContextText));
        return true;
    }
    return endAIChange(on, target);
}

bool AppModelAIAccess::endAIChange(bool on, const AIAccessTarget& target) {
    cancelAIConsent();
    if (!on) {
        toasts_.showToast(std::string(offText));
        return true;
    }
    // Covers saved meetings and the live recording alike; the two targets that mean later meetings
    // get their own words.
    std::string what = "this meeting";
    if (std::holds_alternative<Target::NextRecording>(target.kind)) what = "the next meeting";
    if (std::holds_alternative<Target::NewMeetings>(target.kind)) what = "new meetings";
    toasts_.showToast("AI enabled for " + what);
    return true;
}

// The gate for an AI action: false means the caller must stop, with the reason already shown as a
// toast or a consent request. It does not wait for the answer, so the action has to be started
// again after consent.
bool AppModelAIAccess::requireAI(const AskScope& scope, const std::string& reason) {
    assertMainThread();
    // Also for a meeting that had AI on before: nothing can send it now.
    if (service_.refusesAIWithoutService()) return false;
    switch (scope.kind) {
        case AskScope::Kind::meeting:
            if (!store().meeting(scope.id)) {
                toasts_.showFailureToast(std::string(goneText));
                return false;
            }
            if (store().isAIAllowed(scope.id)) return true;
            presentAIConsent({Target::Meeting{scope.id}}, reason);
            return false;
        case AskScope::Kind::live:
            if (!isLiveActive()) {
                toasts_.showGuidanceToast(std::string(noLiveText));
                return false;
            }
            if (live().aiEnabled()) return true;
            presentAIConsent({Target::Live{}}, reason);
            return false;
        case AskScope::Kind::folder:
        case AskScope::Kind::allMeetings:
            // One allowed meeting is enough. A folder of five with AI on for one passes, while an
            // empty folder leads to the request.
            if (isAIAllowed(scope)) return true;
            presentAIConsent({Target::Scope{scope}}, reason);
            return false;
    }
    return false;
}

// The silent counterpart of requireAI: it shows nothing and opens no request, so it can be called
// while drawing or after a wait.
bool AppModelAIAccess::isAIAllowed(const AskScope& scope) const {
    assertMainThread();
    switch (scope.kind) {
        case AskScope::Kind::meeting:
            return store().isAIAllowed(scope.id);
        case AskScope::Kind::live:
            // The flag alone is not enough, because an idle session's flag speaks for the next
            // recording.
            return isLiveActive() && live().aiEnabled();
        case AskScope::Kind::folder:
        case AskScope::Kind::allMeetings: {
            const auto meetings = aiAccessMeetings(scope);
            return std::any_of(meetings.begin(), meetings.end(),
                               [this](const Meeting& m) { return store().isAIAllowed(m.id); });
        }
    }
    return false;
}

// Take one snapshot before a wait and one after, and compare them: a difference means access
// changed in between, even if it was switched off and on again. With {m1: 0, m2: 3}, switching m1
// off and on gives {m1: 2, m2: 3}. A meeting added to or removed from the scope shows as a changed
// set of keys.
std::map<std::string, std::int64_t> AppModelAIAccess::aiPermissionSnapshot(
    const AskScope& scope) const {
    assertMainThread();
    const auto revision = [this](const std::string& key) -> std::int64_t {
        // Uses find and not operator[], which would insert a counter and cannot be called from a
        // const method.
        const auto found = aiAccessRevisions_.find(key);
        return found == aiAccessRevisions_.end() ? 0 : found->second;
    };
    if (scope.kind == AskScope::Kind::live) return {{"live", revision("live")}};
    std::map<std::string, std::int64_t> snapshot;
    for (const auto& meeting : aiAccessMeetings(scope))
        snapshot[meeting.id] = revision(meetingKey(meeting.id));
    return snapshot;
}

// Sets the session's flag and what hangs on it. The revisions rise on a real change only, for the
// recording and for its saved meeting, so actions waiting under either scope notice.
void AppModelAIAccess::setMeetingAI(bool on) {
    assertMainThread();
    if (on && service_.refusesAIWithoutService()) return;
    if (on != live().aiEnabled()) {
        bumpAIRevision("live");
        if (const auto meetingID = live().recordedMeetingID())
            bumpAIRevision(meetingKey(*meetingID));
    }
    live().setAIEnabled(on);
    if (!on) context_.discardContext();
    // The sample session has no summarizer to say so itself.
    if (recording_.isSampleData())
        live().setSummaryState(on ? LiveSummaryState::ok : LiveSummaryState::off);
    // Closes whichever consent request is open, so callers that come here directly leave no
    // outdated question behind.
    setPrivacyConfirm(false);
}

// Derived from the request itself, so the two cannot disagree.
bool AppModelAIAccess::privacyConfirm() const {
    assertMainThread();
    return aiAccessRequest.get().has_value();
}

// Setting true goes through requestAIChange: if the current target already has AI on, that turns
// it off and opens no request.
void AppModelAIAccess::setPrivacyConfirm(bool confirm) {
    assertMainThread();
    if (confirm) {
        requestAIChange(std::nullopt, "");
    } else {
        cancelAIConsent();
    }
}

// Reads every meeting's flag afresh, which costs a pass over the library. It serves as the
// starting point and as the fallback when single changes are not known.
AppModelAIAccess::AIFlags AppModelAIAccess::aiFlags() const {
    AIFlags flags{
        .meetings = {}, .live = live().aiEnabled(), .newMeetings = newMeetingsAIOnOf(model_)};
    const auto library = store().sharedMeetings();
    flags.meetings.reserve(library->size());
    for (const auto& meeting : *library)
        flags.meetings.insert_or_assign(meeting.id, store().isAIAllowed(meeting.id));
    return flags;
}

// Brings announcedAIFlags_ up to date and tells whether anything differs. With a set of named
// meetings it checks just those; without one it compares the whole library.
bool AppModelAIAccess::followAIFlags() {
    const std::optional<std::set<std::string>> named = aiFlagChanges_.take();
    if (!named) {
        auto flags = aiFlags();
        if (flags == announcedAIFlags_) return false;
        announcedAIFlags_ = std::move(flags);
        return true;
    }
    bool changed = false;
    // The pairs hold pointers into announcedAIFlags_, so the loop updates both flags in place,
    // also when the first has already differed.
    for (const auto& [field, now] :
         {std::pair{&announcedAIFlags_.live, live().aiEnabled()},
          std::pair{&announcedAIFlags_.newMeetings, newMeetingsAIOnOf(model_)}}) {
        changed = changed || *field != now;
        *field = now;
    }
    // Only the meetings the library's changes named can read otherwise now.
    auto& meetings = announcedAIFlags_.meetings;
    for (const std::string& id : *named) {
        const auto at = meetings.find(id);
        if (!store().meeting(id)) {
            // A meeting that was added and deleted again between two passes was never announced,
            // so its going is no change.
            if (at == meetings.end()) continue;
            meetings.erase(at);
            changed = true;
            continue;
        }
        const bool allowed = store().isAIAllowed(id);
        if (at == meetings.end()) {
            // A new meeting is a new target, whatever its flag.
            meetings.emplace(id, allowed);
            changed = true;
        } else if (allowed != at->second) {
            // A named meeting with an unchanged flag, say after some other edit, leaves the result
            // false and causes no announcement.
            at->second = allowed;
            changed = true;
        }
    }
    return changed;
}

// Call once the model is owned by a shared pointer, since the watch loop holds it weakly. The
// first full reading is the baseline for later comparisons.
void AppModelAIAccess::watchAIEnabled() {
    announcedAIFlags_ = aiFlags();
    // Drops changes noted so far, because the reading just taken already contains them.
    aiFlagChanges_.take();
    MeetingStore& store = this->store();
    // Runs at each store change and notes what it touched. The watch loop below reacts once per
    // burst and learns no IDs, so without these notes each reaction would need the full reading.
    QObject::connect(&store, &MeetingStore::changed, &model_,
                     [this, &store](MeetingStore::Topic topic) {
                         if (topic == MeetingStore::Topic::meetingData)
                             aiFlagChanges_.noteData(store);
                         if (topic == MeetingStore::Topic::meetings) aiFlagChanges_.note(store);
                     });
    // The empty step is intended: the baseline is already taken, and the loop needs only its
    // reaction. That reaches the area through the model it is given and announces when a flag
    // really differs.
    model_.startWatchLoop(
        {.model = {AppModelOwnTopic::newMeetingsAIOn},
         .store = {MeetingStore::Topic::meetings, MeetingStore::Topic::meetingData},
         .live = {LiveSession::Topic::aiEnabled}},
        [](AppModel&) {},
        [](AppModel& model) {
            AppModelAIAccess& access = aiAccessOf(model);
            if (access.followAIFlags()) access.announce(Topic::aiEnabled);
        });
}

}  // namespace OrvoUI::Model
