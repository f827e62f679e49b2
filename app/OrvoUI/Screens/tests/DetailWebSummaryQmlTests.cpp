// The Summary tab's style bar and web form in QML over the bridge and the
// real application model, with a stand-in page that shows what the web view
// would be handed: switching forms by keyboard, Tab from the style bar
// through the controls row to the editor, the empty state's make, the job,
// editing and rewriting a stored page, the layout menu by keyboard, and the
// pictures of each state in light and dark, narrow and wide.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/AIServiceError.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelSummaries.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/Mermaid/MermaidDiagramState.h"
#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabState.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include "testing/TemporaryFolder.h"

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::WebSummaryLayout;
using Model::ContractKit::AppModelTesting;

// Drops each request without calling the output, so a diagram gets no result. The tab can then be
// given renderers without any drawing taking place.
class WebTabQuietRenderer final : public MermaidRenderer {
  public:
    void render(const std::string&, bool, Output) override {}
};

struct WebTabScene {
    int width = 1100;
    int height = 720;
    bool dark = false;
};

// The tab on meeting "m1" (AI on, three lines), whose web page is a
// stand-in that binds to what the real view is handed.
struct WebTabQmlRig {
    // The bridge is built from the model in the line above, so the two must stay in this order.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    std::unique_ptr<MermaidRenderers> renderers;
    // Both pointers refer to objects made by the QML and are not owned here. They stay null when
    // loading fails or the tab is not found, which is why tests check the state before going on.
    QQuickItem* root = nullptr;
    DetailSummaryTabState* state = nullptr;

    // The preparation step runs after the default meeting, transcript and AI setting are in place
    // and before the QML is loaded. It can therefore override any of them, as the tests with an
    // empty transcript and with AI off do.
    explicit WebTabQmlRig(const std::function<void(AppModelTesting&)>& prepare = {},
                          WebTabScene scene = {}) {
        Model::Meeting meeting;
        meeting.id = "m1";
        meeting.title = "Launch review";
        meeting.durationSeconds = 1800;
        testing.store->addMeeting(meeting);
        testing.store->setTranscript(
            "m1", {{"l1", "00:00:04", "s1", Model::LineLanguage::en, "We ship on Friday."},
                   {"l2", "00:01:10", "s2", Model::LineLanguage::en, "Then the note."},
                   {"l3", "00:02:30", "s1", Model::LineLanguage::en, "Agreed."}});
        testing.store->setAIAllowed("m1", true);
        // An empty function is allowed and skipped, which leaves the default meeting with no page.
        if (prepare) prepare(testing);
        testing.executor.runQueued();
        DesignSystem::EnvironmentOverrides look;
        // Motion is reduced so that checks and pictures depend less on an animation being halfway.
        look.reduceMotion = true;
        look.colorScheme =
            scene.dark ? DesignSystem::ColorScheme::dark : DesignSystem::ColorScheme::light;
        harness.setEnvironment(look);
        // The bridge and the renderers are put into the engine before the QML is loaded, because
        // its text refers to them by name as AppBridge and webTabRenderers.
        App::AppBridge::install(harness.engine(), bridge);
        renderers = std::make_unique<MermaidRenderers>(
            testing.executor, [] { return std::make_shared<WebTabQuietRenderer>(); });
        harness.engine().rootContext()->setContextProperty(QStringLiteral("webTabRenderers"),
                                                           renderers.get());
        // The numbers %1 and %2 are replaced by the scene's width and height. The page component
        // starts with web at null, so each of its bindings has a fallback value. Its readonly
        // properties repeat what it was handed, and the tests read them by name, such as html or
        // labels.
        const QString qml = QStringLiteral(R"(
            import QtQuick
            import Orvo.DesignSystem
            import Orvo.Screens
            import Orvo.App
            Rectangle {
                width: %1; height: %2
                color: Tok.win
                MeetingDetailModel {
                    id: detailModel
                    bridge: AppBridge
                    meetingID: "m1"
                }
                DetailSummaryTab {
                    objectName: "tab"
                    anchors.fill: parent
                    detail: detailModel
                    diagramRenderers: webTabRenderers
                    webPageComponent: Component {
                        Rectangle {
                            property var web: null
                            readonly property string html: web ? web.pageHTML : ""
                            readonly property var labels: web ? web.citationLabels : ({})
                            readonly property var quotes: web ? web.quotes : ({})
                            readonly property bool editing: web ? web.editing : false
                            readonly property bool partEditing: web ? web.partEditing : false
                            color: Tok.surface
                            border.color: Tok.border
                            radius: 10
                            Text {
                                anchors.centerIn: parent
                                text: "Page: " + parent.html
                                textFormat: Text.PlainText
                                color: Tok.t2
                            }
                        }
                    }
                }
            })")
                                .arg(scene.width)
                                .arg(scene.height);
        root = qobject_cast<QQuickItem*>(harness.loadInline(qml.toUtf8()));
        if (!root) return;
        // The tab is found by its object name, and its state object is taken from a property, so
        // tests can ask the state directly as well as look at the items.
        if (QQuickItem* tab = harness.findItem(QStringLiteral("tab"))) {
            state = tab->property("tabState").value<DetailSummaryTabState*>();
        }
        settle();
    }
    // The interface settles first so that its calls reach the model, then the model's queued work
    // runs, then the interface settles again to take up the results. The last grab renders a
    // frame, and its picture is not used.
    void settle() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
        harness.grab();
    }
    QQuickItem* item(const QString& name) const { return harness.findItem(name); }
    // False both for an item that does not exist and for one that is hidden. Tests that need an
    // item to be gone altogether check that item returns null instead.
    bool shows(const QString& name) const {
        QQuickItem* found = item(name);
        return found && found->isVisible();
    }
    // Gives an empty string when nothing has focus, and also when the focused item has no object
    // name, so an empty entry in a Tab order does not mean that focus was lost.
    QString focused() const {
        QQuickItem* at = harness.window()->activeFocusItem();
        return at ? at->objectName() : QString();
    }
    // Settles after the key, so the next check already sees what the key changed in the model and
    // in the interface.
    void press(Qt::Key key) {
        harness.key(key);
        settle();
    }
};

