// The web form of the Summary tab with the real web view: a stored page
// reaches the engine through the presenter, and a click on one of its
// citations opens that line of the meeting.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Window/MainWindow.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Mermaid/MermaidDiagramState.h"
#include "OrvoUI/Screens/WebSummary/WebSummaryHost.h"
#include "OrvoUI/Testing/EventLoopWait.h"

#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

// Answers inside the render() call itself with a solid 40 x 20 picture, so the test depends on no
// Mermaid library and no drawing time. The theme flag is ignored.
struct WebFormDiagramRenderer : MermaidRenderer {
    void render(const std::string& source, bool, Output output) override {
        drawn->push_back(source);
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(QColor(10, 120, 10));
        output({MermaidRenderOutput::Kind::image, picture});
    }
    // Shared with the test, which reads the sources after the renderer has been handed away. The
    // factory must set it before the first render(), which dereferences it unchecked.
    std::shared_ptr<std::vector<std::string>> drawn;
};

// The web view is passed in by the C++ side, which finds it once the page exists. Results travel
// as JSON text in a string property; undefined becomes null first, because
// JSON.stringify(undefined) gives no string. `result` is set before `answered`, so whoever sees
// `answered` true reads the matching value.
constexpr auto webFormQml = R"QML(
import QtQuick
import QtQuick.Window
import Orvo.Screens
import Orvo.App

Window {
    id: window
    property string result: ""
    property bool answered: false
    function evaluate(view, code) {
        window.answered = false
        view.runJavaScript(code, function (value) {
            window.result = JSON.stringify(value === undefined ? null : value)
            window.answered = true
        })
    }
    width: 900
    height: 640
    visible: true
    DetailSummaryTabModel { id: summary; bridge: AppBridge; meetingID: "m1" }
    DetailWebSummary { anchors.fill: parent; summary: summary; diagramRenderers: webFormRenderers }
}
)QML";

TEST(DetailWebSummaryWeb, AStoredPageShowsAndACitationClickOpensItsLine) {
    AppModelTesting rig;
    Model::Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Launch review";
    rig.store->addMeeting(meeting);
    rig.store->setTranscript(
        "m1", {{"l1", "00:00:04", "s1", Model::LineLanguage::en, "We ship on Friday."},
               {"l2", "00:01:10", "s2", Model::LineLanguage::en, "Then the note."}});
    // The citation names l2, the second transcript line, so opening it can't be confused with
    // starting at the top. The diagram's arrow is escaped as HTML needs: `--&gt;` in the markup is
    // `-->` in the element's text.
    rig.store->setWebSummary(
        "m1", Model::WebSummary{.layout = Model::WebSummaryLayout::report,
                                .title = "Launch",
                                .html = "<p>Ship it <cite data-line=\"l2\"></cite></p>"
                                        "<pre data-diagram=\"mermaid\">graph TD; A--&gt;B</pre>",
                                .citations = {"l2"},
                                .version = 2});
    App::AppBridge bridge(rig.model);
    QQmlApplicationEngine engine;
    App::importOrvoModules(engine);
    App::AppBridge::install(engine, bridge);
    auto drawn = std::make_shared<std::vector<std::string>>();
    MermaidRenderers renderers(rig.executor, [drawn] {
        auto renderer = std::make_shared<WebFormDiagramRenderer>();
        renderer->drawn = drawn;
        return renderer;
    });
    // Has to precede loadData(), since the bindings in the QML look the name up while the window
    // is being created.
    engine.rootContext()->setContextProperty(QStringLiteral("webFormRenderers"), &renderers);
    engine.loadData(QByteArray(webFormQml));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    ASSERT_TRUE(window);
    // Work queued on the manual executor runs only when told to, so each check first drains that
    // queue; processing Qt events alone would leave the model standing still.
    const auto settle = [&](const std::function<bool()>& done) {
        return Testing::processEventsUntil([&] {
            rig.executor.runQueued();
            return done();
        });
    };
    QQuickItem* page = nullptr;
    ASSERT_TRUE(settle([&] {
        page = window->findChild<QQuickItem*>(QStringLiteral("summary.web.page"));
        return page != nullptr;
    })) << "a stored page opens the web view";
    auto* host = page->property("host").value<WebSummaryHost*>();
    ASSERT_TRUE(host);
    ASSERT_TRUE(settle([&] { return host->coordinator().loaded().has_value(); }));
    QObject* view = page->property("webView").value<QObject*>();
    ASSERT_TRUE(view);
    // The brackets make a bare value parseable, as a JSON document holds an array or an object:
    // `true` becomes `[true]`, whose first element is returned. A script that isn't answered in
    // time gives an invalid QVariant, which toBool() reads as false.
    const auto evaluate = [&](const QString& code) {
        QMetaObject::invokeMethod(window, "evaluate", Q_ARG(QVariant, QVariant::fromValue(view)),
                                  Q_ARG(QVariant, code));
        if (!settle([&] { return window->property("answered").toBool(); })) return QVariant();
        return QJsonDocument::fromJson("[" + window->property("result").toString().toUtf8() + "]")
            .array()
            .first()
            .toVariant();
    };
    // Asked repeatedly because early answers may come from a document without a body; the
    // `!!document.body` test keeps the rest from throwing then.
    ASSERT_TRUE(settle([&] {
        return evaluate(
                   QStringLiteral("!!document.body && document.body.classList.contains('js') && "
                                  "!!document.querySelector('cite')"))
            .toBool();
    }));
    EXPECT_TRUE(evaluate(QStringLiteral("document.body.textContent.includes('Ship it')")).toBool());

    EXPECT_TRUE(settle([&] { return !drawn->empty(); })) << "the page's diagram is drawn";
    // Comparing the whole list also proves that the diagram was drawn once, from the unescaped
    // text.
    EXPECT_EQ(*drawn, std::vector<std::string>{"graph TD; A-->B"});

    evaluate(QStringLiteral("document.querySelector('cite').click()"));
    // The click crosses from the page's process back to the model, so its effect is waited for;
    // the screen is then read without a further wait.
    EXPECT_TRUE(settle([&] { return playbackOf(*rig.model).playingLineID.get() == "l2"; }));
    EXPECT_EQ(navigationOf(*rig.model).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::transcript));
}

}  // namespace
}  // namespace OrvoUI::Screens
