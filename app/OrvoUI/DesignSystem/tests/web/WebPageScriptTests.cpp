/*
 * Checks the behaviour of the summary page's script in a real web engine. Each test builds a small
 * HTML body, has WebSummaryView turn it into a full page, loads that into the shared harness, acts
 * on it with DOM events or the page's own window functions, and compares the resulting DOM and
 * posted messages. All tests share one page, so a load discards the document and messages of the
 * one before, and nothing read earlier can be read again afterwards.
 */
#include "OrvoUI/DesignSystem/WebSummaryView.h"
#include "WebPageHarness.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QStringList>

#include <string>
#include <vector>

namespace OrvoUI::DesignSystem {
namespace {

using testing::WebPageHarness;

// The tests fill this by position, so the order of the fields matters: {html, false, true} turns
// on partEdit, not editing.
struct ScriptPage {
    std::string html;
    bool editing = false;
    bool partEdit = false;
    std::optional<Model::MeetingFacts> facts{};
};

// Loads a page that cites line l1 (the sanitizer rejects a page without a
// citation) with the given body.
WebPageHarness& loadScriptPage(const ScriptPage& fixture) {
    WebSummaryView::PageInput input;
    input.summary.version = 2;
    input.summary.html = fixture.html + "<p>Cited <cite data-line=\"l1\"></cite></p>";
    // l2 is allowed as well, so that a fixture can cite a second line. Only l1 has a quote; its
    // line break lets the tooltip test see how two rows are joined.
    input.allowedLines = {"l1", "l2"};
    input.labels = {{"l1", "0:12"}, {"l2", "0:40"}};
    input.quotes = {{"l1", "Line one.\nSecond row"}};
    input.editing = fixture.editing;
    input.partEdit = fixture.partEdit;
    input.facts = fixture.facts;
    // Without animation the drawings have their final size at once, so widths can be measured
    // right after the load.
    input.animate = false;
    WebPageHarness& page = WebPageHarness::shared();
    page.load(WebSummaryView::page(input));
    return page;
}

QString text(WebPageHarness& page, const QString& expression) {
    return page.js(expression).toString();
}

int count(WebPageHarness& page, const QString& selector) {
    // The selector lands inside a double-quoted JavaScript string, so it must not contain double
    // quotes itself.
    return page.js(QStringLiteral("document.querySelectorAll(\"%1\").length").arg(selector))
        .toInt();
}

QStringList kinds(const QJsonArray& messages) {
    QStringList out;
    for (const auto& m : messages) out << m.toObject().value("kind").toString();
    return out;
}

// Four events reach the citation, but only the click, Enter and Space may post; the "a" key must
// not, which leaves three messages.
TEST(WebPageScript, CitationsOpenByClickEnterAndSpace) {
    WebPageHarness& page = loadScriptPage({});
    EXPECT_EQ(text(page, "document.querySelector('cite').textContent"), "0:12");
    EXPECT_EQ(text(page, "document.querySelector('cite').getAttribute('aria-label')"),
              "Open line 0:12");
    EXPECT_EQ(text(page, "document.querySelector('cite').getAttribute('role')"), "link");
    page.js(QStringLiteral(R"JS(
      const c = document.querySelector('cite');
      c.click();
      c.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}));
      c.dispatchEvent(new KeyboardEvent('keydown', {key: ' ', bubbles: true}));
      c.dispatchEvent(new KeyboardEvent('keydown', {key: 'a', bubbles: true}));
    )JS"));
    const QJsonArray messages = page.messages();
    ASSERT_EQ(messages.size(), 3);
    for (const auto& m : messages) {
        EXPECT_EQ(m.toObject().value("kind").toString(), "cite");
        EXPECT_EQ(m.toObject().value("line").toString(), "l1");
    }
}