// One citation, l2, is a line of the rig's transcript and the other is not, so a single page
// covers both kinds of label.
Model::WebSummary webTabPage(WebSummaryLayout layout) {
    return Model::WebSummary{.layout = layout,
                             .title = "Launch",
                             .html = "<p>Launch on Friday</p>",
                             .citations = {"l2", "gone"},
                             .version = 2};
}

// Can be passed directly as the preparation step. No change needs announcing, since the page is
// stored before the tab is loaded and first reads it.
void seedWebTabPage(AppModelTesting& t) {
    t.store->setWebSummary("m1", webTabPage(WebSummaryLayout::report));
}

TEST(DetailWebSummaryQml, ArrowsSwitchTheFormsAndTheTextRowHoldsOnlyTheSwitch) {
    // Only a text summary is stored and no style is chosen, so the tab opens in the text form and
    // the web controls must be missing from the row.
    WebTabQmlRig rig([](AppModelTesting& t) {
        t.store->setStoredSummaryMarkdown("m1", "## Notes\n\nShip it.");
    });
    ASSERT_TRUE(rig.state);
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.styleBar")));
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.workspace")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.web.layout")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.web.edit")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.web.rewritePage")));

    // Focus is placed on the selected segment, and one arrow key both moves to the other segment
    // and chooses it, with no further key to confirm.
    rig.item(QStringLiteral("summary.style.text"))->forceActiveFocus();
    rig.press(Qt::Key_Left);
    EXPECT_EQ(summariesOf(*rig.testing).summaryStyleChoice.get().at("m1"),
              Model::SummaryStyle::web);
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.web.empty")));
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.web.layout")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.workspace")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.web.edit"))) << "no page in this layout";

    // Focus is still on the switch, so the opposite arrow brings the text form back. The web
    // form's empty state is then gone from the scene, not merely hidden.
    rig.press(Qt::Key_Right);
    EXPECT_EQ(summariesOf(*rig.testing).summaryStyleChoice.get().at("m1"),
              Model::SummaryStyle::text);
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.workspace")));
    EXPECT_FALSE(rig.item(QStringLiteral("summary.web.empty")));
}

