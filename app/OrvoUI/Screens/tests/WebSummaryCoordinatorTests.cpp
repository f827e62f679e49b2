/*
 * Checks the summary page's coordinator from both sides without a web engine. A test changes the
 * fixture's inputs and calls update(), which hands over the documents to load, or feeds JSON text
 * to received() as the page would. What comes out lands in the fixture's vectors: scripts,
 * documents, citations, edits and parts. Callbacks reach the coordinator only through update(), so
 * a test calls that before it sends messages. The last test covers the host instead, in a program
 * where the engine module cannot be loaded.
 */
#include "OrvoUI/Screens/WebSummary/WebSummaryCoordinator.h"
#include "OrvoUI/Screens/WebSummary/WebSummaryHost.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QtGlobal>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

// Renderers that keep their outputs for the test to answer through.
struct FakeRenderers {
    // Holds its owner by reference, so the FakeRenderers must outlive the coordinator that keeps
    // the renderers.
    struct Renderer : MermaidRenderer {
        explicit Renderer(FakeRenderers& owner) : owner(owner) {}
        // Nothing is answered here: the test calls the stored output itself, as often and as late
        // as it likes. The three vectors grow together, so one index names one request.
        void render(const std::string& source, bool dark, Output output) override {
            owner.sources.push_back(source);
            owner.darks.push_back(dark);
            owner.outputs.push_back(std::move(output));
        }
        FakeRenderers& owner;
    };
    // The returned function captures this, so the FakeRenderers must stay where it is while the
    // coordinator can still ask for renderers.
    MermaidRendererFactory factory() {
        return [this] {
            // Counted apart from the sources, so a test can tell a new renderer from a second
            // request to an old one.
            ++made;
            return std::make_shared<Renderer>(*this);
        };
    }
    int made = 0;
    std::vector<std::string> sources;
    std::vector<bool> darks;
    std::vector<MermaidRenderer::Output> outputs;
};

// The coordinator is declared last because its constructor takes renderers.factory() and its
// functions write into the vectors above. That order also destroys it first, while what it refers
// to still exists.
struct CoordinatorFixture {
    CoordinatorFixture()
        : coordinator({[this](const std::string& s) { scripts.push_back(s); },
                       [this](const std::string& d) { documents.push_back(d); }},
                      renderers.factory()) {
        inputs.summary.version = 2;
        inputs.summary.html = "<p>Said <cite data-line=\"l1\"></cite></p>";
        // Only l1 may be cited; the tests use l9 as the line the page must not name.
        inputs.allowedLines = {"l1"};
        inputs.citationLabels = {{"l1", "0:12"}};
    }
    // Built anew on each call, so a test can blank one callback in its copy and pass that to
    // update() directly.
    WebSummaryCoordinator::Callbacks callbacks() {
        WebSummaryCoordinator::Callbacks c;
        c.onCitation = [this](const std::string& line) { cited.push_back(line); };
        c.onEdit = [this](const std::string& html) { edits.push_back(html); };
        c.onPart = [this](const std::optional<SelectedPart>& p) { parts.push_back(p); };
        c.onToggleCitations = [this] { ++toggles; };
        return c;
    }
    void update() { coordinator.update(inputs, callbacks()); }

    FakeRenderers renderers;
    std::vector<std::string> scripts;
    std::vector<std::string> documents;
    std::vector<std::string> cited;
    std::vector<std::string> edits;
    std::vector<std::optional<SelectedPart>> parts;
    int toggles = 0;
    WebSummaryCoordinator::Inputs inputs;
    WebSummaryCoordinator coordinator;
};