// Seven diagrams are one more than the page asks for. The first six post their source with ids 0
// to 5 and show a waiting box, while the seventh stays a plain pre without a class.
TEST(WebPageScript, DiagramsAskSixTimesAndFallBackToTheirSource) {
    std::string html;
    for (int i = 0; i < 7; ++i)
        html += "<pre data-diagram=\"mermaid\">graph TD; A" + std::to_string(i) + "--&gt;B</pre>";
    WebPageHarness& page = loadScriptPage({html});
    const QJsonArray messages = page.messages();
    ASSERT_EQ(messages.size(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(messages[i].toObject().value("kind").toString(), "diagram");
        EXPECT_EQ(messages[i].toObject().value("id").toInt(-1), i);
        // The fixture's --&gt; is read back from the parsed text, so the message carries a plain
        // -->.
        EXPECT_EQ(messages[i].toObject().value("source").toString(),
                  QStringLiteral("graph TD; A%1-->B").arg(i));
    }
    EXPECT_EQ(count(page, "pre.diagram-src"), 6);
    EXPECT_EQ(text(page, "document.querySelectorAll('pre')[6].className"), "");
    EXPECT_EQ(count(page, ".diagram .wait"), 6);

    const QString png = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");
    // No diagram has id 9, so that answer must change nothing. The answer for id 1 adds the single
    // picture, and its last argument becomes the maximum width, 240px.
    page.js(QStringLiteral("window.orvoDiagram(9, '%1', 100); window.orvoDiagram(1, '%1', 240);")
                .arg(png));
    EXPECT_EQ(count(page, ".diagram img"), 1);
    EXPECT_EQ(text(page, "document.querySelector('.diagram img').style.maxWidth"), "240px");
    EXPECT_EQ(text(page, "document.querySelector('.diagram img').alt"), "Diagram");

    // All six timers are still pending, the answered diagram's included, so six run. The five
    // unanswered diagrams lose their box and their diagram-src class and show as source again; for
    // id 1 the timer changes nothing.
    EXPECT_EQ(page.fireTimers(14000), 6);
    EXPECT_EQ(count(page, ".diagram"), 1);  // the answered one keeps its picture
    EXPECT_EQ(count(page, "pre.diagram-src"), 1);
    EXPECT_EQ(text(page, "document.querySelector('pre.diagram-src').textContent"),
              "graph TD; A1-->B");
}

// The value "x" is no number, so its point is left out of both the drawing and the label. The peak
// of 7 gives an axis in steps of 2 that ends above it, at 8.
TEST(WebPageScript, LineChartTicksAndAZeroPeak) {
    WebPageHarness& page = loadScriptPage(
        {"<figure data-chart=\"line\" data-unit=\"kg\"><data value=\"3\" data-label=\"Mon\"></data>"
         "<data value=\"7\" data-label=\"Tue\"></data><data value=\"x\" data-label=\"Bad\"></data>"
         "<figcaption>Week</figcaption></figure>"
         "<figure data-chart=\"line\"><data value=\"0\" data-label=\"Only\"></data></figure>"});
    EXPECT_EQ(text(page,
                   "Array.from(document.querySelectorAll('figure')[0]"
                   ".querySelectorAll('text.tick')).map(t => t.textContent).join(',')"),
              "0,2,4,6,8");
    // The caption comes last in the figure even though the chart is added by the script.
    EXPECT_EQ(text(page, "document.querySelector('figure').lastElementChild.tagName"),
              "FIGCAPTION");
    EXPECT_EQ(text(page, "document.querySelector('.chart').getAttribute('aria-label')"),
              "Mon 3 kg, Tue 7 kg");
    EXPECT_EQ(count(page, "figure:nth-of-type(2) path.ln"), 1);
    // A single point gives a path with one move and no line. Its value is also the peak, 0, and
    // dividing 0 by 0 would put NaN in place of a coordinate.
    EXPECT_EQ(text(page,
                   "document.querySelectorAll('figure')[1].querySelector('path.ln')"
                   ".getAttribute('d')"),
              "M293.0 164.0");
}

TEST(WebPageScript, DonutGaugeAndCompareDrawings) {
    WebPageHarness& page = loadScriptPage(
        {"<figure data-chart=\"donut\"><data value=\"0\" data-label=\"None\"></data></figure>"
         "<figure data-chart=\"gauge\"><data value=\"42\" data-label=\"Score\"></data>"
         "<data value=\"60\" data-label=\"MAX\"></data></figure>"
         "<figure data-chart=\"compare\"><data value=\"1\" data-label=\"A\" "
         "data-group=\"x\"></data>"
         "<data value=\"2\" data-label=\"B\" data-group=\"x\"></data></figure>"
         "<figure data-chart=\"compare\"><data value=\"1\" data-label=\"A\" "
         "data-group=\"x\"></data>"
         "<data value=\"2\" data-label=\"A\" data-group=\"y\"></data></figure>"});
    // The donut's total is 0, so a plain share would be 0/0; the page must show 0% and a segment
    // of length 0 instead.
    EXPECT_EQ(text(page, "document.querySelector('.chart-donut text.pct').textContent"), "0%");
    EXPECT_EQ(text(page,
                   "document.querySelector('.chart-donut .seg').style.getPropertyValue("
                   "'--len')"),
              "0");
    EXPECT_EQ(text(page, "document.querySelector('.chart-gauge text.value').textContent"), "42");
    // The second entry is labelled MAX in capitals, yet it is taken as the gauge's upper end
    // rather than as a value of its own.
    EXPECT_EQ(text(page, "document.querySelector('.chart-gauge .cap').textContent"),
              "Score \u00b7 of 60");
    // One group only: bars.
    EXPECT_EQ(text(page,
                   "document.querySelectorAll('figure')[2].querySelector('.chart')"
                   ".className"),
              "chart chart-bar");
    EXPECT_EQ(count(page, "figure:nth-of-type(3) .row"), 2);
    // Here both values carry the label A but belong to groups x and y, so they are drawn as two
    // lines.
    EXPECT_EQ(count(page, "figure:nth-of-type(4) .bars .line"), 2);
    // Bars are drawn at their share of the track (the page does not animate).
    const QStringList widths =
        text(page,
             "Array.from(document.querySelectorAll('.bars .fill'), "
             "f => f.getBoundingClientRect().width / f.parentNode.getBoundingClientRect()"
             ".width).map(w => w.toFixed(2)).join(',')")
            .split(',');
    EXPECT_EQ(widths, (QStringList{"0.50", "1.00"}));
}

Model::MeetingFacts factsWithMoments(std::vector<double> at) {
    // 528 s over the 528 px of the axis: one second is one pixel.
    Model::MeetingFacts facts;
    facts.duration = 528;
    facts.speakers = {{"me", "Me", 0, 300, 3}, {"s1", "Speaker 1", 1, 200, 2}};
    // The spans end at 500 s of 528 s, so speech fills nearly the whole axis and the panel has no
    // reason to zoom.
    facts.spans = {{0, 0, 250}, {1, 250, 500}};
    facts.turns = 5;
    for (std::size_t i = 0; i < at.size(); ++i)
        facts.moments.push_back({i == 0 ? "l1" : "l2", at[i]});
    return facts;
}

TEST(WebPageScript, FactsPanelMergesNearbyMoments) {
    struct Case {
        std::vector<double> at;
        int marks;
        QString firstCount;
    };
    // The two cases sit on either side of the merging limit: marks 9 px apart become one that
    // shows the count 2, while marks 10 px apart stay separate and show no count.
    for (const Case& c : {Case{{100, 109}, 1, "2"}, Case{{100, 110}, 2, ""}}) {
        WebPageHarness& page = loadScriptPage(
            {"<header><h1>T</h1></header><p>Body</p>", false, false, factsWithMoments(c.at)});
        EXPECT_EQ(count(page, ".facts .mark"), c.marks);
        EXPECT_EQ(text(page,
                       "(document.querySelector('.facts .mark text.count') || "
                       "{textContent: ''}).textContent"),
                  c.firstCount);
        EXPECT_EQ(count(page, ".facts .note"), 0);  // spans cover 95 %: the whole recording
        EXPECT_EQ(text(page, "document.querySelector('header').nextElementSibling.className"),
                  "facts");
        EXPECT_EQ(text(page, "document.querySelector('.facts').getAttribute('aria-label')"),
                  "Facts from the recording");
    }
    // The page still holds the last case of the loop, with moments at 100 s and 110 s, so the
    // first mark is l1 at 100 s.
    WebPageHarness& page = WebPageHarness::shared();
    EXPECT_EQ(text(page, "document.querySelector('.facts .mark').getAttribute('aria-label')"),
              "Open line 0:12");
    page.js(
        QStringLiteral("document.querySelector('.facts .mark').dispatchEvent("
                       "new PointerEvent('pointerenter'))"));
    // The time is the moment's own, 100 s = 1:40, while the accessible name above uses the line's
    // label, 0:12. The line break in the quote shows as a colon and a space.
    EXPECT_EQ(text(page, "document.getElementById('tip').textContent"),
              "1:40  Line one.: Second row");
    page.js(
        QStringLiteral("document.querySelector('.facts .mark').dispatchEvent("
                       "new KeyboardEvent('keydown', {key: 'Enter'}))"));
    const QJsonArray messages = page.messages();
    // Only the key press posts; pointing at the mark does not.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject().value("line").toString(), "l1");
}

TEST(WebPageScript, FactsPanelZoomsToWherePeopleSpoke) {
    Model::MeetingFacts facts = factsWithMoments({});
    // Speech still ends at 500 s but now fills only about a fifth of the recording, so the axis is
    // cut to 8:40, which is 520 s or 20 s past the last span.
    facts.duration = 2400;
    WebPageHarness& page = loadScriptPage({"<p>Body</p>", false, false, facts});
    EXPECT_EQ(text(page, "document.querySelector('.facts .note').textContent"),
              "Showing 0:00 to 8:40 of 40:00, where people spoke.");
    // This body has no header for the panel to follow, so the panel comes first in the page.
    EXPECT_EQ(text(page, "document.getElementById('page').firstElementChild.className"), "facts");
}

TEST(WebPageScript, TableOfContentsNeedsFourHeadings) {
    for (const int headings : {3, 4}) {
        std::string html;
        for (int i = 0; i < headings; ++i)
            html += "<h2>Part " + std::to_string(i) + "</h2><p>x</p>";
        // A heading inside a figure must not count. With three others it would make four and bring
        // up the contents, and with four it would add a fifth button.
        html += "<figure><h2>Inside</h2></figure>";
        WebPageHarness& page = loadScriptPage({html});
        EXPECT_EQ(count(page, "nav.toc"), headings >= 4 ? 1 : 0) << headings;
        EXPECT_EQ(count(page, "nav.toc button"), headings >= 4 ? 4 : 0) << headings;
    }
}

TEST(WebPageScript, ScrollIsReportedAfterItsPause) {
    WebPageHarness& page = loadScriptPage({});
    // The page is made taller than the window first, since otherwise it could not scroll to 300.
    page.js(
        QStringLiteral("const tall = document.createElement('div');"
                       "tall.style.height = '5000px'; document.body.appendChild(tall);"
                       "window.scrollTo(0, 300)"));
    // The engine delivers the scroll event some time after scrollTo, so the test waits until the
    // page has set its 120 ms timer. Nothing may be posted before that timer is fired.
    ASSERT_TRUE(page.waitFor(
        [&] { return page.js(QStringLiteral("window.__pending().includes(120)")).toBool(); }));
    EXPECT_TRUE(page.messages().isEmpty());
    EXPECT_EQ(page.fireTimers(120), 1);
    const QJsonArray messages = page.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].toObject().value("kind").toString(), "scroll");
    EXPECT_EQ(messages[0].toObject().value("y").toInt(), 300);
}