TEST(DetailWebSummaryQml, TabGoesFromTheStyleBarThroughTheControlsToTheEditor) {
    // The section, the stored text and the document mode together bring up the controls row and an
    // editor, the two things the Tab order is checked on.
    WebTabQmlRig rig([](AppModelTesting& t) {
        Model::SummarySection section;
        section.title = "Notes";
        t.store->setSummary("m1", {section});
        t.store->setStoredSummaryMarkdown("m1", "## Notes\n\nShip it.");
        Staging::set(summariesOf(*t).summaryViewMode, Model::SummaryViewMode::document);
    });
    ASSERT_TRUE(rig.state);
    ASSERT_TRUE(rig.shows(QStringLiteral("summary.controls")));
    rig.item(QStringLiteral("summary.style.web"))->forceActiveFocus();
    // The list begins with the item that has focus at the start, so an item's index is the number
    // of Tab presses needed to reach it.
    std::vector<QString> order{rig.focused()};
    QQuickItem* editor = nullptr;
    // Stops at the first text editor, recognised by its Qt class because its object name is not
    // relied on. The limit of 20 presses makes a broken focus chain fail the test instead of
    // looping without end.
    for (int i = 0; i < 20 && !editor; ++i) {
        rig.press(Qt::Key_Tab);
        QQuickItem* at = rig.harness.window()->activeFocusItem();
        if (at && at->inherits("QQuickTextEdit")) editor = at;
        // Added after the editor check, so when the loop succeeds the editor is the last entry of
        // the list.
        order.push_back(rig.focused());
    }
    ASSERT_TRUE(editor)
        << "Tab never reached the editor: "
        << QStringList(order.begin(), order.end()).join(QStringLiteral(", ")).toStdString();
    // A name that was not visited gives the size of the list, one more than the editor's index.
    // With five entries the editor is at 4 and a missing name gives 5, so the comparison with 4
    // fails for a missing control as well as for one out of order.
    const auto at = [&](const char* name) {
        return std::find(order.begin(), order.end(), QString::fromUtf8(name)) - order.begin();
    };
    EXPECT_EQ(at("summary.style.web"), 0);
    EXPECT_EQ(at("summary.style.text"), 1);
    EXPECT_LT(at("summary.mode.overview"), static_cast<std::ptrdiff_t>(order.size()) - 1)
        << "the controls row comes before the editor";
    EXPECT_LT(at("summary.style.text"), at("summary.mode.overview"));
}

// Each half of the switch is a Tab stop of its own, so four presses from the first visit five
// items. The stored page is needed for the last two, as the edit and rewrite buttons are shown
// only for a layout that has a page.
TEST(DetailWebSummaryQml, TabReachesTheSwitchTheMenuAndThePageButtonsInOrder) {
    WebTabQmlRig rig(seedWebTabPage);
    rig.item(QStringLiteral("summary.style.web"))->forceActiveFocus();
    std::vector<QString> order{rig.focused()};
    for (int i = 0; i < 4; ++i) {
        rig.press(Qt::Key_Tab);
        order.push_back(rig.focused());
    }
    EXPECT_EQ(order,
              (std::vector<QString>{"summary.style.web", "summary.style.text", "summary.web.layout",
                                    "summary.web.edit", "summary.web.rewritePage"}));
}

