// Whether there is a service at all, the service region, the sign-in sheet
// and password sign-in, and the watch that leaves settings when a required
// account is lost.

#include "OrvoUI/Model/Areas/AppModelService.h"

#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Services/AccountService.h"

#include "Log/Log.h"

#include <algorithm>
#include <string>

namespace OrvoUI::Model {

namespace {

// The logger is looked up on first use and the reference kept for later calls.
const platform::Logger& serviceLogger() {
    static const platform::Logger& instance = platform::appLogger("settings");
    return instance;
}

}  // namespace

AppModelService::AppModelService(AppModel& model, AppModelToasts& toasts,
                                 AppModelNavigation& navigation)
    : AppModelArea(model), toasts_(toasts), navigation_(navigation) {}

// The toast is shown here, so a caller only has to return when this answers true.
bool AppModelService::refusesWithoutService() {
    assertMainThread();
    if (!noService) return false;
    toasts_.showFailureToast(std::string(noServiceText));
    return true;
}

// With samplesAnswerAI set, the second check is not reached, so no toast appears even though
// noService is true.
bool AppModelService::refusesAIWithoutService() {
    assertMainThread();
    return !samplesAnswerAI && refusesWithoutService();
}

void AppModelService::chooseServer(const std::string& regionID) {
    assertMainThread();
    // Compared before the list is searched, so choosing the current region again is silent even if
    // that region is no longer offered.
    if (regionID == serverPreference.get()) return;
    const auto& regions = serverRegions.get();
    // "auto" needs no entry in the list, so it can be chosen while no regions are known.
    const bool offered =
        regionID == "auto" || std::any_of(regions.begin(), regions.end(), [&](const auto& region) {
            return region.available && region.id == regionID;
        });
    if (!offered) {
        serviceLogger().error("ignored a region choice that is not offered");
        return;
    }
    // Set before the callback, so code called from there already reads the new choice.
    // preferServer sets the same field without the callback.
    serverPreference.set(regionID);
    if (hooks().onServerPreferenceChange) hooks().onServerPreferenceChange(regionID);
}

void AppModelService::signIn(AnalyticsEvent::SignInTrigger trigger) {
    assertMainThread();
    // The account is asked first: someone already signed in gets no toast about a missing service.
    if (account().isSignedIn() || refusesWithoutService()) return;
    // Set before the sheet opens, so the sheet finds it there. If the sheet is already open, the
    // newer trigger still replaces the old one.
    signInTrigger.set(trigger);
    const auto sheetKind = SheetKind::of(SheetKind::Kind::signIn);
    if (navigation_.sheet.get() != sheetKind) navigation_.openSheet(sheetKind);
}

QCoro::Task<void> AppModelService::signInNow(std::string username, std::string password,
                                             AnalyticsEvent::SignInTrigger trigger) {
    assertMainThread();
    if (account().state().kind == AccountState::Kind::signingIn) co_return;
    if (refusesWithoutService()) co_return;
    // The model may be released during the wait, and this area with it. What is needed afterwards
    // is therefore taken into locals now, the model only weakly.
    const auto account = model_.account_;
    const auto model = weakOf(model_);
    // Moved on, so this frame keeps no copy of the password while it waits.
    co_await account->signIn(std::move(username), std::move(password));
    // From here on the lock keeps the model alive; the code below goes through it and not through
    // `this`.
    const auto self = model.lock();
    if (!self) co_return;
    analyticsOf(*self).trackSignIn(trigger);
    // The sheet is looked at again because it may have changed during the wait. A failed sign-in
    // leaves it open, and a sheet of another kind is not closed.
    if (account->isSignedIn() && navigationOf(*self).sheet.get() &&
        navigationOf(*self).sheet.get()->kind == SheetKind::Kind::signIn) {
        navigationOf(*self).closeSheet();
    }
}

void AppModel::watchAccountForSettings(AccountState previous) {
    // The watch fires once, so each run carries the state it saw into the next one as `previous`.
    watchOnce({.account = {AccountService::Topic::state}},
              [previous = std::move(previous)](AppModel& model) {
                  auto current = accountOf(model).state();
                  // Only the step from signed in to not signed in counts. A model that starts
                  // signed out keeps its settings open.
                  if (serviceOf(model).requiresAccount.get() && previous.isSignedIn() &&
                      !current.isSignedIn()) {
                      navigationOf(model).closeSettings();
                  }
                  model.watchAccountForSettings(std::move(current));
              });
}

}  // namespace OrvoUI::Model
