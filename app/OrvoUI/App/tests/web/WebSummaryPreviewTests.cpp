// The web preview renderer in a real engine, and the rules that pick its
// files, lines and facts.

#include "Error/Error.h"
#include "OrvoUI/App/ScreenModels/WebSummaryPreview.h"
#include "testing/SmallFileSystem.h"
#include "testing/TemporaryFolder.h"

#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtWebEngineQuick/qtwebenginequickversion.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

namespace fs = std::filesystem;

// Keeps the order and any duplicates of the list, so comparing its result also checks the sequence
// in which the files were reported.
std::vector<std::string> fileNames(const std::vector<fs::path>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) names.push_back(file.filename().string());
    return names;
}

TEST(WebSummaryPreviewRules, CitedLinesSkipEmptyValues) {
    // Ids come back in order of first appearance, each once: the empty value is dropped, l2 and l1
    // are taken, the second l2 adds nothing, and the unclosed value at the end yields no id.
    EXPECT_EQ(WebSummaryPreview::citedLines(
                  "<cite data-line=\"\"></cite><cite class=\"x\" data-line=\"l2\"></cite>"
                  "<cite data-line=\"l1\"></cite><cite data-line=\"l2\"></cite><p data-line=\""),
              (std::vector<std::string>{"l2", "l1"}));
    // A scan that ran past the empty value's closing quote would take the text up to the title's
    // quote for an id.
    EXPECT_TRUE(
        WebSummaryPreview::citedLines("<p class=\"a\" data-line=\"\" title=\"b\">").empty());
}

TEST(WebSummaryPreviewRules, HeightsAreHeldToTheirRange) {
    struct Case {
        QVariant value;
        int height;
    };
    // Too low is raised to 200 and too high cut to 6000; a fraction is truncated, not rounded, so
    // 1234.7 gives 1234. Text that is no number and an unset value both give 800.
    for (const Case& c : {Case{150, 200}, Case{9000, 6000}, Case{1234.7, 1234},
                          Case{QStringLiteral("tall"), 800}, Case{QVariant(), 800}})
        EXPECT_EQ(WebSummaryPreview::pageHeight(c.value), c.height)
            << c.value.toString().toStdString();
}

TEST(WebSummaryPreviewRules, SampleFactsPointAtSampleLines) {
    const auto facts = WebSummaryPreview::sampleFacts({"a", "b"});
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->duration, 2400);
    // Stops the test on a wrong count, since the indexing below would otherwise read past the end.
    ASSERT_EQ(facts->moments.size(), 2u);
    EXPECT_EQ(facts->moments[0].line, "p3");
    EXPECT_EQ(facts->moments[0].at, 60);
    EXPECT_EQ(facts->moments[1].line, "p20");
    std::vector<std::string> names;
    for (const auto& speaker : facts->speakers) names.push_back(speaker.name);
    // Sorted so that the check does not depend on the order in which the speakers are listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"Me", "Speaker 1", "Speaker 2", "Speaker 3", "Speaker 4"}));
    // The slot is the number after the id's first character, so an id ending in 3 after one letter
    // needs slot 3; "me" holds slot 0.
    for (const auto& speaker : facts->speakers)
        EXPECT_EQ(speaker.slot, speaker.id == "me" ? 0 : std::stoi(speaker.id.substr(1)));
}

TEST(WebSummaryPreviewRules, UncitedPageShowsTheFallbackUnderFacts) {
    const std::string document = WebSummaryPreview::document("<p>No citations here.</p>", false);
    EXPECT_NE(document.find("This summary page could not be shown."), std::string::npos);
    EXPECT_NE(document.find("facts = {\"duration\":2400"), std::string::npos);
    // No line is cited, so no moment has a line to point at, while the duration is still filled
    // in.
    EXPECT_NE(document.find("\"moments\":[]"), std::string::npos);
}

