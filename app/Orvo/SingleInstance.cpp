/*
 * Settles whether a launch runs on a library or passes its action to the process that already
 * does. claimLibrary tries to lock a file in the library's folder; a launch that fails reads the
 * holder's pid and bus connection from that file and calls setup.handOver. handOver checks the pid
 * against the bus, then sends a D-Bus call that InstanceService::Object answers in the running
 * process through its handler. tryTake leaves the file empty and early calls are queued, so the
 * running process has to call both announce and setHandler before a later launch gets its answer.
 */
#include "Orvo/SingleInstance.h"

#include "Desktop/StartupNotification.h"
#include "Error/Error.h"
#include "Files/Files.h"
#include "Log/Log.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace Orvo {

namespace {

const platform::Logger& instanceLog() {
    static const platform::Logger& logger = platform::appLogger("app");
    return logger;
}

// Read in both directions, by actionName and actionNamed, so one row keeps the two in step. The
// texts travel over the bus: after a change here, a launch and a running Orvo with different
// tables no longer understand each other.
constexpr std::pair<InstanceAction, std::string_view> actionNames[] = {
    {InstanceAction::show, "show"},
    {InstanceAction::startRecording, "start-recording"},
    {InstanceAction::stopRecording, "stop-recording"},
    {InstanceAction::toggleRecording, "toggle-recording"},
};

// A unique connection name: ":" and dot-separated elements of letters,
// digits, "_" and "-". Anything else in the file is never sent to the bus.
bool isUniqueBusName(std::string_view name) {
    // 255 is the D-Bus limit for a name. ":1.42" passes, ":" alone is too short, and
    // "app.orvo.Orvo" fails on its first character.
    if (name.size() < 2 || name.size() > 255 || name.front() != ':') return false;
    for (const char c : name.substr(1)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

// The error a running Orvo answers with when it could not act.
constexpr std::string_view refusedErrorName = "app.orvo.Orvo.Error.Refused";

// The method that takes the launch's activation beside the action, and the
// keys of its platform data, as single-instance programs on the desktop
// name them.
constexpr std::string_view activateWithMethod = "ActivateWith";
constexpr std::string_view startupIdKey = "desktop-startup-id";
constexpr std::string_view activationTokenKey = "activation-token";

// The length is passed on because a string_view need not end in a null character.
QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A platform::Error brings a text written for the user; any other exception has only its what().
std::string instanceFailureText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const platform::Error*>(&e))
        return error->userDescription();
    return e.what();
}

}  // namespace

std::string_view actionName(InstanceAction action) {
    for (const auto& [value, name] : actionNames)
        if (value == action) return name;
    // Reached only by a value without a row in the table; the four enumerators each have one.
    return "show";
}

// The match is exact, upper and lower case included. An empty result makes the running Orvo answer
// InvalidArgs.
std::optional<InstanceAction> actionNamed(std::string_view name) {
    for (const auto& [value, text] : actionNames)
        if (text == name) return value;
    return std::nullopt;
}

// Each value is checked by itself, so a malformed startup id does not cost the launch a usable
// activation token.
LaunchActivation launchActivation(const std::map<std::string, std::string>& environment) {
    const auto id = [&environment](const char* name) {
        const auto it = environment.find(name);
        return it != environment.end() && platform::desktop::isLaunchId(it->second) ? it->second
                                                                                    : std::string();
    };
    return {id("DESKTOP_STARTUP_ID"), id("XDG_ACTIVATION_TOKEN")};
}

// A state that is not listed, "idle" among them, reads as not recording.
std::string stateLine(std::string_view state) {
    if (state == "recording") return "Orvo is recording.";
    if (state == "paused") return "Orvo's recording is paused.";
    if (state == "starting") return "Orvo starts recording once its speech models are ready.";
    if (state == "saving") return "Orvo is saving the recording.";
    return "Orvo is not recording.";
}

// ---- The lock ----

