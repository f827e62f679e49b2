#include "Orvo/Entry.h"

#include "Error/Error.h"
#include "OrvoUI/Surfaces/Overlay/OverlayPositions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include <unistd.h>

namespace Orvo {
namespace {

using OrvoUI::Model::SizeClass;

constexpr std::string_view windowFramePrefix = "OrvoWindowFrame";

// Every option the entry takes, and whether the argument after it is its
// value.
struct Option {
    std::string_view name;
    bool takesValue;
};
constexpr Option knownOptions[] = {
    {"--web-preview", true},
    {"--width", true},
    {"--snapshot", true},
    {"--only", true},
    {"--classes", true},
    {"--version", false},
    {"--help", false},
    {"-h", false},
    {"--login-item", false},
    {"--show", false},
    {"--start-recording", false},
    {"--stop-recording", false},
    {"--toggle-recording", false},
};
// Qt's own, which the application object takes out of the arguments (a
// session manager restores a session with -session <id>); accepted, and
// documented by Qt rather than here.
constexpr Option qtOptions[] = {
    {"-platform", true},        {"-platformtheme", true}, {"-plugin", true},
    {"-session", true},         {"-display", true},       {"-name", true},
    {"-qwindowgeometry", true}, {"-qwindowtitle", true},  {"-qwindowicon", true},
    {"-reverse", false},
};

// The options that only mean something beside another one.
struct SubOption {
    std::string_view name;
    std::string_view parent;
};
constexpr SubOption subOptions[] = {
    {"--width", "--web-preview"},
    {"--only", "--snapshot"},
    {"--classes", "--snapshot"},
};

const Option* knownOption(std::string_view argument) {
    for (const Option& option : knownOptions)
        if (option.name == argument) return &option;
    for (const Option& option : qtOptions)
        if (option.name == argument) return &option;
    return nullptr;
}

// Whether `argument` can be the value of the option before it: never an
// option, nor anything written as one, so that a mistyped option is not
// taken for a folder ("--snapshot --bogus" would write into "./--bogus").
bool canBeValue(std::string_view argument) {
    return !argument.starts_with("--") && !knownOption(argument);
}

struct Flags {
    const std::vector<std::string>& args;

    std::vector<std::string>::const_iterator find(std::string_view flag) const {
        return std::find(args.begin() + std::min<std::size_t>(1, args.size()), args.end(), flag);
    }
    bool has(std::string_view flag) const { return find(flag) != args.end(); }
    std::optional<std::string> value(std::string_view flag) const {
        const auto it = find(flag);
        if (it == args.end() || it + 1 == args.end() || !canBeValue(*(it + 1))) return std::nullopt;
        return *(it + 1);
    }
};

// An argument is an option, or the value of the option before it; an
// option that belongs to another comes with it.
std::optional<std::string> argumentError(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (knownOption(args[i])) continue;
        const Option* before = i > 1 ? knownOption(args[i - 1]) : nullptr;
        if (before && before->takesValue && canBeValue(args[i])) continue;
        if (args[i].starts_with('-')) return "unknown option \"" + args[i] + "\"";
        return "unexpected argument \"" + args[i] + "\"";
    }
    const Flags flags{args};
    for (const SubOption& sub : subOptions) {
        if (flags.has(sub.name) && !flags.has(sub.parent))
            return std::string(sub.name) + " is an option of " + std::string(sub.parent) +
                   ", which is not given";
    }
    return std::nullopt;
}

// The whole text must be the number; zero, negative, infinite and NaN
// widths would reach the renderer as pages it cannot lay out.
double pageWidth(const std::optional<std::string>& text) {
    constexpr double fallback = 900;
    if (!text) return fallback;
    double width = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, width);
    if (ec != std::errc() || ptr != end || !std::isfinite(width) || width <= 0) return fallback;
    return width;
}

std::vector<SizeClass> sizeClasses(const std::optional<std::string>& text) {
    if (!text) return {SizeClass::m, SizeClass::l};
    std::vector<SizeClass> out;
    std::size_t start = 0;
    while (start <= text->size()) {
        const std::size_t end = std::min(text->find(',', start), text->size());
        std::string piece = text->substr(start, end - start);
        std::transform(piece.begin(), piece.end(), piece.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
        for (const SizeClass c : OrvoUI::Model::allSizeClasses) {
            if (!piece.empty() && OrvoUI::Model::label(c) == piece) out.push_back(c);
        }
        start = end + 1;
    }
    return out;
}

std::filesystem::path absoluteFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(folder, error);
    if (error) path = folder;
    path = path.lexically_normal();
    // "out/" and "out" are one folder; print it one way.
    if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
    return path;
}

std::optional<std::string> unreadableFolder(const std::filesystem::path& folder) {
    std::error_code error;
    const auto status = std::filesystem::status(folder, error);
    if (!std::filesystem::exists(status)) return "there is no folder at " + folder.string();
    if (!std::filesystem::is_directory(status)) return folder.string() + " is not a folder";
    if (::access(folder.c_str(), R_OK | X_OK) != 0)
        return "the folder " + folder.string() + " cannot be read";
    return std::nullopt;
}

