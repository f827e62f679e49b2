#pragma once
// The process entry: from the command line alone it renders web-summary
// previews into a folder, renders screenshots into a folder, or runs the
// app. The renderers and the app are injected, so the entry runs the same
// for the program and for tests.

#include "Orvo/LaunchOptions.h"
#include "Orvo/SingleInstance.h"
#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Model/Settings.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace Orvo {

enum class EntryMode { webPreview, snapshot, application };

// What the arguments ask for. Flags match whole and case-sensitively; a
// flag's value is the argument after its first occurrence unless that is an
// option or begins with "--", in which case the flag has none.
struct EntryRequest {
    EntryMode mode = EntryMode::application;
    bool version = false;
    bool help = false;  // "--help" or "-h": the usage text, nothing else runs
    // What is wrong with the arguments (an unknown option, an argument no
    // option takes, an option without the one it belongs to, two actions):
    // the usage text and status 2, before anything else runs.
    std::optional<std::string> usageError;
    // The application's action for the Orvo of the library: this process's
    // own when it is the first, else handed to the one that runs.
    std::optional<InstanceAction> action;
    bool loginItem = false;  // "--login-item": started by the desktop at login
    std::string folder;      // the output folder as typed, or its default
    double width = 900;      // web preview
    std::vector<OrvoUI::Model::SizeClass> classes{OrvoUI::Model::SizeClass::m,
                                                  OrvoUI::Model::SizeClass::l};
    std::optional<std::string> filter;  // snapshot: text a scene's name must contain

    static EntryRequest parse(const std::vector<std::string>& args);
};

struct EntryRenderers {
    using Files = std::vector<std::filesystem::path>;
    using Log = std::function<void(std::string_view fileName)>;

    // Runs first in the application mode, before anything else: the update
    // installer's count of this start, which may replace the process with
    // the previous build.
    std::function<void()> updateStartup;
    // Runs first in every mode, before any application object exists (web
    // engine set-up and URL scheme registration belong here).
    std::function<void(EntryMode)> beforeApplication;
    // The application object of a render mode, which shows no window; kept
    // until the mode ends.
    std::function<std::shared_ptr<void>(EntryMode)> renderApplication;
    // Given the folder's absolute path and the page width; throws
    // platform::Error on failure.
    std::function<Files(const std::filesystem::path& folder, double width)> webPreview;
    // Given the folder's absolute path, the size classes and the filter;
    // calls `log` with each written file's name; throws platform::Error.
    std::function<Files(const std::filesystem::path& folder,
                        const std::vector<OrvoUI::Model::SizeClass>& classes,
                        const std::optional<std::string>& filter, const Log& log)>
        snapshot;
    // The launch options (the process's when unset).
    std::function<const LaunchOptions&()> options;
    // The user's settings, for the clean-up of UI-test runs (the user's file
    // when unset).
    std::function<std::shared_ptr<OrvoUI::Model::Settings>()> settings;
    // Runs the app; its exit status is the process's.
    std::function<int(const LaunchOptions&)> application;
};

// "Orvo <version> (<build>)".
std::string versionLine();

// What "--help" prints: every flag the entry reads, with its default, the
// variables a user may set and the exit statuses.
std::string usageText();

// Why the app cannot open a window here, in one line: neither an X11 nor a
// Wayland display is named, and Qt's platform ("-platform", else
// QT_QPA_PLATFORM) is one that needs one. Nothing when it can.
std::optional<std::string> missingDisplay(const std::map<std::string, std::string>& environment,
                                          const std::vector<std::string>& args);

// Every option the entry takes, as typed.
std::vector<std::string_view> entryOptions();

// The exit status of arguments the entry does not take.
inline constexpr int usageStatus = 2;

// Removes what earlier runs saved about window places ("OrvoWindowFrame…"
// keys and "OrvoOverlayPositions"), so that UI tests find windows where
// they put them; every other key stays.
void purgeWindowPlacement(OrvoUI::Model::Settings& settings);

// Runs the mode the arguments ask for (index 0 is the program) and returns
// the process's exit status.
int runEntry(const std::vector<std::string>& args, const EntryRenderers& renderers,
             std::ostream& out, std::ostream& err);

}  // namespace Orvo