// An unchanged second update() loads nothing but still sends the citations class, which is why one
// document stands beside two identical scripts.
TEST(WebSummaryCoordinator, LoadsOnlyChangedDocuments) {
    CoordinatorFixture f;
    f.update();
    f.update();
    ASSERT_EQ(f.documents.size(), 1u);
    EXPECT_EQ(f.scripts, (std::vector<std::string>{
                             "document.body&&document.body.classList.toggle('cites',false)",
                             "document.body&&document.body.classList.toggle('cites',false)"}));
    f.scripts.clear();
    // Showing citations only toggles a class on the loaded page, so the reader keeps the page and
    // the document count stays at one.
    f.inputs.showCitations = true;
    f.update();
    EXPECT_EQ(f.documents.size(), 1u);
    EXPECT_EQ(
        f.scripts,
        (std::vector<std::string>{"document.body&&document.body.classList.toggle('cites',true)"}));
    // The unary plus turns each lambda into a plain function pointer; without it the four would
    // have different types and could not share one braced list. The changes add up over the
    // passes, so the last document carries both the part constant and the reduced motion checked
    // below.
    for (const auto change : {+[](WebSummaryCoordinator::Inputs& i) { i.dark = true; },
                              +[](WebSummaryCoordinator::Inputs& i) { i.reduceMotion = true; },
                              +[](WebSummaryCoordinator::Inputs& i) { i.partEditing = true; },
                              +[](WebSummaryCoordinator::Inputs& i) { i.quotes["l1"] = "Now."; }}) {
        const std::size_t before = f.documents.size();
        change(f.inputs);
        f.update();
        EXPECT_EQ(f.documents.size(), before + 1);
    }
    EXPECT_NE(f.documents.back().find("const PART = true;"), std::string::npos);
    EXPECT_NE(f.documents.back().find("const reduce = true"), std::string::npos);
}

// Part selection is written into the document as a constant. Here partEditing stays on throughout:
// first editing alone turns the constant off, then the missing handler alone does.
TEST(WebSummaryCoordinator, PartSelectionNeedsAHandlerAndNoEditing) {
    CoordinatorFixture f;
    f.inputs.partEditing = true;
    f.inputs.editing = true;
    f.update();
    EXPECT_NE(f.documents.back().find("const PART = false;"), std::string::npos);
    f.inputs.editing = false;
    auto callbacks = f.callbacks();
    callbacks.onPart = nullptr;
    f.coordinator.update(f.inputs, callbacks);
    EXPECT_NE(f.documents.back().find("const PART = false;"), std::string::npos);
    EXPECT_FALSE(f.coordinator.hasPartHandler());
}

// The html is plain ASCII, so htmlBytes is its length in bytes as well as in characters and can
// sit exactly on a limit.
std::string partMessage(std::size_t htmlBytes, const std::string& text) {
    return nlohmann::json{{"kind", "part"}, {"html", std::string(htmlBytes, 'x')}, {"text", text}}
        .dump();
}

// A part of 60000 bytes is the largest accepted. One byte more, an empty html or a html that is
// not text still calls the handler, but with no part, so four messages give four entries.
TEST(WebSummaryCoordinator, PartMessagesWithinTheirLimits) {
    CoordinatorFixture f;
    f.update();
    f.coordinator.received(partMessage(60000, std::string(700, 'w')));
    f.coordinator.received(partMessage(60001, "t"));
    f.coordinator.received(partMessage(0, "t"));
    f.coordinator.received(R"({"kind":"part","html":7})");
    ASSERT_EQ(f.parts.size(), 4u);
    ASSERT_TRUE(f.parts[0]);
    EXPECT_EQ(f.parts[0]->html.size(), 60000u);
    // 700 characters of text come back as the first 600.
    EXPECT_EQ(f.parts[0]->preview, std::string(600, 'w'));
    EXPECT_FALSE(f.parts[1]);
    EXPECT_FALSE(f.parts[2]);
    EXPECT_FALSE(f.parts[3]);

    // A preview is cut between characters, never inside a pair.
    f.coordinator.received(partMessage(10, std::string(599, 'w') + "\U0001F600tail"));
    ASSERT_TRUE(f.parts.back());
    // The emoji takes two UTF-16 units, the 600th and the 601st. The cut at 600 would split it, so
    // it moves back to 599 and the emoji goes as a whole.
    EXPECT_EQ(f.parts.back()->preview, std::string(599, 'w'));

    // Without a handler nothing happens, and nothing breaks.
    auto callbacks = f.callbacks();
    callbacks.onPart = nullptr;
    f.coordinator.update(f.inputs, callbacks);
    f.coordinator.received(partMessage(10, "t"));
    f.coordinator.received(partMessage(0, "t"));
    // Four entries from the first messages and one from the emoji; the two sent without a handler
    // add none.
    EXPECT_EQ(f.parts.size(), 5u);
}

