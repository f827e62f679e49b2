/*
 * Pins down the words and rules by which capture problems reach the user: each condition's title,
 * message, banner and fatality, how conditions compare, and how a thrown error becomes a
 * condition. CaptureFailure carries a condition through a throw, and
 * SystemCaptureBackend::startFailure goes the other way, from an exception to a condition. The
 * last test covers the behaviour a backend inherits when it overrides just the required
 * operations.
 */
#include "OrvoCapture/CaptureBackend.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoCapture/SystemCaptureBackend.h"

#include "Files/Files.h"
#include "PulseAudio/PulseContext.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace OrvoCapture {
namespace {

using OrvoUI::Model::LiveBannerKind;
using C = CaptureCondition;

// Banner and fatality are separate answers, so each row states both: micDenied goes with a fatal
// microphoneDenied and with a non-fatal microphoneLost, while microphoneFailed is fatal and has no
// banner at all.
TEST(CaptureCondition, TextsBannersAndFatality) {
    struct Case {
        CaptureCondition condition;
        std::string title;
        std::string message;
        std::optional<LiveBannerKind> banner;
        bool fatal;
    };
    // The expected model messages are needs, then the component names, then download; the
    // parenthesis opened in one string closes in the other, so an empty list reads "speech files
    // ().".
    const std::string download = "). Download them in Settings \u203A Storage.";
    const std::string needs = "Orvo transcribes on this computer and needs its speech files (";
    // Model IDs are shown as component names, each name once: the four IDs of the second row give
    // three names, because both diarizers are "Speaker detection" and the unknown "odd/one" falls
    // back to "Speech component". In the last row the reason is passed in lower case and its first
    // letter is raised to open the sentence.
    const Case cases[] = {
        {C::modelMissing({"mlx.metallib"}), "Speech model not installed",
         needs + "Speech engine files" + download, LiveBannerKind::modelMissing, true},
        {C::modelMissing({SpeechModels::asr().id, SpeechModels::diarizer().id,
                          SpeechModels::finalDiarizer().id, "odd/one"}),
         "Speech model not installed",
         needs + "Speech recognition, Speaker detection, Speech component" + download,
         LiveBannerKind::modelMissing, true},
        {C::modelMissing({}), "Speech model not installed", needs + download,
         LiveBannerKind::modelMissing, true},
        {C::microphoneFailed("The microphone could not start: busy."),
         "The microphone could not start", "The microphone could not start: busy.", std::nullopt,
         true},
        {C::microphoneUnavailable("Microphone access is off."), "The microphone could not start",
         "Microphone access is off. Orvo keeps recording the system audio.",
         LiveBannerKind::micDenied, false},
        // A microphone that ran and stopped is no start that failed.
        {C::microphoneLost(), "The microphone stopped",
         "The microphone stopped sending audio. Orvo keeps recording the system audio.",
         LiveBannerKind::micDenied, false},
        {C::nothingRecorded(), "Nothing is being recorded",
         "Neither the microphone nor the system audio is sending audio, so the recording holds "
         "only silence. Orvo records again as soon as either one is back.",
         LiveBannerKind::nothingRecorded, false},
        {C::pipelineFailed("Transcription stopped: no memory."), "Transcription stopped",
         "Transcription stopped: no memory.", std::nullopt, true},
        {C::microphoneDenied(), "Microphone access is off",
         "Allow Orvo to use the microphone in your system's sound settings, then start again.",
         LiveBannerKind::micDenied, true},
        {C::systemAudioUnavailable(), "No system audio",
         "Orvo could not record the system audio. Check the output device in your system's "
         "sound settings.",
         LiveBannerKind::silent, false},
        {C::echo(), "Echo detected",
         "Your mic is picking up the call audio. Use headphones to avoid duplicate lines.",
         LiveBannerKind::echo, false},
        {C::transcriptionBehind("Live transcription of the system audio stopped."),
         "Live transcription stopped", "Live transcription of the system audio stopped.",
         std::nullopt, false},
        {C::microphoneRestored(), "The microphone records again",
         "Orvo records your microphone again.", std::nullopt, false},
        {C::cannotSave("the drive is not available"), "The recording could not be saved",
         "The drive is not available. Check the library\u2019s drive, then start again.",
         LiveBannerKind::writeFailed, true},
    };
    for (const Case& c : cases) {
        // The message labels the row because titles repeat: three rows share "Speech model not
        // installed".
        SCOPED_TRACE(c.message);
        EXPECT_EQ(c.condition.title(), c.title);
        EXPECT_EQ(c.condition.message(), c.message);
        EXPECT_EQ(c.condition.banner(), c.banner);
        EXPECT_EQ(c.condition.isFatal(), c.fatal);
    }
}

TEST(CaptureCondition, EqualityAndTheFailureThatCarriesIt) {
    // The order of the items counts, so the same two IDs swapped make a different condition.
    EXPECT_NE(C::modelMissing({"a/b", "c/d"}), C::modelMissing({"c/d", "a/b"}));
    EXPECT_EQ(C::modelMissing({"a/b"}), C::modelMissing({"a/b"}));
    // Equality needs both the same kind and the same text; this line varies the kind and the next
    // one the text.
    EXPECT_NE(C::microphoneFailed("x"), C::pipelineFailed("x"));
    EXPECT_NE(C::microphoneFailed("x"), C::microphoneFailed("y"));

    try {
        throw CaptureFailure(C::pipelineFailed("Transcription stopped: /home/ann/x failed"));
    } catch (const platform::Error& error) {
        // Catching by reference keeps the thrown object whole, so code that handles only
        // platform::Error can still recover the condition with this cast.
        const auto* failure = dynamic_cast<const CaptureFailure*>(&error);
        ASSERT_NE(failure, nullptr);
        EXPECT_EQ(failure->condition(),
                  C::pipelineFailed("Transcription stopped: /home/ann/x failed"));
        // what() gives just the title, while the detail, here a path in a home folder, appears
        // only in userDescription(). Swapping the two would put that path wherever what() is
        // printed.
        EXPECT_EQ(std::string(error.what()), "Transcription stopped");
        EXPECT_EQ(error.userDescription(), "Transcription stopped: /home/ann/x failed");
    }
    EXPECT_EQ(CaptureFailure(C::echo()), CaptureFailure(C::echo()));
}

// A start that threw names what failed: the files of a recording whose
// drive is gone, full or locked are not the microphone's fault, and end a
// recording that resumes as a failed write does; anything else keeps the
// microphone's words, never a drive's, at the start and on resume alike.
TEST(CaptureCondition, AStartThatThrewNamesWhatFailed) {
    // Kept as a named object so that the expected messages can be built from its own
    // userDescription() instead of repeating that wording.
    const platform::pulse::PulseError refused("connection refused", 6);
    // The two expected conditions differ only in the file rows, where cannotSave at the start
    // becomes writeFailed on resume. The cause is read from the error number: EIO gives "the drive
    // is not available" and ENOSPC "the disk is full", whether it comes in a FileError or a
    // filesystem_error.
    const struct {
        const char* name;
        std::exception_ptr error;
        CaptureCondition condition;
        CaptureCondition onResume;
    } cases[] = {
        {"drive gone",
         std::make_exception_ptr(platform::files::FileError("cannot open", "/m/a", EIO)),
         C::cannotSave("the drive is not available"), C::writeFailed("the drive is not available")},
        {"disk full",
         std::make_exception_ptr(std::filesystem::filesystem_error(
             "write", std::error_code(ENOSPC, std::generic_category()))),
         C::cannotSave("the disk is full"), C::writeFailed("the disk is full")},
        {"sound server", std::make_exception_ptr(refused),
         C::microphoneFailed("The microphone could not start: " + refused.userDescription()),
         C::microphoneFailed("The microphone could not start: " + refused.userDescription())},
        {"anything else", std::make_exception_ptr(std::runtime_error("busy")),
         C::microphoneFailed("The microphone could not start: busy"),
         C::microphoneFailed("The microphone could not start: busy")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // An exception_ptr lets one table hold unrelated exception types. Rethrowing and
            // catching by reference preserves the real type, which startFailure needs to tell a
            // file error from the rest.
            std::rethrow_exception(c.error);
        } catch (const std::exception& error) {
            EXPECT_EQ(SystemCaptureBackend::startFailure(error), c.condition);
            // The second argument marks a resume; the call above leaves it out and so covers the
            // default, a first start.
            EXPECT_EQ(SystemCaptureBackend::startFailure(error, true), c.onResume);
        }
    }
}

// Only the five required operations.
class MinimalBackend final : public CaptureBackend {
  public:
    // The empty braces value-initialize the result, and the levels test below relies on the same
    // for its zeros.
    CaptureComponents prepare(Report, std::stop_token) override { return {}; }
    void pause() override {}
    void resume() override {}
    void finish() override {}
    CaptureLevels levels() override { return {}; }
};

TEST(CaptureBackend, TheDefaultsNeverBlockAStart) {
    // This declaration is a check in itself: if another CaptureBackend operation became pure
    // virtual, MinimalBackend would be abstract and the test would not compile.
    MinimalBackend backend;
    CaptureSettings settings;
    settings.glossary = {"Orvo"};
    backend.apply(settings);
    // nullopt means that nothing stands in the way, so a backend without checks of its own lets
    // the recording start.
    EXPECT_EQ(backend.preflight(), std::nullopt);
    // The inherited version has to accept a null recording, as a session may have no audio folder.
    backend.recordAudio(nullptr);
    EXPECT_EQ(backend.health(), std::nullopt);
    EXPECT_EQ(backend.levels(), (CaptureLevels{0, 0}));

    CaptureSettings other = settings;
    EXPECT_EQ(other, settings);
    // The copy was equal a line earlier, so the language hint alone must make the settings differ.
    other.languageHint = "vi";
    EXPECT_NE(other, settings);
}

}  // namespace
}  // namespace OrvoCapture
