#pragma once
// What one run of the app takes from its "ORVO_" environment: the run mode,
// the library folder, the first screen, the main window's size and place,
// and the simulated service states of UI tests. A plain value, parsed once;
// a missing or malformed variable leaves its field at the default.

#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/SummaryViewMode.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Orvo {

struct LaunchOptions {
    struct Size {
        double width = 0;
        double height = 0;
        bool operator==(const Size&) const = default;
    };
    // Measured from the top-left corner of the primary screen's visible area.
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    struct SimulatedSpeech {
        OrvoUI::Model::SpeechModelState state;
        std::optional<std::chrono::milliseconds> readyAfter;
        bool operator==(const SimulatedSpeech&) const = default;
    };
    struct StreamLines {
        int intervalMS = 0;
        int count = 0;
        bool operator==(const StreamLines&) const = default;
    };

    bool uiTesting = false;
    // A UI test that draws its animations as shipped ("ORVO_UITEST_MOTION"),
    // as the screen benchmarks time them; others draw still frames.
    bool animates = false;
    bool realE2E = false;
    bool forceSample = false;
    std::optional<std::filesystem::path> storeRoot;
    std::optional<OrvoUI::Model::Screen> startScreen;
    std::optional<OrvoUI::Model::SummaryViewMode> summaryView;
    std::optional<Size> windowSize;
    std::optional<Point> windowOrigin;
    bool signedIn = false;
    bool requireAccount = false;
    std::optional<std::string> updateVersion;
    std::optional<SimulatedSpeech> simulatedSpeech;
    std::optional<StreamLines> streamLines;

    LaunchOptions() = default;
    // Never fails.
    explicit LaunchOptions(const std::map<std::string, std::string>& environment);

    // The screen a start-screen text names ("detail:m42:chat", "people"),
    // or nothing.
    static std::optional<OrvoUI::Model::Screen> screen(std::string_view text);
    // A fresh library folder in the temporary folder, "OrvoUITest-" and a
    // new upper-case UUID; not created here.
    static std::filesystem::path temporaryStoreRoot();

    // The settings file of the run, given the user's. Sample data keeps one
    // of its own beside it: what is tried on the demonstration (how long
    // audio is kept among it) never reaches the settings the library runs
    // by.
    std::filesystem::path settingsFile(const std::filesystem::path& user) const;
};

// Whether the variable `name` is set to 1, true or yes, in any case.
bool environmentFlag(const std::map<std::string, std::string>& environment,
                     const std::string& name);

// The process's variables as a map.
std::map<std::string, std::string> processEnvironment();

// The options of this process, parsed from its environment on first use.
const LaunchOptions& processOptions();

}  // namespace Orvo