TEST(DetailWebSummaryQml, TheEmptyStateMakesThePageAndTheJobDisablesTheMenu) {
    WebTabQmlRig rig([](AppModelTesting& t) {
        // Without a page the tab would open in the text form, so the web form is chosen beforehand
        // to reach its empty state.
        Staging::update(summariesOf(*t).summaryStyleChoice,
                        [](auto& c) { c["m1"] = Model::SummaryStyle::web; });
    });
    QQuickItem* make = rig.item(QStringLiteral("summary.web.make"));
    ASSERT_TRUE(make);
    EXPECT_TRUE(make->isEnabled());
    make->forceActiveFocus();
    rig.press(Qt::Key_Space);
    ASSERT_EQ(rig.testing.store->aiRequests.size(), 1U);
    EXPECT_EQ(rig.testing.store->aiRequests[0], "page m1 report ");
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.generating")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.web.empty")));
    // The menu is still in the row during the job but cannot be used, so no other layout can be
    // chosen from it until the job ends.
    EXPECT_FALSE(rig.item(QStringLiteral("summary.web.layout"))->isEnabled());

    // The held call ends with an error. No key is pressed here, so the rig has to be settled by
    // hand before the failure card is looked for.
    rig.testing.store->finishAI(std::make_exception_ptr(
        Model::AIServiceError::failed("Model unavailable", Model::AIFailureKind::unknown)));
    rig.settle();
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.web.failure")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.web.empty")));
    EXPECT_TRUE(rig.item(QStringLiteral("summary.web.layout"))->isEnabled());

    // The failure card's retry makes the page again.
    QQuickItem* retry = rig.item(QStringLiteral("summary.web.failure"))
                            ->findChild<QQuickItem*>(QStringLiteral("ai.retry"));
    // The button is searched for inside the failure card, so a retry button elsewhere in the tab
    // would not satisfy the check.
    ASSERT_TRUE(retry && retry->isVisible());
    retry->forceActiveFocus();
    rig.press(Qt::Key_Space);
    // The count includes the request that failed, so 2 means that the retry sent exactly one more.
    EXPECT_EQ(rig.testing.store->aiRequests.size(), 2U);
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.generating")));
}

TEST(DetailWebSummaryQml, MakeIsDisabledForAnEmptyTranscript) {
    WebTabQmlRig rig([](AppModelTesting& t) {
        // Replaces the three lines the rig has already stored. AI stays on, so the missing lines
        // are what disables the button.
        t.store->setTranscript("m1", {});
        Staging::update(summariesOf(*t).summaryStyleChoice,
                        [](auto& c) { c["m1"] = Model::SummaryStyle::web; });
    });
    QQuickItem* make = rig.item(QStringLiteral("summary.web.make"));
    ASSERT_TRUE(make);
    EXPECT_FALSE(make->isEnabled());
    // The click is sent although the button is disabled, to show that it starts no request as well
    // as looking inactive.
    rig.harness.click(make);
    rig.settle();
    EXPECT_TRUE(rig.testing.store->aiRequests.empty());
}

