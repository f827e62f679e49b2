// The catalogue the screenshot mode draws, and the whole UI drawn from it:
// every scene at class M (fixed-size ones at their size), light and dark,
// of its size, not blank, darker in dark, without a QML warning, the same
// bytes on a second render and like its reference in tests/snapshots/
// reference (the gallery has its own, beside its test). A render off its
// reference leaves a diff image in snapshot-diffs/ of the test's folder.
// ORVO_WRITE_REFERENCES=1 writes the references instead
// (scripts/refresh-snapshots); ORVO_SCENES_PNG names a folder to keep the
// renders in.

#include "SnapshotTesting.h"

#include "OrvoUI/Snapshot/GalleryScene.h"

#include "OrvoUI/Testing/SceneDifference.h"
#include "testing/TemporaryFolder.h"
#include "testing/TestShard.h"

#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OrvoUI::Snapshot {
namespace {

using Model::SizeClass;

// Keeps order and duplicates, so comparing the result with a list also catches a moved or repeated
// scene.
std::vector<std::string> catalogueNames(const std::vector<SnapshotScene>& scenes) {
    std::vector<std::string> names;
    for (const SnapshotScene& scene : scenes) names.push_back(scene.name);
    return names;
}

// Matches anywhere in the name and by exact case. An empty filter would count the whole catalogue,
// since an empty string is found at position 0.
std::size_t countMatching(const std::vector<SnapshotScene>& scenes, const std::string& filter) {
    return static_cast<std::size_t>(std::count_if(
        scenes.begin(), scenes.end(),
        [&](const SnapshotScene& scene) { return scene.name.find(filter) != std::string::npos; }));
}

// A new scene has to be entered here at the position it has in the catalogue, and its name can
// also change the counts in the filter test below: another name with "settings" in it would turn 9
// into 10.
TEST(SceneCatalogue, ListsTheScenesInRenderOrderWithTheirFixedSizes) {
    const std::vector<SnapshotScene> scenes = SnapshotScene::all();
    EXPECT_EQ(catalogueNames(scenes), (std::vector<std::string>{
                                          "design-system",
                                          "home",
                                          "home-empty",
                                          "home-empty-key-in-orvo",
                                          "settings-shortcuts-command",
                                          "account-gate",
                                          "home-models-missing",
                                          "home-temporary-library",
                                          "home-update",
                                          "home-updating",
                                          "detail-summary",
                                          "detail-transcript",
                                          "detail-speaker-hint",
                                          "detail-translation-inline",
                                          "detail-translation-side",
                                          "detail-translation-only",
                                          "detail-selection-translation",
                                          "detail-actions",
                                          "detail-chat",
                                          "detail-info",
                                          "detail-compare",
                                          "detail-noaudio",
                                          "detail-delete",
                                          "detail-export",
                                          "detail-instructions",
                                          "detail-generating",
                                          "detail-failed",
                                          "detail-web-empty",
                                          "detail-web-generating",
                                          "meetings",
                                          "meetings-folder",
                                          "meetings-folder-empty",
                                          "folder-new",
                                          "folder-delete",
                                          "search",
                                          "search-filtered",
                                          "actions-list",
                                          "actions-board",
                                          "people",
                                          "person",
                                          "templates",
                                          "tpl-edit",
                                          "glossary",
                                          "palette",
                                          "ai-access-meeting",
                                          "ai-access-halfway",
                                          "ai-access-early",
                                          "ai-access-third",
                                          "ai-access-late",
                                          "ai-access-ready",
                                          "ai-access-new-meetings",
                                          "sign-in",
                                          "ai-access-picker",
                                          "ask-empty",
                                          "ask-answer",
                                          "ask-generating",
                                          "ask-failed",
                                          "ask-folder",
                                          "overlay-standard",
                                          "overlay-compact",
                                          "overlay-ask",
                                          "ask-scope-picker",
                                          "ask-scope-picker-search",
                                          "settings",
                                          "settings-ai",
                                          "settings-ai-signed-out",
                                          "settings-ai-sign-in",
                                          "settings-advanced",
                                          "settings-updates",
                                          "settings-updates-available",
                                          "settings-about",
                                          "menubar",
                                          "onb1",
                                          "onb2",
                                          "onb3",
                                          "onb4",
                                          "onb5",
                                          "onb6",
                                          "onb7",
                                          "onb8",
                                          "onb6-signed-in",
                                          "onb2-denied",
                                          "live",
                                          "live-popover",
                                          "live-answer",
                                          "live-answer-generating",
                                          "live-answer-signin",
                                          "live-banner",
                                          "live-banner-mic",
                                          "live-banner-model",
                                          "live-models-missing",
                                          "live-temporary-library",
                                          "live-sum-signin",
                                          "live-sum-off",
                                          "end1",
                                          "end2",
                                          "end3",
                                          "live-translation",
                                      }));
    std::map<std::string, Model::LayoutSize> fixed;
    for (const SnapshotScene& scene : scenes) {
        if (scene.fixedSize) fixed.emplace(scene.name, *scene.fixedSize);
        // Asks whether there is a factory without calling it, so no view is built here.
        EXPECT_TRUE(scene.make) << scene.name;
    }
    const std::map<std::string, Model::LayoutSize> expected = {
        {"design-system", gallerySize},
        {"ask-scope-picker", {340, 440}},
        {"ask-scope-picker-search", {340, 300}},
        {"settings", {860, 640}},
        {"settings-ai", {860, 640}},
        {"settings-ai-signed-out", {860, 640}},
        {"settings-ai-sign-in", {860, 640}},
        {"settings-advanced", {860, 640}},
        {"settings-updates", {860, 640}},
        {"settings-updates-available", {860, 640}},
        {"settings-about", {860, 640}},
        {"menubar", {312, 352}},
    };
    // Equality works both ways: a scene that gains a fixed size fails as surely as one that loses
    // or changes it.
    EXPECT_EQ(fixed, expected);
}

// "folder" finds names that begin with it, such as folder-new, and names that hold it later, such
// as ask-folder. "settings" counts nine because settings-shortcuts-command is among them, though
// it has no fixed size like the other eight. "Home" finds nothing, as case counts.
TEST(SceneCatalogue, FiltersSelectByPlainSubstring) {
    const std::vector<SnapshotScene> scenes = SnapshotScene::all();
    struct Case {
        const char* filter;
        std::size_t count;
    };
    for (const Case& c :
         {Case{"home", 7}, Case{"ai-access", 8}, Case{"detail", 19}, Case{"detail-web", 2},
          Case{"overlay", 3}, Case{"folder", 5}, Case{"Home", 0}, Case{"settings", 9}}) {
        EXPECT_EQ(countMatching(scenes, c.filter), c.count) << c.filter;
    }
}

// The macro has to expand to a string literal, as it is joined with the text after it; the path
// leads from the app's sources to the tests folder beside them.
const std::filesystem::path sceneReferences = ORVO_APP_SOURCE_DIR "/../tests/snapshots/reference";

// At the PNG writer's strongest compression: the references live in the
// sources.
void writeReference(const QImage& image, const std::filesystem::path& file) {
    QImageWriter writer(QString::fromStdString(file.string()), "png");
    // PNG loses nothing, so this changes the file's size and the time to write it but not a pixel
    // of the reference.
    writer.setQuality(0);
    // A failed ASSERT returns from this helper, not from the test that called it: the run is
    // marked as failed and goes on with the next image.
    ASSERT_TRUE(writer.write(image)) << file;
}

// The picture of a difference, under the test's working folder; its path.
std::filesystem::path writeSceneDiff(const QImage& diff, const std::filesystem::path& name) {
    const auto folder = std::filesystem::current_path() / "snapshot-diffs";
    std::filesystem::create_directories(folder);
    const auto path = folder / name;
    // Without a named format, save() goes by the suffix of the name, which the caller takes from
    // the render.
    diff.save(QString::fromStdString(path.string()));
    return path;
}

// The scenes of this process's share of the catalogue: ctest runs the whole
// UI as several tests, so that none holds one core for minutes.
std::vector<SnapshotScene> scenesOfThisShard() {
    // Shares are dealt by position in the full catalogue, so the processes have to see the same
    // catalogue in the same order; otherwise a scene could be drawn twice or not at all.
    const platform::testing::TestShard shard = platform::testing::testShard();
    std::vector<SnapshotScene> all = SnapshotScene::all();
    std::vector<SnapshotScene> taken;
    for (std::size_t index = 0; index < all.size(); ++index) {
        if (shard.takes(index)) taken.push_back(std::move(all[index]));
    }
    return taken;
}

// Shared ground for the drawing tests. The application is set up once, before the first fixture
// exists, while each test gets its own warning guard and temporary folder. A scene that draws
// correctly still fails its test if QML warned on the way.
class WholeUi : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { Testing::ensureSnapshotApplication(); }
    void TearDown() override {
        // TearDown also runs when an ASSERT has left the test early, so warnings are still
        // reported then, one failure each.
        for (const std::string& warning : guard.warnings()) ADD_FAILURE() << "QML: " << warning;
    }

