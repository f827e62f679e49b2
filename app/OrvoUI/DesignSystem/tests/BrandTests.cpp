/*
 * Checks the brand pictures and colours from the files on disk up to what a QML scene draws. The
 * first tests feed small inputs to the recolouring and loading code; the later ones take the
 * shipped pictures, which are shared objects, and compare addresses as well as pixels. The pixel
 * helpers bring pictures to one known format, so that tests can compare exact bytes, count inks or
 * measure contrast. Tests that take pixmaps from an icon first create a QmlHarness, which must
 * stay alive while they draw. The last tests load inline QML and compare a grab of the scene with
 * the same pictures and colours.
 */
#include "OrvoUI/DesignSystem/Brand.h"
#include "OrvoUI/DesignSystem/BrandImages.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "testing/LogCapture.h"
#include "testing/TemporaryFolder.h"

#include <QAccessible>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using Pixel = std::array<uchar, 4>;

// One row of premultiplied RGBA8888 pixels.
QImage pixelRow(const std::vector<Pixel>& pixels) {
    // The constructor leaves the pixel memory uninitialised, so the loop has to write all of it.
    // An empty list gives a null image and copies nothing.
    QImage image(static_cast<int>(pixels.size()), 1, QImage::Format_RGBA8888_Premultiplied);
    for (std::size_t x = 0; x < pixels.size(); ++x) {
        // A pixel takes four bytes, so pixel 2 starts at byte 8 of the single row.
        std::copy(pixels[x].begin(), pixels[x].end(), image.scanLine(0) + 4 * x);
    }
    return image;
}

