/*
 * Turns scenes into PNG files on the main thread. renderAll walks scenes, size classes and
 * appearances, has each scene make its view, and writes what pngData returns for it. pngData in
 * turn runs an OffscreenDrawing through its fixed order: construct, settle, grab, encode. A
 * failure at any step is thrown and ends the run. The drawing borrows the view's engine and
 * executor, so the view has to outlive it.
 */
#include "OrvoUI/Snapshot/SnapshotRenderer.h"

#include "OrvoUI/DesignSystem/Environment.h"
#include "OrvoUI/DesignSystem/Fonts.h"
#include "OrvoUI/DesignSystem/SteppedAnimationDriver.h"
#include "OrvoUI/DesignSystem/Tok.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"

#include "Files/Files.h"

#include <QBuffer>
#include <QColorSpace>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLocale>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStyleHints>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace OrvoUI::Snapshot {

namespace {

// Three turns of 30 ms move the executor and the animation clock by 90 ms in all, and cost at
// least about that much real time per image.
constexpr int turnCount = 3;
constexpr int turnMilliseconds = 30;
// Wider or taller than this no window surface is made.
constexpr double largestPixels = 16384;

std::string_view caseName(SnapshotRenderer::RenderError::Case errorCase) {
    switch (errorCase) {
        case SnapshotRenderer::RenderError::Case::bitmap:
            return "bitmap";
        case SnapshotRenderer::RenderError::Case::encode:
            return "encode";
    }
    // Reached only by a value outside the enum; without it such a value would run off the end of
    // the function.
    return "encode";
}

// Dates and numbers draw the same on every machine.
void fixTimeAndLocale() {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
}

// Parents are polished before their children, and childItems() is read after the parent's polish,
// so items which that polish creates are visited too. The list is a copy, so a child's polish may
// add or remove siblings without upsetting the loop's iterators.
void polishTree(QQuickItem* item) {
    item->ensurePolished();
    for (QQuickItem* child : item->childItems()) polishTree(child);
}

}  // namespace

// The case name goes into both texts: a bitmap failure reads "snapshot bitmap failed", with
// "bitmap" alone as the second one.
SnapshotRenderer::RenderError::RenderError(Case errorCase)
    : platform::Error("snapshot " + std::string(caseName(errorCase)) + " failed",
                      std::string(caseName(errorCase))),
      case_(errorCase) {}

// Qt reads these variables while the application object is being built, so setting them later has
// no effect. The last argument of 1 replaces values inherited from the shell, which could
// otherwise change the images.
void SnapshotRenderer::prepareProcess() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("QT_QUICK_BACKEND", "software", 1);
    ::setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    ::setenv("QT_SCALE_FACTOR", "1", 1);
    // Has to come before the first QQuickWindow is made, just as the style has to be chosen before
    // any QML that imports Qt Quick Controls is loaded.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

std::string SnapshotRenderer::fileName(const SnapshotScene& scene, Model::SizeClass sizeClass,
                                       bool dark) {
    std::string name = scene.name;
    // A fixed-size scene called "about" gives about-light.png and about-dark.png; other scenes
    // carry the class label before the appearance, so their sizes don't overwrite each other.
    if (!scene.fixedSize) name += "-" + std::string(Model::label(sizeClass));
    name += dark ? "-dark" : "-light";
    return name + ".png";
}

void SnapshotRenderer::printLog(std::string_view fileName) {
    std::cout << fileName << '\n' << std::flush;
}

SnapshotRenderer::Files SnapshotRenderer::renderAll(const std::filesystem::path& folder,
                                                    const std::vector<Model::SizeClass>& classes,
                                                    const std::optional<std::string>& filter,
                                                    const std::vector<SnapshotScene>& scenes,
                                                    const Log& log) {
    std::filesystem::create_directories(folder);
    Files files;
    for (const SnapshotScene& scene : scenes) {
        // The filter is a case-sensitive substring. An empty one matches every scene, the same as
        // no filter.
        if (filter && scene.name.find(*filter) == std::string::npos) continue;
        // Class m only makes the loop run once here: neither the size nor the file name of a
        // fixed-size scene looks at it. With an empty `classes`, fixed-size scenes are therefore
        // still drawn and the others are not.
        const std::vector<Model::SizeClass> passes =
            scene.fixedSize ? std::vector<Model::SizeClass>{Model::SizeClass::m} : classes;
        for (const Model::SizeClass sizeClass : passes) {
            for (const bool dark : {false, true}) {
                const Model::LayoutSize size =
                    scene.fixedSize ? *scene.fixedSize : Model::sampleSize(sizeClass);
                std::vector<std::uint8_t> png;
                {
                    // Made anew for each image, and destroyed at the end of this block, before the
                    // deferred deletes are sent and the next image begins.
                    const SnapshotView view = scene.make();
                    png = pngData(view, size, dark, 1);
                }
                // What the view's objects left for later goes with them.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                const std::filesystem::path file = folder / fileName(scene, sizeClass, dark);
                platform::files::writeAtomically(file, png, {.mode = 0644, .beforeRename = {}});
                files.push_back(file);
                if (log) log(file.filename().string());
            }
        }
    }
    return files;
}

std::vector<std::uint8_t> SnapshotRenderer::pngData(const SnapshotView& view,
                                                    Model::LayoutSize size, bool dark,
                                                    double scale) {
    OffscreenDrawing drawing(view, size, dark, scale);
    drawing.settle();
    return OffscreenDrawing::encode(drawing.grab());
}

