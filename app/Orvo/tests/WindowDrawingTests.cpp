/*
 * Checks how chooseWindowDrawing picks software or OpenGL drawing from an environment map and a
 * device folder. Both are passed in, and the folder is a temporary one, so the expectations do not
 * depend on the GPU of the computer that runs the tests. The first test varies the folder under an
 * empty environment; the second asks about each environment twice, with a render node and without.
 */
#include "Orvo/WindowDrawing.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Orvo {
namespace {

using Env = std::map<std::string, std::string>;
using enum WindowDrawing;

// A device folder holding `nodes` (paths under it, "dri/renderD128").
struct Devices {
    platform::testing::TemporaryFolder folder{"orvo-devices"};
    explicit Devices(const std::vector<std::string>& nodes) {
        // The nodes are empty plain files, so these cases hold only while the choice goes by names
        // and not by opening a device.
        for (const std::string& node : nodes) folder.write(node, "");
    }
};

TEST(WindowDrawing, DrawsInSoftwareOnlyWhereTheGLDriverHasNoGPU) {
    const struct {
        const char* what;
        std::vector<std::string> nodes;
        WindowDrawing expected;
    } cases[] = {
        {"no device folder at all", {}, software},
        {"a render node", {"dri/renderD128"}, openGL},
        {"a card node without a render node", {"dri/card0"}, openGL},
        {"NVIDIA's own driver", {"nvidiactl", "nvidia0"}, openGL},
        {"the host's GPU under WSL", {"dxg"}, openGL},
        {"only the folder's other nodes", {"dri/by-path/none", "null", "video0"}, software},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Devices devices(c.nodes);
        EXPECT_EQ(chooseWindowDrawing({}, devices.folder.path()).drawing, c.expected);
    }
}

TEST(WindowDrawing, TheEnvironmentsOwnChoiceWins) {
    const Devices gpu({"dri/renderD128"});
    const Devices none({});
    // Equal expectations mean the variable decides; different ones mean the folder still does.
    const struct {
        Env environment;
        WindowDrawing withGPU, withoutGPU;
    } cases[] = {
        {{{"QT_QUICK_BACKEND", "software"}}, software, software},
        {{{"QT_QUICK_BACKEND", "rhi"}}, openGL, openGL},
        {{{"QSG_RHI_BACKEND", "opengl"}}, openGL, openGL},
        {{{"LIBGL_ALWAYS_SOFTWARE", "1"}}, software, software},
        {{{"LIBGL_ALWAYS_SOFTWARE", "true"}}, software, software},
        // Set but off, or empty, asks for nothing.
        {{{"LIBGL_ALWAYS_SOFTWARE", "0"}}, openGL, software},
        {{{"QT_QUICK_BACKEND", ""}}, openGL, software},
        // Qt's own variable before Mesa's.
        {{{"QT_QUICK_BACKEND", "rhi"}, {"LIBGL_ALWAYS_SOFTWARE", "1"}}, openGL, openGL},
    };
    for (const auto& c : cases) {
        // The map is sorted by key, so the case with two variables is traced as
        // LIBGL_ALWAYS_SOFTWARE=1.
        SCOPED_TRACE(c.environment.begin()->first + "=" + c.environment.begin()->second);
        const WindowDrawingChoice withGPU = chooseWindowDrawing(c.environment, gpu.folder.path());
        const WindowDrawingChoice withoutGPU =
            chooseWindowDrawing(c.environment, none.folder.path());
        EXPECT_EQ(withGPU.drawing, c.withGPU);
        EXPECT_EQ(withoutGPU.drawing, c.withoutGPU);
        EXPECT_FALSE(withGPU.reason.empty());
        EXPECT_FALSE(withoutGPU.reason.empty());
    }
}

}  // namespace
}  // namespace Orvo