// Of these seven messages only the first "graph A" makes a renderer. The ids 6, -1, 2.5 and the
// text "2" are refused, as is a message without a source. "graph B" comes for an id that already
// has its renderer, so it is dropped rather than drawn again.
TEST(WebSummaryCoordinator, DiagramsOneRendererPerIdUntilReload) {
    CoordinatorFixture f;
    f.inputs.dark = true;
    f.update();
    for (const char* message :
         {R"({"kind":"diagram","id":6,"source":"a"})", R"({"kind":"diagram","id":-1,"source":"a"})",
          R"({"kind":"diagram","id":2.5,"source":"a"})",
          R"({"kind":"diagram","id":"2","source":"a"})", R"({"kind":"diagram","id":2})",
          R"({"kind":"diagram","id":2,"source":"graph A"})",
          R"({"kind":"diagram","id":2,"source":"graph B"})"})
        f.coordinator.received(message);
    EXPECT_EQ(f.renderers.made, 1);
    EXPECT_EQ(f.renderers.sources, std::vector<std::string>{"graph A"});
    EXPECT_EQ(f.renderers.darks, std::vector<bool>{true});

    // Refused for its length before a renderer is made, so the count stays at one.
    const std::string tooLong =
        nlohmann::json{{"kind", "diagram"}, {"id", 3}, {"source", std::string(20001, 'a')}}.dump();
    f.coordinator.received(tooLong);
    EXPECT_EQ(f.renderers.made, 1);

    f.scripts.clear();
    // Progress is not passed to the page; only an end result runs a script.
    f.renderers.outputs[0]({MermaidRenderOutput::Kind::rendering, {}});
    EXPECT_TRUE(f.scripts.empty());
    // Without a device pixel ratio set, 8 pixels are also 8 points, and that width is the last
    // argument of the script. Only the start of the image data is compared, since the rest depends
    // on the encoder.
    QImage picture(8, 4, QImage::Format_ARGB32);
    picture.fill(QColor(10, 20, 30));
    f.renderers.outputs[0]({MermaidRenderOutput::Kind::image, picture});
    ASSERT_EQ(f.scripts.size(), 1u);
    EXPECT_TRUE(f.scripts[0].starts_with(
        "window.orvoDiagram&&window.orvoDiagram(2,'data:image/png;base64,iVBORw0KGgo"));
    EXPECT_TRUE(f.scripts[0].ends_with("',8)"));
    // A failure and an image that is null look the same to the page: no picture and width 0.
    f.renderers.outputs[0]({MermaidRenderOutput::Kind::failed, {}});
    f.renderers.outputs[0]({MermaidRenderOutput::Kind::image, QImage()});
    EXPECT_EQ(f.scripts[1], "window.orvoDiagram&&window.orvoDiagram(2,null,0)");
    EXPECT_EQ(f.scripts[2], "window.orvoDiagram&&window.orvoDiagram(2,null,0)");

    // A reload releases the renderers; the page asks again.
    f.inputs.dark = false;
    f.update();
    EXPECT_EQ(f.coordinator.diagramCount(), 0u);
    f.coordinator.received(R"({"kind":"diagram","id":2,"source":"graph A"})");
    // The same id and source as before now make a second renderer, which shows that the first one
    // was not kept.
    EXPECT_EQ(f.renderers.made, 2);
}

