// The Summary tab's presenter as the meeting detail screen's part, over the
// bridge and the kit's scripted store on virtual time: its pieces hold the
// screen's bridge and show the screen's meeting, the page's editing flag is
// the tab's both ways, and what a view made its own (the tab's typing and
// switches, the overview's folds and entrance, the assistant's words)
// starts again once the view hands it back.

#include "OrvoUI/Screens/SummaryTab/DetailSummaryTabModel.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/Clipboard.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/MeetingDetail/MeetingDetailModel.h"

#include "TestMeetings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace OrvoUI::Screens {
namespace {

using Model::ContractKit::AppModelTesting;

class TabModelClipboard final : public DesignSystem::Clipboard {
  public:
    void setPlainText(const QString&) override {}
};

struct TabModelDesk {
    AppModelTesting rig;
    std::unique_ptr<App::AppBridge> bridge;
    std::unique_ptr<MeetingDetailModel> detail;

    TabModelDesk() {
        using Model::LineLanguage;
        rig.store->addMeeting(TestMeetings::ready("m1", "Review m1"),
                              {{"l1", "00:00:05", "s1", LineLanguage::en, "We ship on Friday"},
                               {"l2", "00:00:09", "s1", LineLanguage::en, "The budget holds"}});
        rig.store->addMeeting(TestMeetings::ready("m2", "Review m2"),
                              {{"k1", "00:00:05", "s1", LineLanguage::en, "Anything else"}});
        rig.store->setAIAllowed("m1", true);
        rig.store->setAIAllowed("m2", true);
        rig.store->setStoredSummaryMarkdown(
            "m1", "## Decisions\n\n- Ship on Friday\n\n## Notes\n\n- The budget holds\n");
        bridge = std::make_unique<App::AppBridge>(rig.model);
        detail = std::make_unique<MeetingDetailModel>();
        detail->setBridge(bridge.get());
        detail->setMeetingID(QStringLiteral("m1"));
        rig.executor.runQueued();
    }
    ~TabModelDesk() { detail.reset(); }