// selectRange is JavaScript that sets the range r. The function around it keeps r and s local,
// since a second top-level const of the same name in one document would be an error. The record is
// emptied through its length, because the recorder keeps pushing to that same array and would miss
// a new one. Returns an empty object if nothing was posted.
QJsonObject partOf(WebPageHarness& page, const QString& selectRange) {
    page.js(QStringLiteral("(function(){ const r = document.createRange(); %1;"
                           "const s = getSelection(); s.removeAllRanges(); s.addRange(r);"
                           "window.__posted.length = 0; window.orvoPart(); })()")
                .arg(selectRange));
    const QJsonArray messages = page.messages();
    return messages.isEmpty() ? QJsonObject() : messages.last().toObject();
}

TEST(WebPageScript, PartSelectionPicksTheEnclosingBlock) {
    WebPageHarness& page = loadScriptPage(
        {"<ul><li>First <cite data-line=\"l2\"></cite></li><li>Second</li></ul>"
         "<p>" +
             std::string(1000, 'w') +
             "</p><figure data-chart=\"bar\"><data value=\"1\" data-label=\"A\"></data></figure>",
         false, true});
    // The range runs from inside the first item to inside the second, yet the whole list is sent.
    // Citations go out with their line id, l2, in place of the label 0:40 the reader sees.
    QJsonObject part = partOf(page,
                              "r.setStart(document.querySelectorAll('li')[0].firstChild, 1);"
                              "r.setEnd(document.querySelectorAll('li')[1].firstChild, 3)");
    EXPECT_EQ(part.value("kind").toString(), "part");
    EXPECT_EQ(part.value("html").toString(),
              "<ul><li>First <cite data-line=\"l2\">l2</cite></li>"
              "<li>Second</li></ul>");
    EXPECT_EQ(part.value("text").toString(), "First l2Second");

    part = partOf(page, "r.selectNodeContents(document.querySelectorAll('#page > p')[0])");
    // The paragraph has 1000 characters; the text sent with a part is cut to 600.
    EXPECT_EQ(part.value("text").toString().size(), 600);

    // The selected label belongs to the chart the script drew, not to the summary's own HTML, so
    // there is no block to send.
    part = partOf(page, "r.selectNodeContents(document.querySelector('.chart .lab'))");
    EXPECT_EQ(part.value("html").toString(), "");
    EXPECT_EQ(part.value("text").toString(), "");
    EXPECT_EQ(text(page, "document.querySelector('.partpill').textContent"), "\u270e Edit with AI");
}

