#pragma once
// What the snapshot tests share: the process's application, plain QML
// scenes in the theme's colours, a guard that fails a test on any QML
// warning, and readers of the files the renderer writes.

#include "OrvoUI/Snapshot/SnapshotRenderer.h"

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

namespace OrvoUI::Snapshot::Testing {

// Made once, prepared as the entry prepares the screenshot mode.
void ensureSnapshotApplication();

// A plain scene on the window colour: a strip of probes at the top left
// (the window's size class, then the still-motion and window-control
// flags, green when both hold) and text and a card below. Its name is `name`.
QByteArray probeSceneQml();
SnapshotScene probeScene(std::string name, std::optional<Model::LayoutSize> fixedSize = {});
// The colour the probe strip shows for a class.
QRgb classProbeColor(Model::SizeClass sizeClass);

// Collects every warning Qt reports while it lives, the QML engines' among
// them.
class QmlWarningGuard {
  public:
    QmlWarningGuard();
    ~QmlWarningGuard();
    QmlWarningGuard(const QmlWarningGuard&) = delete;
    QmlWarningGuard& operator=(const QmlWarningGuard&) = delete;

    const std::vector<std::string>& warnings() const;
};

// The PNG header's facts.
struct PngHeader {
    bool valid = false;
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colorType = 0;  // 6: red, green, blue and alpha
};
PngHeader readPngHeader(const std::vector<std::uint8_t>& png);
std::vector<std::uint8_t> readBytes(const std::filesystem::path& file);

// Mean luminance (0 ... 255) and its variance over every pixel.
struct PixelStats {
    double mean = 0;
    double variance = 0;
};
PixelStats pixelStats(const QImage& image);

std::vector<std::string> fileNames(const SnapshotRenderer::Files& files);

}  // namespace OrvoUI::Snapshot::Testing
