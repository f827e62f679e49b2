/*
 * Runs the D-Bus daemon and gnome-keyring-daemon as child processes in temporary folders, so code
 * using libsecret meets a live service. A keyring first makes sure both programs exist, then
 * obtains the process-wide bus, whose address is in the environment before libsecret is called,
 * and refuses to go on while another keyring owns the service's bus name. It then makes its own
 * folders and, unless only a bus is wanted, spawns the daemon and polls the bus until that name
 * has an owner. Inspection methods search through libsecret itself. Stopping waits for the name to
 * disappear, which lets keyrings follow one another on the same bus.
 */
#include "Secrets/testing/PrivateKeyring.h"

#include "Files/Files.h"

#include <libsecret/secret.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

extern char** environ;

namespace platform::secrets::testing {

namespace fs = std::filesystem;

namespace {

// Set for this process once the bus is up, and passed to the keyring daemon, so both sides meet on
// the same bus.
constexpr const char* busVariable = "DBUS_SESSION_BUS_ADDRESS";
// Goes to the daemon's standard input on an unlocked start; a locked start gets empty input.
constexpr const char* keyringPassword = "orvo-throwaway-keyring";

std::optional<std::string> onPath(const std::string& program) {
    if (auto found = files::findExecutable(program)) return found->string();
    return std::nullopt;
}

// Builds the null-terminated array execve expects. The pointers borrow from `strings`, which must
// outlive the result and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts a child that the kernel ends with the thread that started it, so a
// test that dies takes its daemons along. `input` (may be empty) is written
// to its standard input, which is then closed.
pid_t spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::string& input) {
    int pipeFds[2] = {-1, -1};
    // Both ends close on exec, so the daemon does not keep the write end of its own input open and
    // sees end of file. The copy that dup2 puts on standard input lacks the flag and survives.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw Error("keyring fixture: no pipe");
    // Built before the fork, because allocating memory is not async-signal-safe in the child.
    auto argp = pointers(argv);
    auto envp = pointers(env);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only async-signal-safe calls until the daemon runs.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent ended before prctl ran, no death signal would follow; a changed parent pid
        // reveals that case.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(pipeFds[0], STDIN_FILENO);
        const int devnull = ::open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
        }
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[0]);
    if (pid > 0 && !input.empty()) {
        [[maybe_unused]] const auto written = ::write(pipeFds[1], input.data(), input.size());
    }
    ::close(pipeFds[1]);
    // Checked only after both pipe ends are closed, so a failed fork leaks no descriptor.
    if (pid < 0) throw Error("keyring fixture: fork failed");
    return pid;
}