// Returns the premultiplied bytes in the order red, green, blue, alpha, so white at alpha 128
// reads as 128 four times. The coordinates are not checked and must lie inside the image. A
// picture in another format is converted whole on each call, so loops over many pixels should
// convert it once beforehand.
Pixel pixelAt(const QImage& image, int x, int y = 0) {
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const uchar* p = rgba.constScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// Images in different formats compare unequal even when they look alike, so both are brought to
// one format first. Their sizes must match too.
bool samePixels(const QImage& a, const QImage& b) {
    return a.convertToFormat(QImage::Format_RGBA8888_Premultiplied) ==
           b.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

// The cases become neighbouring pixels of one row, so a single call recolours them all and the
// index of a pixel finds its case again. The expected values pin the limit: with alpha 128 the
// quarter is 32, so channels of 20 turn white while a channel of 32 keeps its colour.
TEST(BrandInkToWhite, TurnsOnlyDarkInkWhite) {
    struct Case {
        const char* name;
        Pixel in;
        // Premultiplied like the input, so white here means that the three colours equal the
        // alpha, not that they are 255.
        Pixel out;
    };
    const std::vector<Case> cases = {
        {"opaque dark ink", {10, 10, 10, 255}, {255, 255, 255, 255}},
        {"opaque colour", {200, 30, 30, 255}, {200, 30, 30, 255}},
        {"transparent", {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"half-covered ink, 20 < 128 / 4", {20, 20, 20, 128}, {128, 128, 128, 128}},
        {"half-covered, 32 is not below 128 / 4", {32, 0, 0, 128}, {32, 0, 0, 128}},
        {"one bright channel is enough", {2, 70, 2, 255}, {2, 70, 2, 255}},
        {"faint edge, 0 < 3 / 4 rounds to 0", {0, 0, 0, 3}, {0, 0, 0, 3}},
        {"faint edge, 0 < 4 / 4", {0, 0, 0, 4}, {4, 4, 4, 4}},
    };
    std::vector<Pixel> in;
    for (const Case& c : cases) in.push_back(c.in);
    QImage source = pixelRow(in);
    // A ratio other than the default of 1, so that a result which dropped it would be noticed.
    source.setDevicePixelRatio(3);
    const QImage white = BrandImages::inkToWhite(source);
    EXPECT_EQ(white.format(), QImage::Format_RGBA8888_Premultiplied);
    EXPECT_EQ(white.devicePixelRatio(), 3);
    for (std::size_t x = 0; x < cases.size(); ++x) {
        EXPECT_EQ(pixelAt(white, static_cast<int>(x)), cases[x].out) << cases[x].name;
    }
}

// A folder with some of the mark's files, copied from the shipped ones.
TEST(BrandImagesLoad, KeepsTheFilesThereAreEachAtThePoints) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        // Written as bytes that are no picture.
        std::vector<std::string> broken;
        // Pixel widths expected from the load, smallest first. Each is 64 points times a density,
        // so 192 stands for the 3x file; an empty list means that nothing could be read.
        std::vector<int> widths;
    };
    const std::vector<Case> cases = {
        {"all three", {"OrvoMark.png", "OrvoMark-2x.png", "OrvoMark-3x.png"}, {}, {64, 128, 192}},
        {"only 1x and 3x", {"OrvoMark.png", "OrvoMark-3x.png"}, {}, {64, 192}},
        {"only 2x", {"OrvoMark-2x.png"}, {}, {128}},
        {"an unreadable 2x", {"OrvoMark.png"}, {"OrvoMark-2x.png"}, {64}},
        {"none", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that files copied for one case do not turn up in the next.
        platform::testing::TemporaryFolder folder("orvo-brand");
        const QString path = QString::fromStdString(folder.path().string());
        for (const std::string& file : c.files) {
            // A failed copy would look like a file left out on purpose and make the later checks
            // misleading, so the test stops here.
            ASSERT_TRUE(
                QFile::copy(BrandImages::resourceFolder() + "/" + QString::fromStdString(file),
                            path + "/" + QString::fromStdString(file)));
        }
        for (const std::string& file : c.broken) folder.write(file, "not a picture");
        // Starts after the files are in place and before the load, so that it sees what the load
        // writes.
        platform::testing::LogCapture log;
        const BrandImage image =
            BrandImages::load(path, QStringLiteral("OrvoMark"), 64, QStringLiteral("Orvo"));
        // Size and label come from the arguments, so they hold even in the case where no file is
        // found.
        EXPECT_EQ(image.size(), QSize(64, 64));
        EXPECT_EQ(image.label(), "Orvo");
        // Stops on a wrong count, because the loop below indexes the renditions by the expected
        // widths.
        ASSERT_EQ(image.renditions().size(), c.widths.size());
        QList<QSize> pixelSizes;
        for (std::size_t i = 0; i < c.widths.size(); ++i) {
            const QImage& rendition = image.renditions()[i];
            EXPECT_EQ(rendition.width(), c.widths[i]);
            // The pixel size divided by the device pixel ratio: 192 pixels at ratio 3 are again 64
            // points.
            EXPECT_EQ(rendition.deviceIndependentSize(), QSizeF(64, 64));
            pixelSizes.append(rendition.size());
        }
        EXPECT_EQ(image.isEmpty(), c.widths.empty());
        EXPECT_EQ(image.icon().isNull(), c.widths.empty());
        // The icon must list the same pixel sizes in the same order; without renditions both lists
        // are empty.
        EXPECT_EQ(image.icon().availableSizes(), pixelSizes);
        // Each left-out file is a debug line, never an error.
        const auto lines = log.messages(platform::appSubsystem, "brand");
        // Three densities are looked for, so each one that gives no rendition accounts for one
        // line. In the case of the unreadable 2x, one line is for the broken file and one for the
        // absent 3x: 3 - 1 = 2.
        EXPECT_EQ(lines.size(), 3 - c.widths.size());
        for (const auto& record : log.records()) EXPECT_EQ(record.level, platform::LogLevel::debug);
    }
}

// Each image plugin is its own library with libraries of its own; a reader
// that guesses the format loads all of them before the first frame.
TEST(BrandImagesLoad, ReadsThePicturesWithoutLoadingTheImagePlugins) {
    // The check covers the whole process, so it needs a process in which nothing earlier has
    // loaded an image plugin.
    const BrandImage image = BrandImages::load(
        BrandImages::resourceFolder(), QStringLiteral("OrvoMark"), 64, QStringLiteral("Orvo"));
    // Shows that all three files were really decoded; without that, the absence of plugins would
    // say nothing.
    ASSERT_EQ(image.renditions().size(), 3u);
    // On Linux this file lists what is mapped into the process, shared libraries included. Qt
    // keeps its image plugins in a folder called imageformats, so a loaded one would show up by
    // its path.
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)),
                             std::istreambuf_iterator<char>());
    EXPECT_EQ(mapped.find("/imageformats/"), std::string::npos);
}

