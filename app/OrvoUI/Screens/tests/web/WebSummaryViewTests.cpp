// The web summary view in a real engine: the page's messages reach the
// caller through the bridge, and nothing the page or a script in it tries
// loads, navigates, opens, downloads or asks anything.

#include "Http/testing/LoopbackServer.h"
#include "OrvoUI/App/Window/MainWindow.h"
#include "OrvoUI/Screens/WebSummary/WebSummaryBridge.h"
#include "OrvoUI/Screens/WebSummary/WebSummaryHost.h"
#include "OrvoUI/Testing/EventLoopWait.h"

#include <QtQml/qqmlextensionplugin.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtWebEngineQuick/qtwebenginequickversion.h>
#include <QAccessible>
#include <QColor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// Statically linked QML modules register through these references; without them the linker may
// drop the plugins and the imports in the QML would fail. The macro belongs at global scope,
// outside the namespaces below.
Q_IMPORT_QML_PLUGIN(Orvo_DesignSystemPlugin)
Q_IMPORT_QML_PLUGIN(Orvo_ScreensPlugin)
Q_IMPORT_QML_PLUGIN(Orvo_SheetsPlugin)
// The screens module imports the settings screen's.
Q_IMPORT_QML_PLUGIN(Orvo_SurfacesPlugin)

namespace OrvoUI::Screens {
namespace {

// False means the time ran out. Some tests pass a condition that never holds, which turns this
// into a plain pause that keeps events flowing.
bool settleUntil(const std::function<bool()>& done, int guardMilliseconds = 10000) {
    return Testing::processEventsUntil(done, guardMilliseconds);
}

// The `page` alias lets C++ reach the view, and through it the host and the engine's view, as
// properties of the window. `answered` is cleared before the script starts, so an earlier answer
// isn't taken for the new one.
constexpr auto viewQml = R"QML(
import QtQuick
import QtQuick.Window
import Orvo.Screens

Window {
    id: window
    property string result: ""
    property bool answered: false
    property alias page: page
    function evaluate(code) {
        window.answered = false
        page.webView.runJavaScript(code, function (value) {
            window.result = JSON.stringify(value === undefined ? null : value)
            window.answered = true
        })
    }
    width: 800
    height: 600
    visible: true
    WebSummaryView { id: page; anchors.fill: parent }
}
)QML";

// One window with the view for every test of the program: the engine
// starts once.
struct ViewWindow {
    // The modules have to be importable before the QML loads. Each pointer depends on the one
    // before and stays null if that failed, so checking `host` covers the window and the page too.
    ViewWindow() {
        App::importOrvoModules(engine);
        engine.loadData(QByteArray(viewQml));
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
        page = window ? window->property("page").value<QQuickItem*>() : nullptr;
        host = page ? page->property("host").value<WebSummaryHost*>() : nullptr;
        view = page ? page->property("webView").value<QObject*>() : nullptr;
    }
    // Turns the asynchronous script call into a blocking one by running events until the answer is
    // in. Arrays come back as lists and numbers as numbers, thanks to the JSON step; a timeout
    // gives an invalid QVariant, so boolean checks in a waiting loop simply try again.
    QVariant evaluate(const QString& code) {
        QMetaObject::invokeMethod(window, "evaluate", Q_ARG(QVariant, code));
        if (!settleUntil([this] { return window->property("answered").toBool(); }))
            return QVariant();
        return QJsonDocument::fromJson("[" + window->property("result").toString().toUtf8() + "]")
            .array()
            .first()
            .toVariant();
    }
    // Loads a page that cites l1 and waits for it.
    void show(const std::string& html, WebSummaryCoordinator::Callbacks callbacks = {}) {
        WebSummaryCoordinator::Inputs inputs;
        inputs.summary.version = 2;
        inputs.summary.html = html + "<p>Said <cite data-line=\"l1\"></cite></p>";
        inputs.allowedLines = {"l1"};
        inputs.citationLabels = {{"l1", "0:12"}};
        // The counter makes the quote differ on each call, "Words 1" and then "Words 2", so
        // showing the same HTML twice still hands the host different inputs.
        inputs.quotes = {{"l1", "Words " + std::to_string(++loads)}};
        host->setContent(inputs, std::move(callbacks));
        // The previous page stays up until the new one replaces it, and it already has the `js`
        // class. Its window carries the mark set below, while a new document starts with a fresh
        // window: on the second call the old page answers false because of `__loadMark`, and only
        // the new one ends the wait.
        settleUntil([this] {
            return evaluate(
                       QStringLiteral("!!document.body && document.body.classList.contains('js')"
                                      " && window.__loadMark !== true"))
                .toBool();
        });
        // Marks this page as seen, so that the next show() can tell it from its successor.
        evaluate(QStringLiteral("window.__loadMark = true"));
    }