// The renderers live outside the inner block, so the stored output outlives the coordinator.
// Calling it then must not touch the destroyed object.
TEST(WebSummaryCoordinator, OutputAfterTheCoordinatorIsGoneDoesNothing) {
    FakeRenderers renderers;
    std::vector<std::string> scripts;
    {
        WebSummaryCoordinator coordinator(
            {[&](const std::string& s) { scripts.push_back(s); }, [](const std::string&) {}},
            renderers.factory());
        WebSummaryCoordinator::Inputs inputs;
        coordinator.update(inputs, {});
        coordinator.received(R"({"kind":"diagram","id":0,"source":"a"})");
    }
    // The update above may have run scripts of its own; clearing them leaves only what the late
    // output would cause.
    scripts.clear();
    ASSERT_EQ(renderers.outputs.size(), 1u);
    renderers.outputs[0]({MermaidRenderOutput::Kind::failed, {}});
    EXPECT_TRUE(scripts.empty());
}

// A position above the top is kept as 0, and after a reload 0 needs no scroll, so only the
// citations class is sent.
TEST(WebSummaryCoordinator, ScrollIsRestoredAfterAReload) {
    CoordinatorFixture f;
    f.update();
    f.coordinator.received(R"({"kind":"scroll","y":-40})");
    EXPECT_EQ(f.coordinator.scrollY(), 0);
    f.inputs.dark = true;
    f.update();
    f.scripts.clear();
    f.coordinator.navigationFinished();
    EXPECT_EQ(
        f.scripts,
        (std::vector<std::string>{"document.body&&document.body.classList.toggle('cites',false)"}));

    // Text, a missing value and a number too large for a double each leave the position as it was.
    for (const char* ignored : {R"({"kind":"scroll","y":"12"})", R"({"kind":"scroll"})",
                                R"({"kind":"scroll","y":1e999})"})
        f.coordinator.received(ignored);
    EXPECT_EQ(f.coordinator.scrollY(), 0);
    // The fraction is dropped, 412.7 giving 412. The position must survive the update() that
    // reloads the page, because it is used only once navigationFinished() reports the new page.
    f.coordinator.received(R"({"kind":"scroll","y":412.7})");
    f.inputs.dark = false;
    f.update();
    f.scripts.clear();
    f.coordinator.navigationFinished();
    EXPECT_EQ(f.scripts.back(), "scrollTo(0,412)");
}

// Only the first of these messages counts. The others name a line that is not allowed, have a
// wrong type or lack a field, are no object, do not parse, or are of an unknown kind.
TEST(WebSummaryCoordinator, CitationsAndEditsAreChecked) {
    CoordinatorFixture f;
    f.update();
    for (const char* message :
         {R"({"kind":"cite","line":"l1"})", R"({"kind":"cite","line":"l9"})",
          R"({"kind":"cite","line":1})", R"({"kind":"cite"})", R"({"line":"l1"})",
          R"({"kind":7,"line":"l1"})", R"(["cite","l1"])", R"({})", "not json",
          R"({"kind":"cite","line":"l1")", R"({"kind":"unknown","line":"l1"})"})
        f.coordinator.received(message);
    EXPECT_EQ(f.cited, std::vector<std::string>{"l1"});

    // A valid citation in every respect but its size: the padding alone is 1 MiB, so the whole
    // message exceeds that and is ignored.
    std::string huge = R"({"kind":"cite","line":"l1","pad":")";
    huge.append(1024 * 1024, 'x');
    huge += "\"}";
    f.coordinator.received(huge);
    EXPECT_EQ(f.cited.size(), 1u);

    // The edit arrives without its onclick attribute and its script element, while the citation of
    // l1 stays. The next three are not delivered: one has no citation left, one cites only l9, and
    // one has a number as html.
    f.coordinator.received(
        R"({"kind":"edit","html":"<p onclick=\"x()\">New <cite data-line=\"l1\">l1</cite></p><script>x()</script>"})");
    f.coordinator.received(R"({"kind":"edit","html":"<p>No citation left</p>"})");
    f.coordinator.received(R"({"kind":"edit","html":"<p><cite data-line=\"l9\">l9</cite></p>"})");
    f.coordinator.received(R"({"kind":"edit","html":5})");
    EXPECT_EQ(f.edits, std::vector<std::string>{"<p>New <cite data-line=\"l1\">l1</cite></p>"});
}