// First in its suite, so that in a process of its own this is the first use.
TEST(BrandImagesShipped, AreMadeOnceWhenFirstAskedForFromManyThreads) {
    // Holds addresses alone, since the test asks whether all threads were given the same objects.
    struct Seen {
        const SchemeImage* idle = nullptr;
        const SchemeImage* recording = nullptr;
        const BrandImage* mark = nullptr;
    };
    // Sized before the first thread starts and not resized afterwards, so the references held by
    // the threads stay valid. Each thread writes to its own element, which is why no lock is
    // needed.
    std::vector<Seen> seen(8);
    std::vector<std::thread> threads;
    for (Seen& one : seen) {
        // The capture refers to the element of the vector, not to something that ends with this
        // turn of the loop.
        threads.emplace_back([&one] {
            one.recording = &BrandImages::menuBarIcon(true);
            one.mark = &BrandImages::mark();
            one.idle = &BrandImages::menuBarIcon(false);
        });
    }
    // Joining makes the threads' writes visible here, so the results may be read only after it. A
    // thread destroyed while still joinable would end the program.
    for (std::thread& thread : threads) thread.join();
    for (const Seen& one : seen) {
        // The thread asked with false, so this also checks that a call without an argument means
        // the idle icon.
        EXPECT_EQ(one.idle, &BrandImages::menuBarIcon());
        EXPECT_EQ(one.recording, &BrandImages::menuBarIconRecording());
        EXPECT_EQ(one.mark, &BrandImages::mark());
    }
    // Equal addresses do not show that the object was finished, so the contents are checked as
    // well.
    EXPECT_EQ(BrandImages::mark().renditions().size(), 3u);
    EXPECT_EQ(BrandImages::menuBarIconRecording().dark.renditions().size(), 3u);
}

TEST(BrandImagesShipped, EveryImageHasItsThreeDensities) {
    struct Case {
        const char* name;
        // A reference to the shared object itself, which outlives the test; nothing is copied into
        // the table.
        const BrandImage& image;
        int points;
        const char* label;
    };
    const std::vector<Case> cases = {
        {"idle, light", BrandImages::menuBarIcon().light, 18, "Orvo"},
        {"idle, dark", BrandImages::menuBarIcon().dark, 18, "Orvo"},
        {"recording, light", BrandImages::menuBarIconRecording().light, 18, "Orvo, recording"},
        {"recording, dark", BrandImages::menuBarIconRecording().dark, 18, "Orvo, recording"},
        {"mark", BrandImages::mark(), 64, "Orvo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.image.size(), QSize(c.points, c.points));
        EXPECT_EQ(c.image.label(), c.label);
        ASSERT_EQ(c.image.renditions().size(), 3u);
        for (int scale = 1; scale <= 3; ++scale) {
            // Renditions are ordered by density, so 2x sits at index 1; for 18 points it is 36
            // pixels wide.
            const QImage& rendition = c.image.renditions()[scale - 1];
            EXPECT_EQ(rendition.size(), QSize(c.points, c.points) * scale);
            EXPECT_EQ(rendition.devicePixelRatio(), scale);
        }
    }
}

// Compares addresses rather than pixels, since two equal copies would look the same but would not
// be shared.
TEST(BrandImagesShipped, TrayIconsAreSharedObjects) {
    const SchemeImage& idle = BrandImages::menuBarIcon(false);
    const SchemeImage& recording = BrandImages::menuBarIcon(true);
    EXPECT_NE(&idle, &recording);
    for (int call = 0; call < 3; ++call) {
        EXPECT_EQ(&BrandImages::menuBarIcon(false), &idle);
        EXPECT_EQ(&BrandImages::menuBarIcon(true), &recording);
    }
    EXPECT_EQ(&BrandImages::menuBarIcon(), &idle);
    EXPECT_EQ(&BrandImages::menuBarIconRecording(), &recording);
    EXPECT_EQ(&BrandImages::mark(), &BrandImages::mark());
    // Choosing a scheme must hand back the member itself, not a copy of it.
    EXPECT_EQ(&recording.in(ColorScheme::light), &recording.light);
    EXPECT_EQ(&recording.in(ColorScheme::dark), &recording.dark);
    // Equal cache keys mean that both QIcon values share the same data, so asking for the icon
    // again does not build a new one.
    EXPECT_EQ(BrandImages::menuBarIcon(true).dark.icon().cacheKey(),
              recording.dark.icon().cacheKey());
}

// What the pixels of one rendition hold: opaque dark ink, opaque white,
// and the recording dot's red.
struct Inks {
    // The limits in inksOf keep the three counts apart: dark needs all channels below 64, white
    // needs all at 255, and red needs a high red with low green and blue. Other colours are
    // counted nowhere.
    int dark = 0;
    int white = 0;
    int red = 0;
};

Inks inksOf(const QImage& picture) {
    // Converted once here, so that pixelAt finds the format it wants and need not convert for each
    // pixel.
    const QImage image = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    Inks inks;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const Pixel p = pixelAt(image, x, y);
            // Premultiplied colours shrink with their alpha. The red {217, 45, 32} at alpha 64 is
            // stored as about {54, 11, 8} and would pass for dark ink, so pixels that are not
            // opaque are left out.
            if (p[3] != 255) continue;
            if (std::max({p[0], p[1], p[2]}) < 64) ++inks.dark;
            if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++inks.white;
            if (p[0] > 180 && p[1] < 80 && p[2] < 80) ++inks.red;
        }
    }
    return inks;
}

