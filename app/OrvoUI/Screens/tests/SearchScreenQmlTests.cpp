// The search screen on an offscreen window over the bridge and the kit's
// fakes: hit identifiers per group, the field and the filters at each side
// of the wide class, a click in a row's margin, the time text, a long
// excerpt, and renders of results, filters and the empty state, light and
// dark.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

const QByteArray searchPage = R"(
    import QtQuick
    import Orvo.DesignSystem
    import Orvo.Screens
    Rectangle {
        width: 1100; height: 640
        color: Tok.win
        SearchScreen { objectName: "screen"; anchors.fill: parent }
    }
)";

Model::SearchHit pageHit(std::string before, std::string match, std::string after, std::string time,
                         std::string meetingID) {
    Model::SearchHit hit;
    hit.before = std::move(before);
    hit.hit = std::move(match);
    hit.after = std::move(after);
    hit.time = std::move(time);
    hit.meta = "Weekly sync · Mar 4";
    hit.meetingID = std::move(meetingID);
    return hit;
}

std::vector<Model::SearchResultGroup> pageResults(const std::string& query,
                                                  const Model::SearchFilters&) {
    if (query.empty()) return {};
    if (query == "nothing") return {};
    if (query == "rtl") {
        // A hit in Arabic whose meta line begins with its meeting's title.
        Model::SearchHit hit = pageHit("اجتماع ", "التخطيط", " Sprint 14", "", "m1");
        hit.meta = "اجتماع · Mar 4";
        return {{Model::Icon::search, "MEETINGS", "1", {hit}}};
    }
    return {
        {Model::Icon::search, "MEETINGS", "1", {pageHit("", query, " review", "", "m1")}},
        {Model::Icon::search,
         "TRANSCRIPT",
         "12",
         {pageHit("We moved the ", query, " to next quarter.", "12:04", "m1"),
          pageHit("A much longer line where the team goes on about the ", query,
                  " for a long while, covering costs, hiring, travel, the offsite and every "
                  "other line item that came up during the quarter, so that it wraps.",
                  "31:40", "m2")}},
    };
}

struct SearchPageRig {
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    QObject* root = nullptr;

    explicit SearchPageRig(double width = 1100,
                           DesignSystem::EnvironmentOverrides environment = {}) {
        for (const char* id : {"m1", "m2"}) {
            Model::Meeting meeting;
            meeting.id = id;
            meeting.title = std::string("Meeting ") + id;
            meeting.template_ = "General";
            testing.store->addMeeting(meeting);
        }
        testing.store->addFolder({"f1", "Sales", std::nullopt, std::nullopt, 0});
        testing.store->searchScript = pageResults;
        harness.setEnvironment(environment);
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(searchPage);
        if (root) setWidth(width);
    }
    void setWidth(double width) {
        harness.window()->resize(static_cast<int>(width), 640);
        root->setProperty("width", width);
        DesignSystem::WindowLayout::write(*harness.window(),
                                          Model::LayoutContext(Model::LayoutSize{width, 640}));
        settle();
    }
    void settle() {
        testing.executor.drain();
        harness.settle();
        harness.executor().drain();
        harness.settle();
        harness.grab();
    }
    void query(const std::string& text) {
        Staging::set(navigationOf(*testing.model).searchQuery, text);
        testing.executor.drain();
        settle();
    }
    QQuickItem* item(const char* name) { return harness.findItem(QString::fromUtf8(name)); }
    QQuickItem* screen() { return item("screen"); }
    QQuickItem* part(QQuickItem* of, const char* name) {
        return of->property(name).value<QQuickItem*>();
    }
};

TEST(SearchScreenQml, HitIdentifiersStartAgainInEachGroup) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.query("budget");
    EXPECT_NE(rig.item("search.hit.meetings.0"), nullptr);
    EXPECT_NE(rig.item("search.hit.transcript.0"), nullptr);
    EXPECT_NE(rig.item("search.hit.transcript.1"), nullptr);
    EXPECT_EQ(rig.item("search.hit.meetings.1"), nullptr);
    QQuickItem* summary = rig.item("search.summary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->property("text").toString(), "13 results in 2 meetings");
}

TEST(SearchScreenQml, FieldAndFiltersFollowTheWideClass) {
    SearchPageRig rig(960);
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* screen = rig.screen();
    QQuickItem* field = rig.part(screen, "field");
    QQuickItem* row = rig.part(screen, "filterRow");
    EXPECT_DOUBLE_EQ(field->width(), 320);
    EXPECT_TRUE(rig.part(row, "chips")->isVisible());
    EXPECT_FALSE(rig.part(row, "filtersButton")->isVisible());
    ASSERT_NE(rig.item("search.filter.folder"), nullptr);
    EXPECT_NE(rig.item("search.filter.actionItems"), nullptr);

    rig.setWidth(959);
    EXPECT_GT(field->width(), 320);
    EXPECT_FALSE(rig.part(row, "chips")->isVisible());
    QQuickItem* button = rig.part(row, "filtersButton");
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->property("text").toString(), "Filters");
}

TEST(SearchScreenQml, AClickInARowsMarginOpensItsMeetingOnce) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.query("budget");
    QQuickItem* hit = rig.item("search.hit.meetings.0");
    ASSERT_NE(hit, nullptr);
    const auto backBefore = navigationOf(*rig.testing.model).backStack().size();
    rig.harness.click(hit, QPointF(3, 3));
    rig.settle();
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::summary));
    EXPECT_EQ(navigationOf(*rig.testing.model).backStack().size(), backBefore + 1);
}

