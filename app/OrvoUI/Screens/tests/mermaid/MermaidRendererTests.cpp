/*
 * Runs the renderer with a real engine page and a stub drawing library, whose behaviour each test
 * picks through the source text. A request first reports that it is rendering and then ends once,
 * in an image or a failure. Outputs and time-outs go through a manual executor, so a test must
 * pump or advance it to see them. Answers are matched to their request by a number, which the
 * tests take from the count of page loads.
 */
#include "MermaidTestSupport.h"

#include "OrvoUI/Model/MermaidDiagram.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QWindow>

#include <string>

namespace OrvoUI::Screens {
namespace {

using webtesting::evaluate;
using webtesting::pumpUntil;
using webtesting::Recorder;
using Kind = MermaidRenderOutput::Kind;

// The executor comes first because the renderer is built on it and must be destroyed before it.
class MermaidRendererTest : public ::testing::Test {
  protected:
    OrvoRuntime::ManualMainExecutor executor;
    MermaidWebRenderer renderer{executor, webtesting::stubLibrary()};
    Recorder recorder;

    // Renders and waits for the request's last output.
    MermaidRenderOutput draw(const std::string& source, bool dark = false) {
        // Clearing first makes front() and back() belong to this request alone, even when a test
        // draws several times.
        recorder.outputs.clear();
        renderer.render(source, dark, recorder.handler());
        // An ASSERT cannot be used in a function that returns a value, so a time-out is recorded
        // here and the empty case is handled below.
        EXPECT_TRUE(pumpUntil(executor, [&] { return recorder.hasFinal(); })) << source;
        return recorder.outputs.empty() ? MermaidRenderOutput{} : recorder.outputs.back();
    }
};

std::string repeatedCharacter(const std::string& character, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += character;
    return text;
}

TEST_F(MermaidRendererTest, DrawsAtTheDrawingsSizePlusPaddingUpToTheLargestSide) {
    struct Case {
        std::string source;
        int width;
        int height;
    };
    // Padding adds 16 points to a side, so 116 by 66 is a drawing of 100 by 50. The wide one is
    // held at the largest side, 2400.
    for (const Case& c : {Case{"box", 116, 66}, Case{"wide", 2400, 116}}) {
        const MermaidRenderOutput output = draw(c.source);
        ASSERT_EQ(output.kind, Kind::image) << c.source << ": " << output.message.toStdString();
        // Sizes are compared in points, so the result holds on a screen of any scale. The colour
        // is read in pixels, hence the image's own width and height.
        const QSizeF points = output.image.deviceIndependentSize();
        EXPECT_EQ(points.toSize(), QSize(c.width, c.height)) << c.source;
        // The stub draws a filled rectangle inside the page's padding.
        EXPECT_EQ(output.image.pixelColor(output.image.width() / 2, output.image.height() / 2),
                  QColor(0x33, 0x66, 0xcc))
            << c.source;
        EXPECT_EQ(recorder.outputs.front().kind, Kind::rendering);
    }
}

// The hidden view draws without a window on the screen: after drawings at
// two sizes, no window of this program that has one on the platform (the
// engine's own drawing windows have none) is shown or exposed.
TEST_F(MermaidRendererTest, DrawsWithoutShowingAWindow) {
    ASSERT_EQ(draw("box").kind, Kind::image);
    ASSERT_EQ(draw("wide").kind, Kind::image);
    for (const QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->handle()) continue;
        // Both are asked because they differ: visible is what the program requested, exposed is
        // what the platform reports as showing.
        EXPECT_FALSE(window->isVisible() || window->isExposed())
            << window->metaObject()->className() << " " << window->width() << "x"
            << window->height() << " on " << QGuiApplication::platformName().toStdString();
    }
}

TEST_F(MermaidRendererTest, ReportsTheLibrarysFirstLineOrTheGeneralFailure) {
    struct Case {
        std::string source;
        QString message;
    };
    // A long message is cut to 200 characters, a short one gives its first line, and a failure
    // with no message of its own gives the general text. fromUtf8() gets a bare pointer and reads
    // up to the terminating null, so notDrawnText must have one.
    const Case cases[] = {
        {"error", QString(200, u'E')},
        {"short error", QStringLiteral("Parse error on line 2")},
        {"flat", QString::fromUtf8(MermaidWebRenderer::notDrawnText.data())},
    };
    for (const Case& c : cases) {
        const MermaidRenderOutput output = draw(c.source);
        ASSERT_EQ(output.kind, Kind::failed) << c.source;
        EXPECT_EQ(output.message, c.message) << c.source;
    }
}

// The stub draws at a different width for each theme, so the image size tells which theme the page
// asked for.
TEST_F(MermaidRendererTest, ChoosesTheDarkOrTheDefaultTheme) {
    EXPECT_EQ(draw("theme", true).image.deviceIndependentSize().width(), 116);
    EXPECT_EQ(draw("theme", false).image.deviceIndependentSize().width(), 216);
}

// The prefix "echo:" takes five of the allowed characters, so this source sits exactly on the
// limit and one more "e" exceeds it. A limit in bytes would already refuse the first source.
TEST_F(MermaidRendererTest, LoadsTheLongestSourceAndRefusesALongerOneWithoutLoading) {
    // Each "e" with a combining acute accent is one character of three bytes.
    const std::string longest =
        "echo:" + repeatedCharacter("e\u0301", Model::MermaidDiagram::maximumSourceCharacters - 5);
    const MermaidRenderOutput drawn = draw(longest);
    ASSERT_EQ(drawn.kind, Kind::image) << drawn.message.toStdString();
    EXPECT_EQ(renderer.pageLoads(), 1);

    const int loads = renderer.pageLoads();
    recorder.outputs.clear();
    renderer.render(longest + "e", false, recorder.handler());
    // Even an immediate refusal is not reported from within render(), so a caller need not expect
    // its handler to run during the call.
    EXPECT_TRUE(recorder.outputs.empty()) << "outputs wait for the executor";
    executor.runQueued();
    ASSERT_EQ(recorder.outputs.size(), 1u);
    EXPECT_EQ(recorder.outputs[0].kind, Kind::failed);
    EXPECT_EQ(recorder.outputs[0].message.toStdString(), MermaidWebRenderer::tooLongText);
    EXPECT_EQ(renderer.pageLoads(), loads);
}

TEST_F(MermaidRendererTest, ASourceThatEndsTheScriptElementReachesTheLibraryAsText) {
    const std::string source =
        "echo:</script><script>window.injected = true;"
        "window.webkit.messageHandlers.mermaid.postMessage({ ok: false, error: 'ran', request: 1 "
        "});"
        "</script>";
    // Were the script element closed early, the injected script would set the variable and post a
    // failure for request 1, the number of this first request. The image and the undefined
    // variable rule out both.
    const MermaidRenderOutput output = draw(source);
    ASSERT_EQ(output.kind, Kind::image) << output.message.toStdString();
    // The stub's width is the length of the text it received, so a source cut short or altered
    // would change it.
    EXPECT_EQ(output.image.deviceIndependentSize().width(),
              QString::fromStdString(source).size() + 16);
    EXPECT_EQ(evaluate(executor, renderer, QStringLiteral("String(window.injected)")),
              QStringLiteral("undefined"));
}

TEST_F(MermaidRendererTest, TimesOutAfterTwelveSecondsAndIgnoresTheLateAnswer) {
    renderer.render("never", false, recorder.handler());
    // The page loads in real time while the time-out runs on the executor's clock. Waiting here
    // makes sure the page exists before it is made to answer below.
    ASSERT_TRUE(webtesting::waitForPage(executor, renderer));
    // A hundredth of a second before the limit there is still only the rendering output; the next
    // step reaches the limit exactly.
    executor.advance(MermaidWebRenderer::timeoutSeconds - 0.01);
    EXPECT_EQ(recorder.outputs.size(), 1u);
    executor.advance(0.01);
    ASSERT_EQ(recorder.outputs.size(), 2u);
    EXPECT_EQ(recorder.outputs[1].message.toStdString(), MermaidWebRenderer::timedOutText);

    // A late answer of the ended request.
    evaluate(executor, renderer,
             QStringLiteral("window.webkit.messageHandlers.mermaid.postMessage("
                            "{ ok: false, error: 'late', request: 1 }); 1"));
    // The message needs real time to travel from the page, so checking at once would pass without
    // proving anything.
    webtesting::pumpFor(executor, 300);
    EXPECT_EQ(recorder.outputs.size(), 2u);
}

TEST_F(MermaidRendererTest, AnEarlierRequestsTimeOutLeavesANewerOneRunning) {
    Recorder first;
    renderer.render("never", false, first.handler());
    executor.advance(8);
    renderer.render("never", false, recorder.handler());
    executor.advance(5);  // 13 s after the first request, 5 after the second
    ASSERT_EQ(first.outputs.size(), 1u) << "a replaced request reports nothing more";
    EXPECT_EQ(first.outputs[0].kind, Kind::rendering);
    ASSERT_EQ(recorder.outputs.size(), 1u);
    EXPECT_EQ(recorder.outputs[0].kind, Kind::rendering);
    // The clock now stands at 8 + 5 + 7 = 20 seconds, which is 12 after the second request began.
    executor.advance(7);
    ASSERT_EQ(recorder.outputs.size(), 2u);
    EXPECT_EQ(recorder.outputs[1].message.toStdString(), MermaidWebRenderer::timedOutText);
}

TEST_F(MermaidRendererTest, ASecondAnswerIsIgnored) {
    const MermaidRenderOutput output = draw("box");
    ASSERT_EQ(output.kind, Kind::image);
    const std::size_t count = recorder.outputs.size();
    // The answer carries the number of the current request, so it is ignored because that request
    // has ended and not because the number is wrong.
    evaluate(executor, renderer,
             QStringLiteral("window.webkit.messageHandlers.mermaid.postMessage("
                            "{ ok: false, error: 'again', request: %1 }); 1")
                 .arg(renderer.pageLoads()));
    webtesting::pumpFor(executor, 300);
    EXPECT_EQ(recorder.outputs.size(), count);
}

// Answers the page could send are read with type checks: anything but a
// true `ok` with a text `svg` and positive numeric sizes is a failure, with
// a text `error`'s first line (at most 200 characters), or the general text.
TEST_F(MermaidRendererTest, ReadsThePagesAnswerWithTypeChecks) {
    const QString notDrawn = QString::fromUtf8(MermaidWebRenderer::notDrawnText.data());
    struct Case {
        QString answer;
        QString message;
    };
    const Case cases[] = {
        {"ok: 'true', svg: '<svg/>', width: 10, height: 10", notDrawn},
        {"ok: true, svg: 5, width: 10, height: 10", notDrawn},
        {"ok: true, width: 10, height: 10", notDrawn},
        {"ok: true, svg: '<svg/>', width: '10', height: 10", notDrawn},
        {"ok: true, svg: '<svg/>', width: 10, height: -1", notDrawn},
        {"ok: false, error: 7", notDrawn},
        {"ok: false, error: ''", notDrawn},
        {"error: 'first\\nsecond'", QStringLiteral("first")},
        {"ok: false, error: '" + QString(250, u'x') + "'", QString(200, u'x')},
    };
    // The source "never" leaves the request open, so the posted answer is the one that ends it.
    // Each pass loads a new page and so needs a new number. The double backslash in one case
    // reaches the page as an escaped line break.
    for (const Case& c : cases) {
        recorder.outputs.clear();
        renderer.render("never", false, recorder.handler());
        ASSERT_TRUE(webtesting::waitForPage(executor, renderer));
        evaluate(executor, renderer,
                 QStringLiteral("window.webkit.messageHandlers.mermaid.postMessage({ %1, "
                                "request: %2 }); 1")
                     .arg(c.answer)
                     .arg(renderer.pageLoads()));
        ASSERT_TRUE(pumpUntil(executor, [&] { return recorder.hasFinal(); }))
            << c.answer.toStdString();
        EXPECT_EQ(recorder.outputs.back().kind, Kind::failed) << c.answer.toStdString();
        EXPECT_EQ(recorder.outputs.back().message, c.message) << c.answer.toStdString();
    }
}

// Without a library the request fails at once: a single output with no rendering before it, still
// delivered through the executor, and no page loaded.
TEST(MermaidRendererWithoutLibrary, ReportsTheMissingEngineWithoutLoading) {
    OrvoRuntime::ManualMainExecutor executor;
    MermaidWebRenderer renderer(executor, std::nullopt);
    Recorder recorder;
    renderer.render("box", false, recorder.handler());
    executor.runQueued();
    ASSERT_EQ(recorder.outputs.size(), 1u);
    EXPECT_EQ(recorder.outputs[0].message.toStdString(), MermaidWebRenderer::engineMissingText);
    EXPECT_EQ(renderer.pageLoads(), 0);
}

}  // namespace
}  // namespace OrvoUI::Screens
