#pragma once
// The Orvo service as the application model sees it: whether the build names
// one, whether an account is required, the service regions and the one in
// use, and signing in from the sign-in sheet. Reached as `model.service()`;
// main thread only, as the model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelServiceTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"

#include "OrvoAnalytics/AnalyticsEvent.h"

#include <qcoro/qcorotask.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::Model {

class AppModel;
class AppModelNavigation;
class AppModelToasts;

class AppModelService final : public AppModelArea {
  public:
    using Topic = AppModelServiceTopic;

    using AnalyticsEvent = OrvoAnalytics::AnalyticsEvent;

    AppModelService(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation);

    Observed<AppModelService, bool> requiresAccount{*this, Topic::requiresAccount, false};
    // Not observed: set once by the root, before anything reads it, when the
    // build names no Orvo service. There is then no account to sign in to
    // and nowhere to send AI work, so every AI action and sign-in says so in
    // a toast and opens nothing. Turning AI off still works.
    bool noService = false;
    static constexpr std::string_view noServiceText =
        "AI needs an Orvo account on a configured service.";
    // Also set once by the root, in runs on sample data alone (the sample
    // store and the sample live session): those answer AI work themselves,
    // so consent and AI actions go on without a service. Signing in still
    // has nowhere to go.
    bool samplesAnswerAI = false;
    // True, after the toast, when noService refuses a sign-in or the agent.
    bool refusesWithoutService();
    // The same for consent and the other AI actions, which sample data
    // answers where there is no service.
    bool refusesAIWithoutService();
    // What the sign-in sheet passes on to signInNow.
    Observed<AppModelService, AnalyticsEvent::SignInTrigger> signInTrigger{
        *this, Topic::signInTrigger, AnalyticsEvent::SignInTrigger::aiPrompt};
    struct ServerRegion {
        std::string id;
        std::string name;
        bool available = false;
        bool operator==(const ServerRegion&) const = default;
    };
    Observed<AppModelService, std::vector<ServerRegion>> serverRegions{*this, Topic::serverRegions};
    // A region id or "auto"; set by the root at start-up and by chooseServer.
    Observed<AppModelService, std::string> serverPreference{*this, Topic::serverPreference, "auto"};
    Observed<AppModelService, std::optional<std::string>> serverRegionInUse{
        *this, Topic::serverRegionInUse};
    // Only "auto" or the id of an available region is taken; anything else
    // is logged and ignored. The preferred one changes nothing.
    void chooseServer(const std::string& regionID);
    // Opens the sign-in sheet, unless signed in.
    void signIn(AnalyticsEvent::SignInTrigger trigger);
    // Does nothing while a sign-in runs. The password goes to the account
    // and is kept nowhere. The sheet closes once signed in.
    QCoro::Task<void> signInNow(std::string username, std::string password,
                                AnalyticsEvent::SignInTrigger trigger);

    // What the next sign-in reports as having asked for it.
    void noteSignInTrigger(AnalyticsEvent::SignInTrigger trigger) { signInTrigger.set(trigger); }
    void preferServer(std::string id) { serverPreference.set(std::move(id)); }

    // What the composition root reports at start-up.
    void requireAccount(bool required) { requiresAccount.set(required); }
    void showRegions(std::vector<ServerRegion> regions) { serverRegions.set(std::move(regions)); }
    void reportRegionInUse(std::optional<std::string> id) { serverRegionInUse.set(std::move(id)); }

  private:
    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelNavigation& navigation_;
};

// The model's service area, reached with the model only declared.
AppModelService& serviceOf(const AppModel& model);

}  // namespace OrvoUI::Model
