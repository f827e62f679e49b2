// A recording through the real capture session and its audio writers, over
// a library on disk, quit through the app's one quit path while it runs:
// when the event loop ends the library holds its lines and readable audio
// files, and the next launch finishes the meeting from them.

#include "Orvo/AppEnvironment.h"
#include "Orvo/AppLifecycle.h"

#include "OrvoCapture/tests/SessionRig.h"

#include "OrvoAnalytics/AnalyticsPreferences.h"
#include "OrvoAnalytics/SettingsStore.h"
#include "OrvoAudio/AudioFileDecoder.h"
#include "OrvoBackend/Auth/TokenStore.h"
#include "OrvoRuntime/ManualMainExecutor.h"
#include "OrvoStore/OrvoStore.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/ContractKit/FakeLiveSession.h"
#include "OrvoUI/Model/ContractKit/RecordingAnalyticsSink.h"
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/Settings.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Orvo {
namespace {

namespace quitrig = OrvoCapture::testing;
using OrvoDomain::SpeakerLabel;
using OrvoDomain::Track;

// A normal run over the library at `root`: a service that is not signed in,
// the sample device, and the live session `capture` gives for the store.
AppEnvironment::Dependencies quitRunDependencies(
    const std::filesystem::path& root, std::function<std::shared_ptr<OrvoUI::Model::LiveSession>(
                                           std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder>)>
                                           capture) {
    // The analytics, model preload, backend, capture, device status and speech model hooks are all
    // replaced, so the two launches differ only in the capture passed in.
    AppEnvironment::Dependencies d;
    d.storeRoot = root;
    // Analytics stay off here even for the pass that tests them; that pass sets its own sink on
    // the model and gives the quit its own hooks.
    d.analytics = false;
    d.preloadModels = false;
    d.makeBackend = [](OrvoRuntime::MainExecutor& executor,
                       std::shared_ptr<OrvoUI::Model::Settings> settings) {
        return std::make_shared<OrvoBackend::Adapters::BackendServices>(
            executor, OrvoBackend::Configuration::BackendConfiguration::unconfigured(),
            std::move(settings), std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
    };
    // The closure owns the moved-in function, so it can still be called after this function
    // returns. The recorder is the only argument passed on, as it is what ties a session to the
    // store opened at `root`.
    d.makeCapture = [capture = std::move(capture)](
                        OrvoRuntime::MainExecutor&, const OrvoCapture::SystemCaptureOptions&,
                        std::shared_ptr<OrvoUI::Model::LiveMeetingRecorder> recorder,
                        std::optional<OrvoCapture::SpeechModelWarmup::Loader>) {
        return capture(std::move(recorder));
    };
    d.makeDeviceStatus = [](OrvoRuntime::MainExecutor&,
                            const AppEnvironment::Dependencies::DeviceSetup&) {
        return std::make_shared<OrvoUI::Model::SampleDeviceStatus>(
            true, OrvoUI::Model::MicrophonePermission::granted);
    };
    // Finishes at once without reporting any model setup, so the run neither downloads nor waits
    // for speech models.
    d.ensureSpeechModels = [](std::function<void(const OrvoUI::Model::ModelSetup&)>,
                              std::stop_token) -> QCoro::Task<std::optional<bool>> {
        co_return std::nullopt;
    };
    return d;
}

// The usage analytics of the quit, with an upload that returns at once.
AppLifecycle::Analytics quitAnalytics(std::shared_ptr<OrvoAnalytics::AnalyticsSink> sink) {
    // Both the begin and the end hook hold this marker, so they act on the same run and keep it
    // alive after this function returns. Its settings are in memory, so nothing carries over
    // between passes.
    auto marker = std::make_shared<OrvoAnalytics::RunMarker>(
        OrvoAnalytics::AnalyticsPreferences(
            std::make_shared<OrvoAnalytics::InMemorySettingsStore>()),
        std::nullopt);
    AppLifecycle::Analytics a;
    a.sink = std::move(sink);
    a.isEnabled = [] { return true; };
    a.takeFirstLaunch = [] { return false; };
    a.beginRun = [marker](double now) { return marker->begin(now); };
    // The flush and both waits return immediately. The quit then has nothing to wait for on
    // another thread, and one drain of the manual executor can carry it to its end.
    a.flushBeforeQuit = [](double) {};
    a.endRun = [marker] { marker->end(); };
    a.waitForPendingEvents = [] {};
    a.waitForWrites = [] {};
    return a;
}

// `step` is the phase added per sample, in radians. At 16 kHz a step of 0.17 gives about 433 Hz
// (0.17 * 16000 / 2π) and 0.11 about 280 Hz, so the two tracks carry different sound.
std::vector<float> tone(std::size_t samples, float step) {
    std::vector<float> out(samples);
    for (std::size_t i = 0; i < samples; ++i) out[i] = 0.3f * std::sin(step * i);
    return out;
}

// Keeps the stored order, so comparing the result with the spoken texts also catches lines that
// are missing, doubled or swapped.
std::vector<std::string> lineTexts(const std::vector<OrvoUI::Model::TranscriptLine>& lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) out.push_back(line.text);
    return out;
}

// Both tracks' rows, each with its length, and the number of samples its
// file decodes to.
struct StoredTrack {
    double rowSeconds = 0;
    std::size_t decoded = 0;
};
// Sorting by track fixes the places whatever order the library returns: the microphone comes first
// and the call second, which the caller's indexes rely on.
std::vector<StoredTrack> storedTracks(OrvoStore::OrvoStore& library, const std::string& id) {
    std::vector<StoredTrack> out;
    auto rows = library.audioFiles(id, false);
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a.track < b.track; });
    for (const auto& row : rows) {
        // The count starts at 0, so a file that does not decode still takes its place in the
        // result and the other track is not shifted into it.
        StoredTrack track{row.durationSeconds, 0};
        try {
            track.decoded =
                OrvoAudio::AudioFileDecoder::load(library.audioRoot() / row.relativePath).size();
        } catch (const std::exception& error) {
            // Recorded without stopping, so the other track's file is still read and reported in
            // the same run.
            ADD_FAILURE() << row.relativePath << " does not decode: " << error.what();
        }
        out.push_back(track);
    }
    return out;
}