    Testing::QmlWarningGuard guard;
    platform::testing::TemporaryFolder folder{"orvo-scenes"};
};

// Renders its share of the catalogue twice and then walks the two lists of files together. Each
// scene owns two neighbouring files, light then dark: the scene at index 3 has files 6 and 7. The
// first render is measured and compared with the references, and the second serves the byte
// comparison alone.
TEST_F(WholeUi, EverySceneDrawsAtClassMInLightAndDarkTheSameEveryTime) {
    const std::vector<SnapshotScene> scenes = scenesOfThisShard();
    // An empty share, as with more shards than scenes, would otherwise pass without checking a
    // thing.
    ASSERT_FALSE(scenes.empty());
    const char* kept = std::getenv("ORVO_SCENES_PNG");
    // getenv() gives null for an unset name, and a path must not be built from null. Only the
    // first render is redirected; the second one stays in the temporary folder.
    const std::filesystem::path first = kept ? std::filesystem::path(kept) : folder.path() / "a";
    const auto files = SnapshotRenderer::renderAll(first, {SizeClass::m}, std::nullopt, scenes, {});
    // Stops on a wrong count, since the loop below works out its file positions from the scene's
    // index.
    ASSERT_EQ(files.size(), scenes.size() * 2);
    const auto again =
        SnapshotRenderer::renderAll(folder.path() / "b", {SizeClass::m}, std::nullopt, scenes, {});
    ASSERT_EQ(again.size(), files.size());
    const Model::LayoutSize classM = Model::sampleSize(SizeClass::m);
    // Being set is what counts, not the value: ORVO_WRITE_REFERENCES=0 writes the references too.
    const bool writeReferences = std::getenv("ORVO_WRITE_REFERENCES") != nullptr;
    if (writeReferences) std::filesystem::create_directories(sceneReferences);
    for (std::size_t index = 0; index < scenes.size(); ++index) {
        const SnapshotScene& scene = scenes[index];
        SCOPED_TRACE(scene.name);
        const Model::LayoutSize size = scene.fixedSize.value_or(classM);
        std::vector<Testing::PixelStats> stats;
        for (std::size_t dark = 0; dark < 2; ++dark) {
            const auto& file = files[index * 2 + dark];
            // The size is read from the file's own header, apart from Qt's decoder. The menubar
            // scene, for example, has to come out at 312 by 352 pixels.
            const auto header = Testing::readPngHeader(Testing::readBytes(file));
            EXPECT_TRUE(header.valid) << file.filename();
            EXPECT_EQ(header.width, static_cast<int>(size.width)) << file.filename();
            EXPECT_EQ(header.height, static_cast<int>(size.height)) << file.filename();
            const QImage image(QString::fromStdString(file.string()));
            // Leaves the whole test rather than one picture: stats needs both its entries for the
            // comparison of light with dark after this loop.
            ASSERT_FALSE(image.isNull()) << file.filename();
            stats.push_back(Testing::pixelStats(image));
            // One flat colour has a variance of 0, so a page that drew nothing fails here.
            EXPECT_GT(stats.back().variance, 50) << file.filename();
            // Compares the files byte for byte, so even a one-pixel change between two renders
            // counts: a running animation, the clock or random input must not reach a scene.
            EXPECT_EQ(Testing::readBytes(again[index * 2 + dark]), Testing::readBytes(file))
                << file.filename();
            // Skips just the reference: the gallery has already been through the checks on size,
            // blankness and repeatability, and its dark render is still compared with the light
            // one below.
            if (scene.name == "design-system") continue;
            const auto reference = sceneReferences / file.filename();
            // In this mode nothing is compared with the references, but the checks above and the
            // one after the loop still run.
            if (writeReferences) {
                writeReference(image, reference);
                continue;
            }
            const QImage expected(QString::fromStdString(reference.string()));
            // A missing file and an unreadable one both load as a null image. Continuing instead
            // of stopping lets one run report on the other pictures as well.
            if (expected.isNull()) {
                ADD_FAILURE() << "no reference " << reference
                              << "; scripts/refresh-snapshots writes it";
                continue;
            }
            if (expected.size() != image.size()) {
                ADD_FAILURE() << file.filename() << " is not of its reference's size";
                continue;
            }
            const OrvoUI::Testing::SceneDifference difference =
                OrvoUI::Testing::sceneDifference(image, expected);
            // The share is a fraction: 0.02 is printed as 2 %. The diff picture is written while
            // the message is put together, so it is made for failing pictures alone.
            if (!difference.matches()) {
                ADD_FAILURE() << file.filename() << " differs from its reference in "
                              << difference.share * 100 << " % of its pixels; see "
                              << writeSceneDiff(difference.diff, file.filename());
            }
        }
        // stats[0] is light and stats[1] dark. With a light mean of 200, the dark one has to stay
        // below 160, so a scene that ignores the scheme fails.
        EXPECT_LT(stats[1].mean, stats[0].mean - 40);
    }
}

}  // namespace
}  // namespace OrvoUI::Snapshot

