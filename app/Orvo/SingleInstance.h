#pragma once
// One Orvo per library. The process that runs on a library holds an
// advisory lock on a file in its folder for as long as it lives (the kernel
// lets go of it when the process dies, however it dies) and serves the
// session bus under "app.orvo.Orvo"; the lock file tells a later launch
// which process and which bus connection hold the library. A later launch
// asks the holder to act and ends; without a bus it says that Orvo runs
// already and touches nothing of the library.

#include "Error/Error.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace Orvo {

// What a launch may ask of the Orvo that runs on its library.
enum class InstanceAction { show, startRecording, stopRecording, toggleRecording };

// "show", "start-recording", "stop-recording", "toggle-recording": the
// wire values of the bus method, and the options without their "--".
std::string_view actionName(InstanceAction action);
std::optional<InstanceAction> actionNamed(std::string_view name);

// What the desktop gave a launch for the window it brings forward: X11's
// startup notification id (DESKTOP_STARTUP_ID) and Wayland's activation
// token (XDG_ACTIVATION_TOKEN), each empty when there is none. A launch
// that hands its action over passes them on: the launcher shows the launch
// as busy until the running Orvo ends it with them, and a Wayland
// compositor gives the focus only with the token.
struct LaunchActivation {
    std::string startupId;
    std::string activationToken;

    bool empty() const { return startupId.empty() && activationToken.empty(); }
};

// The environment's; a value that cannot be an id (control characters,
// too long) is none.
LaunchActivation launchActivation(const std::map<std::string, std::string>& environment);

// What the running Orvo's recording is after an action: "idle",
// "starting" (waiting for the speech models), "recording", "paused" or
// "saving".
using InstanceState = std::string;

// The one line a launch prints for the state the running Orvo answered.
std::string stateLine(std::string_view state);

// The running Orvo could not do what it was asked (a recording that cannot
// start): its user text says why, and reaches the launch that asked.
class InstanceRefusal : public platform::Error {
  public:
    explicit InstanceRefusal(const std::string& reason)
        : platform::Error("action refused", reason) {}
};

class LibraryLock {
  public:
    // What the holder wrote into the lock file.
    struct Holder {
        pid_t pid = 0;
        // Its unique connection on its session bus (":1.42"); empty when it
        // has none.
        std::string busName;
    };

    static constexpr std::string_view fileName = "orvo.lock";

    // The lock of the library in `folder`, made owner-only when missing;
    // none when another process holds it. Throws platform::Error when the
    // folder or the file cannot be made or the lock cannot be asked for: a
    // FileError naming the step, the errno and the path.
    static std::optional<LibraryLock> tryTake(const std::filesystem::path& folder);
    // What the holder of the library in `folder` has written, when it has;
    // a file that does not read as a holder gives none.
    static std::optional<Holder> holder(const std::filesystem::path& folder);

    LibraryLock(LibraryLock&& other) noexcept;
    LibraryLock& operator=(LibraryLock&& other) noexcept;
    LibraryLock(const LibraryLock&) = delete;
    LibraryLock& operator=(const LibraryLock&) = delete;
    // Lets go of the lock.
    ~LibraryLock();

    // Writes this process and its bus connection (empty: none) as the
    // holder; a later launch waits for it before it asks anything.
    void announce(const std::string& busName);

  private:
    explicit LibraryLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The bus side of the running Orvo: the object "/app/orvo/Orvo" with the
// interface "app.orvo.Orvo" and its methods Activate(s action) → s state and
// ActivateWith(s action, a{sv} platformData) → s state, the launch's
// activation in platformData's "desktop-startup-id" and "activation-token"
// (strings; other keys are ignored), on the session bus, under the name
// "app.orvo.Orvo" when no other Orvo (of another library) has it. Calls
// that come before the handler is set wait for it. Main thread only; needs
// the application object.
class InstanceService {
  public:
    using Handler = std::function<InstanceState(InstanceAction, const LaunchActivation&)>;

    static constexpr std::string_view busName = "app.orvo.Orvo";
    static constexpr std::string_view objectPath = "/app/orvo/Orvo";
    static constexpr std::string_view interfaceName = "app.orvo.Orvo";

    // Serves the session bus; without one it serves nothing.
    InstanceService();
    ~InstanceService();
    InstanceService(const InstanceService&) = delete;
    InstanceService& operator=(const InstanceService&) = delete;

    // This process's unique connection, empty without a bus.
    std::string connectionName() const;
    bool ownsBusName() const;
    void setHandler(Handler handler);

  private:
    class Object;
    std::unique_ptr<Object> object_;
};

// Asks the Orvo of `holder` on the session bus to act and returns the state
// it answered; throws InstanceRefusal with its reason when it could not act,
// and platform::Error, its user text the reason, when there is no bus, the
// holder has no connection, its connection is not that process's, or it
// does not answer. The launch's activation goes with the action, asked
// without it of an Orvo that does not take it. Makes an application object
// of its own when there is none (with `argc` and `argv`).
InstanceState handOver(const LibraryLock::Holder& holder, InstanceAction action,
                       const LaunchActivation& activation, int& argc, char** argv);

// The outcome of a launch on a library.
struct LibraryClaim {
    // Held: this process runs on the library.
    std::optional<LibraryLock> lock;
    // Otherwise the launch's exit status: 0 when the running Orvo was asked
    // to act, `alreadyRunningStatus` when it could not be.
    int status = 0;
};

// Exit status of a launch that found Orvo running on its library and could
// not ask it to act.
inline constexpr int alreadyRunningStatus = 3;
// Exit status of a launch whose action the running Orvo could not do.
inline constexpr int refusedStatus = 1;

struct ClaimSetup {
    // The action to hand over; none: the launch asks for nothing but is
    // not the one that runs (a second login start).
    std::optional<InstanceAction> action;
    // Hands the action over; the real one is handOver.
    std::function<InstanceState(const LibraryLock::Holder&, InstanceAction)> handOver;
    // How long a launch waits for a holder that has not written itself yet.
    double holderWait = 10;  // seconds
    // Where the running Orvo runs, in the line that says it cannot be
    // asked; empty: "this library" and the folder.
    std::string place;
};

// Takes the library's lock; when another process holds it, waits for the
// holder to write itself, hands it the action and prints what came of it
// (`out` the state's line for a recording action, `err` the reason of a
// refusal, or the one line that Orvo already runs when the holder cannot be
// reached). A holder that ends
// before it answers leaves the lock to this launch. Throws platform::Error
// when the lock cannot be asked for.
LibraryClaim claimLibrary(const std::filesystem::path& folder, const ClaimSetup& setup,
                          std::ostream& out, std::ostream& err);

// Where a run that could not claim its library, and so runs on a temporary
// one, claims that instead, for the launches after it that cannot claim
// theirs either: a folder of the user's runtime folder (XDG_RUNTIME_DIR),
// which only the user reaches and the session clears at its end. None
// without an absolute runtime folder.
std::optional<std::filesystem::path> temporaryLibraryClaimFolder(
    const std::map<std::string, std::string>& environment);

// The words for that place, in the line of a launch that cannot ask.
inline constexpr std::string_view temporaryLibraryPlace = "a temporary library";

}  // namespace Orvo