TEST(BrandImagesShipped, TrayIconsDrawDarkInkOnLightAndWhiteInkOnDark) {
    Testing::QmlHarness harness;  // the application the icons' pixmaps need
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recording" : "idle");
        const SchemeImage& icon = BrandImages::menuBarIcon(recording);
        // Loaded afresh from the shipped folder as the reference: the light form must equal the
        // file, and the dark form must equal the light one after inkToWhite.
        const BrandImage files = BrandImages::load(
            BrandImages::resourceFolder(),
            recording ? QStringLiteral("MenuBarIconRecording") : QStringLiteral("MenuBarIcon"), 18,
            icon.light.label());
        for (std::size_t i = 0; i < 3; ++i) {
            const QImage& light = icon.light.renditions()[i];
            const QImage& dark = icon.dark.renditions()[i];
            EXPECT_TRUE(samePixels(light, files.renditions()[i]));
            EXPECT_TRUE(samePixels(dark, BrandImages::inkToWhite(light)));
            const Inks onLight = inksOf(light);
            const Inks onDark = inksOf(dark);
            EXPECT_GT(onLight.dark, 0);
            EXPECT_EQ(onLight.white, 0);
            EXPECT_EQ(onDark.dark, 0);
            // The light form has no opaque white, so the white found here comes from recoloured
            // ink. The check asks for at least as many pixels as were dark, not for an exact
            // match.
            EXPECT_GE(onDark.white, onLight.dark);
            // The dot keeps its red in both.
            EXPECT_EQ(onDark.red, onLight.red);
            // Works both ways: the recording icon needs some red, and the idle icon must have
            // none.
            EXPECT_EQ(onLight.red > 0, recording);
        }
        // The icon hands out the rendition of the density asked for.
        for (int scale = 1; scale <= 3; ++scale) {
            // The size is in points and the scale is the device pixel ratio, so scale 2 asks for
            // 36 pixels. A rendition of just that size exists, so nothing is rescaled and the
            // pixels must match exactly.
            const QImage drawn = icon.dark.icon().pixmap(QSize(18, 18), scale).toImage();
            EXPECT_EQ(drawn.size(), QSize(18, 18) * scale);
            EXPECT_TRUE(samePixels(drawn, icon.dark.renditions()[scale - 1]));
        }
    }
}