namespace OrvoUI::Snapshot {
namespace {

// The whole catalogue at every class, light and dark, with its time: run
// by the test labelled slow, which sets ORVO_SLOW_SCENES; skipped elsewhere.
TEST_F(WholeUi, SlowEveryClassDrawsEveryScene) {
    if (!std::getenv("ORVO_SLOW_SCENES")) GTEST_SKIP() << "ORVO_SLOW_SCENES is not set";
    const std::vector<SnapshotScene> scenes = scenesOfThisShard();
    const std::vector<SizeClass> classes(Model::allSizeClasses.begin(),
                                         Model::allSizeClasses.end());
    // A steady clock is not moved by changes to the system time. The span covers the rendering but
    // not the reading back below, and it is printed without a limit.
    const auto started = std::chrono::steady_clock::now();
    const auto files =
        SnapshotRenderer::renderAll(folder.path(), classes, std::nullopt, scenes, {});
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started);
    std::cout << files.size() << " images in " << seconds.count() << " s\n";
    std::size_t expected = 0;
    // A fixed-size scene is drawn once per appearance whatever the classes are. With three
    // classes, one such scene and one other would make 2 + 6 = 8 images.
    for (const SnapshotScene& scene : scenes) expected += scene.fixedSize ? 2 : 2 * classes.size();
    ASSERT_EQ(files.size(), expected);
    // Lighter than the class M test: the pictures have to be readable and not blank, without
    // references or a second render.
    for (const auto& file : files) {
        const QImage image(QString::fromStdString(file.string()));
        ASSERT_FALSE(image.isNull()) << file.filename();
        EXPECT_GT(Testing::pixelStats(image).variance, 50) << file.filename();
    }
}

}  // namespace
}  // namespace OrvoUI::Snapshot