TEST(WebPageScript, TabsStepsAndDebates) {
    WebPageHarness& page = loadScriptPage(
        {"<div data-tabs><section data-tab=\"One\"><p>A</p></section>"
         "<section data-tab=\"Two\"><p>B</p></section><section data-tab=\"Three\"><p>C</p>"
         "</section></div><ol data-steps><li>S1</li><li>S2</li><li>S3</li></ol>"
         "<div data-debate><div data-side=\"for\" data-who=\"Anna\"><p>Yes</p></div>"
         "<div data-side=\"against\"><p>No</p></div></div>"});
    // Each tab reads as its aria-selected and tabIndex, then each panel as s for shown or h for
    // hidden: "true0 false-1 false-1 | shh" means the first tab is selected, is the only one
    // reached by Tab, and shows its panel.
    const auto state = [&] {
        return text(page,
                    "Array.from(document.querySelectorAll('.tab'), b => "
                    "b.getAttribute('aria-selected') + b.tabIndex).join(' ') + ' | ' + "
                    "Array.from(document.querySelectorAll('[data-tab]'), p => "
                    "p.hidden ? 'h' : 's').join('')");
    };
    EXPECT_EQ(state(), "true0 false-1 false-1 | shh");
    // Left from the first tab wraps round to the last, and the focus moves along with the
    // selection.
    page.js(
        QStringLiteral("document.querySelector('.tab').dispatchEvent(new KeyboardEvent("
                       "'keydown', {key: 'ArrowLeft'}))"));
    EXPECT_EQ(state(), "false-1 false-1 true0 | hhs");
    EXPECT_EQ(text(page, "document.activeElement.textContent"), "Three");
    page.js(QStringLiteral("document.querySelectorAll('.tab')[1].click()"));
    EXPECT_EQ(state(), "false-1 true0 false-1 | hsh");

    // Reads the class of each step, the position text and whether the first control button is
    // disabled, which it is on step 1 only.
    const auto steps = [&] {
        return text(page,
                    "Array.from(document.querySelectorAll('.stepper li'), l => "
                    "l.className).join(',') + ' ' + document.querySelector('.pos')"
                    ".textContent + ' ' + document.querySelector('.stepctl .btn').disabled");
    };
    EXPECT_EQ(steps(), "cur,, 1 / 3 true");
    // Two clicks already reach step 3 of 3, so the third must have no effect.
    page.js(
        QStringLiteral("document.querySelector('.btn.primary').click();"
                       "document.querySelector('.btn.primary').click();"
                       "document.querySelector('.btn.primary').click()"));
    EXPECT_EQ(steps(), "past,past,cur 3 / 3 false");
    page.js(QStringLiteral("document.querySelectorAll('.stepper li')[0].click()"));
    EXPECT_EQ(steps(), "cur,, 1 / 3 true");

    // The second side names nobody, so its heading holds the mark alone.
    EXPECT_EQ(text(page,
                   "Array.from(document.querySelectorAll('.who'), w => "
                   "w.querySelector('.side').className + ':' + w.textContent).join(' ')"),
              "side side-for:\u2713Anna side side-against:\u2715");
}