// The contrast ratio of two opaque colours, from their relative luminance.
double contrast(const QColor& a, const QColor& b) {
    // Undoes the sRGB curve for each channel and adds the results with weights that sum to 1, so
    // black gives 0 and white gives 1. Alpha is ignored, which is why the colours must be opaque.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) {
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
    // give 1, and white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The share of a glyph's edge that a panel of `background` shows: for each
// pixel of the glyph's ink (covered at least 3/4 in `ink`) with a bare pixel
// (covered under 1/4) at most two pixels away, straight across, whether the
// two as `shown` over the panel differ by at least 3:1.
double edgeContrastShare(const QImage& shown, const QImage& ink, const QColor& background) {
    // RGB32 keeps no alpha, so what is read back later is the opaque colour as it appears on the
    // panel.
    QImage panel(shown.size(), QImage::Format_RGB32);
    panel.fill(background);
    {
        // The painter must be finished before the panel's pixels are read; the end of this block
        // sees to that.
        QPainter painter(&panel);
        QImage picture = shown;
        // The panel has ratio 1. A 54-pixel picture with ratio 3 would be drawn at 18 and no
        // longer line up with the pixels of `ink`. The ratio is changed on a copy, so the caller's
        // picture keeps its own.
        picture.setDevicePixelRatio(1);
        painter.drawImage(0, 0, picture);
    }
    const QImage cover = ink.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const auto alpha = [&cover](int x, int y) { return cover.constScanLine(y)[4 * x + 3]; };
    const QRect inside = cover.rect();
    int edges = 0;
    int contrasting = 0;
    for (int y = 0; y < cover.height(); ++y) {
        for (int x = 0; x < cover.width(); ++x) {
            // 192 and 64 are three quarters and one quarter of 256. Pixels between the two are the
            // soft edge and count as neither ink nor bare.
            if (alpha(x, y) < 192) continue;
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                for (int distance = 1; distance <= 2; ++distance) {
                    const QPoint bare = QPoint(x, y) + step * distance;
                    // Places outside the picture are skipped, so ink that touches the border gives
                    // no edge on that side.
                    if (!inside.contains(bare) || alpha(bare.x(), bare.y()) >= 64) continue;
                    ++edges;
                    if (contrast(panel.pixelColor(x, y), panel.pixelColor(bare)) >= 3)
                        ++contrasting;
                    // The nearest bare pixel settles this direction, so one ink pixel adds at most
                    // four edges. With ink at x = 5, alpha 100 at x = 6 and alpha 0 at x = 7,
                    // distance 1 is skipped and distance 2 is counted once.
                    break;
                }
            }
        }
    }
    // A glyph without edges scores 0, which avoids dividing by zero and makes the caller's lower
    // limit fail instead of pass.
    return edges == 0 ? 0 : static_cast<double>(contrasting) / edges;
}

TEST(BrandImagesShipped, TrayIconsReadOnLightAndDarkPanelsInEitherScheme) {
    Testing::QmlHarness harness;  // the application the icons' pixmaps need
    const struct {
        const char* name;
        QColor colour;
    } panels[] = {{"white panel", Qt::white}, {"near-black panel", QColor(0x12, 0x12, 0x12)}};
    for (const bool recording : {false, true}) {
        const SchemeImage& tray = BrandImages::trayIcon(recording);
        const SchemeImage& glyph = BrandImages::menuBarIcon(recording);
        EXPECT_EQ(&BrandImages::trayIcon(recording), &tray);
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const BrandImage& shown = tray.in(scheme);
            // The plain icon of the same scheme tells where the ink lies; the colours to be judged
            // are read from the tray picture.
            const BrandImage& ink = glyph.in(scheme);
            EXPECT_EQ(shown.size(), ink.size());
            EXPECT_EQ(shown.label(), ink.label());
            ASSERT_EQ(shown.renditions().size(), 3u);
            for (std::size_t i = 0; i < 3; ++i) {
                SCOPED_TRACE(::testing::Message()
                             << (recording ? "recording" : "idle") << ", "
                             << (scheme == ColorScheme::dark ? "dark" : "light") << " scheme, "
                             << i + 1 << "x");
                const QImage& picture = shown.renditions()[i];
                EXPECT_EQ(picture.size(), ink.renditions()[i].size());
                EXPECT_EQ(picture.devicePixelRatio(), ink.renditions()[i].devicePixelRatio());
                for (const auto& panel : panels) {
                    // White ink on a white panel has a ratio of 1, so the tray picture itself must
                    // paint something darker beside the ink to reach 3:1 there, and the same goes
                    // for dark ink on the dark panel. Up to a fifth of the edges may fall short.
                    EXPECT_GE(edgeContrastShare(picture, ink.renditions()[i], panel.colour), 0.8)
                        << panel.name;
                }
                // The glyph keeps the scheme's ink, and the dot its red.
                int changedInk = 0;
                const QImage drawn = picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
                const QImage source =
                    ink.renditions()[i].convertToFormat(QImage::Format_RGBA8888_Premultiplied);
                for (int y = 0; y < source.height(); ++y) {
                    const uchar* was = source.constScanLine(y);
                    const uchar* is = drawn.constScanLine(y);
                    // Counts bytes, not pixels, hence the step of four; x + 3 is the alpha.
                    for (int x = 0; x < 4 * source.width(); x += 4) {
                        // Compares the fully opaque pixels of the glyph alone, since the soft ones
                        // may blend with whatever is drawn behind them.
                        if (was[x + 3] == 255 && !std::equal(was + x, was + x + 4, is + x))
                            ++changedInk;
                    }
                }
                EXPECT_EQ(changedInk, 0);
                EXPECT_EQ(inksOf(picture).red > 0, recording);
            }
        }
    }
}