    QQmlApplicationEngine engine;
    QQuickWindow* window = nullptr;
    QQuickItem* page = nullptr;
    WebSummaryHost* host = nullptr;
    QObject* view = nullptr;
    int loads = 0;
};

// Made on first use, when main()'s application already exists, and never deleted, so no window or
// engine is torn down after that application has gone. Content and renderer factory carry over
// between tests; each test therefore sets the content it relies on.
ViewWindow& viewWindow() {
    static ViewWindow* shared = new ViewWindow();
    return *shared;
}

// Replies before render() returns, so the tests check the path to and from the page rather than
// any drawing.
struct ScriptedRenderer : MermaidRenderer {
    void render(const std::string& source, bool, Output output) override {
        sources->push_back(source);
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(QColor(200, 10, 10));
        output({MermaidRenderOutput::Kind::image, picture});
    }
    // Filled in by the factory before the renderer is handed over; render() doesn't check it for
    // null.
    std::shared_ptr<std::vector<std::string>> sources;
};

TEST(WebSummaryView, MessagesReachTheCallerThroughTheBridge) {
    ViewWindow& w = viewWindow();
    ASSERT_TRUE(w.host);
    EXPECT_EQ(w.page->objectName(), "summary.web");
    // An off-the-record profile keeps its data in memory, and being separate from the default one
    // means that settings made there don't apply to this view.
    auto* profile = w.view->property("profile").value<QQuickWebEngineProfile*>();
    ASSERT_TRUE(profile);
    EXPECT_TRUE(profile->isOffTheRecord());
    EXPECT_NE(profile, QQuickWebEngineProfile::defaultProfile());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w.page);
    ASSERT_TRUE(accessible);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Summary page");
    auto sources = std::make_shared<std::vector<std::string>>();
    int made = 0;
    w.host->setRendererFactory([&made, sources] {
        ++made;
        auto renderer = std::make_shared<ScriptedRenderer>();
        renderer->sources = sources;
        return renderer;
    });
    std::vector<std::string> cited;
    WebSummaryCoordinator::Callbacks callbacks;
    callbacks.onCitation = [&](const std::string& line) { cited.push_back(line); };
    w.show("<pre data-diagram=\"mermaid\">graph TD; A--&gt;B</pre>", callbacks);

    // The diagram was asked for while the channel was still connecting.
    ASSERT_TRUE(settleUntil([&] { return !sources->empty(); }));
    // One diagram on the page leads to one renderer.
    EXPECT_EQ(made, 1);
    EXPECT_EQ(*sources, std::vector<std::string>{"graph TD; A-->B"});
    // This is the way back: the renderer's picture has to arrive in the page as an image within
    // the diagram's element.
    EXPECT_TRUE(settleUntil([&] {
        return w.evaluate(QStringLiteral("!!document.querySelector('.diagram img')")).toBool();
    }));

    w.evaluate(QStringLiteral("document.querySelector('cite').click()"));
    EXPECT_TRUE(settleUntil([&] { return !cited.empty(); }));
    EXPECT_EQ(cited, std::vector<std::string>{"l1"});
}