    DetailSummaryTabModel& summary() const { return *detail->summary(); }
    void advance(double seconds) { rig.executor.advance(seconds); }
};

TEST(DetailSummaryTabModel, ItsPiecesHoldTheScreensBridgeAndShowItsMeeting) {
    TabModelDesk desk;
    DetailSummaryTabModel& summary = desk.summary();
    // A part's own parts: the tab's pieces reach the model through theirs.
    for (const App::Presenter* piece : std::initializer_list<const App::Presenter*>{
             summary.maker(), summary.tabState(), summary.web(), summary.overview(),
             summary.assistantDraft()}) {
        EXPECT_EQ(piece->bridge(), desk.bridge.get()) << piece->metaObject()->className();
    }
    EXPECT_EQ(summary.textGenerating()->bridge(), desk.bridge.get());
    EXPECT_EQ(summary.webGenerating()->bridge(), desk.bridge.get());

    // Each step: the meeting on show, then what the pieces read of it.
    struct Step {
        const char* meetingID;
        int lines;
        bool sections;
    };
    for (const Step& step : {Step{"m2", 1, false}, Step{"m1", 2, true}}) {
        desk.detail->setMeetingID(QString::fromUtf8(step.meetingID));
        desk.rig.executor.runQueued();
        EXPECT_EQ(summary.meetingID(), step.meetingID);
        EXPECT_EQ(summary.tabState()->meetingID(), step.meetingID);
        EXPECT_EQ(summary.web()->meetingID(), step.meetingID);
        EXPECT_EQ(summary.overview()->meetingID(), step.meetingID);
        EXPECT_EQ(summary.assistantDraft()->meetingID(), step.meetingID);
        EXPECT_EQ(summary.maker()->lineCount(), step.lines) << step.meetingID;
        EXPECT_EQ(summary.web()->lineCount(), step.lines) << step.meetingID;
        EXPECT_EQ(summary.overview()->sections().isEmpty(), !step.sections) << step.meetingID;
    }
}

TEST(DetailSummaryTabModel, ThePagesEditingFlagIsTheTabsBothWays) {
    TabModelDesk desk;
    DetailSummaryTabModel& summary = desk.summary();
    summary.tabState()->setWebEditing(true);
    EXPECT_TRUE(summary.web()->editing());
    summary.web()->toggleEditing();
    EXPECT_FALSE(summary.tabState()->webEditing());
    summary.web()->setEditing(true);
    EXPECT_TRUE(summary.tabState()->webEditing());
    summary.close();
    EXPECT_FALSE(summary.tabState()->webEditing());
    EXPECT_FALSE(summary.web()->editing()) << "a new tab starts out of editing";
}

TEST(DetailSummaryTabModel, ClosingSavesTheTypingAndTheNextTabStartsAsANewOne) {
    TabModelDesk desk;
    DetailSummaryTabState& tab = *desk.summary().tabState();
    tab.setActive(true);
    const QString typed = QStringLiteral("## Decisions\n\n- Ship on Monday\n");
    tab.setDraft(typed);
    tab.select(3, 9, QStringLiteral("Decisions"));
    tab.setAssistantExpanded(true);
    tab.setAssistantError(QStringLiteral("Try again"));
    tab.setShowingOriginal(true);
    tab.setTranslationOpen(true);
    tab.setProposalSources(true);
    ASSERT_TRUE(tab.savePending());
    const int before = tab.showing();

    desk.summary().close();

    // Saved at once, not after the pause, and read back as the new draft.
    EXPECT_FALSE(tab.savePending());
    ASSERT_FALSE(desk.rig.store->summarySaves.empty());
    EXPECT_EQ(desk.rig.store->summarySaves.back(),
              (std::pair<std::string, std::string>{"m1", typed.toStdString()}));
    EXPECT_EQ(tab.draft(), typed);
    EXPECT_EQ(tab.settledDraft(), typed);
    EXPECT_FALSE(tab.active());
    EXPECT_EQ(tab.selection(), QString());
    EXPECT_EQ(tab.selectionLength(), 0);
    EXPECT_FALSE(tab.assistantExpanded());
    EXPECT_FALSE(tab.showsAssistantComposer());
    EXPECT_EQ(tab.assistantError(), QString());
    EXPECT_FALSE(tab.showingOriginal());
    EXPECT_FALSE(tab.translationOpen());
    EXPECT_FALSE(tab.proposalSources());
    EXPECT_NE(tab.showing(), before);

    // Nothing of the closed view is written later.
    const auto saves = desk.rig.store->summarySaves.size();
    desk.advance(2.0);
    EXPECT_EQ(desk.rig.store->summarySaves.size(), saves);
}

TEST(DetailSummaryTabModel, TheOverviewEntersWithItsViewAndStartsAgainAfterIt) {
    TabModelDesk desk;
    SummaryOverviewModel& overview = *desk.summary().overview();
    overview.setClipboard(std::make_shared<TabModelClipboard>());
    // Followed with the screen, but no view yet: no entrance runs.
    desk.advance(1.0);
    EXPECT_FALSE(overview.entered());
    EXPECT_EQ(overview.entranceStep(), -1);
    EXPECT_FALSE(overview.statsShown());

    overview.setEntered(true);
    EXPECT_EQ(overview.entranceStep(), 0);
    ASSERT_GE(overview.sections().size(), 2);
    const int first = overview.sections().at(0).id();
    const int second = overview.sections().at(1).id();
    overview.toggle(first);
    overview.jump(second);
    overview.copy(first, 0, QStringLiteral("Ship on Friday"));
    desk.advance(0.5);
    EXPECT_EQ(overview.entranceStep(), 7);

    overview.reset();
    EXPECT_FALSE(overview.entered());
    EXPECT_TRUE(overview.folded().isEmpty());
    EXPECT_EQ(overview.flashed(), -1);
    EXPECT_TRUE(overview.copied().isEmpty());
    EXPECT_EQ(overview.entranceStep(), -1);
    EXPECT_FALSE(overview.statsShown());

    // The next view's entrance runs from its start, and its flash lasts its
    // own 1.1 s: the old view's steps and timed clears are dropped.
    overview.setEntered(true);
    overview.jump(second);
    desk.advance(0.07);
    EXPECT_EQ(overview.entranceStep(), 1);
    EXPECT_EQ(overview.flashed(), second);
    desk.advance(0.6);
    EXPECT_EQ(overview.flashed(), second) << "the old flash's clear is past";
    desk.advance(0.5);
    EXPECT_EQ(overview.flashed(), -1);
    EXPECT_EQ(overview.entranceStep(), 8);

    // Under static motion a view's overview stands at rest at once.
    overview.reset();
    overview.setStaticMotion(true);
    overview.setEntered(true);
    EXPECT_EQ(overview.entranceStep(), 8);
    EXPECT_TRUE(overview.statsShown());
}

TEST(DetailSummaryTabModel, TheAssistantsWordsGoWithItsComposer) {
    TabModelDesk desk;
    SummaryAssistantDraft& draft = *desk.summary().assistantDraft();
    draft.setText(QStringLiteral("Shorten this @Rev"));
    EXPECT_TRUE(draft.pickerShown());
    ASSERT_TRUE(draft.complete());
    draft.setText(draft.text() + QStringLiteral("please"));
    draft.setPicking(true);
    ASSERT_EQ(draft.mentionCount(), 1);

    draft.reset();
    EXPECT_EQ(draft.text(), QString());
    EXPECT_FALSE(draft.picking());
    EXPECT_FALSE(draft.pickerShown());
    EXPECT_EQ(draft.mentionCount(), 0);
    EXPECT_FALSE(draft.filled());
    EXPECT_EQ(draft.meetingID(), QStringLiteral("m1")) << "still the tab's meeting";
}

}  // namespace
}  // namespace OrvoUI::Screens
