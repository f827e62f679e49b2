/*
 * Draws small catalogues through SnapshotRenderer and checks the file names, pixels, PNG headers
 * and errors that come out. Tests of whole runs call renderAll, which makes the folder, writes the
 * files in order and passes each written name to a log callback; tests of one image call pngData
 * and decode the returned bytes. The probe scenes carry colours at known pixels that tell which
 * size class was drawn. Tests on the fixture start with a new temporary folder and a new QML
 * warning guard, and a warning still in the guard at the end fails the test.
 */
#include "SnapshotTesting.h"

#include "Files/Files.h"
#include "testing/TemporaryFolder.h"

#include <QColorSpace>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace OrvoUI::Snapshot {
namespace {

using Model::SizeClass;
using Testing::probeScene;
using Names = std::vector<std::string>;

class SnapshotRendering : public ::testing::Test {
  protected:
    // Runs once before the first fixture object is built, so the application exists before guard
    // does.
    static void SetUpTestSuite() { Testing::ensureSnapshotApplication(); }
    void TearDown() override {
        // ADD_FAILURE does not stop the loop, so one test can report several warnings.
        for (const std::string& warning : guard.warnings()) ADD_FAILURE() << "QML: " << warning;
    }

    // Two scenes drawn per class around one of a fixed size.
    static std::vector<SnapshotScene> catalogue() {
        // The expected lists below depend on this order and on these names: "home" is also part of
        // "home-empty", so the filter "home" picks two scenes and leaves out "settings".
        return {probeScene("home"), probeScene("settings", Model::LayoutSize{640, 480}),
                probeScene("home-empty")};
    }

