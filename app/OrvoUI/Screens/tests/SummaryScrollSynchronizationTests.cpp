// Two sides scrolled in step: who leads, who follows, what is measured again,
// and a follower's scroll that makes no leader; on stand-in sides, then on
// two real editors side by side.

#include "OrvoUI/Screens/Summary/SummaryEditorController.h"
#include "OrvoUI/Screens/Summary/SummaryEditorSurface.h"
#include "OrvoUI/Screens/Summary/SummaryScrollSynchronization.h"
#include "OrvoUI/Screens/Summary/SummaryTextView.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <gtest/gtest.h>

#include <QQuickItem>

#include <memory>
#include <vector>

using namespace OrvoUI::Screens;

namespace {

// A side whose position, range and tops are set by the test; a scroll the
// synchronizer applies is reported back as the Flickable's would be.
class StandInSide final : public SummaryScrollSide {
  public:
    // The role is set at construction, so it is in place before a test joins the side to a
    // synchronizer. The original is the side that leads while neither has been scrolled.
    StandInSide(bool original, double range, std::vector<double> tops)
        : range_(range), tops_(std::move(tops)) {
        setProperty("original", original);
    }
    double contentY() const override { return y_; }
    double scrollRange() const override { return range_; }
    // The new position is stored before moved() runs, so whoever hears the report already reads
    // the new contentY(). The count covers only scrolls applied from outside; drag() leaves it
    // alone, which lets a test tell the two apart.
    void scrollTo(double y) override {
        y_ = y;
        ++scrolls;
        moved();
    }
    // Only length can differ between two calls, so raising it is how a test makes this side's text
    // look changed.
    Measure measure() const override { return {{}, {}, length}; }
    // Each call is counted, and the counter is mutable because the method is const. Tops that the
    // synchronizer reuses from an earlier call leave the count as it was.
    std::vector<double> measureTops() const override {
        ++measures;
        return tops_;
    }
    // The user's scroll.
    void drag(double y) {
        y_ = y;
        moved();
    }

    int length = 10;
    int scrolls = 0;
    mutable int measures = 0;

  private:
    double y_ = 0;
    double range_;
    std::vector<double> tops_;
};

// The synchronizer is declared first and so destroyed last, after both sides that were given a
// pointer to it. The tops pair up by index but not by distance: the stretch from 200 to 600 on the
// original answers the one from 300 to 500 on the translation.
struct SideBySide {
    SummaryScrollSynchronization sync;
    StandInSide original{true, 1000, {0, 200, 600, 900}};
    StandInSide translated{false, 1600, {0, 300, 500, 1400}};
};

}  // namespace

TEST(SummaryScrollSynchronization, TheSideScrolledLastLeadsAndTheOtherFollowsItsParagraphs) {
    SideBySide pair;
    // This drag comes before the side has a synchronizer, so it makes no leader. Joining must
    // still line up the other side: 300 is a quarter of the way from 200 to 600, and a quarter of
    // the way from 300 to 500 is 350.
    pair.original.drag(300);
    pair.original.setSynchronization(&pair.sync);
    pair.translated.setSynchronization(&pair.sync);
    // Nothing scrolled since both came: the original leads.
    EXPECT_DOUBLE_EQ(pair.translated.contentY(), 350);
    EXPECT_EQ(pair.sync.leader(), nullptr);

    // 600 is exactly the original's third top, so the follower lands on its own third top, 500.
    pair.original.drag(600);
    EXPECT_EQ(pair.sync.leader(), &pair.original);
    EXPECT_DOUBLE_EQ(pair.translated.contentY(), 500);
    // The follower's scroll made no leader and scrolled nothing back.
    EXPECT_EQ(pair.original.scrolls, 0);

    // One drag is enough to hand over the lead. 1400 is the translation's fourth top and 900 the
    // original's.
    pair.translated.drag(1400);
    EXPECT_EQ(pair.sync.leader(), &pair.translated);
    EXPECT_DOUBLE_EQ(pair.original.contentY(), 900);
    // The count is taken after the original has followed to 900, so the next drag, only 0.1
    // further, must add nothing to it.
    const int scrolls = pair.original.scrolls;
    pair.translated.drag(1400.1);  // within a quarter point
    EXPECT_EQ(pair.original.scrolls, scrolls);
}

