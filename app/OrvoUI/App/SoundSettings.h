#pragma once
// Opens the desktop's sound settings, where Linux keeps what the
// microphone and the system audio need: GNOME's Settings on its Sound
// panel, else the PulseAudio volume control. Each program is started
// detached with fixed arguments and no shell; with neither installed the
// caller is told, and says so to the user. Main thread only.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace OrvoUI::App {

// Finds and starts programs; the app's own one looks on PATH and starts
// them detached, tests record what would run.
class ProgramLauncher {
  public:
    virtual ~ProgramLauncher() = default;
    // The program's full path, or empty when it is not installed.
    virtual QString find(const QString& program) const = 0;
    // Starts `path` with `arguments` as its argv, never through a shell.
    virtual bool startDetached(const QString& path, const QStringList& arguments) = 0;
    // Starts `path` the same way and tells `done` on the main thread
    // whether it ran and ended well (exit status 0); one that still runs
    // when the app quits is left running. Without a way to follow the
    // program: whether it started, at once.
    virtual void run(const QString& path, const QStringList& arguments,
                     std::function<void(bool succeeded)> done) {
        done(startDetached(path, arguments));
    }

    static std::shared_ptr<ProgramLauncher> system();
};

namespace SoundSettings {

// The toast shown when no sound settings program could be started.
inline constexpr const char* unavailableMessage =
    "Open your system's sound settings to check the microphone and system audio.";

// True when a program was started.
bool open(ProgramLauncher& launcher);

}  // namespace SoundSettings

}  // namespace OrvoUI::App