    Testing::QmlWarningGuard guard;
    platform::testing::TemporaryFolder folder{"orvo-snapshot"};
};

TEST_F(SnapshotRendering, NamesAndOrdersFilesByCatalogueClassAndAppearance) {
    struct Case {
        std::vector<SizeClass> classes;
        std::optional<std::string> filter;
        Names files;
    };
    // The scene is the outer order, then the class as given, then light before dark. The first row
    // gives 2 classes x 2 appearances = 4 files for each of the two sized scenes and 2 for the
    // fixed one, 10 in all. With no classes only the fixed scene is left.
    const std::vector<Case> cases = {
        {{SizeClass::xs, SizeClass::xl},
         std::nullopt,
         {"home-XS-light.png", "home-XS-dark.png", "home-XL-light.png", "home-XL-dark.png",
          "settings-light.png", "settings-dark.png", "home-empty-XS-light.png",
          "home-empty-XS-dark.png", "home-empty-XL-light.png", "home-empty-XL-dark.png"}},
        // A repeated class draws again and lists again; fixed sizes once.
        {{SizeClass::s, SizeClass::s},
         "home",
         {"home-S-light.png", "home-S-dark.png", "home-S-light.png", "home-S-dark.png",
          "home-empty-S-light.png", "home-empty-S-dark.png", "home-empty-S-light.png",
          "home-empty-S-dark.png"}},
        {{}, std::nullopt, {"settings-light.png", "settings-dark.png"}},
        // The filter is a case-sensitive substring.
        {{SizeClass::m}, "Home", {}},
        {{SizeClass::m}, "e-em", {"home-empty-M-light.png", "home-empty-M-dark.png"}},
    };
    for (const Case& c : cases) {
        // The address difference is the row's index, which works only while c is a reference into
        // cases. It gives each row its own folder, run0 to run4, so the listing below never sees
        // another row's files.
        const auto out = folder / ("run" + std::to_string(&c - cases.data()));
        Names logged;
        const auto files = SnapshotRenderer::renderAll(
            out, c.classes, c.filter, catalogue(),
            [&logged](std::string_view name) { logged.emplace_back(name); });
        EXPECT_EQ(Testing::fileNames(files), c.files);
        EXPECT_EQ(logged, c.files);
        for (const auto& file : files) {
            EXPECT_EQ(file.parent_path(), out);
            EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
        }
        // Only the images are written, each once however often it is drawn.
        Names present;
        for (const auto& entry : std::filesystem::directory_iterator(out))
            present.push_back(entry.path().filename().string());
        // The second row returns 8 names but leaves 4 files, so the duplicates are dropped before
        // comparing. Sorting comes first because unique removes only neighbouring repeats, and
        // because a directory iterator has no fixed order.
        Names expected = c.files;
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        std::sort(present.begin(), present.end());
        EXPECT_EQ(present, expected);
    }
}

TEST_F(SnapshotRendering, AFilterMatchingNothingStillMakesTheFolder) {
    const auto out = folder / "deep/er/shots";
    // None of the three levels under the temporary folder exists yet, so the run has to make the
    // parents as well.
    EXPECT_TRUE(SnapshotRenderer::renderAll(out, {SizeClass::m}, "nothing", catalogue()).empty());
    EXPECT_TRUE(std::filesystem::is_directory(out));
    EXPECT_TRUE(std::filesystem::is_empty(out));
}

TEST_F(SnapshotRendering, ImagesAreRgba8SrgbAtTheSampleOrFixedSize) {
    std::vector<SnapshotScene> scenes = {probeScene("card")};
    scenes.push_back(probeScene("fixed", Model::LayoutSize{333.7, 201.2}));
    const std::vector<SizeClass> classes(Model::allSizeClasses.begin(),
                                         Model::allSizeClasses.end());
    const auto files = SnapshotRenderer::renderAll(folder.path(), classes, std::nullopt, scenes,
                                                   [](std::string_view) {});
    // Five classes in two appearances make 10 files, and the fixed scene adds 2. The index
    // arithmetic in the loop relies on this count, hence the assertion that stops the test.
    ASSERT_EQ(files.size(), 12u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const bool fixed = i >= 10;
        // Files come in light and dark pairs, so i / 2 is the class index: files 6 and 7 belong to
        // class 3. For the fixed files 10 and 11 it would be 5, past the end, so it is held at 4
        // and the result is not used.
        const SizeClass sizeClass = classes[std::min<std::size_t>(i / 2, 4)];
        // Fractions are cut off, not rounded: 333.7 x 201.2 becomes 333 x 201.
        const QSize expected = fixed ? QSize(333, 201)
                                     : QSize(int(Model::sampleSize(sizeClass).width),
                                             int(Model::sampleSize(sizeClass).height));
        // The depth and colour type are read from the file's own bytes, since a decoded QImage may
        // hold another format. Type 6 is truecolour with alpha.
        const auto header = Testing::readPngHeader(Testing::readBytes(files[i]));
        SCOPED_TRACE(files[i].filename().string());
        ASSERT_TRUE(header.valid);
        EXPECT_EQ(header.bitDepth, 8);
        EXPECT_EQ(header.colorType, 6);
        const QImage image(QString::fromStdString(files[i].string()));
        EXPECT_EQ(image.size(), expected);
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(image.colorSpace(), QColorSpace(QColorSpace::SRgb));
        // Each view lays itself out in the class it is drawn for, with
        // still motion and its own window controls.
        if (!fixed) {
            EXPECT_EQ(image.pixel(5, 5), 0xff000000 | Testing::classProbeColor(sizeClass));
        }
        EXPECT_EQ(image.pixel(25, 5), qRgb(0, 255, 0));
    }
    // The loop takes its sizes from sampleSize itself, so a changed table would still pass there.
    // These literals pin the first and the last class.
    EXPECT_EQ(QImage(QString::fromStdString(files[0].string())).size(), QSize(560, 720));
    EXPECT_EQ(QImage(QString::fromStdString(files[8].string())).size(), QSize(1920, 1080));
}

TEST_F(SnapshotRendering, DarkImagesAreDarkerAndNoImageIsBlank) {
    const auto files =
        SnapshotRenderer::renderAll(folder.path(), {SizeClass::xs, SizeClass::l}, std::nullopt,
                                    {probeScene("card")}, [](std::string_view) {});
    ASSERT_EQ(files.size(), 4u);
    for (std::size_t i = 0; i < files.size(); i += 2) {
        const auto light = Testing::pixelStats(QImage(QString::fromStdString(files[i].string())));
        const auto dark =
            Testing::pixelStats(QImage(QString::fromStdString(files[i + 1].string())));
        // A variance of zero would mean one flat colour. The means must also differ by more than
        // 50: a light mean of 200 needs a dark one below 150.
        EXPECT_GT(light.variance, 0);
        EXPECT_GT(dark.variance, 0);
        EXPECT_LT(dark.mean + 50, light.mean);
    }
}

TEST_F(SnapshotRendering, TheSameSceneDrawsTheSameBytes) {
    const SnapshotScene scene = probeScene("card");
    for (const bool dark : {false, true}) {
        // make() is called for each drawing, so the two results come from separate views and not
        // from one view drawn twice.
        const auto first = SnapshotRenderer::pngData(scene.make(), {760, 820}, dark, 1);
        const auto second = SnapshotRenderer::pngData(scene.make(), {760, 820}, dark, 1);
        EXPECT_FALSE(first.empty());
        // Comparing inside EXPECT_TRUE keeps image bytes out of the failure message.
        EXPECT_TRUE(first == second) << "dark " << dark;
    }
}

TEST_F(SnapshotRendering, AScaleMultipliesThePixelsAndTruncatesThem) {
    // The scale is applied before the fraction is cut: 100.9 x 2 = 201.8 gives 201, and 50.5 x 2
    // gives 101. Cutting first would give 200 x 100.
    const auto png = SnapshotRenderer::pngData(probeScene("card").make(), {100.9, 50.5}, false, 2);
    const QImage image = QImage::fromData(png.data(), int(png.size()), "PNG");
    EXPECT_EQ(image.size(), QSize(201, 101));
    // The probe strip is drawn at twice its size.
    EXPECT_EQ(image.pixel(35, 35), 0xff000000 | Testing::classProbeColor(SizeClass::xs));
    // Pixel 45 is point 22.5 at this scale, and is expected to be the same green that the unscaled
    // images show at pixel 25.
    EXPECT_EQ(image.pixel(45, 5), qRgb(0, 255, 0));
}

TEST_F(SnapshotRendering, ASizeThatGivesNoPixelsIsABitmapError) {
    using RenderError = SnapshotRenderer::RenderError;
    // 0.5 truncates to no pixels, and zero and negative sizes have none. NaN makes ordered
    // comparisons false, so a plain "less than one" check would let it through. The last size is
    // refused for being too large, with the same error.
    for (const Model::LayoutSize size :
         {Model::LayoutSize{0.5, 100}, Model::LayoutSize{100, 0}, Model::LayoutSize{-10, 100},
          Model::LayoutSize{std::nan(""), 100}, Model::LayoutSize{100000, 100}}) {
        try {
            SnapshotRenderer::pngData(probeScene("card").make(), size, false, 1);
            ADD_FAILURE() << "drawn at " << size.width << " x " << size.height;
        } catch (const RenderError& error) {
            EXPECT_EQ(error, RenderError(RenderError::Case::bitmap));
            EXPECT_EQ(error.userDescription(), "bitmap");
        }
    }
    EXPECT_EQ(RenderError(RenderError::Case::encode).userDescription(), "encode");
    EXPECT_FALSE(RenderError(RenderError::Case::encode) == RenderError(RenderError::Case::bitmap));
}

TEST_F(SnapshotRendering, AFailedWriteEndsTheRunAndKeepsTheEarlierFiles) {
    // Something that is no file stands where the third image goes.
    std::filesystem::create_directories(folder / "home-empty-M-light.png/inside");
    Names logged;
    // The blocked name is a folder with something in it, so it can neither be opened as a file nor
    // replaced by a simple rename.
    EXPECT_THROW(SnapshotRenderer::renderAll(
                     folder.path(), {SizeClass::m}, std::nullopt, catalogue(),
                     [&logged](std::string_view name) { logged.emplace_back(name); }),
                 platform::files::FileError);
    // With one class the blocked image is the fifth drawn, after two each for "home" and
    // "settings". Its name is missing here because a name is logged only once its file is written.
    EXPECT_EQ(logged, (Names{"home-M-light.png", "home-M-dark.png", "settings-light.png",
                             "settings-dark.png"}));
    for (const std::string& name : logged)
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(folder / "home-empty-M-dark.png"));
}