// No style is chosen here, so the stored page alone opens the web form. The test then follows what
// the page is handed: its HTML, its citation labels and the two editing flags.
TEST(DetailWebSummaryQml, AStoredPageReachesThePageAndEditAndRewriteWork) {
    WebTabQmlRig rig(seedWebTabPage);
    QQuickItem* page = rig.item(QStringLiteral("summary.web.page"));
    ASSERT_TRUE(page) << "a stored page opens in the web form";
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->property("html").toString(), QStringLiteral("<p>Launch on Friday</p>"));
    const QVariantMap labels = page->property("labels").toMap();
    EXPECT_EQ(labels.value(QStringLiteral("l2")).toString(), QStringLiteral("01:10"));
    EXPECT_EQ(labels.value(QStringLiteral("gone")).toString(), QStringLiteral("gone"));
    EXPECT_TRUE(page->property("partEditing").toBool());

    QQuickItem* edit = rig.item(QStringLiteral("summary.web.edit"));
    ASSERT_TRUE(edit && edit->isVisible());
    EXPECT_EQ(edit->property("text").toString(), QStringLiteral("Edit page"));
    edit->forceActiveFocus();
    rig.press(Qt::Key_Space);
    // Editing is read from the tab's state and from the page, which shows that the change
    // travelled all the way to what is displayed.
    EXPECT_TRUE(rig.state->webEditing());
    EXPECT_TRUE(page->property("editing").toBool());
    // The same button now ends editing, and only its text has changed, so the pointer found
    // earlier is still the right one.
    EXPECT_EQ(edit->property("text").toString(), QStringLiteral("Done"));

    // Rewrite turns editing off and opens the page composer, then closes it.
    rig.press(Qt::Key_Tab);
    EXPECT_EQ(rig.focused(), QStringLiteral("summary.web.rewritePage"));
    rig.press(Qt::Key_Space);
    EXPECT_FALSE(rig.state->webEditing());
    EXPECT_EQ(summariesOf(*rig.testing).webRewriteRequest.get(), "m1");
    EXPECT_TRUE(rig.shows(QStringLiteral("summary.web.rewrite")));
    // Focus is put back on the button explicitly, so the key reaches it wherever opening the
    // composer has left the focus. The second press closes what the first one opened.
    rig.item(QStringLiteral("summary.web.rewritePage"))->forceActiveFocus();
    rig.press(Qt::Key_Space);
    EXPECT_FALSE(summariesOf(*rig.testing).webRewriteRequest.get());
    EXPECT_FALSE(rig.item(QStringLiteral("summary.web.rewrite")));
}

TEST(DetailWebSummaryQml, TheLayoutMenuOpensBySpaceAndMakesALayoutNotMadeYet) {
    WebTabQmlRig rig(seedWebTabPage);
    QQuickItem* layout = rig.item(QStringLiteral("summary.web.layout"));
    ASSERT_TRUE(layout);
    layout->forceActiveFocus();
    rig.press(Qt::Key_Space);
    // The entries are looked up after the menu has been opened, each by the layout's own name at
    // the end of its object name.
    QQuickItem* dashboard = rig.item(QStringLiteral("summary.web.layout.dashboard"));
    ASSERT_TRUE(dashboard) << "the menu lists every layout";
    EXPECT_TRUE(dashboard->isVisible());
    EXPECT_EQ(dashboard->property("text").toString(),
              QStringLiteral("Dashboard \u00b7 make it \u2014 Key numbers first, then cards and a "
                             "timeline"));
    EXPECT_EQ(rig.item(QStringLiteral("summary.web.layout.report"))->property("iconName"),
              QStringLiteral("check"));
    // From the freshly opened menu three steps down lead to the dashboard entry. The number
    // depends on the order of the entries and on where the menu starts, so it has to follow a
    // change to either.
    for (int i = 0; i < 3; ++i) rig.press(Qt::Key_Down);
    rig.press(Qt::Key_Return);
    // Choosing a layout without a page does two things at once: the layout becomes the meeting's
    // current one, and a page is requested for it with no instruction.
    EXPECT_EQ(summariesOf(*rig.testing).webLayout("m1"), WebSummaryLayout::dashboard);
    ASSERT_EQ(rig.testing.store->aiRequests.size(), 1U);
    EXPECT_EQ(rig.testing.store->aiRequests[0], "page m1 dashboard ");
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.web.layoutMenu")));
    EXPECT_FALSE(rig.shows(QStringLiteral("summary.web.edit"))) << "dashboard has no page yet";
}