TEST(WebSummaryPreview, RendersEveryPageLightAndDark) {
    platform::testing::TemporaryFolder folder("orvo-web-preview");
    const std::string page = "<h1>Plan</h1><p>Ship it <cite data-line=\"l1\"></cite></p>";
    folder.write("b.html", page);
    folder.write("a.html", page);
    folder.write("a-light.html", page);
    folder.write("team-darkroom.html", page);
    folder.write("notes.txt", page);
    // Pages are taken by name, not in the order written, light before dark. a-light.html gets no
    // pictures because its name ends like an output's, team-darkroom.html does because "-dark" is
    // not at its end, and notes.txt is no page.
    const std::vector<std::string> expected = {"a-light.png",
                                               "a-dark.png",
                                               "b-light.png",
                                               "b-dark.png",
                                               "team-darkroom-light.png",
                                               "team-darkroom-dark.png"};
    const auto first = WebSummaryPreview::renderAll(folder.path(), 640);
    EXPECT_EQ(fileNames(first), expected);
    const QImage light(QString::fromStdString((folder / "a-light.png").string()));
    const QImage dark(QString::fromStdString((folder / "a-dark.png").string()));
    ASSERT_FALSE(light.isNull());
    ASSERT_FALSE(dark.isNull());
    // Divided by the image's own ratio, so the check is made in the units of the requested width.
    EXPECT_EQ(light.width() / light.devicePixelRatio(), 640);
    EXPECT_GE(light.height(), 200);
    EXPECT_FALSE(light.hasAlphaChannel() && light.pixelColor(1, 1).alpha() < 255);
    // The window colours: white in light, the dark window token in dark.
    EXPECT_EQ(light.pixelColor(1, 1).name(), "#ffffff");
    EXPECT_EQ(dark.pixelColor(1, 1).name(), "#1f1f22");

    // A second run writes the same files again and reads none of them.
    folder.write("a-light.png", "not a picture");
    const auto second = WebSummaryPreview::renderAll(folder.path(), 640);
    EXPECT_EQ(fileNames(second), expected);
    // The text written over a-light.png would not load as an image, so a loadable one proves the
    // second run replaced it.
    EXPECT_FALSE(QImage(QString::fromStdString((folder / "a-light.png").string())).isNull());
}

// A full disk: the run fails, and the earlier run's picture stays whole.
TEST(WebSummaryPreview, APictureThatCannotBeWrittenFailsTheRunAndKeepsTheEarlierOne) {
    const platform::testing::SmallFileSystem disk("web-preview-full", 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.problem();
    // Each stream is a temporary that closes at the end of its statement, so both files are
    // complete before the disk is filled.
    std::ofstream(disk.path() / "a.html") << "<h1>Plan</h1><p>Ship it</p>";
    std::ofstream(disk.path() / "a-light.png") << "earlier";
    disk.fill();
    EXPECT_THROW(WebSummaryPreview::renderAll(disk.path(), 300), platform::Error);
    std::ifstream earlier(disk.path() / "a-light.png");
    std::stringstream text;
    text << earlier.rdbuf();
    // The old content need not be a real picture: comparing its bytes is enough to reveal a
    // truncated or replaced file.
    EXPECT_EQ(text.str(), "earlier");
}

TEST(WebSummaryPreview, HeightFollowsThePageWithinItsRange) {
    platform::testing::TemporaryFolder folder("orvo-web-preview");
    struct Case {
        int pageHeight;
        int rendered;
    };
    for (const Case& c : {Case{150, 200}, Case{9000, 6000}, Case{700, 700}}) {
        // Without the zero margin the browser's default body margin would add to the div's height,
        // and the 700 case would no longer measure 700.
        const std::string document =
            "<!doctype html><html><body style=\"margin:0\"><div style=\"height:" +
            std::to_string(c.pageHeight) + "px\"></div></body></html>";
        const fs::path target = folder / ("h" + std::to_string(c.pageHeight) + ".png");
        ASSERT_TRUE(WebSummaryPreview::render(document, 300, false, target));
        const QImage image(QString::fromStdString(target.string()));
        EXPECT_EQ(image.height() / image.devicePixelRatio(), c.rendered) << c.pageHeight;
    }
}

}  // namespace
}  // namespace OrvoUI::App

int main(int argc, char** argv) {
    // Qt requires this call before the application object is constructed.
    QtWebEngineQuick::initialize();
    // Constructed before the test framework reads the arguments, so Qt's own options are already
    // removed from argc and argv; it lives until the last test has run.
    QGuiApplication app(argc, argv);
    std::cout << "Qt WebEngine " << QTWEBENGINEQUICK_VERSION_STR << std::endl;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