std::optional<LibraryLock> LibraryLock::tryTake(const std::filesystem::path& folder) {
    // The folder has to exist before the open below, since O_CREAT makes the file but no
    // directories.
    platform::files::ensureOwnerOnlyDirectory(folder);
    const auto path = folder / fileName;
    // Close-on-exec: a program the app starts, or the build an update
    // replaces it with, must not inherit the lock.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // O_NOFOLLOW makes the open fail here when the lock file's name is a symbolic link.
    if (fd < 0) {
        const int error = errno;
        throw platform::files::FileError(
            "cannot open the library lock: " + std::string(std::strerror(error)), path, error,
            "The library's lock file " + path.string() + " cannot be opened.");
    }
    // LOCK_NB returns at once instead of waiting for the holder. An flock belongs to the open file
    // description, so a second tryTake within the same process also gets none while the first lock
    // is held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close, which may set errno itself.
        const int error = errno;
        ::close(fd);
        // A lock held elsewhere is an ordinary outcome, told by an empty result; other errors
        // throw.
        if (error == EWOULDBLOCK) return std::nullopt;
        throw platform::files::FileError(
            "cannot lock the library: " + std::string(std::strerror(error)), path, error,
            "The library's lock file " + path.string() + " cannot be locked.");
    }
    // What an earlier holder wrote is not this one.
    if (::ftruncate(fd, 0) != 0)
        instanceLog().error("cannot clear the library lock: {}",
                            platform::pub(std::strerror(errno)));
    // The returned object owns the descriptor and with it the lock. Until announce is called, a
    // later launch finds no holder in the cleared file and keeps waiting.
    return LibraryLock(fd);
}