std::string entryFailureText(const std::exception& e) {
    if (const auto* error = dynamic_cast<const platform::Error*>(&e))
        return error->userDescription();
    return e.what();
}

int runWebPreview(const EntryRequest& request, const EntryRenderers& renderers, std::ostream& out,
                  std::ostream& err) {
    const std::filesystem::path folder = absoluteFolder(request.folder);
    if (const auto reason = unreadableFolder(folder)) {
        err << "Web preview failed: " << *reason << '\n';
        err.flush();
        return 1;
    }
    // Pages render without a window; a machine without a display still can.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto app =
        renderers.renderApplication ? renderers.renderApplication(EntryMode::webPreview) : nullptr;
    try {
        if (!renderers.webPreview)
            throw platform::Error("no web preview renderer",
                                  "web previews cannot be rendered by this build");
        const auto files = renderers.webPreview(folder, request.width);
        out << "Rendered " << files.size() << " previews to " << folder.string() << '\n';
        out.flush();
        return 0;
    } catch (const std::exception& e) {
        err << "Web preview failed: " << entryFailureText(e) << '\n';
        err.flush();
        return 1;
    }
}

int runSnapshot(const EntryRequest& request, const EntryRenderers& renderers, std::ostream& out,
                std::ostream& err) {
    // Screenshots draw the same on every machine: no display, no GPU.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    const auto app =
        renderers.renderApplication ? renderers.renderApplication(EntryMode::snapshot) : nullptr;
    try {
        if (!renderers.snapshot)
            throw platform::Error("no snapshot renderer",
                                  "snapshots cannot be rendered by this build");
        const auto files =
            renderers.snapshot(absoluteFolder(request.folder), request.classes, request.filter,
                               [&out](std::string_view name) { out << name << '\n'; });
        out << "Rendered " << files.size() << " snapshots to " << request.folder << '\n';
        out.flush();
        return 0;
    } catch (const std::exception& e) {
        out.flush();
        err << "Snapshot failed: " << entryFailureText(e) << '\n';
        err.flush();
        return 1;
    }
}

}  // namespace

EntryRequest EntryRequest::parse(const std::vector<std::string>& args) {
    const Flags flags{args};
    EntryRequest request;
    request.version = flags.has("--version");
    request.help = flags.has("--help") || flags.has("-h");
    request.usageError = argumentError(args);
    request.loginItem = flags.has("--login-item");
    for (const InstanceAction action :
         {InstanceAction::show, InstanceAction::startRecording, InstanceAction::stopRecording,
          InstanceAction::toggleRecording}) {
        if (!flags.has("--" + std::string(actionName(action)))) continue;
        if (request.action && !request.usageError)
            request.usageError = "--" + std::string(actionName(*request.action)) + " and --" +
                                 std::string(actionName(action)) + " cannot be asked for at once";
        if (!request.action) request.action = action;
    }
    // A plain launch shows the window; a start at login asks for nothing.
    if (!request.action && !request.loginItem) request.action = InstanceAction::show;
    if (flags.has("--web-preview")) {
        request.mode = EntryMode::webPreview;
        request.folder = flags.value("--web-preview").value_or(".");
        request.width = pageWidth(flags.value("--width"));
    } else if (flags.has("--snapshot")) {
        request.mode = EntryMode::snapshot;
        request.folder = flags.value("--snapshot").value_or("snapshots");
        request.filter = flags.value("--only");
        request.classes = sizeClasses(flags.value("--classes"));
    }
    return request;
}

std::optional<std::string> missingDisplay(const std::map<std::string, std::string>& environment,
                                          const std::vector<std::string>& args) {
    const auto set = [&environment](const char* name) {
        const auto it = environment.find(name);
        return it != environment.end() && !it->second.empty();
    };
    if (set("DISPLAY") || set("WAYLAND_DISPLAY")) return std::nullopt;
    // Qt's platform: "-platform NAME", else QT_QPA_PLATFORM, else its own
    // default, which is X11's; a list names those Qt tries in turn.
    std::string platform;
    if (const auto it = std::find(args.begin() + std::min<std::size_t>(1, args.size()), args.end(),
                                  "-platform");
        it != args.end() && it + 1 != args.end())
        platform = *(it + 1);
    else if (const auto variable = environment.find("QT_QPA_PLATFORM");
             variable != environment.end())
        platform = variable->second;
    std::size_t start = 0;
    while (start < platform.size()) {
        const std::size_t end = std::min(platform.find(';', start), platform.size());
        const std::string_view name = std::string_view(platform).substr(start, end - start);
        // Any other (offscreen, a frame buffer, VNC) draws without one.
        if (!name.empty() && !name.starts_with("xcb") && !name.starts_with("wayland"))
            return std::nullopt;
        start = end + 1;
    }
    return "Orvo needs a graphical session: no display found (DISPLAY / WAYLAND_DISPLAY unset)";
}

