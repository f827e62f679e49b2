// Records a meeting as the Orvo of a library does: it holds the library's
// lock, serves the session bus for later launches and records through the
// real capture session and system backend on a given sound server, with
// stand-in speech models, into the library behind the observable store.
// Later launches of orvo on the library hand it their action: "show" is
// answered, "stop-recording" ends the recording.
//
// Prints "started" once it records, "lines <lines> <seconds>" whenever the
// lines it shows change, "asked <action>" for each action handed to it and
// "closed <lines>" once a stopped recording's files are closed, with the
// number of lines it showed.
//
// Arguments: the library folder, the sound server, the model cache base.

#include "Orvo/SingleInstance.h"
#include "OrvoCapture/Capture.h"
#include "OrvoCapture/HostClock.h"
#include "OrvoRuntime/QtMainExecutor.h"
#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "PulseAudio/PulseContext.h"
#include "StandInRecording.h"

#include <QCoreApplication>
#include <QObject>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace OrvoCapture;

void tell(const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 64;
    const std::filesystem::path library = argv[1];
    QCoreApplication app(argc, argv);
    // Before the library is opened, as the app takes it.
    auto lock = Orvo::LibraryLock::tryTake(library);
    if (!lock) return 3;
    Orvo::InstanceService instance;
    lock->announce(instance.connectionName());

    OrvoRuntime::QtMainExecutor executor;
    auto store = std::make_shared<OrvoStore::OrvoStore>(library);
    auto recorder = std::make_shared<OrvoStore::UI::PersistentMeetingStore>(store, executor, false);

    SystemCaptureOptions options;
    options.environment = {{"QWEN3_CACHE_DIR", argv[3]}};
    standin::StandInModels models;
    auto services = standin::recordingServices(models, options, "orvo-instance-recorder", argv[2]);
    auto warmup = standin::recordingWarmup(models);

    auto session =
        Capture::makeCaptureSession(executor, options, services, recorder, {}, std::move(warmup));
    QObject::connect(session.get(), &CaptureLiveSession::changed, [&session](auto topic) {
        if (topic == CaptureLiveSession::Topic::lines)
            tell("lines " + std::to_string(session->lines().size()) + " " +
                 std::to_string(session->elapsedSeconds()));
    });
    bool stopping = false;
    instance.setHandler([&](Orvo::InstanceAction action, const auto&) -> Orvo::InstanceState {
        tell("asked " + std::string(Orvo::actionName(action)));
        if (action != Orvo::InstanceAction::stopRecording) return stopping ? "saving" : "recording";
        if (!stopping) {
            stopping = true;
            OrvoRuntime::spawn(
                [](CaptureLiveSession& live) -> QCoro::Task<void> {
                    co_await live.finish();
                    tell("closed " + std::to_string(live.lines().size()));
                }(*session),
                "instance recorder stop");
        }
        return "saving";
    });
    session->start();
    tell("started");
    return app.exec();
}
