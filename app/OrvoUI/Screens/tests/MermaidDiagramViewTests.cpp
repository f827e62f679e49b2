/*
 * Drives the Mermaid diagram view in a real QML scene, with fake renderers and an executor whose
 * clock the test moves by hand. Advancing that clock past the view's wait puts a request in a
 * shared record; the test then replies through the stored callback and reads sizes, visibility and
 * opacity from items found by object name. Most cases therefore run in one order: load, advance by
 * 0.4, answer, inspect. The final test uses no fixture or fake and checks the web renderer's
 * factory where no web view can be made.
 */
#include "OrvoUI/Screens/Mermaid/MermaidDiagramState.h"
#include "OrvoUI/Screens/WebEngine/MermaidWebRenderer.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

// Renderers that record what they were asked and answer when the test says.
struct FakeDrawings {
    struct Request {
        std::string source;
        bool dark;
        // Kept after the call so that the test picks the moment of the reply, and can reply more
        // than once to one request.
        MermaidRenderer::Output onOutput;
    };
    std::vector<Request> requests;
    // Counts factory calls, not drawings, so one renderer serving two requests still leaves it at
    // 1.
    int made = 0;
};

class FakeRenderer final : public MermaidRenderer {
  public:
    explicit FakeRenderer(std::shared_ptr<FakeDrawings> drawings)
        : drawings_(std::move(drawings)) {}
    void render(const std::string& source, bool dark, Output onOutput) override {
        drawings_->requests.push_back({source, dark, std::move(onOutput)});
    }

  private:
    // Shared with the fixture, so the requests stay readable after the view or its renderer is
    // gone.
    std::shared_ptr<FakeDrawings> drawings_;
};

// Takes its size in points and doubles the pixels to match the device pixel ratio of 2: 100 by 50
// points becomes a 200 by 100 pixel image that should still lay out as 100 by 50.
QImage pictureOfPoints(int width, int height) {
    QImage image(width * 2, height * 2, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::blue);
    image.setDevicePixelRatio(2);
    return image;
}

class MermaidDiagramViewTest : public ::testing::Test {
  protected:
    // Declared before the renderers because members are destroyed in reverse order: the renderers
    // were given this harness's executor and must go first.
    std::unique_ptr<Testing::QmlHarness> owned;
    std::shared_ptr<FakeDrawings> drawings = std::make_shared<FakeDrawings>();
    std::unique_ptr<MermaidRenderers> renderers;

    static DesignSystem::EnvironmentOverrides scheme(DesignSystem::ColorScheme value) {
        DesignSystem::EnvironmentOverrides overrides;
        overrides.colorScheme = value;
        return overrides;
    }
    static DesignSystem::EnvironmentOverrides motion(bool reduce, bool still) {
        DesignSystem::EnvironmentOverrides overrides;
        overrides.reduceMotion = reduce;
        overrides.staticMotion = still;
        return overrides;
    }
    QQuickItem* view = nullptr;

    Testing::QmlHarness& harnessRef() { return *owned; }

    // A fresh harness (one at a time) with the view in it.
    void load(int width = 400, const char* source = "graph TD; A-->B",
              const DesignSystem::EnvironmentOverrides& environment = {}) {
        view = nullptr;
        // Same order as at destruction: the renderers go before the harness whose executor they
        // were given. The drawings record is not replaced, so requests and the count carry over
        // from one load to the next.
        renderers.reset();
        owned.reset();
        owned = std::make_unique<Testing::QmlHarness>();
        Testing::QmlHarness& harness = *owned;
        harness.setEnvironment(environment);
        renderers = std::make_unique<MermaidRenderers>(harness.executor(), [d = drawings] {
            ++d->made;
            return std::make_unique<FakeRenderer>(d);
        });
        // Must come before the QML is loaded, since the view's binding looks up testRenderers by
        // name. The context does not take ownership; the fixture keeps it.
        harness.engine().rootContext()->setContextProperty(QStringLiteral("testRenderers"),
                                                           renderers.get());
        // The source is pasted as it is into a quoted QML string, so a quote, backslash or line
        // break in it has to be escaped by the caller.
        const QByteArray qml =
            "import QtQuick\nimport Orvo.Screens\nItem {\nwidth: " + QByteArray::number(width) +
            "; height: 300\nMermaidDiagramView { width: parent.width; "
            "renderers: testRenderers; source: \"" +
            source + "\" }\n}";
        ASSERT_TRUE(harness.loadInline(qml));
        harness.settle();
        view = harness.findItem(QStringLiteral("summary.mermaid"));
        ASSERT_TRUE(view);
    }
    QQuickItem* part(const char* name) { return owned->findItem(QString::fromLatin1(name)); }
    // Replies to the newest request and lets the scene settle before anything is measured. Calling
    // it again without a new request delivers another output to the same callback, which the tests
    // with several messages or pictures rely on.
    void answer(const MermaidRenderOutput& output) {
        ASSERT_FALSE(drawings->requests.empty());
        drawings->requests.back().onOutput(output);
        owned->settle();
    }
};