OffscreenDrawing::OffscreenDrawing(const SnapshotView& view, Model::LayoutSize size, bool dark,
                                   double scale)
    : view_(view) {
    using RenderError = SnapshotRenderer::RenderError;
    const double width = std::trunc(size.width * scale);
    const double height = std::trunc(size.height * scale);
    // Written as a negated conjunction so that NaN, for which every comparison is false, is
    // refused as well. The check comes before the casts below, since converting a double that does
    // not fit an int is undefined. 400.5 points at scale 1.5 is 600.75 and becomes 600 pixels.
    if (!(width >= 1 && height >= 1 && width <= largestPixels && height <= largestPixels))
        throw RenderError(RenderError::Case::bitmap);
    pixels_ = QSize(static_cast<int>(width), static_cast<int>(height));

    // Time zone, locale, cursor and fonts are all settled before the root is created, because its
    // bindings may format dates or measure text as soon as they are evaluated.
    fixTimeAndLocale();
    // A text cursor blinks on the wall clock; a steady one is drawn the
    // same in every run.
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    DesignSystem::Fonts::install();
    const auto scheme = dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
    DesignSystem::EnvironmentOverrides overrides;
    overrides.colorScheme = scheme;
    overrides.increasedContrast = false;
    overrides.reduceTransparency = false;
    overrides.reduceMotion = false;
    overrides.staticMotion = true;
    overrides.uiScale = 1;
    // Before the root exists, so that it is made in its appearance and
    // nothing animates from the other one.
    DesignSystem::Environment::of(view.engine())->setOverrides(overrides);

    window_ = std::make_unique<QQuickWindow>();
    window_->setFlags(Qt::Window | Qt::FramelessWindowHint);
    window_->setColor(DesignSystem::toQColor(DesignSystem::Tok::win().rgba(scheme)));
    window_->resize(pixels_);
    // The layout context is in points while the window is in pixels. For 400 by 300 at scale 2 the
    // window is 800 by 600, yet the root is laid out at 400 by 300 and then magnified.
    DesignSystem::WindowLayout::write(*window_, Model::LayoutContext(size));

    root_ = view.createRoot();
    // Sets the visual parent only; root_ keeps ownership of the item.
    root_->setParentItem(window_->contentItem());
    root_->setPosition({0, 0});
    root_->setSize({size.width, size.height});
    if (scale != 1) {
        // Items scale about their centre by default, which would put the left edge of a 400-point
        // root at -200 for scale 2.
        root_->setTransformOrigin(QQuickItem::TopLeft);
        root_->setScale(scale);
    }
    // The offscreen platform shows nothing; shown, the window is laid out
    // and drawn as the app's would be.
    window_->show();
}

OffscreenDrawing::~OffscreenDrawing() {
    // The fields' own order would destroy them the same way; the explicit resets keep that true if
    // the fields are ever rearranged.
    root_.reset();
    window_.reset();
}

// Polishing comes last so that it lays out whatever the posted events and the executor's work have
// just changed.
void OffscreenDrawing::layout() {
    QCoreApplication::sendPostedEvents();
    view_.executor().drain();
    polishTree(window_->contentItem());
}

void OffscreenDrawing::settle() {
    // Animations move by the turns' steps only, so a transition under way is
    // drawn at the same point in every run.
    DesignSystem::SteppedAnimationDriver clock;
    layout();
    for (int turn = 0; turn < turnCount; ++turn) {
        // The loop lets real timers and queued events run for about 30 ms. The executor and the
        // clock are then moved by exactly 30 ms, however long the loop really took.
        QEventLoop loop;
        QTimer::singleShot(turnMilliseconds, &loop, &QEventLoop::quit);
        loop.exec();
        // The executor takes seconds, so 30 becomes 0.03; an integer division would give 0.
        view_.executor().advance(turnMilliseconds / 1000.0);
        clock.step(turnMilliseconds);
        layout();
    }
}

QImage OffscreenDrawing::grab() {
    QImage image = window_->grabWindow();
    // A device pixel ratio other than 1 would give an image larger or smaller than pixels_, which
    // is why prepareProcess turns display scaling off.
    if (image.isNull() || image.size() != pixels_)
        throw SnapshotRenderer::RenderError(SnapshotRenderer::RenderError::Case::bitmap);
    return image;
}

std::vector<std::uint8_t> OffscreenDrawing::encode(const QImage& image) {
    using RenderError = SnapshotRenderer::RenderError;
    QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) throw RenderError(RenderError::Case::encode);
    const QColorSpace srgb(QColorSpace::SRgb);
    // Pixels are converted only from a valid colour space other than sRGB. An image without one is
    // taken to be sRGB already and is merely tagged, its values untouched.
    if (rgba.colorSpace().isValid() && rgba.colorSpace() != srgb) {
        rgba.convertToColorSpace(srgb);
    } else {
        rgba.setColorSpace(srgb);
    }
    // Checked again because the conversion reports nothing itself: a failed one shows as a null
    // image or a wrong colour space.
    if (rgba.isNull() || rgba.colorSpace() != srgb) throw RenderError(RenderError::Case::encode);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // zlib's fastest level (quality 89 is level 1): encoding is the costliest
    // step of an image, and the bytes still stay the same from run to run.
    writer.setQuality(89);
    if (!writer.write(rgba) || bytes.isEmpty()) throw RenderError(RenderError::Case::encode);
    return {bytes.begin(), bytes.end()};
}

}  // namespace OrvoUI::Snapshot
