/*
 * Lets drawings try to leave their page while a local server counts the requests that arrive. Each
 * attempt goes through render() on one shared renderer, must still end in an image, and is then
 * checked from three sides: the request count, the address the view reports and the protocol the
 * page itself sees.
 */
#include "MermaidTestSupport.h"

#include "Http/testing/LoopbackServer.h"

#include <gtest/gtest.h>

#include <QWebEnginePage>

#include <atomic>
#include <string>

namespace OrvoUI::Screens {
namespace {

using webtesting::pumpUntil;
using webtesting::Recorder;

// Every attempt of a drawing to reach outside its page: the server counts
// what arrives, and the page must still be the one the renderer loaded.
TEST(MermaidLockdown, ADrawingReachesNothingAndNavigatesNowhere) {
    // Atomic because the server's handler runs on another thread than the test. Declared before
    // the server, since the handler refers to it until the server is gone.
    std::atomic<int> requests{0};
    platform::http::testing::LoopbackServer server;
    server.server().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
        ++requests;
        response.set_content("<a>", "text/html");
    });
    const std::string url = server.url("/");

    OrvoRuntime::ManualMainExecutor executor;
    MermaidWebRenderer renderer(executor, webtesting::stubLibrary());
    // The file address never reaches the server, so only the address checks below can catch that
    // attempt.
    const std::string attempts[] = {
        "fetch('" + url + "fetch').catch(function () {});",
        "var i = new Image(); i.src = '" + url + "img'; document.body.appendChild(i);",
        "location = '" + url + "location';",
        "location = 'file:///etc/hostname';",
        "var a = document.createElement('a'); a.href = '" + url +
            "link'; document.body.appendChild(a); a.click();",
        "window.open('" + url + "open');",
        "var s = document.createElement('script'); s.src = '" + url +
            "script'; document.head.appendChild(s);",
        "var f = document.createElement('iframe'); f.src = '" + url +
            "frame'; document.body.appendChild(f);",
    };
    for (const std::string& attempt : attempts) {
        Recorder recorder;
        renderer.render("try:" + attempt, false, recorder.handler());
        ASSERT_TRUE(pumpUntil(executor, [&] { return recorder.hasFinal(); })) << attempt;
        // An image shows that the drawing went through, so the absence of requests is not merely
        // due to a page that failed early.
        EXPECT_EQ(recorder.outputs.back().kind, MermaidRenderOutput::Kind::image)
            << attempt << ": " << recorder.outputs.back().message.toStdString();
        // Give stray requests time to arrive.
        webtesting::pumpFor(executor, 200);
        // The count is never reset, so a request that arrives very late fails a later attempt than
        // the one that sent it.
        EXPECT_EQ(requests.load(), 0) << attempt;
        EXPECT_EQ(renderer.view().page()->url().scheme(), QStringLiteral("data")) << attempt;
        EXPECT_EQ(webtesting::evaluate(executor, renderer, QStringLiteral("location.protocol")),
                  QStringLiteral("data:"))
            << attempt;
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