// What a user sees in each state. Kept in ORVO_WEB_SUMMARY_PNG when set.
TEST(DetailWebSummaryScenes, RenderLightAndDarkNarrowAndWide) {
    platform::testing::TemporaryFolder folder{"orvo-web-summary"};
    // When the variable is unset the pictures go to the temporary folder, so an ordinary run still
    // exercises the saving but keeps nothing in a chosen place.
    const char* kept = std::getenv("ORVO_WEB_SUMMARY_PNG");
    const std::filesystem::path out = kept ? std::filesystem::path(kept) : folder.path();
    std::filesystem::create_directories(out);
    // Shared by the states that have no page, which would otherwise open in the text form. States
    // with a seeded page do not need it.
    const auto web = [](AppModelTesting& t) {
        Staging::update(summariesOf(*t).summaryStyleChoice,
                        [](auto& c) { c["m1"] = Model::SummaryStyle::web; });
    };
    // The first function sets up the model before the tab is loaded. The second, which may be left
    // out, acts on the loaded tab for a state that can only be reached by keys.
    struct State {
        const char* name;
        std::function<void(AppModelTesting&)> prepare;
        std::function<void(WebTabQmlRig&)> then{};
    };
    const std::vector<State> states = {
        {"empty", web},
        {"ai-off",
         [&](AppModelTesting& t) {
             web(t);
             t.store->setAIAllowed("m1", false);
         }},
        {"generating",
         [&](AppModelTesting& t) {
             // The job is written straight into the model without a call to the store, so nothing
             // can finish it and the picture shows a job that stays under way.
             web(t);
             Staging::update(summariesOf(*t).summaryJobs,
                             [](auto& jobs) { jobs["m1"] = Model::AIJobStatus::generating(); });
             // The start lies 12 before the rig's wall time, so the job appears to have been
             // running for a while and not to have just begun.
             Staging::update(summariesOf(*t).summaryJobStarted,
                             [&](auto& map) { map["m1"] = t.wallTime - 12; });
         }},
        {"failed",
         [&](AppModelTesting& t) {
             web(t);
             // The failure is staged in the same way, with its message, so no job has to be
             // started and ended first.
             Staging::update(summariesOf(*t).summaryJobs, [](auto& jobs) {
                 jobs["m1"] = Model::AIJobStatus::failed(Model::AIServiceError::failed(
                     "The model did not answer.", Model::AIFailureKind::unknown));
             });
         }},
        {"page-rewrite",
         [&](AppModelTesting& t) {
             seedWebTabPage(t);
             Staging::set(summariesOf(*t).webRewriteRequest, "m1");
         }},
        {"layout-menu", seedWebTabPage,
         [](WebTabQmlRig& rig) {
             // The menu is opened as a user would by keyboard, then moved down once, so the
             // picture is taken after a step through the entries.
             rig.item(QStringLiteral("summary.web.layout"))->forceActiveFocus();
             rig.press(Qt::Key_Space);
             rig.press(Qt::Key_Down);
         }},
    };
    // Six states, two widths and two colour schemes make 24 pictures, each from a rig of its own
    // so that no state leaks into the next.
    for (const State& s : states) {
        for (const int width : {600, 1100}) {
            for (const bool dark : {false, true}) {
                SCOPED_TRACE(std::string(s.name) + " " + std::to_string(width) +
                             (dark ? " dark" : " light"));
                WebTabQmlRig rig(
                    [&](AppModelTesting& t) {
                        // The size class is staged to go with the width, since the model keeps it
                        // as a value of its own: 600 is below 700 and gives xs, while 1100 gives
                        // m. It is set before the tab is loaded, so the first layout already uses
                        // it.
                        Staging::set(layoutOf(*t).sizeClass,
                                     width < 700 ? Model::SizeClass::xs : Model::SizeClass::m);
                        s.prepare(t);
                    },
                    WebTabScene{.width = width, .height = 720, .dark = dark});
                ASSERT_TRUE(rig.state);
                // Only the layout menu has such a step; for the other states the function is empty
                // and calling it would throw.
                if (s.then) s.then(rig);
                const QImage image = rig.harness.grab();
                ASSERT_FALSE(image.isNull());
                // The name carries the state, the width and the scheme, for example
                // web-summary-ai-off-600-dark.png, so the pictures of one run do not overwrite
                // each other.
                const auto file =
                    out / (std::string("web-summary-") + s.name + "-" + std::to_string(width) +
                           (dark ? "-dark.png" : "-light.png"));
                EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
            }
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