TEST(WebSummaryView, ThePageSeesOneObjectWithOneUsefulMethod) {
    ViewWindow& w = viewWindow();
    std::vector<std::string> cited;
    WebSummaryCoordinator::Callbacks callbacks;
    callbacks.onCitation = [&](const std::string& line) { cited.push_back(line); };
    w.show("<p>Channel</p>", callbacks);
    // A QPointer turns null when its object is destroyed, which lets the later check notice a
    // deletion that a raw pointer would hide.
    QPointer<WebSummaryBridge> bridge = w.host->findChild<WebSummaryBridge*>();
    ASSERT_TRUE(bridge);
    // Opens a second channel over the page's own transport, as any script there could, then tries
    // to delete the bridge, rename it and connect to its `destroyed` signal. The channel's
    // callback runs later than this script, so `__done` reports when the attempts have been made.
    w.evaluate(QStringLiteral(R"JS(
      window.__objects = null;
      new QWebChannel(qt.webChannelTransport, function (channel) {
        window.__objects = Object.keys(channel.objects);
        const o = channel.objects.orvo;
        o.deleteLater();
        o.objectName = 'taken';
        if (o.destroyed && o.destroyed.connect) o.destroyed.connect(function () {});
        window.__done = true;
      });
    )JS"));
    ASSERT_TRUE(
        settleUntil([&] { return w.evaluate(QStringLiteral("window.__done === true")).toBool(); }));
    EXPECT_EQ(w.evaluate(QStringLiteral("window.__objects")).toStringList(), QStringList{"orvo"});
    // Let any deferred deletion run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The condition can't hold, so this spends the full 300 ms, giving a late request from the
    // page time to arrive before the bridge is checked.
    settleUntil([] { return false; }, 300);
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->objectName(), "orvo");
    // The page's own connection must still work after the second one was opened.
    w.evaluate(QStringLiteral("document.querySelector('cite').click()"));
    EXPECT_TRUE(settleUntil([&] { return !cited.empty(); }));
}

