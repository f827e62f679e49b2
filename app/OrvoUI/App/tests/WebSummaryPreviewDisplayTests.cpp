#include "Error/Error.h"
#include "OrvoUI/App/ScreenModels/WebSummaryPreview.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace OrvoUI::App {
namespace {

// Without a display (the offscreen platform) nothing can draw a page: the
// run fails as a whole and writes nothing.
TEST(WebSummaryPreviewDisplay, RefusesToRunWithoutADisplay) {
    Testing::QmlHarness harness;
    platform::testing::TemporaryFolder folder("orvo-web-preview");
    folder.write("a.html", "<p>Page <cite data-line=\"l1\"></cite></p>");
    try {
        WebSummaryPreview::renderAll(folder.path(), 900);
        ADD_FAILURE() << "rendered without a display";
    } catch (const platform::Error& error) {
        EXPECT_EQ(error.userDescription(), "no display");
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "a-light.png"));
}

}  // namespace
}  // namespace OrvoUI::App
