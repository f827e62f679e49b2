#pragma once
// AI access of the application model: whether meeting text may reach the
// service, for what is on screen, a question's scope, the recording under
// way, the next one and new meetings. Turning AI off takes effect at once;
// turning it on goes through a consent request that the sheet shows and the
// slide confirms at exactly 1. Failures are texts (a toast, or
// aiConsentProblem in the sheet), never thrown. The derived topic
// `aiEnabled` is announced once a burst of changes to any flag (a
// meeting's, the session's, newMeetingsAIOn) has changed one. Reached as
// `model.aiAccess()`; main thread only, as the model is.

#include "OrvoUI/Model/AIAccessRequest.h"
#include "OrvoUI/Model/Areas/AppModelAIAccessTopic.h"
#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Services/AskScope.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvoUI::Model {

class AppModel;
class AppModelAnalytics;
class AppModelAsk;
class AppModelContext;
class AppModelNavigation;
class AppModelRecording;
class AppModelService;
class AppModelToasts;

namespace ContractKit {
class AppModelTesting;
}

class AppModelAIAccess final : public AppModelArea {
  public:
    using Topic = AppModelAIAccessTopic;

    AppModelAIAccess(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation,
                     AppModelRecording& recording, AppModelContext& context, AppModelAsk& ask,
                     AppModelAnalytics& analytics, AppModelService& service);

    // The consent request on screen and its sheet.
    Observed<AppModelAIAccess, std::optional<AIAccessRequest>> aiAccessRequest{
        *this, Topic::aiAccessRequest};
    Observed<AppModelAIAccess, double> aiConsentProgress{*this, Topic::aiConsentProgress,
                                                         0.0};  // 0...1
    Observed<AppModelAIAccess, std::optional<std::string>> aiConsentProblem{
        *this, Topic::aiConsentProblem};

    // The target of what is on screen; never newMeetings.
    AIAccessTarget currentAITarget() const;
    // A scope reads as off: it has no flag of its own.
    bool aiEnabled(const AIAccessTarget& target) const;
    // The stored meetings a scope covers, AI on or off, in the store's
    // order; a workspace leaves unfiled meetings out, live covers none.
    std::vector<Meeting> aiAccessMeetings(const AskScope& scope) const;
    // AI off at once when it is on, else a consent request; a scope always
    // asks. No target: the current one.
    void requestAIChange(const std::optional<AIAccessTarget>& target, const std::string& reason);
    void cancelAIConsent();
    // Clamped to 0...1, anything not finite giving 0; ignored without a
    // request.
    void updateAIConsentSlide(double progress);
    // 1 from 0.95 on, else 0.
    void finishAIConsentSlide();
    // Whether AI was turned on for the shown request's target. A request
    // for the recording made before it started, ended or began finishing is
    // dropped as stale.
    bool confirmAIConsent(const std::string& requestID);
    // Whether an AI action may run for the scope now; otherwise asks for
    // consent (the reason is shown in the sheet) or explains in a toast.
    //
    // Safety: for a workspace or the library this answers "some meeting of
    // it has AI on", not "all of them". Whatever sends a scope's text must
    // still leave out each meeting whose own flag is off.
    bool requireAI(const AskScope& scope, const std::string& reason);
    // requireAI without asking or explaining; live while idle is false even
    // when the next recording has AI on. The same safety note holds.
    bool isAIAllowed(const AskScope& scope) const;
    // The counters that govern the scope: "live" for live, else each covered
    // meeting's id (no prefix) with its "meeting." counter. Taken before an
    // AI action waits and compared after: any difference drops the reply.
    std::map<std::string, std::int64_t> aiPermissionSnapshot(const AskScope& scope) const;
    // At each recording boundary (a start, an end): a consent given for an
    // earlier recording is then recognised as stale, and "live" counts.
    void passRecordingBoundary();

    // Model core pieces of AI access. Sets the session's flag; a change
    // first counts "live" and the recorded meeting's counter. Off discards
    // the context. Always drops a pending request.
    void setMeetingAI(bool on);
    // True while a request is pending; true asks for the current target,
    // false cancels.
    bool privacyConfirm() const;
    void setPrivacyConfirm(bool confirm);

  private:
    friend class AppModel;
    friend class ContractKit::AppModelTesting;

    // The consent request for the target, replacing a pending one; a meeting
    // the library lacks gets a toast instead.
    void presentAIConsent(const AIAccessTarget& target, const std::string& reason);
    // Writes on or off for the target; whether it took effect.
    bool applyAI(bool on, const AIAccessTarget& target);
    bool applyRecordingAI(bool on, const AIAccessTarget& target);
    // Closes the request after a successful apply and says what now holds.
    bool endAIChange(bool on, const AIAccessTarget& target);
    void bumpAIRevision(const std::string& key);
    bool isLiveActive() const;
    // Announces aiEnabled whenever a meeting's flag, the session's or
    // newMeetingsAIOn changed what some target reads.
    void watchAIEnabled();
    // What every target's aiEnabled reads now, to tell a real change.
    struct AIFlags {
        // By meeting id: a named change looks its meetings up, whatever
        // their number and the library's size.
        std::unordered_map<std::string, bool> meetings;
        bool live = false;
        bool newMeetings = false;
        bool operator==(const AIFlags&) const = default;
    };
    AIFlags aiFlags() const;
    // Brings announcedAIFlags_ up to aiFlags, patched by the meetings the
    // library's changes named since (read whole after any other change);
    // whether it changed.
    bool followAIFlags();

    // Raised at recording boundaries, so that a consent given for an earlier
    // recording is recognised as stale.
    std::int64_t liveAIConsentGeneration_ = 0;
    // A revision per AI-access key ("live", "meeting.<id>"), a missing key
    // counting as 0.
    std::map<std::string, std::int64_t> aiAccessRevisions_;
    // aiFlags as last announced.
    AIFlags announcedAIFlags_;
    NamedMeetingChanges aiFlagChanges_;

    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelNavigation& navigation_;
    AppModelRecording& recording_;
    AppModelContext& context_;
    AppModelAsk& ask_;
    AppModelAnalytics& analytics_;
    AppModelService& service_;
};

// The model's aiAccess area, reached with the model only declared.
AppModelAIAccess& aiAccessOf(const AppModel& model);

}  // namespace OrvoUI::Model
