#pragma once
// A private PulseAudio daemon for tests and tools: its own runtime folder,
// only the modules asked for, started by the constructor and stopped by the
// destructor, so nothing needs to run beforehand and nothing is left behind.

#include "Error/Error.h"

#include <sys/types.h>
#include <filesystem>
#include <string>
#include <vector>

namespace platform::pulse {

class PrivateSoundServer {
  public:
    // Each entry is one module with its arguments, e.g.
    // "module-null-sink sink_name=call_sink". The native protocol is always
    // loaded. Throws platform::Error when the daemon does not come up.
    // `daemonOptions` are passed to the daemon as they are, e.g.
    // "--disallow-module-loading=yes".
    explicit PrivateSoundServer(const std::vector<std::string>& modules,
                                const std::vector<std::string>& daemonOptions = {});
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

  private:
    std::filesystem::path runtime_;
};

}  // namespace platform::pulse