TEST(WebPageScript, EditingLeavesPanelsOpenAndSendsCleanHTML) {
    const std::string html =
        "<div data-tabs><section data-tab=\"One\"><p>A</p></section>"
        "<section data-tab=\"Two\"><p>B</p></section></div>"
        "<ol data-steps><li>S1</li><li>S2</li></ol>"
        "<figure data-chart=\"bar\"><data value=\"1\" data-label=\"A\"></data></figure>";
    // Both names refer to the one shared page, so the counts for reading must be taken before the
    // second load replaces it.
    WebPageHarness& view = loadScriptPage({html});
    EXPECT_EQ(count(view, ".tabbar .tab"), 2);
    EXPECT_EQ(count(view, "section[hidden]"), 1);
    EXPECT_EQ(count(view, ".stepctl"), 1);

    WebPageHarness& page = loadScriptPage({html, true});
    // While editing, the tab bar and step controls are left out and no panel is hidden, so all
    // text can be reached; charts are still drawn.
    EXPECT_EQ(count(page, ".tabbar"), 0);
    EXPECT_EQ(count(page, "[hidden]"), 0);
    EXPECT_EQ(count(page, ".stepctl"), 0);
    EXPECT_EQ(count(page, ".chart"), 1);
    // The click makes the paragraph editable and focuses it. Leaving it by blur is what posts the
    // edit.
    page.js(QStringLiteral("document.querySelector('section p').click()"));
    page.js(
        QStringLiteral("document.querySelector('section p').textContent = 'Changed';"
                       "document.querySelector('section p').blur();"));
    const QJsonArray messages = page.messages();
    ASSERT_EQ(kinds(messages), QStringList{"edit"});
    const QString edited = messages[0].toObject().value("html").toString();
    // The HTML is written out from the DOM, so the bare data-tabs attribute comes back as
    // data-tabs="".
    EXPECT_TRUE(edited.startsWith("<div data-tabs=\"\"><section data-tab=\"One\"><p>Changed</p>"))
        << edited.toStdString();
    // These are all things the script adds for display or editing. If one stayed in, it would be
    // saved as part of the summary.
    for (const char* gone : {"data-gen", "data-editable", "contenteditable", "role=", "aria-label",
                             "tabindex", "0:12", "class=\"chart"})
        EXPECT_FALSE(edited.contains(gone)) << gone;
    EXPECT_TRUE(edited.contains("<cite data-line=\"l1\">l1</cite>")) << edited.toStdString();

    // Escape ends the edit of the focused block, which posts it too.
    page.js(
        QStringLiteral("document.querySelectorAll('section p')[1].click();"
                       "document.activeElement.dispatchEvent(new KeyboardEvent('keydown',"
                       "{key: 'Escape', bubbles: true}))"));
    // The page was not loaded again, so the first edit is still in the record. The second is
    // posted although its text did not change.
    EXPECT_EQ(kinds(page.messages()), (QStringList{"edit", "edit"}));
    EXPECT_EQ(count(page, "[contenteditable]"), 0);
}

}  // namespace
}  // namespace OrvoUI::DesignSystem
