#include "MermaidTestSupport.h"

#include "OrvoUI/Screens/WebEngine/WebEngineParts.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <set>

namespace OrvoUI::Screens {
namespace {

// The embedded library draws a real flowchart: the PNG written from the
// picture reads back at a plausible size with more than a background in it.
TEST(MermaidSmoke, TheEmbeddedLibraryDrawsAFlowchart) {
    ASSERT_TRUE(MermaidWebRenderer::bundledLibrary()) << "the build embeds the library";
    OrvoRuntime::ManualMainExecutor executor;
    MermaidWebRenderer renderer(executor);
    webtesting::Recorder recorder;
    renderer.render(
        "flowchart LR\n  A[Record] --> B{Speech?}\n  B -->|yes| C[Transcribe]\n"
        "  B -->|no| D[Skip]\n  C --> E[Summary]",
        false, recorder.handler());
    ASSERT_TRUE(webtesting::pumpUntil(
        executor, [&] { return recorder.hasFinal(); }, 60000));
    const MermaidRenderOutput& output = recorder.outputs.back();
    ASSERT_EQ(output.kind, MermaidRenderOutput::Kind::image) << output.message.toStdString();

    platform::testing::TemporaryFolder folder;
    const QString file = QString::fromStdString((folder.path() / "flowchart.png").string());
    ASSERT_TRUE(output.image.save(file, "PNG"));
    const QImage png(file);
    ASSERT_FALSE(png.isNull());
    EXPECT_GT(png.width(), 300);
    EXPECT_LT(png.width(), 1600);
    EXPECT_GT(png.height(), 60);
    EXPECT_LT(png.height(), 800);
    std::set<QRgb> colours;
    for (int y = 0; y < png.height(); y += 3) {
        for (int x = 0; x < png.width(); x += 3) colours.insert(png.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 20u) << "boxes, lines and text, not a blank page";
    EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0) << "the page's background stays transparent";
}

// The app's factory makes its renderers through the web engine's parts (here
// this program's own, as the module hands over its table) and they draw.
TEST(MermaidSmoke, TheAppsFactoryDrawsThroughTheWebEnginesParts) {
    WebEngine::useLinkedWebEngine(&WebEngine::linkedParts());
    OrvoRuntime::ManualMainExecutor executor;
    const std::shared_ptr<MermaidRenderer> renderer = WebEngine::mermaidRendererFactory(executor)();
    webtesting::Recorder recorder;
    renderer->render("flowchart LR\n  A --> B", true, recorder.handler());
    ASSERT_TRUE(webtesting::pumpUntil(
        executor, [&] { return recorder.hasFinal(); }, 60000));
    const MermaidRenderOutput& output = recorder.outputs.back();
    ASSERT_EQ(output.kind, MermaidRenderOutput::Kind::image) << output.message.toStdString();
    EXPECT_GT(output.image.width(), 60);
    WebEngine::useLinkedWebEngine(nullptr);
}

}  // namespace
}  // namespace OrvoUI::Screens