TEST_F(SnapshotRendering, AFolderThatCannotBeMadeFailsBeforeAnyScene) {
    folder.write("file", "not a folder");
    int made = 0;
    // The scene counts its own builds, so a zero afterwards shows that the folder is made before
    // make() is first called.
    const SnapshotScene counted{"home", std::nullopt, [&made] {
                                    ++made;
                                    return probeScene("home").make();
                                }};
    EXPECT_THROW(
        SnapshotRenderer::renderAll(folder / "file/shots", {SizeClass::m}, std::nullopt, {counted}),
        std::filesystem::filesystem_error);
    EXPECT_EQ(made, 0);
}

TEST_F(SnapshotRendering, ARootThatCannotBeMadeIsAnErrorNamingIt) {
    // The source is passed as bytes and does not parse. The URL only gives it a name, which the
    // error text must contain.
    const SnapshotView broken(QByteArray("import QtQuick\nItem { width: }\n"),
                              QUrl(QStringLiteral("file:///orvo-test/Broken.qml")));
    try {
        SnapshotRenderer::pngData(broken, {100, 100}, false, 1);
        // Handlers are tried in order, so RenderError is named first; otherwise it could be taken
        // by the broader handler if it derives from platform::Error.
        ADD_FAILURE() << "a broken root was drawn";
    } catch (const SnapshotRenderer::RenderError&) {
        ADD_FAILURE() << "a broken root is no render error";
    } catch (const platform::Error& error) {
        EXPECT_NE(std::string(error.what()).find("Broken.qml"), std::string::npos) << error.what();
    }
    // This source is valid QML, but its root is not a visual item and so cannot be drawn.
    const SnapshotView notAnItem(QByteArray("import QtQml\nQtObject {}\n"),
                                 QUrl(QStringLiteral("file:///orvo-test/Object.qml")));
    EXPECT_THROW(SnapshotRenderer::pngData(notAnItem, {100, 100}, false, 1), platform::Error);
}

// A plain TEST with its own guard, because the fixture's TearDown would turn the expected warning
// into a failure.
TEST(SnapshotWarnings, AQmlWarningDuringARenderIsCaught) {
    Testing::ensureSnapshotApplication();
    Testing::QmlWarningGuard guard;
    // The unknown name fails when the binding is evaluated, not when the source is parsed, so the
    // render finishes and only a warning is left.
    const SnapshotView view(
        QByteArray("import QtQuick\nRectangle { color: \"white\"; width: missing.width }\n"),
        QUrl(QStringLiteral("file:///orvo-test/Warning.qml")));
    SnapshotRenderer::pngData(view, {100, 100}, false, 1);
    // Stops the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(guard.warnings().empty());
    EXPECT_NE(guard.warnings().front().find("missing"), std::string::npos);
}

}  // namespace
}  // namespace OrvoUI::Snapshot