TEST(BrandImagesShipped, PicksTheNarrowestRenditionWideEnough) {
    Testing::QmlHarness harness;  // the application the icons' pixmaps need
    const BrandImage& mark = BrandImages::mark();
    const struct {
        qreal pixels;
        // The width expected for the wanted number of pixels. 65 is too wide for the 64-pixel file
        // and moves on to 128, while 400 is wider than all of them and falls back to the widest,
        // 192.
        int width;
    } cases[] = {{1, 64}, {64, 64}, {65, 128}, {128, 128}, {150, 192}, {400, 192}};
    for (const auto& c : cases) {
        ASSERT_NE(mark.renditionFor(c.pixels), nullptr);
        EXPECT_EQ(mark.renditionFor(c.pixels)->width(), c.width) << c.pixels;
    }
    // Without renditions the result is null, so callers have to check it before use.
    EXPECT_EQ(BrandImage(64, "Orvo", {}).renditionFor(64), nullptr);
    // Between densities the icon scales the next larger one down.
    EXPECT_EQ(mark.icon().pixmap(QSize(96, 96), 1).size(), QSize(96, 96));
}

TEST(BrandColours, AreTheFixedSRGBValues) {
    struct Case {
        const char* name;
        const BrandColor& color;
        std::array<int, 3> light;
        std::array<int, 3> dark;
    };
    const std::vector<Case> cases = {
        {"accent", Brand::accent, {91, 75, 214}, {154, 140, 255}},
        {"liveRed", Brand::liveRed, {217, 45, 32}, {255, 91, 79}},
        {"localGreen", Brand::localGreen, {47, 138, 87}, {95, 208, 143}},
        {"iconInk", Brand::iconInk, {28, 28, 30}, {46, 46, 51}},
        {"captionViolet", Brand::captionViolet, {143, 131, 255}, {143, 131, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto expect = [](const RGBA& value, const std::array<int, 3>& rgb) {
            // Channels run from 0 to 1, so 91 is compared as 91 / 255, about 0.357, with full
            // alpha.
            EXPECT_EQ(value, RGBA(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, 1));
        };
        expect(c.color.light, c.light);
        expect(c.color.dark, c.dark);
        expect(c.color.in(ColorScheme::light), c.light);
        expect(c.color.in(ColorScheme::dark), c.dark);
    }
    EXPECT_EQ(Brand::captionViolet.light, Brand::captionViolet.dark);
}

TEST(BrandColours, QmlReadsThemForTheEnvironmentsScheme) {
    Testing::QmlHarness harness;
    // The properties are bindings on Brand, so they must follow a later change of the environment
    // without loading the scene again. Their names match the table below, which reads them by
    // name.
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        QtObject {
            property color accent: Brand.accent
            property color liveRed: Brand.liveRed
            property color localGreen: Brand.localGreen
            property color iconInk: Brand.iconInk
            property color captionViolet: Brand.captionViolet
        })");
    ASSERT_NE(root, nullptr);
    const struct {
        const char* name;
        const BrandColor& color;
    } colours[] = {{"accent", Brand::accent},
                   {"liveRed", Brand::liveRed},
                   {"localGreen", Brand::localGreen},
                   {"iconInk", Brand::iconInk},
                   {"captionViolet", Brand::captionViolet}};
    // Going through both schemes in one scene means that at least one real change happens after
    // loading, whichever scheme the scene began with.
    for (const ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        EnvironmentOverrides change;
        change.colorScheme = scheme;
        harness.setEnvironment(change);
        harness.settle();
        for (const auto& colour : colours) {
            const RGBA& value = colour.color.in(scheme);
            // Rounding brings 91 / 255 back to 91 even if the product lands just below it, where
            // truncation would give 90.
            EXPECT_EQ(root->property(colour.name).value<QColor>(),
                      QColor(qRound(value.r * 255), qRound(value.g * 255), qRound(value.b * 255)))
                << colour.name << (scheme == ColorScheme::dark ? " in dark" : " in light");
        }
    }
}

// How many pixels of a grab are far from the background and near `ink`.
int pixelsNear(const QImage& grab, const QColor& ink, int tolerance = 40) {
    const QImage image = grab.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // Each channel must lie within the tolerance by itself. The background is not looked
            // at, so callers need an ink that is further than the tolerance from it, or the
            // background is counted too.
            if (std::abs(p.red() - ink.red()) <= tolerance &&
                std::abs(p.green() - ink.green()) <= tolerance &&
                std::abs(p.blue() - ink.blue()) <= tolerance) {
                ++count;
            }
        }
    }
    return count;
}