// Compares the length stored in the row with what the file really holds, since either could be
// right while the other is not. The size is asserted first because the checks below index both
// entries; that assertion leaves only this helper, not the test calling it.
void expectBothTracksReadable(OrvoStore::OrvoStore& library, const std::string& id) {
    const auto tracks = storedTracks(library, id);
    ASSERT_EQ(tracks.size(), 2u);
    // Two seconds of the microphone, one of the call, at 16 kHz.
    EXPECT_NEAR(tracks[0].rowSeconds, 2.0, 0.1);
    // 2048 samples are 0.128 s at 16 kHz, so a track may be off by a fraction of a second but not
    // by a large part of its length.
    EXPECT_NEAR(static_cast<double>(tracks[0].decoded), 32000, 2048);
    EXPECT_NEAR(tracks[1].rowSeconds, 1.0, 0.1);
    EXPECT_NEAR(static_cast<double>(tracks[1].decoded), 16000, 2048);
}

TEST(QuitWhileRecording, TheLibraryKeepsTheLinesAndReadableAudioAndTheNextLaunchFinishesIt) {
    // Each pass has its own folder and settings. The quit has extra steps when analytics are set
    // up, and the library has to end the same with and without them.
    for (const bool withAnalytics : {false, true}) {
        SCOPED_TRACE(withAnalytics ? "with analytics" : "without analytics");
        platform::testing::TemporaryFolder folder{"orvo-quit-recording"};
        const auto root = folder.path() / "library";
        // Declared outside the block below so that both launches of a pass see the same settings,
        // as they see the same library folder.
        const auto settings = std::make_shared<OrvoUI::Model::MemorySettings>();
        const std::vector<std::string> spoken = {"the first words of the meeting",
                                                 "and the call answers before the quit"};
        std::string meetingID;
        {
            // Declared first in the block and so destroyed last: the environment, model and
            // lifecycle below use its executor, and the capture closure holds a reference to it.
            quitrig::SessionRig rig;
            auto& executor = *rig.executor;
            auto dependencies = quitRunDependencies(root, [&rig](auto recorder) {
                rig.session->setRecorder(std::move(recorder));
                return rig.session;
            });
            AppEnvironment environment(executor);
            auto model = environment.makeModel({}, settings, dependencies);
            // Checks identity, not just type: the lines and audio fed to the rig below test the
            // app's quit only if the model runs this very session.
            ASSERT_EQ(&liveOf(*model), rig.session.get());
            ASSERT_TRUE(rig.session->recorder());
            const auto sink =
                std::make_shared<OrvoUI::Model::ContractKit::RecordingAnalyticsSink>();
            // Set before the recording starts, so that the start event and the later quit event go
            // to the same sink.
            if (withAnalytics) model->setAnalytics(sink);

            rig.startReady();
            if (withAnalytics)
                analyticsOf(*model).recordingDidStart(
                    OrvoAnalytics::AnalyticsEvent::RecordingTrigger::manual);
            rig.event(quitrig::lineEvent(
                quitrig::pipelineLine("a", Track::me, 1, 2, spoken[0], SpeakerLabel::me())));
            rig.event(
                quitrig::lineEvent(quitrig::pipelineLine("b", Track::others, 3, 4, spoken[1])));
            // 32000 samples are two seconds at 16 kHz and 16000 are one. The unequal lengths let
            // the later checks tell the tracks apart.
            rig.backend().audio->me()->append(tone(32000, 0.17f));
            rig.backend().audio->others()->append(tone(16000, 0.11f));
            executor.advance(3);
            ASSERT_TRUE(rig.session->recordedMeetingID());
            // Copied out because the rig and its session are gone by the time the second launch
            // looks the meeting up.
            meetingID = *rig.session->recordedMeetingID();

            int loopEnds = 0;
            AppLifecycle::Setup setup;
            // Without this the setup keeps its default analytics, which is the other way through
            // the quit.
            if (withAnalytics) setup.analytics = quitAnalytics(sink);
            setup.reportDirectories = {};
            // There is no real event loop here; counting the calls shows that the quit ends it
            // exactly once.
            setup.endEventLoop = [&loopEnds] { ++loopEnds; };
            AppLifecycle lifecycle(executor, model, std::move(setup));
            lifecycle.requestQuit();
            // Work queued on the manual executor runs when the test drains it. The clock is not
            // advanced after the request, so the quit has to complete without a timer coming due.
            executor.drain();
            ASSERT_EQ(loopEnds, 1);
            EXPECT_TRUE(lifecycle.finishRun());
            if (withAnalytics) {
                // Exactly one event is expected, so both a quit that goes unreported and one
                // reported twice fail.
                const auto texts = sink->texts();
                EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                                        [](const std::string& text) {
                                            return text.find("app_quit") != std::string::npos;
                                        }),
                          1);
            }

            // What is on disk as the process ends: the meeting still
            // recording, its lines, and both files closed and indexed.
            OrvoStore::OrvoStore onDisk(root);
            // Read through a second store opened on the folder while the first run's objects still
            // exist, so the answers come from what was written and not from the model's memory.
            const auto meeting = onDisk.meeting(meetingID);
            ASSERT_TRUE(meeting);
            EXPECT_EQ(meeting->lifecycle, OrvoStore::MeetingLifecycle::recording);
            EXPECT_EQ(lineTexts(onDisk.transcript(meetingID)), spoken);
            expectBothTracksReadable(onDisk, meetingID);
            // The process ends here: nothing more of this run reaches the
            // library.
        }

        // From here on only the folder and the settings are left of the first run; executor,
        // environment and model are new.
        OrvoRuntime::ManualMainExecutor executor;
        // Has to exist before the model is made, because the recovery message is looked for as
        // soon as that call returns.
        platform::testing::LogCapture logs;
        AppEnvironment environment(executor);
        const auto model = environment.makeModel(
            {}, settings, quitRunDependencies(root, [](auto) {
                // The recorder is ignored and no lines or audio are fed in, so whatever the
                // meeting holds below was saved by the first run.
                return std::make_shared<OrvoUI::Model::ContractKit::FakeLiveSession>();
            }));
        // The whole message is matched, its count included: finishing no recording, or two, would
        // give another text.
        const auto info = logs.messages("orvoapp.linux", "app");
        EXPECT_NE(std::find(info.begin(), info.end(),
                            "finished 1 interrupted recording(s) from what was saved"),
                  info.end());
        OrvoStore::OrvoStore onDisk(root);
        const auto meeting = onDisk.meeting(meetingID);
        ASSERT_TRUE(meeting);
        EXPECT_EQ(meeting->lifecycle, OrvoStore::MeetingLifecycle::finished);
        // Accepts two to four seconds, as the finished length is rebuilt from saved data and not
        // measured to the end of a live recording.
        EXPECT_NEAR(static_cast<double>(meeting->durationSeconds), 3, 1);
        EXPECT_EQ(lineTexts(onDisk.transcript(meetingID)), spoken);
        // The same check as before the relaunch: finishing the meeting must not drop, cut or
        // duplicate its audio.
        expectBothTracksReadable(onDisk, meetingID);
        // The interrupted meeting is finished in place; a second entry would mean that recovery
        // had made a copy.
        EXPECT_EQ(storeOf(*model).meetings().size(), 1u);
    }
}

}  // namespace
}  // namespace Orvo
