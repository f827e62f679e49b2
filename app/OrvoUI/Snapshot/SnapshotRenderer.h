#pragma once
// The screenshot mode: draws scenes without a window into PNG files, light
// and dark, once per size class (or once at a scene's fixed size), named
// <scene>[-<class>]-light.png and -dark.png. Every image is drawn in a
// borderless offscreen window of its exact size on the software renderer,
// with the theme's appearance, still motion and the bundled fonts, after
// three 30 ms turns of the event loop; the same scene drawn twice gives the
// same bytes.
//
// Main thread only; the process must have been prepared (prepareProcess)
// before its QGuiApplication was made. Only the PNG files are written.

#include "OrvoUI/Model/Layout.h"
#include "OrvoUI/Snapshot/SnapshotScene.h"

#include "Error/Error.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QQuickItem;
class QQuickWindow;

namespace OrvoUI::Snapshot {

class SnapshotRenderer {
  public:
    class RenderError : public platform::Error {
      public:
        enum class Case { bitmap, encode };
        explicit RenderError(Case errorCase);
        Case errorCase() const { return case_; }
        bool operator==(const RenderError& other) const { return case_ == other.case_; }

      private:
        Case case_;
    };

    using Log = std::function<void(std::string_view fileName)>;
    using Files = std::vector<std::filesystem::path>;

    // Before the QGuiApplication exists: the offscreen platform, the
    // software renderer, no display scaling and the Basic controls style.
    static void prepareProcess();

    // The file name of one image; a scene with a fixed size has no class.
    static std::string fileName(const SnapshotScene& scene, Model::SizeClass sizeClass, bool dark);

    // Creates `folder` (and its parents), then draws every scene whose name
    // contains `filter` in catalogue order: per class in the given order
    // (duplicates drawn again), light then dark; a fixed-size scene once.
    // Each file is written, replacing one of its name, then its name is
    // logged. Returns the files in the order written. Throws the first
    // failure (the file system's own, or RenderError); files written before
    // it stay.
    static Files renderAll(const std::filesystem::path& folder,
                           const std::vector<Model::SizeClass>& classes,
                           const std::optional<std::string>& filter,
                           const std::vector<SnapshotScene>& scenes, const Log& log = printLog);

    // The PNG of `view` drawn at `size` points times `scale`, truncated to
    // whole pixels. Throws RenderError.
    static std::vector<std::uint8_t> pngData(const SnapshotView& view, Model::LayoutSize size,
                                             bool dark, double scale);

    // The name and a line break on standard output.
    static void printLog(std::string_view fileName);
};

// The steps of pngData one by one, for the benchmark: create the root in its
// window, let it settle, grab it, encode the grab.
class OffscreenDrawing {
  public:
    // Throws RenderError::bitmap for a pixel size that cannot be drawn,
    // platform::Error for a root that cannot be created.
    OffscreenDrawing(const SnapshotView& view, Model::LayoutSize size, bool dark, double scale);
    // The root goes first, then its window.
    ~OffscreenDrawing();
    OffscreenDrawing(const OffscreenDrawing&) = delete;
    OffscreenDrawing& operator=(const OffscreenDrawing&) = delete;

    // Polish and layout, then three turns of 30 ms of the event loop, the
    // view's executor and the animation clock, each followed by a re-layout.
    void settle();
    // Throws RenderError::bitmap when the window gives no image of its size.
    QImage grab();
    // The view's root, for tests that read the state a scene is drawn in.
    QQuickItem& root() const { return *root_; }
    // 8-bit RGBA in sRGB as PNG; throws RenderError::encode.
    static std::vector<std::uint8_t> encode(const QImage& image);

  private:
    void layout();

    const SnapshotView& view_;
    std::unique_ptr<QQuickWindow> window_;
    std::unique_ptr<QQuickItem> root_;
    QSize pixels_;
};

}  // namespace OrvoUI::Snapshot
