#pragma once
// Whether this app may record the microphone, and which input device it
// would record. Linux has no prompt for it: the sound server either offers
// the app a default input source or refuses the app, so the answer is read,
// never asked for. The capture backend checks it before a recording; the
// device status shows it.

#include "OrvoUI/Model/MicrophonePermission.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace OrvoCapture {

struct MicrophoneFacts {
    OrvoUI::Model::MicrophonePermission permission =
        OrvoUI::Model::MicrophonePermission::notDetermined;
    // The default input device as people know it; none without one.
    std::optional<std::string> inputDeviceName;
    // Why no sound server answered, in the server library's words; none
    // when one did, refusing this app or not.
    std::optional<std::string> soundServerProblem{};

    bool operator==(const MicrophoneFacts&) const = default;
};

// A watch on the sound server's inputs; destroying it ends the watch, and
// no call of its handler runs after that.
class MicrophoneWatch {
  public:
    virtual ~MicrophoneWatch() = default;
    // False once the server went away: only a new watch hears it again.
    virtual bool isWatching() const = 0;
};

class MicrophoneAccess {
  public:
    virtual ~MicrophoneAccess() = default;

    // Calls `onChange`, on a thread of the sound server's, whenever the
    // default input or the inputs may have changed. Blocks like current();
    // none where nothing can be watched (no server answers).
    virtual std::shared_ptr<MicrophoneWatch> watch(std::function<void()> onChange) {
        (void)onChange;
        return nullptr;
    }

    // What the system shows now. Blocks for a round trip to the sound
    // server, so it belongs on a worker; never throws.
    virtual MicrophoneFacts current() = 0;
    // Asks for access when it is not decided yet and waits for the answer:
    // false only when access is refused.
    virtual bool requestAccess() = 0;
};

// granted: the sound server has a default source that is not a sink's
// monitor; denied: the server refused this client; notDetermined: no
// server, or no such source. A request only looks again.
class SoundServerMicrophone final : public MicrophoneAccess {
  public:
    // `server`: a server string such as "unix:/run/user/1000/pulse/native";
    // empty for this session's server.
    explicit SoundServerMicrophone(std::string server = {});

    MicrophoneFacts current() override;
    bool requestAccess() override;
    // One connection of its own, hearing the server's changes and sources
    // added or removed.
    std::shared_ptr<MicrophoneWatch> watch(std::function<void()> onChange) override;

  private:
    std::string server_;
};

// The permission a sound-server error number stands for: a refused client
// (access or authentication key) is denied, anything else undecided.
OrvoUI::Model::MicrophonePermission permissionAfterFailure(int pulseErrorCode);

}  // namespace OrvoCapture