TEST_F(MermaidDiagramViewTest, ShowsTheSpinnerForTheWholeWaitBeforeAskingTheRenderer) {
    load();
    EXPECT_TRUE(part("summary.mermaid.drawing")->isVisible());
    // The wait is 0.4: nothing is asked at 0.39, and the last 0.01 brings the request.
    harnessRef().executor().advance(0.39);
    EXPECT_TRUE(drawings->requests.empty());
    EXPECT_TRUE(part("summary.mermaid.drawing")->isVisible());
    harnessRef().executor().advance(0.01);
    ASSERT_EQ(drawings->requests.size(), 1u);
    EXPECT_EQ(drawings->requests[0].source, "graph TD; A-->B");
    EXPECT_FALSE(drawings->requests[0].dark);
    EXPECT_GE(view->height(), 64);
}

TEST_F(MermaidDiagramViewTest, AppearanceFlipsWithinTheWaitDrawOnceWithOneRenderer) {
    load();
    harnessRef().executor().advance(0.4);
    answer(MermaidRenderOutput::picture(pictureOfPoints(100, 50)));
    harnessRef().setEnvironment(scheme(DesignSystem::ColorScheme::dark));
    harnessRef().executor().advance(0.2);
    harnessRef().setEnvironment(scheme(DesignSystem::ColorScheme::light));
    harnessRef().executor().advance(0.2);
    harnessRef().setEnvironment(scheme(DesignSystem::ColorScheme::dark));
    // Now 0.79 after the first flip but only 0.39 after the last, and still no second request:
    // each flip restarts the wait. The next 0.02 takes it to 0.41, just past the limit.
    harnessRef().executor().advance(0.39);
    EXPECT_EQ(drawings->requests.size(), 1u);
    harnessRef().executor().advance(0.02);
    ASSERT_EQ(drawings->requests.size(), 2u);
    EXPECT_TRUE(drawings->requests[1].dark);
    EXPECT_EQ(drawings->made, 1) << "the view keeps its renderer";
    // The old picture is hidden at once while the new one is drawn.
    EXPECT_EQ(part("summary.mermaid.picture")->opacity(), 0);
}

TEST_F(MermaidDiagramViewTest, FailureRowsShowTheTitleAndAtMostThreeLinesOfTheMessage) {
    load(300);
    harnessRef().executor().advance(0.4);
    // The last entry stays 200 characters long, as each replace swaps one letter for a space. It
    // leaves unbroken runs of 10, 49, 59 and 79 letters, so wrapping has to cope with very long
    // words.
    const QString messages[] = {
        QString::fromUtf8(MermaidWebRenderer::tooLongText.data()),
        QString::fromUtf8(MermaidWebRenderer::engineMissingText.data()),
        QString(200, u'E').replace(10, 1, u' ').replace(60, 1, u' ').replace(120, 1, u' '),
    };
    for (const QString& message : messages) {
        answer(MermaidRenderOutput::failure(message));
        EXPECT_TRUE(part("summary.mermaid.failure")->isVisible());
        EXPECT_FALSE(part("summary.mermaid.drawing")->isVisible());
        QQuickItem* text = part("summary.mermaid.message");
        EXPECT_EQ(text->property("text").toString(), message);
        EXPECT_LE(text->property("lineCount").toInt(), 3);
        EXPECT_GE(view->height(), text->height() + 20);
    }
    // Depends on the long message being last in the list, since the view still shows the final
    // answer.
    EXPECT_TRUE(part("summary.mermaid.message")->property("truncated").toBool())
        << "200 characters in 260 points wrap to more than three lines";
    QObject* title = nullptr;
    // Searches by text through all descendants. An object without a text property yields an empty
    // string and so cannot match.
    for (QObject* child : part("summary.mermaid.failure")->findChildren<QObject*>()) {
        if (child->property("text").toString() ==
            QStringLiteral("This diagram can\u2019t be drawn yet"))
            title = child;
    }
    EXPECT_TRUE(title);
}

