// The gallery scene through the renderer and through the program's own
// snapshot mode: two images at the fixed size, light then dark, the same
// bytes every time, and like the reference images in references/.
// ORVO_WRITE_REFERENCES=1 writes the renders there instead; look at them
// before committing.

#include "SnapshotTesting.h"

#include "OrvoUI/Snapshot/GalleryScene.h"

#include "Orvo/Process.h"
#include "OrvoUI/Testing/ImageDifference.h"
#include "testing/TemporaryFolder.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace OrvoUI::Snapshot {
namespace {

using Model::SizeClass;

// GoogleTest builds a new fixture for each test, so the warning guard and the folder are never
// shared, while the application object is set up once for the suite.
class GalleryRendering : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Testing::ensureSnapshotApplication(); }
    // Turns each QML warning caught during the test into a failure, even when the body itself
    // passed.
    void TearDown() override {
        for (const std::string& warning : guard.warnings()) ADD_FAILURE() << "QML: " << warning;
    }

    Testing::QmlWarningGuard guard;
    platform::testing::TemporaryFolder folder{"orvo-gallery"};
};

TEST_F(GalleryRendering, DrawsTwoImagesAtTheFixedSizeWhateverTheClasses) {
    const std::vector<SnapshotScene> catalogue = {galleryScene()};
    EXPECT_EQ(catalogue.front().name, "design-system");
    // Three classes in two schemes would make six images; the scene's fixed size brings that down
    // to one per scheme, with no class in the file names.
    const auto files = SnapshotRenderer::renderAll(folder.path() / "first",
                                                   {SizeClass::xs, SizeClass::m, SizeClass::xl},
                                                   std::nullopt, catalogue, {});
    ASSERT_EQ(Testing::fileNames(files),
              (std::vector<std::string>{"design-system-light.png", "design-system-dark.png"}));

    std::vector<Testing::PixelStats> stats;
    for (const auto& file : files) {
        // The size is read from the file's own header, apart from the decoding by QImage below.
        const auto header = Testing::readPngHeader(Testing::readBytes(file));
        EXPECT_TRUE(header.valid);
        EXPECT_EQ(header.width, static_cast<int>(gallerySize.width));
        EXPECT_EQ(header.height, static_cast<int>(gallerySize.height));
        const QImage image(QString::fromStdString(file.string()));
        ASSERT_FALSE(image.isNull());
        stats.push_back(Testing::pixelStats(image));
        // Not one flat colour: the page's drawing is there.
        EXPECT_GT(stats.back().variance, 100) << file.filename();
    }
    // The name check above fixes the order, so index 0 is the light image and index 1 the dark
    // one.
    EXPECT_LT(stats[1].mean, stats[0].mean - 60);

    // A second run gives the same bytes.
    const auto again = SnapshotRenderer::renderAll(folder.path() / "second", {SizeClass::m},
                                                   std::string("design-system"), catalogue, {});
    // Fatal, because the loop uses the same index for both lists.
    ASSERT_EQ(again.size(), 2u);
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(Testing::readBytes(again[i]), Testing::readBytes(files[i]))
            << again[i].filename();
    }
}

TEST_F(GalleryRendering, TheImagesMatchTheirReferences) {
    // Only the presence of the variable counts, not its value: setting it to 0 writes the
    // references too.
    const bool write = std::getenv("ORVO_WRITE_REFERENCES") != nullptr;
    const std::filesystem::path references =
        ORVO_APP_SOURCE_DIR "/OrvoUI/Snapshot/tests/references";
    const auto files = SnapshotRenderer::renderAll(
        write ? references : folder.path(), {SizeClass::m}, std::nullopt, {galleryScene()}, {});
    ASSERT_EQ(files.size(), 2u);
    // In this mode the files just written are the references, and comparing them with themselves
    // would prove nothing.
    if (write) return;
    for (const auto& file : files) {
        const QImage actual(QString::fromStdString(file.string()));
        const QImage expected(QString::fromStdString((references / file.filename()).string()));
        ASSERT_FALSE(expected.isNull()) << "no reference " << file.filename();
        ASSERT_EQ(actual.size(), expected.size()) << file.filename();
        // Both images are brought to one pixel format first, so a difference in how the files
        // store pixels does not count. The limit leaves room for small drawing differences: of a
        // million pixels, fewer than 2000 may differ.
        EXPECT_LT(OrvoUI::Testing::differingShare(actual.convertToFormat(QImage::Format_RGB32),
                                                  expected.convertToFormat(QImage::Format_RGB32)),
                  0.002)
            << file.filename();
    }
}

TEST_F(GalleryRendering, TheProgramsSnapshotModeDrawsTheGalleryFirstAndTheSame) {
    const auto reference = SnapshotRenderer::renderAll(folder.path() / "reference", {SizeClass::m},
                                                       std::nullopt, {galleryScene()}, {});
    ASSERT_EQ(reference.size(), 2u);

    // The program's own catalogue, with the application object this test
    // already has.
    Orvo::EntryRenderers renderers;
    // Both hooks are replaced by ones that do nothing, since Qt allows only one application object
    // in a process.
    renderers.beforeApplication = [](Orvo::EntryMode) {};
    renderers.renderApplication = [](Orvo::EntryMode) { return std::shared_ptr<void>(); };
    const std::string out = (folder.path() / "out").string();
    std::vector<std::string> args = {"orvo", "--snapshot", out, "--only", "design-system"};
    // The pointers lead into the strings of `args`, which must stay alive and unchanged until
    // runProcess returns. The closing null follows the convention of main and is not part of the
    // count passed, which is 5.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    ASSERT_EQ(Orvo::runProcess(static_cast<int>(args.size()), argv.data(), renderers), 0);

    for (const auto& file : reference) {
        const auto written = folder.path() / "out" / file.filename();
        ASSERT_TRUE(std::filesystem::is_regular_file(written)) << written;
        EXPECT_EQ(Testing::readBytes(written), Testing::readBytes(file)) << file.filename();
    }
    // Counting the folder's entries shows that --only kept every other scene out; the loop above
    // would not notice extra files.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator(folder.path() / "out"))
        ++count;
    EXPECT_EQ(count, 2u);
}

}  // namespace
}  // namespace OrvoUI::Snapshot