std::vector<std::string_view> entryOptions() {
    std::vector<std::string_view> out;
    for (const Option& option : knownOptions) out.push_back(option.name);
    return out;
}

std::string versionLine() {
    return std::string("Orvo ") + ORVO_VERSION + " (" + ORVO_APP_BUILD + ")";
}

// The help text names them.
static_assert(refusedStatus == 1 && usageStatus == 2 && alreadyRunningStatus == 3);

std::string usageText() {
    return "Usage: orvo [OPTION]\n"
           "Records your meetings and transcribes them on this computer.\n"
           "Without an option, opens the app, or shows the window of the Orvo already\n"
           "running on the same library.\n"
           "\n"
           "The app (handed to the Orvo already running on the library, if any):\n"
           "  --show                  show the main window (the default)\n"
           "  --start-recording       start a recording, unless one runs\n"
           "  --stop-recording        stop the recording and save it\n"
           "  --toggle-recording      start a recording, or stop the one that runs\n"
           "  --login-item            started by the desktop at login: stays in the tray\n"
           "                          where there is one; shows nothing when Orvo\n"
           "                          already runs\n"
           "\n"
           "Pictures, without the app:\n"
           "  --snapshot [FOLDER]     draw the app's screens as PNG files into FOLDER\n"
           "                          (default \"snapshots\"), without a display\n"
           "      --only TEXT         only the scenes whose name contains TEXT\n"
           "      --classes LIST      the size classes, from XS,S,M,L,XL (default M,L)\n"
           "  --web-preview [FOLDER]  draw the web summary's previews into FOLDER\n"
           "                          (default the current folder)\n"
           "      --width POINTS      the page width (default 900)\n"
           "\n"
           "  --version               print the version and build, then exit\n"
           "  -h, --help              print this help, then exit\n"
           "\n"
           "Environment:\n"
           "  ORVO_SAMPLE=1           show sample data instead of your library\n"
           "  ORVO_STORE_ROOT=FOLDER  open the library in FOLDER (default\n"
           "                          $XDG_DATA_HOME/Orvo, else ~/.local/share/Orvo)\n"
           "  ORVO_START_SCREEN=NAME  the first screen: home, meetings, search, ask,\n"
           "                          actions, templates, glossary, people[:ID] or\n"
           "                          detail:MEETING[:TAB]\n"
           "  ORVO_WINDOW_SIZE=WxH    the main window's first size, 420x480 to 16384x16384\n"
           "  ORVO_LOG_LEVEL=LEVEL    what the log keeps: debug, info, default, error\n"
           "                          or fault (default \"default\")\n"
           "  QSG_RHI_BACKEND=opengl  draw the windows with OpenGL even on a machine\n"
           "                          without a GPU device, where they otherwise draw\n"
           "                          in software\n"
           "\n"
           "Exit status:\n"
           "  0  success, also when the action was handed to the Orvo already running\n"
           "  1  failure, also when the Orvo already running could not do the action\n"
           "     (a recording that cannot start); the reason is printed\n"
           "  2  an option or argument this program does not take\n"
           "  3  Orvo is already running on the library and cannot be reached (no\n"
           "     session bus, or it does not answer); nothing was done\n";
}

void purgeWindowPlacement(OrvoUI::Model::Settings& settings) {
    for (const std::string& key : settings.keys()) {
        if (key.starts_with(windowFramePrefix)) settings.remove(key);
    }
    settings.remove(OrvoUI::Surfaces::OverlayPositions::defaultsKey);
}

int runEntry(const std::vector<std::string>& args, const EntryRenderers& renderers,
             std::ostream& out, std::ostream& err) {
    const EntryRequest request = EntryRequest::parse(args);
    // Before anything can touch a display.
    if (request.usageError) {
        err << "orvo: " << *request.usageError << "\n\n" << usageText();
        err.flush();
        return usageStatus;
    }
    // What a script reads: output it could not get (a full disk, a closed
    // pipe) fails the run.
    if (request.help) {
        out << usageText();
        out.flush();
        return out ? 0 : 1;
    }
    if (request.version) {
        out << versionLine() << '\n';
        out.flush();
        return out ? 0 : 1;
    }
    if (request.mode == EntryMode::application && renderers.updateStartup) {
        renderers.updateStartup();
    }
    if (renderers.beforeApplication) renderers.beforeApplication(request.mode);
    switch (request.mode) {
        case EntryMode::webPreview:
            return runWebPreview(request, renderers, out, err);
        case EntryMode::snapshot:
            return runSnapshot(request, renderers, out, err);
        case EntryMode::application:
            break;
    }
    const LaunchOptions& options = renderers.options ? renderers.options() : processOptions();
    if (options.uiTesting || options.realE2E) {
        const auto settings =
            renderers.settings ? renderers.settings() : OrvoUI::Model::FileSettings::user();
        purgeWindowPlacement(*settings);
    }
    return renderers.application ? renderers.application(options) : 0;
}

}  // namespace Orvo
