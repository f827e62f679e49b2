#pragma once
// A private PulseAudio server for tests and tools: its own runtime folder,
// only the modules asked for, started by the constructor and stopped by the
// destructor, so nothing needs to run beforehand and nothing is left behind.
// The server is the pulseaudio daemon where it is installed, else PipeWire
// with its PulseAudio server and session manager (the desktop's sound stack
// where pulseaudio would replace it); ORVO_TEST_SOUND_SERVER set to
// "pulseaudio" or "pipewire" chooses one.
// The daemon is a child that the kernel ends when the thread that started
// it ends, so a test that dies (time-out, crash) takes its daemon along; the
// folders such tests leave are removed by the next server started.

#include "Error/Error.h"

#include <sys/types.h>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::pulse {

class PrivateSoundServer {
  public:
    // What a server may be made without.
    struct Without {
        // No echo canceller can be loaded: pulseaudio refuses every module
        // loaded at run time, PipeWire's server lacks the canceller's plugin.
        bool echoCanceller = false;
        // A stream's channels mixed with PipeWire's own gains, as
        // distributions ship its PulseAudio server, rather than without gain
        // as pulseaudio mixes them (which pulseaudio keeps either way).
        bool normalizedMixing = false;
    };

    // Each entry is one module with its arguments, e.g.
    // "module-null-sink sink_name=call_sink". The native protocol is always
    // loaded. Throws platform::Error when the daemon does not come up.
    explicit PrivateSoundServer(const std::vector<std::string>& modules);
    PrivateSoundServer(const std::vector<std::string>& modules, Without without);
    ~PrivateSoundServer();
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    // The server string clients connect with.
    std::string server() const;
    const std::filesystem::path& runtimeDirectory() const { return runtime_; }

    // Starts a client tool (paplay, pacat, pactl, ...) against this server.
    pid_t spawn(const std::vector<std::string>& argv) const;
    // Runs one to its end; returns its exit status.
    int run(const std::vector<std::string>& argv) const;
    static int wait(pid_t pid);

    // Ends the server clients talk to, as `pactl exit` does: its clients
    // lose their connection. PipeWire's PulseAudio server refuses that
    // request, so its daemon is ended instead. Returns once it has gone.
    void shutDown();
    // After shutDown(): starts the server again in the same folder with the
    // modules it was made with, so clients find it at the same address. The
    // default devices chosen since are not kept. Throws platform::Error as
    // the constructor does.
    void startAgain();

    // The daemon clients talk to (pulseaudio, or PipeWire's PulseAudio
    // server: pipewire-pulse, or pipewire where that is not installed).
    pid_t daemonProcess() const { return daemon_; }
    bool isPipeWire() const { return pipeWire_; }

  private:
    void startPulseAudio(const std::vector<std::string>& modules, Without without);
    void startPipeWire(Without without);
    // PipeWire's PulseAudio server alone, with the modules loaded into it.
    void startPipeWirePulse();
    // Throws, stopping what was started, unless the server answers soon.
    void awaitAnswer();
    // Ends the daemons (for good after two seconds) and removes the folder.
    void stop();

    std::filesystem::path runtime_;
    std::vector<std::string> modules_;
    Without without_;
    // PipeWire's PulseAudio server's environment.
    std::vector<std::string> pulseEnvironment_;
    pid_t daemon_ = -1;
    // PipeWire's own daemon and its session manager, started before daemon_.
    std::vector<pid_t> helpers_;
    bool pipeWire_ = false;
};

}  // namespace platform::pulse