TEST(WebSummaryView, NothingLeavesThePage) {
    ViewWindow& w = viewWindow();
    platform::http::testing::LoopbackServer server;
    // Atomic because the server calls its handler on threads of its own while the test reads the
    // count here.
    std::atomic<int> requests = 0;
    // Running ahead of routing, it counts a request for any path and answers it at once, so no
    // routes need to be set up.
    server.server().set_pre_routing_handler([&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content("x", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    const QString url = QString::fromStdString(server.url("/"));
    w.show("<p><a href=\"" + server.url("/link") + "\">link</a> <a href=\"" +
           server.url("/file.zip") + "\" download>file</a></p>");
    // The page is loaded from a data: URL, so the address itself serves as the mark that it was
    // not replaced.
    const QString before = w.view->property("url").toString();
    ASSERT_TRUE(before.startsWith("data:")) << before.toStdString();
    const int windows = QGuiApplication::topLevelWindows().size();
    // The string form of the signal is needed because the view is held as a plain QObject; a
    // misspelt signature would only show at run time, hence the isValid() check.
    QSignalSpy navigations(w.view, SIGNAL(navigationRequested(QWebEngineNavigationRequest*)));
    ASSERT_TRUE(navigations.isValid());

    // The address ends in a slash, so `u + 'img'` is a full URL with a path of its own. The last
    // three attempts are put off with timers, which lets the script finish and answer before the
    // page tries to move away.
    w.evaluate(QStringLiteral(R"JS(
      (function (u) {
        const links = document.querySelectorAll('a');
        for (const a of links) a.click();
        const link = document.createElement('a'); link.href = u + 'made'; document.body.appendChild(link);
        link.click();
        window.__opened = window.open(u + 'open');
        try { alert('x'); } catch (e) {}
        try { confirm('x'); } catch (e) {}
        try { navigator.clipboard.readText().catch(function () {}); } catch (e) {}
        const img = document.createElement('img'); img.src = u + 'img'; document.body.appendChild(img);
        const frame = document.createElement('iframe'); frame.src = u + 'frame'; document.body.appendChild(frame);
        fetch(u + 'fetch').catch(function () {});
        const form = document.createElement('form'); form.action = u + 'form'; form.method = 'post';
        document.body.appendChild(form); form.submit();
        setTimeout(function () { location.href = u + 'location'; }, 0);
        setTimeout(function () { location.href = 'file:///etc/hostname'; }, 0);
        setTimeout(function () { location.reload(); }, 0);
      })('%1');
    )JS")
                   .arg(url));
    // Three clicked links and a script-set location ask to navigate; the
    // file: URL and the reload never get as far. A moment more lets anything
    // still in flight arrive.
    EXPECT_TRUE(settleUntil([&] { return navigations.count() >= 4; }));
    settleUntil([] { return false; }, 500);
    EXPECT_EQ(requests.load(), 0);
    EXPECT_EQ(w.view->property("url").toString(), before);
    EXPECT_EQ(QGuiApplication::topLevelWindows().size(), windows);
    // Says two things: window.open() was refused, and this is still the same window. After a
    // reload `__opened` would be undefined, and `undefined === null` is false.
    EXPECT_TRUE(w.evaluate(QStringLiteral("window.__opened === null")).toBool());
    EXPECT_TRUE(w.evaluate(QStringLiteral("!!document.getElementById('page')")).toBool());
}

TEST(WebSummaryView, ContextMenuFollowsTheCallbacks) {
    ViewWindow& w = viewWindow();
    QObject* menu = w.page->property("contextMenu").value<QObject*>();
    ASSERT_TRUE(menu);
    // One flag drives both settings: with false there is no onPart callback and citations are off,
    // with true both are on. Each pass thus checks the offered entries and the tick together.
    for (const bool part : {false, true}) {
        WebSummaryCoordinator::Callbacks callbacks;
        if (part) callbacks.onPart = [](const std::optional<SelectedPart>&) {};
        WebSummaryCoordinator::Inputs inputs;
        inputs.summary.version = 2;
        inputs.summary.html = "<p>Said <cite data-line=\"l1\"></cite></p>";
        inputs.allowedLines = {"l1"};
        inputs.showCitations = part;
        w.host->setContent(inputs, callbacks);
        QCoreApplication::processEvents();
        // Fills the menu without opening it, which the visibility check at the end relies on.
        QMetaObject::invokeMethod(w.page, "prepareMenu");
        QStringList names;
        const int count = menu->property("count").toInt();
        for (int i = 0; i < count; ++i) {
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry),
                                      Q_ARG(int, i));
            names << (entry ? entry->objectName() : QString());
            if (entry && entry->objectName() == "summary.web.citations") {
                EXPECT_EQ(entry->property("checked").toBool(), part);
                EXPECT_TRUE(entry->property("checkable").toBool());
            }
        }
        // Entries without an object name read as empty strings, so they are checked by number and
        // place only: four entries without onPart, and five with it, the edit entry first.
        QStringList expected{"summary.web.citations", "", "", ""};
        if (part) expected.prepend("summary.web.editSelection");
        EXPECT_EQ(names, expected);
        // Offered or not, the entry shows only inside the open menu, never
        // on the page itself.
        QQuickItem* edit = w.page->findChild<QQuickItem*>("summary.web.editSelection");
        ASSERT_TRUE(edit);
        // An item that belongs to no window isn't on screen whatever its own visible flag says, so
        // both are needed to call it shown.
        EXPECT_FALSE(edit->window() && edit->isVisible()) << "offered: " << part;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens

int main(int argc, char** argv) {
    // This attribute and the engine's initialize() both have to come before the application object
    // is made; the shared OpenGL contexts are set up as it is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    std::cout << "Qt WebEngine " << QTWEBENGINEQUICK_VERSION_STR << std::endl;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