TEST(SearchScreenQml, TimeTextOnlyWithATimeAndLongExcerptsWrapBesideIt) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.query("budget");
    QQuickItem* meeting = rig.item("search.hit.meetings.0");
    QQuickItem* line = rig.item("search.hit.transcript.0");
    QQuickItem* longLine = rig.item("search.hit.transcript.1");
    ASSERT_TRUE(meeting && line && longLine);
    EXPECT_FALSE(rig.part(meeting, "timeText")->isVisible());
    EXPECT_TRUE(rig.part(line, "timeText")->isVisible());
    QQuickItem* excerpt = rig.part(longLine, "excerptText");
    QQuickItem* time = rig.part(longLine, "timeText");
    // Two lines or more: well over one line of 13.5 points.
    EXPECT_GT(excerpt->height(), 30);
    EXPECT_LT(longLine->height(), excerpt->height() + 60);
    const QRectF e = excerpt->mapRectToItem(longLine, excerpt->boundingRect());
    const QRectF t = time->mapRectToItem(longLine, time->boundingRect());
    EXPECT_LT(e.right(), t.left());
    EXPECT_NEAR(t.center().y(), longLine->height() / 2, 2.0);
}

// Hits in a right-to-left language start at the column's left edge, as the
// others do, rather than at the side their direction would pick.
TEST(SearchScreenQml, RightToLeftHitsStartAtTheColumnsLeftEdge) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.query("rtl");
    QQuickItem* hit = rig.item("search.hit.meetings.0");
    ASSERT_NE(hit, nullptr);
    for (const char* name : {"excerptText", "metaText"}) {
        SCOPED_TRACE(name);
        QQuickItem* text = rig.part(hit, name);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->property("effectiveHorizontalAlignment").toInt(), Qt::AlignLeft);
    }
}

TEST(SearchScreenQml, NewLibraryDataUpdatesTheGroupsInPlace) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    rig.query("budget");
    QQuickItem* first = rig.item("search.hit.transcript.0");
    rig.testing.store->searchScript = [](const std::string& q, const Model::SearchFilters& f) {
        auto groups = pageResults(q, f);
        groups[1].hits.push_back(pageHit("and the ", q, " again", "40:00", "m2"));
        return groups;
    };
    emit rig.testing.store->changed(Model::MeetingStore::Topic::meetingData);
    rig.settle();
    EXPECT_EQ(rig.item("search.hit.transcript.0"), first);
    EXPECT_NE(rig.item("search.hit.transcript.2"), nullptr);
}

TEST(SearchScreenQml, TabGoesFromTheFieldThroughTheChipsAndClearToTheHits) {
    SearchPageRig rig;
    ASSERT_NE(rig.root, nullptr);
    Model::SearchFilters filters;
    filters.hasActionItems = true;
    OrvoUI::Model::ContractKit::AppModelTesting::stageSearchFilters(*rig.testing.model, filters);
    rig.query("budget");
    QQuickItem* input = rig.item("search.field");
    ASSERT_NE(input, nullptr);
    input->forceActiveFocus();
    std::vector<std::string> order;
    for (int i = 0; i < 7; ++i) {
        rig.harness.key(Qt::Key_Tab);
        rig.settle();
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        order.push_back(focused ? focused->objectName().toStdString() : "");
    }
    EXPECT_EQ(order, (std::vector<std::string>{"search.filter.folder", "search.filter.date",
                                               "search.filter.person", "search.filter.template",
                                               "search.filter.actionItems", "search.filter.clear",
                                               "search.hit.meetings.0"}));
    rig.harness.key(Qt::Key_Return);
    rig.settle();
    EXPECT_EQ(navigationOf(*rig.testing.model).screen.get(),
              Model::Screen::detail("m1", Model::DetailTab::summary));
}

TEST(SearchScreenQml, RendersResultsFiltersAndEmptyStateLightAndDark) {
    const QString folder = QDir::tempPath() + "/orvo-search-screen";
    QDir().mkpath(folder);
    for (const auto scheme : {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
        const bool dark = scheme == DesignSystem::ColorScheme::dark;
        DesignSystem::EnvironmentOverrides environment;
        environment.colorScheme = scheme;
        environment.staticMotion = true;
        for (const double width : {1100.0, 700.0}) {
            SCOPED_TRACE((dark ? "dark " : "light ") + std::to_string(width));
            SearchPageRig rig(width, environment);
            ASSERT_NE(rig.root, nullptr);
            const QString name =
                folder + "/search-" + (dark ? "dark" : "light") + "-" + QString::number(width);
            rig.harness.grab().save(name + "-prompt.png");
            rig.query("budget");
            rig.harness.grab().save(name + "-results.png");
            Model::SearchFilters filters;
            filters.dateRange = Model::SearchDateRange::week;
            filters.hasActionItems = true;
            OrvoUI::Model::ContractKit::AppModelTesting::stageSearchFilters(*rig.testing.model,
                                                                            filters);
            rig.query("nothing");
            QQuickItem* empty = rig.part(rig.screen(), "emptyText");
            ASSERT_NE(empty, nullptr);
            EXPECT_EQ(empty->property("text").toString(),
                      QString::fromUtf8("No results for \u201Cnothing\u201D with these filters."));
            const QImage image = rig.harness.grab();
            EXPECT_EQ(image.width(), static_cast<int>(width));
            image.save(name + "-filtered-empty.png");
        }
    }
}

}  // namespace
}  // namespace OrvoUI::Screens