TEST_F(MermaidDiagramViewTest, APictureKeepsItsWidthCentredOrShrinksToTheViewKeepingItsAspect) {
    struct Case {
        int width;
        int height;
        double shownWidth;
        double shownHeight;
    };
    load(400);
    harnessRef().executor().advance(0.4);
    // The small picture keeps its 100 points and sits at x 150, centred on 200. The large one is
    // limited to 388, which is 400 less 12, and its height follows as 388 * 200 / 1000 = 77.6. The
    // view adds 12 to the height, so the small case gives 62, below the 64 expected while waiting.
    for (const Case& c : {Case{100, 50, 100, 50}, Case{1000, 200, 388, 77.6}}) {
        answer(MermaidRenderOutput::picture(pictureOfPoints(c.width, c.height)));
        QQuickItem* picture = part("summary.mermaid.picture");
        ASSERT_TRUE(picture->isVisible());
        EXPECT_DOUBLE_EQ(picture->width(), c.shownWidth) << c.width;
        EXPECT_NEAR(picture->height(), c.shownHeight, 1e-9) << c.width;
        EXPECT_DOUBLE_EQ(picture->x() + picture->width() / 2, 200) << c.width;
        EXPECT_NEAR(view->height(), c.shownHeight + 12, 1e-9) << c.width;
    }
}

TEST_F(MermaidDiagramViewTest, UnderReducedOrStaticMotionThePictureShowsWithoutFadeOrScale) {
    struct Case {
        DesignSystem::EnvironmentOverrides environment;
        bool still;
    };
    const Case cases[] = {
        {motion(false, false), false},
        {motion(true, false), true},
        {motion(false, true), true},
    };
    for (const Case& c : cases) {
        // The record outlives each load, so without this a view that never asked would go
        // unnoticed: answer() would reply to the previous view's request instead of failing on an
        // empty list.
        drawings->requests.clear();
        load(400, "graph TD; A-->B", c.environment);
        harnessRef().executor().advance(0.4);
        answer(MermaidRenderOutput::picture(pictureOfPoints(100, 50)));
        QQuickItem* picture = part("summary.mermaid.picture");
        if (c.still) {
            EXPECT_EQ(picture->opacity(), 1);
            EXPECT_EQ(picture->scale(), 1);
        } else {
            // The case with motion allowed is the control: it shows that a fade and scale exist,
            // so the values of 1 in the other cases mean they were skipped. The clock is not
            // advanced after the answer, which would let the animation move on.
            EXPECT_LT(picture->opacity(), 1) << "the fade has only begun";
            EXPECT_LT(picture->scale(), 1);
        }
    }
}

// The harness's application has no widgets, so no web view can be made.
TEST(MermaidWebRendererFactory, WithoutAWidgetApplicationItsRenderersReportTheEngineMissing) {
    Testing::QmlHarness harness;
    const std::shared_ptr<MermaidRenderer> renderer =
        MermaidWebRenderer::factory(harness.executor())();
    std::vector<MermaidRenderOutput> outputs;
    renderer->render("flowchart LR\n  A --> B", false,
                     [&](const MermaidRenderOutput& output) { outputs.push_back(output); });
    // The failure is not reported from inside render() but queued on the executor, so a caller
    // never gets its callback before render() returns, even when the engine is missing.
    EXPECT_TRUE(outputs.empty());
    harness.executor().runQueued();
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(outputs[0].message.toStdString(), MermaidWebRenderer::engineMissingText);
}

}  // namespace
}  // namespace OrvoUI::Screens
