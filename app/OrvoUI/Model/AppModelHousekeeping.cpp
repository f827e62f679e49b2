// Audio retention, the clean-up and sample actions, the service region, the
// sign-in sheet and password sign-in, and the watch that leaves settings when
// a required account is lost.

#include "OrvoUI/Model/AppModel.h"
#include "OrvoUI/Model/AppModelNavigation.h"
#include "OrvoUI/Model/AppModelRecording.h"
#include "OrvoUI/Model/AppModelToasts.h"
#include "OrvoUI/Model/CountFormat.h"

#include "Log/Log.h"

#include <algorithm>
#include <string>

namespace OrvoUI::Model {

namespace {

using Event = OrvoAnalytics::AnalyticsEvent;

// The static reference is looked up on the first call and reused by every later one.
const platform::Logger& housekeepingLogger() {
    static const platform::Logger& instance = platform::appLogger("settings");
    return instance;
}

// Only the fixed texts reach the user and the log: what the root's closure
// threw may name files of the library.
template <class Body>
bool ranWithoutThrowing(std::string_view what, const Body& body) {
    // Any exception, of whatever type, ends here as false. Callers pass a lambda that assigns its
    // result to a local, and that assignment never happens if the call throws, so they must look
    // at the returned flag before reading the local.
    try {
        body();
        return true;
    } catch (...) {
        housekeepingLogger().error("{} failed", platform::pub(what));
        return false;
    }
}

}  // namespace

// days() gives no value when audio is kept without limit, and the fallback of 30 then applies; a
// limited setting is passed on as its own number of days.
std::int64_t AppModel::cleanUpDays() const {
    // "Forever" still clears what is older than a month when asked to.
    return days(audioRetention.get()).value_or(30);
}

// True only while the root has supplied a loader and the library holds no meeting at all; one
// stored meeting is enough to withdraw the offer.
bool AppModel::canLoadSampleMeetings() const {
    assertMainThread();
    return hooks.loadSampleMeetings && store_->meetings().empty();
}

// Does nothing when no clean-up hook is installed. Otherwise the hook deletes and returns how many
// meetings lost audio, and that number alone picks the wording of the toast.
void AppModel::cleanUpAudioNow() {
    assertMainThread();
    if (!hooks.cleanUpAudio) return;
    const auto keepDays = cleanUpDays();
    std::int64_t meetings = 0;
    if (!ranWithoutThrowing("audio clean-up", [&] { meetings = hooks.cleanUpAudio(keepDays); })) {
        toasts().showFailureToast("Couldn\u2019t clean up audio");
        sendEvent(Event::ErrorShown{Event::ErrorCode::unknown, Event::ErrorSurface::settings});
        return;
    }
    // A count of 1 reads "1 meeting" and 3 reads "3 meetings". Zero is a success too, and its text
    // names the limit that was applied, for example 30 days.
    if (meetings != 0) {
        toasts().showToast("Audio deleted from " + std::to_string(meetings) + " meeting" +
                           (meetings == 1 ? "" : "s") + " \u00b7 transcripts kept");
    } else {
        toasts().showToast("No audio older than " + std::to_string(keepDays) + " days");
    }
}

// Same shape as the audio clean-up, but the hook returns bytes freed instead of a count of
// meetings.
void AppModel::cleanUpModelsNow() {
    assertMainThread();
    if (!hooks.cleanUpModels) return;
    std::int64_t freed = 0;
    if (!ranWithoutThrowing("model clean-up", [&] { freed = hooks.cleanUpModels(); })) {
        toasts().showFailureToast("Couldn\u2019t clean up models");
        sendEvent(Event::ErrorShown{Event::ErrorCode::unknown, Event::ErrorSurface::settings});
        return;
    }
    toasts().showToast(freed != 0 ? "Freed " + CountFormat::bytes(freed) + " of unused models"
                                  : std::string("Nothing to clean up"));
    // Runs even when nothing was freed, but not after a failure, which has returned above.
    device_->refresh();
}

// Refused in every live state but idle, so a paused recording blocks it as well. The check comes
// before the one for the hook, so the user is told to stop the recording even where no deletion is
// installed.
void AppModelRecording::deleteFiles(DownloadedFiles kind) {
    assertMainThread();
    if (model_.live().state() != LiveState::idle) {
        model_.toasts().showToast("Stop the recording first");
        return;
    }
    if (!deleteDownloadedFiles) return;
    std::int64_t freed = 0;
    if (!ranWithoutThrowing("deleting downloaded files",
                            [&] { freed = deleteDownloadedFiles(kind); })) {
        model_.toasts().showFailureToast("Couldn\u2019t delete the files");
        model_.sendEvent(
            Event::ErrorShown{Event::ErrorCode::unknown, Event::ErrorSurface::settings});
        return;
    }
    model_.toasts().showToast(freed != 0 ? "Freed " + CountFormat::bytes(freed)
                                         : std::string("Nothing to delete"));
    model_.device().refresh();
}

void AppModel::importSampleMeetings() {
    assertMainThread();
    if (!hooks.loadSampleMeetings) return;
    if (!ranWithoutThrowing("loading the sample meetings", [&] { hooks.loadSampleMeetings(); })) {
        toasts().showFailureToast("Couldn\u2019t load the sample meetings");
        sendEvent(Event::ErrorShown{Event::ErrorCode::unknown, Event::ErrorSurface::settings});
        return;
    }
    // Cleared only once the loader has returned, so a failed load leaves the home screen's empty
    // state as it was.
    navigation().homeEmpty.set(false);
    toasts().showToast("Sample meetings loaded");
}

// Choosing the current region again is a silent no-op, so the hook hears of real changes only.
void AppModel::chooseServer(const std::string& regionID) {
    assertMainThread();
    if (regionID == serverPreference.get()) return;
    const auto& regions = serverRegions.get();
    // "auto" is accepted without looking at the list. Any other id must match a region that is
    // also marked available; a listed but unavailable one is logged and the preference stays as it
    // is.
    const bool offered =
        regionID == "auto" || std::any_of(regions.begin(), regions.end(), [&](const auto& region) {
            return region.available && region.id == regionID;
        });
    if (!offered) {
        housekeepingLogger().error("ignored a region choice that is not offered");
        return;
    }
    // Stored before the hook runs, so a hook that reads the preference back sees the new region.
    serverPreference.set(regionID);
    if (hooks.onServerPreferenceChange) hooks.onServerPreferenceChange(regionID);
}

// The signed-in test comes first, so a user who already has an account never sees the toast about
// a missing service. The trigger is recorded even when the sheet is already open.
void AppModel::signIn(AnalyticsEvent::SignInTrigger trigger) {
    assertMainThread();
    if (account_->isSignedIn() || refusesWithoutService()) return;
    signInTrigger.set(trigger);
    const auto sheetKind = SheetKind::of(SheetKind::Kind::signIn);
    if (navigation().sheet.get() != sheetKind) navigation().sheet.set(sheetKind);
}

// The credentials are taken by value because a coroutine outlives the caller's arguments once it
// suspends. The model is held only weakly across the wait: closing it does not have to wait for
// the sign-in, and the code after the wait must lock it again.
QCoro::Task<void> AppModel::signInNow(std::string username, std::string password,
                                      AnalyticsEvent::SignInTrigger trigger) {
    assertMainThread();
    if (account_->state().kind == AccountState::Kind::signingIn) co_return;
    if (refusesWithoutService()) co_return;
    const auto account = account_;
    const auto model = weak_from_this();
    // Moved on, so this frame keeps no copy of the password while it waits.
    co_await account->signIn(std::move(username), std::move(password));
    const auto self = model.lock();
    if (!self) co_return;
    // Runs whatever the outcome was. The sheet is closed only on success, and only if it is still
    // the sign-in sheet, so another sheet opened during the wait stays.
    self->trackSignIn(trigger);
    if (account->isSignedIn() && self->navigation().sheet.get() &&
        self->navigation().sheet.get()->kind == SheetKind::Kind::signIn) {
        self->navigation().sheet.set(std::nullopt);
    }
}

// Each watch fires once and carries the state it started from. Going from signed in to signed out
// closes settings where an account is required; going from signed out to signing in does not, as
// nothing was lost.
void AppModel::watchAccountForSettings(AccountState previous) {
    watchOnce({.account = {AccountService::Topic::state}}, [previous = std::move(previous)](
                                                               AppModel& model) {
        auto current = model.account().state();
        if (model.requiresAccount.get() && previous.isSignedIn() && !current.isSignedIn()) {
            model.navigation().closeSettings();
        }
        // Armed again with the state just read, which becomes the previous one for the next
        // change.
        model.watchAccountForSettings(std::move(current));
    });
}

}  // namespace OrvoUI::Model