// Reads without asking for the lock, which works while another process holds it because an flock
// is advisory. The result tells what was written, not that the writer still lives, so claimLibrary
// reads it only after tryTake has failed.
std::optional<LibraryLock::Holder> LibraryLock::holder(const std::filesystem::path& folder) {
    const int fd = ::open((folder / fileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return std::nullopt;
    // Enough for a pid, a space, a bus name of at most 255 characters and the newline. A line that
    // does not end within 512 bytes counts as none.
    char buffer[512];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    if (got <= 0) return std::nullopt;
    // "<pid> <bus name>\n", the bus name possibly empty; only a whole line
    // counts, so that a read in the middle of the write is no holder.
    const std::string_view text(buffer, static_cast<std::size_t>(got));
    // For "4242 :1.42\n" the newline is at 10 and the space at 4, which gives the pid 4242 and the
    // bus name ":1.42".
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    Holder holder;
    const auto [ptr, ec] = std::from_chars(line.data(), line.data() + space, holder.pid);
    // The number has to fill everything before the space: from "12x :1.42" from_chars reads 12 but
    // stops at the "x", so the line is refused.
    if (ec != std::errc() || ptr != line.data() + space || holder.pid <= 0) return std::nullopt;
    const std::string_view bus = line.substr(space + 1);
    // An empty name is still a holder: its pid goes into the line claimLibrary prints, while
    // handOver refuses to call it.
    if (!bus.empty() && !isUniqueBusName(bus)) return std::nullopt;
    holder.busName = std::string(bus);
    return holder;
}

// The source is left with -1, so only one of the two objects closes the descriptor and lets go of
// the lock.
LibraryLock::LibraryLock(LibraryLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

LibraryLock& LibraryLock::operator=(LibraryLock&& other) noexcept {
    if (this != &other) {
        // The lock held so far is released before the other one is taken over; without this its
        // descriptor would stay open and the library locked.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// Closing the descriptor releases the flock. The file itself stays: if it were deleted, one launch
// could lock a new file while another still held the deleted one.
LibraryLock::~LibraryLock() {
    if (fd_ >= 0) ::close(fd_);
}

// Does nothing on an object that was moved from. A failed write is only logged, as the lock itself
// still holds; later launches then find no whole line and wait until their deadline.
void LibraryLock::announce(const std::string& busName) {
    if (fd_ < 0) return;
    const std::string line = std::to_string(::getpid()) + " " + busName + "\n";
    // One write at the start: a reader sees no line, or the whole one.
    if (::ftruncate(fd_, 0) != 0 ||
        ::pwrite(fd_, line.data(), line.size(), 0) != static_cast<ssize_t>(line.size()))
        instanceLog().error("cannot write the library lock's holder: {}",
                            platform::pub(std::strerror(errno)));
}

// ---- The running Orvo's side ----

class InstanceService::Object final : public QDBusVirtualObject {
  public:
    // Without a bus, or when the object path cannot be registered, both flags stay false and
    // connectionName is empty.
    Object() : bus_(QDBusConnection::sessionBus()) {
        if (!bus_.isConnected()) return;
        // The object is registered before the name is requested, so a caller that finds the name
        // finds the object behind it.
        if (!bus_.registerVirtualObject(qt(objectPath), this)) {
            instanceLog().error("cannot serve {} on the session bus",
                                platform::pub(std::string(objectPath)));
            return;
        }
        registered_ = true;
        // Another library's Orvo may have the name; this one is still
        // reached through its own connection, which the lock file names.
        owns_ = bus_.interface()
                    ->registerService(qt(busName), QDBusConnectionInterface::DontQueueService,
                                      QDBusConnectionInterface::DontAllowReplacement)
                    .value() == QDBusConnectionInterface::ServiceRegistered;
    }

    // The flags limit the clean-up to what the constructor achieved; a name that another Orvo owns
    // is left alone.
    ~Object() override {
        if (registered_) bus_.unregisterObject(qt(objectPath));
        if (owns_) bus_.interface()->unregisterService(qt(busName));
    }

    // Tied to registered_ and not to the connection alone: a name handed out here, once written to
    // the lock file, tells a later launch that the object can be called there.
    std::string connectionName() const {
        return registered_ ? bus_.baseService().toStdString() : std::string();
    }
    bool ownsBusName() const { return owns_; }

    // The handler is stored first because answer calls it. The queue is moved into a local before
    // the loop, so waiting_ is already empty while the handler runs and no message is answered
    // twice.
    void setHandler(Handler handler) {
        handler_ = std::move(handler);
        auto waiting = std::exchange(waiting_, {});
        for (const auto& message : waiting) answer(message);
    }

    // The signatures described here have to agree with those handleMessage accepts: "s" for
    // Activate and "sa{sv}" for ActivateWith.
    QString introspect(const QString&) const override {
        return QStringLiteral(
                   "<interface name=\"%1\">"
                   "<method name=\"Activate\">"
                   "<arg name=\"action\" type=\"s\" direction=\"in\"/>"
                   "<arg name=\"state\" type=\"s\" direction=\"out\"/>"
                   "</method>"
                   "<method name=\"%2\">"
                   "<arg name=\"action\" type=\"s\" direction=\"in\"/>"
                   "<arg name=\"platformData\" type=\"a{sv}\" direction=\"in\"/>"
                   "<arg name=\"state\" type=\"s\" direction=\"out\"/>"
                   "</method>"
                   "</interface>")
            .arg(qt(interfaceName), qt(activateWithMethod));
    }

    // False leaves the error reply to Qt. True means that the call is dealt with here, at once or
    // when setHandler works through the queue.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        if (message.type() != QDBusMessage::MethodCallMessage) return false;
        // The signature is compared along with the name, so that answer can read its arguments
        // without testing their number or types first.
        const bool plain = message.member() == QStringLiteral("Activate") &&
                           message.signature() == QStringLiteral("s");
        const bool withActivation = message.member() == qt(activateWithMethod) &&
                                    message.signature() == QStringLiteral("sa{sv}");
        if (message.interface() != qt(interfaceName) || !(plain || withActivation) ||
            message.path() != qt(objectPath))
            return false;
        if (!handler_) {
            // The stored message keeps what a later reply needs. Meanwhile the calling launch
            // stays blocked, for at most the timeout it set in handOver.
            waiting_.push_back(message);
            return true;
        }
        answer(message);
        return true;
    }

  private:
    // What an ActivateWith call brings; values that are not strings or
    // cannot be ids are none.
    static LaunchActivation activationOf(const QDBusMessage& message) {
        // A plain Activate has a single argument and so carries no activation.
        if (message.arguments().size() < 2) return {};
        const auto data = qdbus_cast<QVariantMap>(message.arguments().at(1));
        const auto id = [&data](std::string_view key) {
            const QVariant value = data.value(qt(key));
            // A missing key gives an invalid QVariant, which is turned away here as well.
            if (value.typeId() != QMetaType::QString) return std::string();
            std::string text = value.toString().toStdString();
            return platform::desktop::isLaunchId(text) ? text : std::string();
        };
        return {id(startupIdKey), id(activationTokenKey)};
    }

    void answer(const QDBusMessage& message) {
        const std::string name = message.arguments().value(0).toString().toStdString();
        const auto action = actionNamed(name);
        if (!action) {
            bus_.send(message.createErrorReply(QDBusError::InvalidArgs,
                                               QStringLiteral("unknown action")));
            return;
        }
        // A launch that stopped waiting (it gave up, or was interrupted) has
        // left the bus, having told its user that nothing was done: what it
        // asked for, still queued while this Orvo was busy, is dropped. A
        // bus that cannot say lets it through.
        if (const QDBusReply<bool> present =
                bus_.interface()->isServiceRegistered(message.service());
            present.isValid() && !present.value()) {
            instanceLog().info("a launch that no longer waits asked for {}: not done",
                               platform::pub(std::string(actionName(*action))));
            return;
        }
        const LaunchActivation activation = activationOf(message);
        instanceLog().info("another launch asks for {}{}",
                           platform::pub(std::string(actionName(*action))),
                           platform::pub(activation.empty() ? "" : " with its activation"));
        std::string state;
        // InstanceRefusal has to be caught before the general clause, which would take it too. Its
        // own error name lets handOver tell a refusal from a failed call and throw it again as
        // one. Either way the caller gets a reply instead of waiting for its timeout.
        try {
            state = handler_(*action, activation);
        } catch (const InstanceRefusal& refusal) {
            instanceLog().info("{} refused", platform::pub(std::string(actionName(*action))));
            bus_.send(
                message.createErrorReply(qt(refusedErrorName), qt(refusal.userDescription())));
            return;
        } catch (const std::exception& error) {
            bus_.send(message.createErrorReply(QDBusError::Failed, qt(instanceFailureText(error))));
            return;
        }
        bus_.send(message.createReply(qt(state)));
    }

    QDBusConnection bus_;
    bool registered_ = false;
    bool owns_ = false;
    Handler handler_;
    // Calls that arrived before the handler, in their order of arrival.
    std::vector<QDBusMessage> waiting_;
};

InstanceService::InstanceService() : object_(std::make_unique<Object>()) {}

// Defined here because deleting through the unique_ptr needs the complete Object, which the header
// only declares.
InstanceService::~InstanceService() = default;

std::string InstanceService::connectionName() const {
    return object_->connectionName();
}

bool InstanceService::ownsBusName() const {
    return object_->ownsBusName();
}

void InstanceService::setHandler(Handler handler) {
    object_->setHandler(std::move(handler));
}

// ---- A later launch's side ----

InstanceState handOver(const LibraryLock::Holder& holder, InstanceAction action,
                       const LaunchActivation& activation, int& argc, char** argv) {
    if (holder.busName.empty())
        throw platform::Error("the holder serves no bus", "it has no session bus");
    std::unique_ptr<QCoreApplication> application;
    // Made only when the process has none yet, and destroyed on return, after the blocking call.
    // QCoreApplication keeps a reference to argc, which is why argc is passed by reference through
    // to here.
    if (!QCoreApplication::instance()) application = std::make_unique<QCoreApplication>(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) throw platform::Error("no session bus", "there is no session bus");
    const QString name = qt(holder.busName);
    // A connection name from another bus may be anyone's here.
    const auto owner = bus.interface()->servicePid(name);
    // Unique names are handed out by each bus for itself, so ":1.42" from the lock file may be an
    // unrelated process on this one. The action is sent only if the bus reports the pid that the
    // file names.
    if (!owner.isValid() || owner.value() != static_cast<uint>(holder.pid))
        throw platform::Error("the holder's connection is not on this bus",
                              "it is not on this session bus");
    // Builds a new message for each attempt, since the two methods differ in name and in
    // arguments. Only the ids that are present go into the map.
    const auto ask = [&](bool withActivation) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            name, qt(InstanceService::objectPath), qt(InstanceService::interfaceName),
            withActivation ? qt(activateWithMethod) : QStringLiteral("Activate"));
        call << qt(actionName(action));
        if (withActivation) {
            QVariantMap data;
            if (!activation.startupId.empty())
                data.insert(qt(startupIdKey), qt(activation.startupId));
            if (!activation.activationToken.empty())
                data.insert(qt(activationTokenKey), qt(activation.activationToken));
            call << data;
        }
        // The running Orvo answers once its window is up; a start-up takes
        // seconds, not this long.
        return bus.call(call, QDBus::Block, 30000);
    };
    // Without an activation the plain call goes out at once, and the fallback below does not
    // apply.
    QDBusMessage reply = ask(!activation.empty());
    // An Orvo from before launches passed their activation on knows only
    // the plain call.
    if (!activation.empty() && reply.type() == QDBusMessage::ErrorMessage &&
        (reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface") ||
         reply.errorName() == QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod")))
        reply = ask(false);
    // Tested before the general check, which would report a refusal as a missing answer.
    if (reply.type() == QDBusMessage::ErrorMessage && reply.errorName() == qt(refusedErrorName))
        throw InstanceRefusal(reply.errorMessage().toStdString());
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        throw platform::Error("no answer: " + reply.errorMessage().toStdString(),
                              "it did not answer (" + reply.errorMessage().toStdString() + ")");
    return reply.arguments().front().toString().toStdString();
}

LibraryClaim claimLibrary(const std::filesystem::path& folder, const ClaimSetup& setup,
                          std::ostream& out, std::ostream& err) {
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the wait at its length when the system time is changed.
    const auto deadline = Clock::now() + std::chrono::duration<double>(setup.holderWait);
    std::optional<LibraryLock::Holder> holder;
    while (true) {
        // Tried again in each round, so a launch takes over from a holder that ends before it has
        // written itself. With the default of 10 seconds and pauses of 50 ms that makes about 200
        // rounds at most.
        if (auto lock = LibraryLock::tryTake(folder)) return LibraryClaim{std::move(lock), 0};
        holder = LibraryLock::holder(folder);
        // A holder that has not written itself yet is still starting.
        if (holder || Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // No lock and status 0 together tell the caller to end quietly; nothing is printed or asked.
    if (!setup.action) return LibraryClaim{std::nullopt, 0};
    const std::string process = holder ? "process " + std::to_string(holder->pid) : "";
    // With pid 4242 and the folder /data/lib this reads "Orvo is already running on this library
    // (/data/lib, process 4242)"; with a place set, the folder is left out. An unknown holder
    // drops the process part.
    const std::string running =
        setup.place.empty() ? "Orvo is already running on this library (" + folder.string() +
                                  (process.empty() ? "" : ", " + process) + ")"
                            : "Orvo is already running on " + setup.place +
                                  (process.empty() ? "" : " (" + process + ")");
    try {
        // Thrown so that an unknown holder takes the same way as a failed hand-over: one more try
        // for the lock, then the printed line.
        if (!holder)
            throw platform::Error("the holder did not write itself", "it did not say who it is");
        if (!setup.handOver) throw platform::Error("no hand-over", "it cannot be reached");
        const InstanceState state = setup.handOver(*holder, *setup.action);
        // For show nothing is printed; the other three actions report the state that the running
        // Orvo answered.
        if (*setup.action != InstanceAction::show) {
            out << stateLine(state) << '\n';
            out.flush();
        }
        return LibraryClaim{std::nullopt, 0};
    } catch (const InstanceRefusal& refusal) {
        // A refusal is an answer from a living holder, so the lock is not tried again here.
        err << refusal.userDescription() << '\n';
        err.flush();
        return LibraryClaim{std::nullopt, refusedStatus};
    } catch (const std::exception& error) {
        // A holder that ended meanwhile leaves the library to this launch.
        if (auto lock = LibraryLock::tryTake(folder)) return LibraryClaim{std::move(lock), 0};
        err << running << " and cannot be asked to " << actionName(*setup.action) << ": "
            << instanceFailureText(error) << '\n';
        err.flush();
        return LibraryClaim{std::nullopt, alreadyRunningStatus};
    }
}

std::optional<std::filesystem::path> temporaryLibraryClaimFolder(
    const std::map<std::string, std::string>& environment) {
    const auto runtime = environment.find("XDG_RUNTIME_DIR");
    // An unset, empty or relative value gives none. A relative one would depend on each launch's
    // working directory, and two launches could then claim different folders.
    if (runtime == environment.end() || !runtime->second.starts_with('/')) return std::nullopt;
    // Only the path is made up here; the folder itself is created when tryTake is called on it.
    return std::filesystem::path(runtime->second) / "orvo-temporary-library";
}

}  // namespace Orvo
