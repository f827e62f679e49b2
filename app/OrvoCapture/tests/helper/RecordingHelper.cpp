// Records a meeting through the real capture session and system backend on
// a given sound server, with stand-in speech models, into a real library
// behind the observable store, until it is killed. It prints "started
// <host seconds>" once the session runs and "saved <lines> <seconds>" after
// each progress save has returned, so whoever kills it knows what the
// library holds.
//
// Arguments: the library folder, the sound server, the model cache base,
// and optionally where to die inside Stop, which the line "stop" on
// standard input starts: "after-finish" once the finished meeting is
// written, before its files are closed; "before-register" once the files
// are closed, before the library hears of them. Instead "small-disk" keeps
// free room in proportion to a library on a disk of a few megabytes; when
// the recording stops itself on a failed write it prints "stopped <lines
// shown> <lines not stored> <the condition's title>", and "registered" once
// its closed files reached the library.

#include "OrvoCapture/Capture.h"
#include "OrvoCapture/HostClock.h"
#include "OrvoRuntime/QtMainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "PulseAudio/PulseContext.h"
#include "StandInRecording.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace OrvoCapture;
using OrvoUI::Model::LiveMeetingRecorder;

void say(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

// The library's recorder, telling each completed save.
class TellingRecorder final : public LiveMeetingRecorder {
  public:
    explicit TellingRecorder(std::shared_ptr<LiveMeetingRecorder> inner, std::string dieAt)
        : inner_(std::move(inner)), dieAt_(std::move(dieAt)) {}

    std::optional<std::string> beginLiveMeeting(const std::string& title, bool ai) override {
        return inner_->beginLiveMeeting(title, ai);
    }
    void syncLiveLines(const std::vector<OrvoUI::Model::TranscriptLine>& lines,
                       const std::string& id) override {
        inner_->syncLiveLines(lines, id);
        synced_ = lines.size();
    }
    void setLiveAIEnabled(bool enabled, const std::string& id) override {
        inner_->setLiveAIEnabled(enabled, id);
    }
    void finishLiveMeeting(const std::string& id, const std::string& title,
                           const std::vector<OrvoUI::Model::TranscriptLine>& lines,
                           const SpeakerNames& names, const LineIDs& bookmarks,
                           const LineIDs& highlights, std::int64_t duration, bool ai) override {
        inner_->finishLiveMeeting(id, title, lines, names, bookmarks, highlights, duration, ai);
        finished_ = true;
        say("finished " + std::to_string(lines.size()));
        if (dieAt_ == "after-finish") ::raise(SIGKILL);
    }
    std::optional<std::filesystem::path> liveAudioDirectory(const std::string& id) override {
        return inner_->liveAudioDirectory(id);
    }
    std::optional<std::string> beginLiveMeetingWithID(const std::string& id,
                                                      const std::string& title, bool ai) override {
        return inner_->beginLiveMeetingWithID(id, title, ai);
    }
    void updateLiveAudio(const std::vector<OrvoUI::Model::LiveAudioFile>& files,
                         const std::string& id) override {
        if (finished_ && dieAt_ == "before-register") ::raise(SIGKILL);
        inner_->updateLiveAudio(files, id);
        if (finished_) say("registered");
    }
    void removeLiveLines(const std::vector<std::string>& lineIDs, const std::string& id) override {
        inner_->removeLiveLines(lineIDs, id);
    }
    void setLiveRoomVoices(OrvoUI::Model::RoomVoices roomVoices, std::int64_t backgroundLines,
                           const std::string& id) override {
        inner_->setLiveRoomVoices(roomVoices, backgroundLines, id);
    }
    void setLiveSpeakers(const std::vector<OrvoUI::Model::MeetingSpeakerInfo>& speakers,
                         OrvoUI::Model::SpeakerEngine engine, const std::string& id) override {
        inner_->setLiveSpeakers(speakers, engine, id);
    }
    void saveLiveProgress(const std::string& id, const std::string& title, const LineIDs& bookmarks,
                          const LineIDs& highlights, const SpeakerNames& names,
                          std::int64_t duration) override {
        inner_->saveLiveProgress(id, title, bookmarks, highlights, names, duration);
        say("saved " + std::to_string(synced_) + " " + std::to_string(duration));
    }
    void checkpointLiveMeeting(const std::string& id) override {
        inner_->checkpointLiveMeeting(id);
    }
    std::optional<OrvoUI::Model::LiveWriteFailure> liveWriteFailure(
        const std::string& id) const override {
        return inner_->liveWriteFailure(id);
    }

  private:
    std::shared_ptr<LiveMeetingRecorder> inner_;
    std::string dieAt_;
    std::size_t synced_ = 0;
    bool finished_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) return 64;
    QCoreApplication app(argc, argv);
    OrvoRuntime::QtMainExecutor executor;
    auto store = std::make_shared<OrvoStore::OrvoStore>(argv[1]);
    auto library = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(store, executor, false);
    auto recorder = std::make_shared<TellingRecorder>(library, argc == 5 ? argv[4] : "");

    SystemCaptureOptions options;
    options.environment = {{"QWEN3_CACHE_DIR", argv[3]}};
    standin::StandInModels models;
    auto services = standin::recordingServices(models, options, "orvo-recording-helper", argv[2]);
    auto warmup = standin::recordingWarmup(models);

    auto session =
        Capture::makeCaptureSession(executor, options, services, recorder, {}, std::move(warmup));
    if (argc == 5 && std::string(argv[4]) == "small-disk") {
        DiskSpacePolicy small;
        small.minimumMargin = 2 * DiskSpacePolicy::megabyte;
        small.marginSeconds = 60;
        small.reserve = DiskSpacePolicy::megabyte;
        session->setFreeSpace(std::make_shared<platform::files::SystemFreeSpace>(), small);
    }
    QObject::connect(session.get(), &CaptureLiveSession::captureChanged, [&session](auto topic) {
        if (topic != CaptureLiveSession::CaptureTopic::conditions) return;
        const auto condition = session->condition();
        if (!condition || condition->kind != CaptureCondition::Kind::writeFailed) return;
        say("stopped " + std::to_string(session->lines().size()) + " " +
            std::to_string(condition->items.size()) + " " + condition->title());
    });
    session->start();
    say("started " + std::to_string(services.hostClock->now()));

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[64];
        const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) {
            input.setEnabled(false);
            return;
        }
        if (std::string(bytes, static_cast<std::size_t>(n)).find("stop") == std::string::npos)
            return;
        OrvoRuntime::spawn(
            [](CaptureLiveSession& live) -> QCoro::Task<void> {
                co_await live.finish();
                say("closed");
            }(*session),
            "helper stop");
    });
    return app.exec();
}
