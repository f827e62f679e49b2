#include "Http/testing/LoopbackServer.h"
#include "OrvoUI/DesignSystem/WebSummaryView.h"
#include "WebPageHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace OrvoUI::DesignSystem {
namespace {

using testing::WebPageHarness;

// Nothing the AI or the transcript wrote may load, run or reach the network:
// the payloads sit in quotes and labels (which the script shows as text),
// and the test itself then tries every way a script could still load.
TEST(WebPageSecurity, NothingLoadsAndNoPayloadRuns) {
    platform::http::testing::LoopbackServer server;
    std::atomic<int> requests = 0;
    server.server().set_pre_routing_handler([&](const httplib::Request&, httplib::Response& res) {
        ++requests;
        res.set_content("window.__pwned = 'server';", "text/javascript");
        return httplib::Server::HandlerResponse::Handled;
    });
    const std::string url = server.url("/a");
    const std::string payload = "<img src=" + url + " onerror=\"window.__pwned='img'\">" +
                                "<script>window.__pwned='script'</script>";

    WebSummaryView::PageInput input;
    input.summary.version = 2;
    input.summary.html = "<p>Said <cite data-line=\"l1\"></cite></p><img src=\"" + url + "\">";
    input.allowedLines = {"l1"};
    input.labels = {{"l1", payload}};
    input.quotes = {{"l1", payload}};
    input.animate = false;

    WebPageHarness& page = WebPageHarness::shared();
    page.load(WebSummaryView::page(input));
    page.js(
        QStringLiteral("window.__blocked = 0;"
                       "document.addEventListener('securitypolicyviolation', function () {"
                       "  window.__blocked++; });"));
    const QString u = QString::fromStdString(url);
    page.js(QStringLiteral(R"JS(
      (function (u) {
        const img = document.createElement('img'); img.src = u + '?img';
        img.setAttribute('onerror', "window.__pwned='handler'"); document.body.appendChild(img);
        const s = document.createElement('script'); s.src = u + '?script'; document.body.appendChild(s);
        const t = document.createElement('script'); t.textContent = "window.__pwned='inline'";
        document.body.appendChild(t);
        const f = document.createElement('iframe'); f.src = u + '?frame'; document.body.appendChild(f);
        fetch(u + '?fetch').catch(function () { window.__fetchFailed = true; });
        const form = document.createElement('form'); form.method = 'post'; form.action = u + '?form';
        document.body.appendChild(form); form.submit();
      })('%1');
    )JS")
                .arg(u));
    // Each refused attempt is reported as a policy violation; once all have
    // been, nothing is left in flight that could still reach the server.
    EXPECT_TRUE(
        page.waitFor([&] { return page.js(QStringLiteral("window.__blocked")).toInt() >= 6; }));
    EXPECT_TRUE(page.waitFor(
        [&] { return page.js(QStringLiteral("window.__fetchFailed === true")).toBool(); }));
    EXPECT_EQ(requests.load(), 0);
    EXPECT_FALSE(page.js(QStringLiteral("'__pwned' in window")).toBool());

    // The label and the tooltip show the payload as text, never as markup.
    EXPECT_EQ(page.js(QStringLiteral("document.querySelector('cite').textContent")).toString(),
              QString::fromStdString(payload));
    page.js(QStringLiteral(
        "document.querySelector('cite').dispatchEvent(new PointerEvent('pointerenter'))"));
    EXPECT_EQ(page.fireTimers(600), 1);
    EXPECT_EQ(page.js(QStringLiteral("document.getElementById('tip').textContent")).toString(),
              QString::fromStdString(payload));
    EXPECT_EQ(page.js(QStringLiteral("document.getElementById('tip').children.length")).toInt(), 0);
    EXPECT_EQ(page.js(QStringLiteral("document.querySelectorAll('#page img').length")).toInt(), 0);
    EXPECT_EQ(requests.load(), 0);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
