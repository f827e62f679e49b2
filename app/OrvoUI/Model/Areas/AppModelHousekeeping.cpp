// Audio retention, the clean-up and sample actions, and deleting the
// downloaded files.

#include "OrvoUI/Model/Areas/AppModelHousekeeping.h"

#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Log/Log.h"

#include <string>

namespace OrvoUI::Model {

namespace {

using Event = OrvoAnalytics::AnalyticsEvent;

// Runs the clean-up, deletion and sample actions behind Settings and turns their outcome into a
// toast. Each action checks that its closure is there, runs it through ranWithoutThrowing, and on
// failure shows a fixed text, sends an ErrorShown event and returns. On success the number the
// closure gave back picks the wording, with zero told as guidance. deleteFiles belongs to the
// recording area but follows the same path, and also refuses while a recording is under way.
const platform::Logger& housekeepingLogger() {
    static const platform::Logger& instance = platform::appLogger("settings");
    return instance;
}

// Only the fixed texts reach the user and the log: what the root's closure
// threw may name files of the library.
template <class Body>
bool ranWithoutThrowing(std::string_view what, const Body& body) {
    // Catches whatever is thrown, even types outside std::exception. The body hands its result out
    // through a captured variable, which callers read only when this returns true.
    try {
        body();
        return true;
    } catch (...) {
        housekeepingLogger().error("{} failed", platform::pub(what));
        return false;
    }
}

}  // namespace

AppModelHousekeeping::AppModelHousekeeping(AppModel& model, AppModelToasts& toasts,
                                           AppModelNavigation& navigation,
                                           AppModelAnalytics& analytics)
    : AppModelArea(model), toasts_(toasts), navigation_(navigation), analytics_(analytics) {}

// Until this has run, a change of audioRetention does not reach the root's slot.
void AppModelHousekeeping::installHooks(const AppModelHooks& hooks) {
    audioRetention.tellChanges(hooks.onAudioRetentionChange);
}

std::int64_t AppModelHousekeeping::cleanUpDays() const {
    // "Forever" still clears what is older than a month when asked to.
    return days(audioRetention.get()).value_or(30);
}

// Samples are offered only to an empty library, and only where the root supplied a loader.
bool AppModelHousekeeping::canLoadSampleMeetings() const {
    assertMainThread();
    return hooks().loadSampleMeetings && store().meetings().empty();
}

void AppModelHousekeeping::cleanUpAudioNow() {
    assertMainThread();
    if (!hooks().cleanUpAudio) return;
    // Read once, so the days given to the closure and the days named in the toast are the same.
    const auto keepDays = cleanUpDays();
    AudioCleanUp done;
    if (!ranWithoutThrowing("audio clean-up", [&] { done = hooks().cleanUpAudio(keepDays); })) {
        toasts_.showFailureToast("Couldn\u2019t clean up audio");
        analytics_.sendEvent(
            Event::ErrorShown{Event::ErrorCode::unknown, Event::ErrorSurface::settings});
        return;
    }
    // Old audio of a meeting without a transcript is all it has, and stays:
    // "No audio older than…" would then be untrue.
    const auto kept = done.keptWithoutTranscript;
    // Shared by two of the toasts below; a count of 1 gives "1 meeting without a transcript".
    const std::string keptText =
        std::to_string(kept) + " meeting" + (kept == 1 ? "" : "s") + " without a transcript";
    // Deleted audio takes precedence and mentions what was kept as an addition. With 2 meetings
    // cleaned and 1 kept, the toast reads "Audio deleted from 2 meetings · transcripts kept · 1
    // meeting without a transcript keeps its audio".
    if (done.meetings != 0) {
        toasts_.showToast("Audio deleted from " + std::to_string(done.meetings) + " meeting" +
                          (done.meetings == 1 ? "" : "s") + " \u00b7 transcripts kept" +
                          (kept != 0 ? " \u00b7 " + keptText +
                                           (kept == 1 ? " keeps its audio" : " keep their audio")
                                     : ""));
    } else if (kept != 0) {
        // Nothing was deleted, but old audio exists: 30 days and 3 kept gives "Audio older than 30
        // days is kept for 3 meetings without a transcript".
        toasts_.showGuidanceToast("Audio older than " + std::to_string(keepDays) +
                                  " days is kept for " + keptText);
    } else {
        toasts_.showGuidanceToast("No audio older than " + std::to_string(keepDays) + " days");
    }
}

void AppModelHousekeeping::cleanUpModelsNow() {
    assertMainThread();
    if (!hooks().cleanUpModels) return;
    std::int64_t freed = 0;
    if (!ranWithoutThrowing("model clean-up", [&] { freed = hooks().cleanUpModels(); })) {
        toasts_.showFailureToast("Couldn\u2019t clean up models");
        analytics_.sendEvent(
            Event::ErrorShown{Event::ErrorCode::unknown, Event::ErrorSurface::settings});
        return;
    }
    if (freed != 0)
        toasts_.showToast("Freed " + CountFormat::bytes(freed) + " of unused models");
    else
        toasts_.showGuidanceToast("Nothing to clean up");
    // Reached whether or not anything was freed, but not after a failure, which returns above.
    device().refresh();
}

void AppModelRecording::deleteFiles(DownloadedFiles kind) {
    assertMainThread();
    // Asked before the closure is looked at, so the user is told to stop the recording even where
    // no deletion is available. Any state but idle counts as recording here.
    if (live().state() != LiveState::idle) {
        toasts_.showGuidanceToast("Stop the recording first");
        return;
    }
    // This closure is a member of the recording area, unlike the others, which come from hooks().
    if (!deleteDownloadedFiles) return;
    std::int64_t freed = 0;
    if (!ranWithoutThrowing("deleting downloaded files",
                            [&] { freed = deleteDownloadedFiles(kind); })) {
        toasts_.showFailureToast("Couldn\u2019t delete the files");
        analytics_.sendEvent(
            Event::ErrorShown{Event::ErrorCode::unknown, Event::ErrorSurface::settings});
        return;
    }
    // The closure answers in bytes, and zero means there was nothing to delete.
    if (freed != 0)
        toasts_.showToast("Freed " + CountFormat::bytes(freed));
    else
        toasts_.showGuidanceToast("Nothing to delete");
    device().refresh();
}

void AppModelHousekeeping::importSampleMeetings() {
    assertMainThread();
    if (!hooks().loadSampleMeetings) return;
    if (!ranWithoutThrowing("loading the sample meetings", [&] { hooks().loadSampleMeetings(); })) {
        toasts_.showFailureToast("Couldn\u2019t load the sample meetings");
        analytics_.sendEvent(
            Event::ErrorShown{Event::ErrorCode::unknown, Event::ErrorSurface::settings});
        return;
    }
    // The empty home state is switched off only once loading has succeeded; a failed load leaves
    // it as it was.
    navigation_.showHomeEmpty(false);
    toasts_.showToast("Sample meetings loaded");
}

}  // namespace OrvoUI::Model