// Each loaded document allows one navigation. Before the first update() there is none to allow,
// and the two refused attempts after it do not use the permission up, so the matching third one
// still passes.
TEST(WebSummaryCoordinator, NavigationOnlyForTheDocumentJustSet) {
    CoordinatorFixture f;
    EXPECT_FALSE(f.coordinator.allowNavigation("data", true));
    f.update();
    EXPECT_FALSE(f.coordinator.allowNavigation("data", false));
    EXPECT_FALSE(f.coordinator.allowNavigation("http", true));
    EXPECT_TRUE(f.coordinator.allowNavigation("data", true));
    EXPECT_FALSE(f.coordinator.allowNavigation("data", true));  // a reload of it
    EXPECT_FALSE(f.coordinator.allowNavigation("file", true));
}

// The quotation alone has two million bytes. The fallback is loaded in place of the page, and a
// second update() with the same inputs does not load it again.
TEST(WebSummaryCoordinator, OversizedDocumentShowsTheFallback) {
    CoordinatorFixture f;
    f.inputs.quotes = {{"l1", std::string(2000000, 'q')}};
    f.update();
    ASSERT_EQ(f.documents.size(), 1u);
    EXPECT_NE(f.documents[0].find("This summary page could not be shown."), std::string::npos);
    f.update();
    EXPECT_EQ(f.documents.size(), 1u);
}

// Toggling citations goes to the callback and runs no script, while editing the selection asks the
// page. Once the view is detached, the same call runs nothing.
TEST(WebSummaryCoordinator, MenuActions) {
    CoordinatorFixture f;
    f.update();
    f.scripts.clear();
    f.coordinator.toggleCitations();
    f.coordinator.editSelection();
    EXPECT_EQ(f.toggles, 1);
    EXPECT_EQ(f.scripts, std::vector<std::string>{"window.orvoPart&&window.orvoPart()"});
    f.coordinator.detachView();
    f.coordinator.editSelection();
    EXPECT_EQ(f.scripts.size(), 1u);
}

// This program links no web engine, and no module lies beside it: a view
// that cannot be locked down must never be given a page.
std::vector<QString> messages;

TEST(WebSummaryHost, WithoutTheWebEngineModuleTheViewGetsNoPage) {
    messages.clear();
    // Qt takes a plain function pointer here, so the lambda cannot capture and writes to a vector
    // outside the test. The previous handler is put back after the block, once the host and the
    // view are gone, so messages from their destruction are recorded too.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            messages.push_back(text);
        });
    {
        WebSummaryHost host;
        EXPECT_TRUE(host.unavailable().startsWith("The web engine could not be loaded: "));
        EXPECT_TRUE(host.unavailable().contains("orvo-web-engine.so is missing"))
            << host.unavailable().toStdString();
        // A bare QObject has no webChannel property, so a valid one later would mean that the host
        // had begun to set the view up.
        QObject view;
        host.setView(&view);
        WebSummaryCoordinator::Inputs inputs;
        inputs.summary.version = 1;
        inputs.summary.html = "<p>Said</p>";
        host.setContent(inputs, {});
        EXPECT_FALSE(view.property("webChannel").isValid());
    }
    qInstallMessageHandler(previous);
    // The coordinator loads a page through the view's loadHtml, which this
    // stand-in lacks: a load tried would have said so.
    for (const QString& message : messages)
        EXPECT_FALSE(message.contains("loadHtml")) << message.toStdString();
}

}  // namespace
}  // namespace OrvoUI::Screens