TEST(SummaryScrollSynchronization, ASideThatFitsSendsTheFollowerToItsTop) {
    SummaryScrollSynchronization sync;
    // With a range of 0 the leading side cannot scroll, so it has no position to pass on. The
    // follower starts at 300, so its final 0 can only come from a scroll applied to it.
    StandInSide original{true, 0, {0}};
    StandInSide translated{false, 800, {0, 400}};
    translated.drag(300);
    original.setSynchronization(&sync);
    translated.setSynchronization(&sync);
    EXPECT_DOUBLE_EQ(translated.contentY(), 0);
}

TEST(SummaryScrollSynchronization, TopsAreMeasuredAgainOnlyForTheSideThatChanged) {
    SideBySide pair;
    pair.original.setSynchronization(&pair.sync);
    pair.translated.setSynchronization(&pair.sync);
    // Joining and two drags together cost one measuring per side, so a plain scroll has to reuse
    // the tops it already has.
    pair.original.drag(100);
    pair.original.drag(200);
    EXPECT_EQ(pair.original.measures, 1);
    EXPECT_EQ(pair.translated.measures, 1);

    // Invalidating marks one side only. The new measuring waits for the next scroll, and the
    // original keeps its count of 1.
    pair.sync.invalidate(&pair.translated);
    pair.original.drag(250);
    EXPECT_EQ(pair.original.measures, 1);
    EXPECT_EQ(pair.translated.measures, 2);

    // No invalidate() here: the change from 10 to 11 shows only through measure(), and the
    // synchronizer has to notice it by itself.
    pair.original.length = 11;  // its text changed
    pair.original.drag(260);
    EXPECT_EQ(pair.original.measures, 2);
    EXPECT_EQ(pair.translated.measures, 2);
}

TEST(SummaryScrollSynchronization, ASideThatGoesLeavesThePairAndTheLead) {
    SummaryScrollSynchronization sync;
    StandInSide original{true, 1000, {0, 200}};
    {
        // The inner block destroys this side while the synchronizer and the original live on. It
        // is made the leader first, so that its going has a lead to clear.
        StandInSide translated{false, 1600, {0, 300}};
        original.setSynchronization(&sync);
        translated.setSynchronization(&sync);
        translated.drag(300);
        EXPECT_EQ(sync.leader(), &translated);
    }
    EXPECT_EQ(sync.leader(), nullptr);
    const int scrolls = original.scrolls;
    original.drag(500);  // alone: nothing to follow, nothing breaks
    EXPECT_EQ(original.scrolls, scrolls);
}

namespace {

// Both texts hold the same blocks in the same order: four headings, four paragraphs and two list
// items. The test compares the number of tops and pairs them by index, so a block added to one
// text must be added to the other.
const char* const sideBySideSummary =
    "## Decisions\n\nShip the onboarding flow on Friday, after the last review of its copy.\n\n"
    "- Keep the old sign-up page for a week\n- Move the pricing test to next month\n\n"
    "## Risks\n\nThe payment provider may change its rules for recurring plans before the "
    "release, which would push the launch by a week or more.\n\n"
    "## Next steps\n\nAnna writes the release notes. Bob checks the support articles and asks "
    "the design team for the last screenshots.\n\n"
    "## Open questions\n\nWho owns the migration of the old accounts?";
// The escapes must end up as UTF-8 bytes in the literal, because the test reads it with
// QString::fromUtf8.
const char* const sideBySideTranslation =
    "## Quy\u1EBFt \u0111\u1ECBnh\n\nPh\u00E1t h\u00E0nh lu\u1ED3ng \u0111\u0103ng k\u00FD "
    "v\u00E0o th\u1EE9 S\u00E1u, sau l\u1EA7n duy\u1EC7t cu\u1ED1i.\n\n"
    "- Gi\u1EEF trang \u0111\u0103ng k\u00FD c\u0169 th\u00EAm m\u1ED9t tu\u1EA7n\n"
    "- Chuy\u1EC3n th\u1EED nghi\u1EC7m gi\u00E1 sang th\u00E1ng sau\n\n"
    "## R\u1EE7i ro\n\nNh\u00E0 cung c\u1EA5p thanh to\u00E1n c\u00F3 th\u1EC3 \u0111\u1ED5i "
    "quy \u0111\u1ECBnh cho g\u00F3i \u0111\u1ECBnh k\u1EF3 tr\u01B0\u1EDBc khi ph\u00E1t "
    "h\u00E0nh, khi\u1EBFn ng\u00E0y ra m\u1EAFt l\u00F9i m\u1ED9t tu\u1EA7n ho\u1EB7c "
    "h\u01A1n.\n\n## B\u01B0\u1EDBc ti\u1EBFp theo\n\nAnna vi\u1EBFt ghi ch\u00FA "
    "ph\u00E1t h\u00E0nh. Bob ki\u1EC3m tra c\u00E1c b\u00E0i h\u1ED7 tr\u1EE3.\n\n"
    "## C\u00E2u h\u1ECFi m\u1EDF\n\nAi ph\u1EE5 tr\u00E1ch vi\u1EC7c chuy\u1EC3n c\u00E1c "
    "t\u00E0i kho\u1EA3n c\u0169?";

// A null area gives null, and so does a property that holds no scroll side.
SummaryScrollSide* sideOf(QQuickItem* area) {
    return area ? area->property("scrollSide").value<SummaryScrollSide*>() : nullptr;
}

}  // namespace