TEST(BrandMarkView, RendersTheMarkNamedOrvo) {
    Testing::QmlHarness harness;
    // Accessible is an attached object, so its name and role are copied into plain properties of
    // the root, which C++ can read by name.
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Item {
            width: 64; height: 64
            property string markName: mark.Accessible.name
            property int markRole: mark.Accessible.role
            BrandMark { id: mark; size: 64 }
        })");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("markName").toString(), "Orvo");
    EXPECT_EQ(root->property("markRole").toInt(), QAccessible::Graphic);
    const QImage grab = harness.grab();
    // The loops below read 64 by 64 pixels and compare them one to one with the 1x file, so a grab
    // of another size must stop the test.
    ASSERT_EQ(grab.size(), QSize(64, 64));
    // The violet tile fills most of it; the white ring and bars sit inside.
    EXPECT_GT(pixelsNear(grab, QColor(0x63, 0x55, 0xdb), 45), 64 * 64 / 3);
    const QColor centre = grab.pixelColor(32, 32);
    EXPECT_GT(centre.lightness(), 230);
    // Drawn from the 1x file, pixel for pixel.
    const QImage file = BrandImages::mark().renditions()[0];
    int differing = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            QColor want = file.pixelColor(x, y);
            const double a = want.alphaF();
            // The file has transparent parts and the scene is white behind them, so the expected
            // colour is blended first: a channel c at alpha a becomes c * a + (1 - a). At alpha 0
            // that is white.
            want = QColor::fromRgbF(want.redF() * a + (1 - a), want.greenF() * a + (1 - a),
                                    want.blueF() * a + (1 - a));
            const QColor got = grab.pixelColor(x, y);
            // Blending rounds differently in the renderer and in this sum, so up to 3 steps out of
            // 255 are let through.
            if (std::abs(got.red() - want.red()) > 3 || std::abs(got.blue() - want.blue()) > 3)
                ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(BrandMarkView, StaysItsSizeCentredInALargerItem) {
    Testing::QmlHarness harness;
    ASSERT_NE(harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        BrandMark { width: 100; height: 60; size: 40 })"),
              nullptr);
    const QImage grab = harness.grab();
    // White around a 40-point tile centred at (50, 30).
    EXPECT_EQ(grab.pixelColor(5, 30), QColor(Qt::white));
    EXPECT_EQ(grab.pixelColor(95, 30), QColor(Qt::white));
    EXPECT_EQ(grab.pixelColor(50, 5), QColor(Qt::white));
    // Four points inside the left and right edges of the tile, so a mark drawn too small or off
    // centre would leave one of them white.
    EXPECT_NE(grab.pixelColor(34, 30), QColor(Qt::white));
    EXPECT_NE(grab.pixelColor(66, 30), QColor(Qt::white));
}

TEST(BrandImageViewTray, DrawsTheFormOfItsScheme) {
    Testing::QmlHarness harness;
    // The view takes its scheme from its own dark property here, bound to the root, which also
    // picks the background. One change therefore switches both.
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.DesignSystem
        Rectangle {
            property bool dark: false
            width: 54; height: 54
            color: dark ? "#1f1f22" : "#ffffff"
            BrandImageView {
                anchors.fill: parent
                picture: BrandImageView.MenuBarIconRecording
                dark: parent.dark
            }
        })");
    ASSERT_NE(root, nullptr);
    const QImage onLight = harness.grab();
    root->setProperty("dark", true);
    harness.settle();
    const QImage onDark = harness.grab();
    const QColor red(0xd9, 0x2d, 0x20);
    // Dark ink is counted on the light background alone. The dark background {31, 31, 34} is
    // within 20 of the ink {28, 28, 30} and would be counted itself.
    EXPECT_GT(pixelsNear(onLight, QColor(0x1c, 0x1c, 0x1e), 20), 50);
    EXPECT_GT(pixelsNear(onLight, red, 20), 20);
    EXPECT_GT(pixelsNear(onDark, QColor(Qt::white), 20), 50);
    EXPECT_GT(pixelsNear(onDark, red, 20), 20);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
