/*
 * Chooses between OpenGL and Qt Quick's software renderer by tests in a fixed order, where the
 * first match wins and supplies the reason: Qt's variables, then Mesa's, then the device nodes.
 * The environment and the device folder come in as arguments, so a caller can ask about a machine
 * other than its own.
 */
#include "Orvo/WindowDrawing.h"

#include "Orvo/LaunchOptions.h"

#include <string_view>
#include <system_error>

namespace Orvo {
namespace {

// Unset and set to nothing both give null. The pointer refers into the map, so it must not outlive
// the entry.
const std::string* variable(const std::map<std::string, std::string>& environment,
                            const std::string& name) {
    const auto found = environment.find(name);
    return found == environment.end() || found->second.empty() ? nullptr : &found->second;
}

bool hasEntryStartingWith(const std::filesystem::path& folder,
                          std::initializer_list<std::string_view> prefixes) {
    std::error_code error;
    // The error-code overloads keep a missing or unreadable folder from throwing: the loop ends
    // and the answer is no match.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        for (const std::string_view prefix : prefixes) {
            if (name.starts_with(prefix)) return true;
        }
    }
    return false;
}

bool hasGPUDevice(const std::filesystem::path& devices) {
    // DRM's nodes; NVIDIA's own driver's control node, there with any of
    // its cards; and the host's GPU under WSL, which Mesa's D3D12 driver
    // draws on.
    std::error_code error;
    return hasEntryStartingWith(devices / "dri", {"renderD", "card"}) ||
           std::filesystem::exists(devices / "nvidiactl", error) ||
           std::filesystem::exists(devices / "dxg", error);
}

}  // namespace

WindowDrawingChoice chooseWindowDrawing(const std::map<std::string, std::string>& environment,
                                        const std::filesystem::path& devices) {
    using enum WindowDrawing;
    if (const std::string* backend = variable(environment, "QT_QUICK_BACKEND")) {
        // Decided before the devices are looked at: "software" wins even with a GPU present, and
        // every other non-empty value gives openGL.
        return {*backend == "software" ? software : openGL, "QT_QUICK_BACKEND names it"};
    }
    if (variable(environment, "QSG_RHI_BACKEND"))
        return {openGL, "QSG_RHI_BACKEND names a GPU renderer"};
    if (environmentFlag(environment, "LIBGL_ALWAYS_SOFTWARE"))
        return {software, "LIBGL_ALWAYS_SOFTWARE keeps the GL driver off the GPU"};
    if (hasGPUDevice(devices)) return {openGL, "a GPU device is present"};
    return {software, "no GPU device for the GL driver"};
}

}  // namespace Orvo