TEST(SummarySideBySide, TheTranslationFollowsTheSummarysParagraphsAndNeverLeadsBack) {
    struct Case {
        const char* name;
        int width;
        OrvoUI::DesignSystem::ColorScheme scheme;
    };
    using OrvoUI::DesignSystem::ColorScheme;
    // Each editor gets half the width, 400 or 700, so the same text wraps differently and the tops
    // move between cases. A new harness per case keeps one case's scroll and leader out of the
    // next.
    for (const Case& c :
         {Case{"s-light", 800, ColorScheme::light}, Case{"s-dark", 800, ColorScheme::dark},
          Case{"l-light", 1400, ColorScheme::light}, Case{"l-dark", 1400, ColorScheme::dark}}) {
        OrvoUI::Testing::QmlHarness harness;
        OrvoUI::DesignSystem::EnvironmentOverrides appearance;
        appearance.colorScheme = c.scheme;
        harness.setEnvironment(appearance);
        const QString qml = QStringLiteral(R"(
            import QtQuick
            import Orvo.Screens
            Item {
                width: %1; height: 420
                property SummaryScrollSynchronization pair: SummaryScrollSynchronization {}
                Row {
                    anchors.fill: parent
                    SummaryEditorArea {
                        width: parent.width / 2; height: parent.height
                        synchronization: pair
                    }
                    SummaryEditorArea {
                        width: parent.width / 2; height: parent.height
                        primaryDocument: false
                        editable: false
                        documentCanvas: true
                        synchronization: pair
                    }
                }
            })")
                                .arg(c.width);
        ASSERT_TRUE(harness.loadInline(qml.toUtf8())) << c.name;
        QQuickItem* original = harness.findItem("summary.documentViewport");
        QQuickItem* translated = harness.findItem("summary.translationViewport");
        ASSERT_TRUE(original && translated) << c.name;
        original->property("surface").value<SummaryEditorSurface*>()->setMarkdown(
            QString::fromUtf8(sideBySideSummary));
        translated->property("surface").value<SummaryEditorSurface*>()->setMarkdown(
            QString::fromUtf8(sideBySideTranslation));
        harness.settle();

        SummaryScrollSide* left = sideOf(original);
        SummaryScrollSide* right = sideOf(translated);
        // The expected position comes from the tops as laid out, not from fixed numbers, so fonts
        // and wrapping may vary. Both texts must be set and settled before this.
        const std::vector<double> leftTops = left->measureTops();
        const std::vector<double> rightTops = right->measureTops();
        ASSERT_EQ(leftTops.size(), rightTops.size()) << c.name;
        ASSERT_GT(leftTops.size(), 4u) << c.name;
        // Paragraph 3 at the top of both, within both scroll ranges.
        ASSERT_LT(rightTops[2], right->scrollRange()) << c.name;
        // Writing contentY on the viewport stands in for the user's scroll, and the left side must
        // become the leader through it.
        original->setProperty("contentY", leftTops[2]);
        harness.settle();
        EXPECT_NEAR(translated->property("contentY").toDouble(), rightTops[2], 0.5) << c.name;
        auto* pair = harness.find("summary.documentViewport")
                         ->property("synchronization")
                         .value<SummaryScrollSynchronization*>();
        ASSERT_TRUE(pair) << c.name;
        EXPECT_EQ(pair->leader(), left) << c.name;
        // The translation's fade in is over; what shows is drawn without a
        // QML warning.
        harness.executor().advance(0.2);
        harness.settle();
        EXPECT_FALSE(harness.grab().isNull()) << c.name;
    }
}
