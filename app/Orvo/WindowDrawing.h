#pragma once
// How the app's windows draw. Qt Quick draws on OpenGL; on a machine with no
// GPU device the GL driver can only rasterise on the processor, and loading
// it (its compiler included) and compiling the first screen's shaders is
// most of a start, with a rasteriser thread for every core at rest. There
// Qt Quick's own software renderer draws the same screens (the snapshots and
// the QML tests are drawn with it) for much less, and the web engine then
// composites its pages in software too.

#include <filesystem>
#include <map>
#include <string>

namespace Orvo {

enum class WindowDrawing { openGL, software };

struct WindowDrawingChoice {
    WindowDrawing drawing = WindowDrawing::openGL;
    // Why, in words for the log.
    std::string reason;
};

// The drawing for a process with `environment` on a machine whose device
// nodes are in `devices`. A renderer named in Qt's own variables is
// respected (QT_QUICK_BACKEND, QSG_RHI_BACKEND), as is Mesa's request for its
// software rasteriser (LIBGL_ALWAYS_SOFTWARE); otherwise the windows draw in
// software when the machine offers the GL driver no GPU: no DRM node in
// "dri", no NVIDIA device and no WSL GPU ("dxg").
WindowDrawingChoice chooseWindowDrawing(const std::map<std::string, std::string>& environment,
                                        const std::filesystem::path& devices = "/dev");

}  // namespace Orvo