// A true answer also reaps the child, so a given child yields true once; later calls return false.
bool exited(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

// Ends a daemon by its pid: politely, then for good after two seconds.
void end(pid_t& pid) {
    // To kill, pid 0 or a negative pid means a group of processes, so neither may reach it. The
    // guard also makes a second call harmless, as the pid is -1 by then.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (exited(pid)) {
            pid = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait needs no time limit; it reaps the child.
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// Polls until `ready` or ten seconds pass; false when the child died first.
bool waitFor(pid_t child, const std::function<bool()>& ready) {
    // The deadline is looked at between calls of `ready`, so a slow call can stretch the wait
    // beyond it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        // A daemon that could not be executed exits with 127 and is noticed here at once, without
        // waiting out the deadline.
        if (exited(child)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A private connection to the bus, closed and dropped after `use`; never the
// process's shared one, whose loss would end the process.
bool withBus(const std::string& address, const std::function<bool(GDBusConnection*)>& use) {
    // The message bus flag makes GLib say Hello and get a unique name, which a bus demands before
    // it routes calls.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    // Nothing may be listening yet; a caller that polls takes this as "not ready".
    if (!connection) return false;
    const bool result = use(connection);
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return result;
}

// Asks the bus daemon itself, so the question does not start the named service. A failed call or a
// two-second timeout counts as not owned.
bool hasOwner(GDBusConnection* connection, const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
        2000, nullptr, nullptr);
    if (!reply) return false;
    // g_variant_get writes a gboolean, which is an int, so a C++ bool would be too small here.
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

// Every item under the name, in any keyring, locked or not.
template <class F>
auto withItems(const ItemName& item, F&& use) {
    // `use` gets a borrowed list that is freed right after it returns, so it must copy whatever it
    // wants to keep.
    GError* error = nullptr;
    SecretService* service = secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr,
                                                      SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) {
        const std::string message = error ? error->message : "no detail";
        g_clear_error(&error);
        throw Error("keyring fixture: " + message);
    }
    // No schema: items of any schema with these attributes count.
    GHashTable* query = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(query, const_cast<char*>("service"),
                        const_cast<char*>(item.service.c_str()));
    g_hash_table_insert(query, const_cast<char*>("account"),
                        const_cast<char*>(item.account.c_str()));
    // Without the ALL flag the search would stop at one match and could not reveal duplicates. No
    // unlock flag is given, so locked items stay locked.
    GList* items =
        secret_service_search_sync(service, nullptr, query, SECRET_SEARCH_ALL, nullptr, &error);
    g_hash_table_unref(query);
    g_clear_error(&error);
    auto result = use(items);
    g_list_free_full(items, g_object_unref);
    g_object_unref(service);
    return result;
}

// The process's one private bus, started on first use. Its child dies with
// the main thread (at exit); its folder is removed then.
struct PrivateBus {
    fs::path folder;
    std::string address;
    pid_t pid = -1;

    PrivateBus() {
        std::string pattern = (fs::temp_directory_path() / "orvo-bus-XXXXXX").string();
        // mkdtemp replaces the X's in place, so `pattern` holds the real path afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) throw Error("keyring fixture: no folder");
        folder = pattern;
        const fs::path config = folder / "bus.conf";
        // The temporary stream closes at the end of this statement, so the configuration is on
        // disk before the daemon reads it.
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
               "1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>session</type>\n  <listen>unix:path="
            << (folder / "bus").string()
            << "</listen>\n  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
               "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n"
               "  </policy>\n</busconfig>\n";
        address = "unix:path=" + (folder / "bus").string();
        // With --nofork the daemon stays the spawned child, so its pid and death signal remain
        // valid.
        pid = spawn({*onPath("dbus-daemon"), "--config-file=" + config.string(), "--nofork"},
                    {"PATH=/usr/bin:/bin"}, "");
        if (!waitFor(pid,
                     [&] { return withBus(address, [](GDBusConnection*) { return true; }); })) {
            // A constructor that throws gets no destructor call, so the child and folder are
            // cleaned up by hand.
            end(pid);
            fs::remove_all(folder);
            throw Error("keyring fixture: the private bus did not come up");
        }
        ::setenv(busVariable, address.c_str(), 1);
    }
    ~PrivateBus() {
        // The bus outlives this process's connection to it: a bus that went
        // first would end the process from its shared connection.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

// If construction throws, the static stays uninitialised and the next call tries again.
const PrivateBus& privateBus() {
    static const PrivateBus bus;
    return bus;
}

bool secretsOwned(const std::string& address) {
    return withBus(address,
                   [](GDBusConnection* c) { return hasOwner(c, "org.freedesktop.secrets"); });
}

}  // namespace

std::optional<std::string> PrivateKeyring::unavailableReason() {
    if (!onPath("dbus-daemon")) return "dbus-daemon is not installed (package dbus)";
    if (!onPath("gnome-keyring-daemon")) {
        return "gnome-keyring-daemon is not installed (package gnome-keyring)";
    }
    return std::nullopt;
}

PrivateKeyring::PrivateKeyring(Mode mode) {
    if (auto reason = unavailableReason()) throw Error("keyring fixture: " + *reason);
    address_ = privateBus().address;
    // A bus name has one owner; with a second daemon, tests could talk to the wrong keyring.
    if (secretsOwned(address_)) throw Error("keyring fixture: another keyring is still running");
    std::string pattern = (fs::temp_directory_path() / "orvo-keyring-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw Error("keyring fixture: no folder");
    folder_ = pattern;
    for (const char* sub : {"home", "data", "runtime"}) {
        fs::create_directory(folder_ / sub);
        ::chmod((folder_ / sub).c_str(), 0700);
    }
    try {
        // The bus-only mode matches neither branch, so `keyring_` stays -1 and stopping does
        // nothing.
        if (mode == Mode::unlocked) {
            startKeyring(true);
        } else if (mode == Mode::locked) {
            // A first run makes the login keyring and writes an item into
            // it; the second run leaves it locked.
            startKeyring(true);
            store({"orvo.keyring-fixture", "seed"}, "seed", "seed");
            stopKeyring();
            // The same folders are used again, so this daemon finds the keyring file the first one
            // made, but gets no password for it.
            startKeyring(false);
        }
    } catch (...) {
        stopKeyring();
        fs::remove_all(folder_);
        throw;
    }
}

PrivateKeyring::~PrivateKeyring() {
    stopKeyring();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

void PrivateKeyring::startKeyring(bool unlock) {
    std::vector<std::string> argv{*onPath("gnome-keyring-daemon"), "--foreground",
                                  "--components=secrets"};
    if (unlock) argv.push_back("--unlock");
    // The pid is stored before the wait, so the constructor's handler can end a daemon that never
    // came up. The environment holds just these entries, which keeps the user's own home and bus
    // out.
    keyring_ = spawn(argv,
                     {"PATH=/usr/bin:/bin", "HOME=" + (folder_ / "home").string(),
                      "XDG_DATA_HOME=" + (folder_ / "data").string(),
                      "XDG_RUNTIME_DIR=" + (folder_ / "runtime").string(),
                      std::string(busVariable) + "=" + address_},
                     unlock ? keyringPassword : "");
    if (!waitFor(keyring_, [&] { return secretsOwned(address_); })) {
        throw Error("keyring fixture: the keyring daemon did not come up");
    }
}

void PrivateKeyring::stopKeyring() {
    if (keyring_ <= 0) return;
    end(keyring_);
    // Its name must be gone before another daemon claims it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // If the name outlasts the deadline, the loop gives up without an error.
    while (secretsOwned(address_) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::size_t PrivateKeyring::itemCount(const ItemName& item) const {
    return withItems(item, [](GList* items) { return std::size_t(g_list_length(items)); });
}

std::optional<std::string> PrivateKeyring::label(const ItemName& item) const {
    return withItems(item, [](GList* items) -> std::optional<std::string> {
        if (!items) return std::nullopt;
        gchar* text = secret_item_get_label(static_cast<SecretItem*>(items->data));
        // An item without a label text gives an empty string, which differs from none for no item.
        std::string result = text ? text : "";
        g_free(text);
        return result;
    });
}

}  // namespace platform::secrets::testing
