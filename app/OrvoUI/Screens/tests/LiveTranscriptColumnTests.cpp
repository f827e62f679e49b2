// The live transcript column without QML: its rules (insets, the caption
// feed, the partial's paragraph, the empty states, the banners with the
// condition's words and their actions) and its model over the kit's
// session: turns and tags with grouping on and off, the partial line, xs,
// the pending speaker, the rename popover's room, the rows one append
// touches, the banner's actions, the hint while finishing and the jump
// label's counts.

#include "OrvoUI/App/SoundSettings.h"
#include "OrvoUI/DesignSystem/Components/ParagraphFonts.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelSettings.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/Areas/AppModelTranslation.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/LineLanguage.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Model/Screen.h"
#include "OrvoUI/Model/Services/LiveRecords.h"
#include "OrvoUI/Model/SpeakerHint.h"
#include "OrvoUI/Model/Track.h"
#include "OrvoUI/Model/TranscriptLine.h"
#include "OrvoUI/Model/TranslationLanguages.h"
#include "OrvoUI/Screens/Live/LiveTranscriptColumnModel.h"
#include "OrvoUI/Screens/Live/LiveTranscriptRules.h"
#include "OrvoUI/Testing/QmlHarness.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::LiveBannerKind;
using Model::LiveState;
using Model::SizeClass;
using Model::ContractKit::AppModelTesting;
namespace Rules = LiveTranscriptRules;

// The hour is a fixed "00" and the minutes are not wrapped: 124 seconds gives "00:02:04", but 3600
// would give "00:60:00". A test that needs a label past the hour therefore writes the line's time
// by hand.
std::string liveColumnClock(int seconds) {
    // %02d sets a least width and no greatest one, so the buffer leaves room for two full-length
    // ints beside the fixed characters.
    char text[48];
    std::snprintf(text, sizeof text, "00:%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

// Lines 4 seconds apart that never end a sentence, so one speaker's run is
// one paragraph when grouped.
Model::TranscriptLine liveColumnLine(int index, std::string speaker,
                                     Model::LineLanguage language = Model::LineLanguage::en) {
    Model::TranscriptLine line;
    // The tests find paragraphs and turns by this id: "p." or "t." before the id of the first line
    // they hold, such as "t.l5" for a turn that starts at index 5.
    line.id = "l" + std::to_string(index);
    line.speakerID = std::move(speaker);
    line.time = liveColumnClock(index * 4);
    line.language = language;
    line.text = language == Model::LineLanguage::vi ? "chúng ta nói về kế hoạch cho bản thử"
                                                    : "we keep talking about the plan for the beta";
    line.startSeconds = index * 4;
    line.endSeconds = index * 4 + 3.6;
    return line;
}

// 30 lines in six runs of five, s1 and s2 taking turns; the third run (l10
// to l14, s1) is Vietnamese.
std::vector<Model::TranscriptLine> liveColumnFixture() {
    // Later tests lean on this shape: 25 English lines against 5 Vietnamese make English dominant,
    // and the last run is s2's, so a further line by s2 extends the last paragraph while one by s1
    // opens a new one.
    std::vector<Model::TranscriptLine> lines;
    for (int i = 0; i < 30; ++i) {
        const int run = i / 5;
        lines.push_back(
            liveColumnLine(i, run % 2 == 0 ? "s1" : "s2",
                           run == 2 ? Model::LineLanguage::vi : Model::LineLanguage::en));
    }
    return lines;
}

// Stands in for the desktop's programs, so a banner's action can be checked without opening a
// window: lookups answer from a set the test fills, and starts are only written down.
class RecordingSoundLauncher : public App::ProgramLauncher {
  public:
    // Names without a path. It starts out empty, so until a test fills it no program is found.
    std::set<QString> installed;
    // One entry per start, in call order, with the program's path first and its arguments after
    // it.
    std::vector<QStringList> started;

    QString find(const QString& program) const override {
        // An empty string means the program is not installed; a found one gets a made-up path
        // under /usr/bin, which the tests expect to see again in the recorded start.
        return installed.count(program) ? "/usr/bin/" + program : QString();
    }
    bool startDetached(const QString& path, const QStringList& arguments) override {
        started.push_back(QStringList{path} + arguments);
        return true;
    }
};

// Rules.

TEST(LiveTranscriptRules, InsetsMetricsAndTheCaptionFeedFollowTheWidthClass) {
    // firstOfTen is the index of the first paragraph shown out of ten: extra small keeps the last
    // three, so 10 - 3 = 7, and the wider classes start at 0.
    struct Case {
        SizeClass sizeClass;
        Rules::Insets insets;
        double gutter;
        std::size_t firstOfTen;
    };
    const std::vector<Case> cases = {
        {SizeClass::xs, {12, 14, 20, 14}, 14, 7}, {SizeClass::s, {12, 4, 24, 14}, 62, 0},
        {SizeClass::m, {14, 12, 28, 24}, 62, 0},  {SizeClass::l, {14, 12, 28, 24}, 62, 0},
        {SizeClass::xl, {14, 40, 28, 24}, 62, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Model::label(c.sizeClass)));
        EXPECT_EQ(Rules::insets(c.sizeClass), c.insets);
        EXPECT_EQ(Rules::metrics(c.sizeClass).gutter, c.gutter);
        EXPECT_EQ(Rules::firstShown(10, c.sizeClass), c.firstOfTen);
    }
    // With three paragraphs or fewer there is nothing to leave out. The count is unsigned, so a
    // plain count - 3 would wrap round to a huge index for an empty transcript instead of giving
    // 0.
    EXPECT_EQ(Rules::firstShown(3, SizeClass::xs), 0u);
    EXPECT_EQ(Rules::firstShown(0, SizeClass::xs), 0u);
}

// The cases fix which condition wins: paused comes before audio only, and audio only comes before
// preparing. The start button needs both the idle state and the extra small class, as the idle m
// and paused xs rows show.
TEST(LiveTranscriptRules, EmptyStatesByStatePreparingAndClass) {
    struct Case {
        const char* name;
        LiveState state;
        bool preparing;
        bool audioOnly;
        SizeClass sizeClass;
        const char* title;
        bool spinner;
        bool startButton;
    };
    const std::vector<Case> cases = {
        {"idle m", LiveState::idle, false, false, SizeClass::m, "Ready to record", false, false},
        {"idle xs", LiveState::idle, false, false, SizeClass::xs, "Ready to record", false, true},
        {"paused xs", LiveState::paused, false, false, SizeClass::xs, "Paused", false, false},
        {"preparing", LiveState::recording, true, false, SizeClass::m,
         "Loading the speech models\u2026", true, false},
        {"listening", LiveState::recording, false, false, SizeClass::xs, "Listening\u2026", true,
         false},
        // Without speech models no line can come: nothing promises one.
        {"audio only", LiveState::recording, false, true, SizeClass::m, "Transcript pending", false,
         false},
        {"audio only while the run prepares", LiveState::recording, true, true, SizeClass::m,
         "Transcript pending", false, false},
        {"audio only, paused", LiveState::paused, false, true, SizeClass::m, "Paused", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto state = Rules::emptyState(c.state, c.preparing, c.audioOnly, false, c.sizeClass);
        // An assertion that ends the test, because the lines below dereference the optional.
        ASSERT_TRUE(state);
        EXPECT_EQ(state->title, c.title);
        EXPECT_EQ(state->spinner, c.spinner);
        EXPECT_EQ(state->startButton, c.startButton);
        // The same inputs with only the fourth argument, whether there is content, turned to true:
        // content outranks every state in the table.
        EXPECT_EQ(Rules::emptyState(c.state, c.preparing, c.audioOnly, true, c.sizeClass),
                  std::nullopt)
            << "content removes it";
    }
    EXPECT_EQ(Rules::emptyState(LiveState::paused, false, false, false, SizeClass::m)->body,
              "Resume to keep transcribing.");
    EXPECT_NE(Rules::emptyState(LiveState::idle, false, false, false, SizeClass::m)
                  ->body.find("on this computer"),
              std::string::npos);
    EXPECT_EQ(Rules::emptyState(LiveState::recording, false, true, false, SizeClass::m)->body,
              "Install speech models to transcribe. The audio is kept, and its transcript is "
              "made once they are installed.");
}

// Each kind is asked for twice, once with no words and once with the condition's own. The words
// may replace the title and body only; icon, tone and action must come from the table both times,
// so a reworded banner still offers the same button.
TEST(LiveTranscriptRules, BannersKeepIconToneAndActionAndTakeTheConditionsWords) {
    struct Case {
        LiveBannerKind kind;
        const char* action;  // "" for none
        Rules::BannerAction does;
    };
    const std::vector<Case> cases = {
        {LiveBannerKind::echo, "", Rules::BannerAction::none},
        {LiveBannerKind::silent, "Open Sound Settings", Rules::BannerAction::soundSettings},
        {LiveBannerKind::memory, "", Rules::BannerAction::none},
        {LiveBannerKind::long_, "", Rules::BannerAction::none},
        {LiveBannerKind::offline, "", Rules::BannerAction::none},
        {LiveBannerKind::modelMissing, "Open Settings", Rules::BannerAction::storageSettings},
        {LiveBannerKind::micDenied, "Open Sound Settings", Rules::BannerAction::soundSettings},
        {LiveBannerKind::nothingRecorded, "Open Sound Settings",
         Rules::BannerAction::soundSettings},
    };
    const Model::LiveBannerText words{"Echo on this machine", "Your speakers reach the mic."};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Model::rawValue(c.kind)));
        // at() throws for a kind the table lacks, so a kind listed above without an entry in the
        // sample data fails here instead of comparing against an empty banner.
        const Model::Banner& table = Model::SampleData::banners().at(c.kind);
        const auto fixed = Rules::banner(c.kind, std::nullopt);
        ASSERT_TRUE(fixed);
        EXPECT_EQ(fixed->title, table.title);
        EXPECT_EQ(fixed->body, table.body);
        // A banner without a button has no action at all; value_or turns that into the "" the
        // table of cases uses.
        EXPECT_EQ(fixed->action.value_or(""), c.action);
        EXPECT_EQ(Rules::bannerAction(c.kind), c.does);
        const auto worded = Rules::banner(c.kind, words);
        ASSERT_TRUE(worded);
        EXPECT_EQ(worded->title, words.title);
        EXPECT_EQ(worded->body, words.body);
        EXPECT_EQ(worded->icon, table.icon);
        EXPECT_EQ(worded->tone, table.tone);
        EXPECT_EQ(worded->action, fixed->action);
    }
    // Words alone make no banner: without a kind there is no icon, tone or action to go with them.
    EXPECT_EQ(Rules::banner(std::nullopt, words), std::nullopt);
}

// The model.

class LiveTranscriptColumnTest : public ::testing::Test {
  protected:
    // The launcher is handed over before the model, so the column already has the recording one
    // when it first reads the session. The fixture keeps its own pointer to it in order to fill
    // the installed set and read the starts.
    void SetUp() override {
        testing.store->addPerson(Model::Person{"s1", "Ada", "A", "", 1});
        testing.store->addPerson(Model::Person{"s2", "Ben", "B", "", 2});
        launcher = std::make_shared<RecordingSoundLauncher>();
        column.setLauncher(launcher);
        column.setModel(testing.model);
    }
    // Starts the session and then runs what is waiting in the kit's executor, so the test goes on
    // from a settled recording state and not from one with work still queued.
    void start() {
        testing.live->start();
        testing.executor.runQueued();
    }
    // The reference points into the column's current rows. Ask again after a change of the lines,
    // the width or a setting, since the rows may have been rebuilt; a value that must outlive a
    // change is copied instead. An index past the end throws.
    const App::TranscriptParagraphRow& row(std::size_t index) {
        return column.rows()->rows().at(index);
    }
    std::size_t rowCount() { return column.rows()->rows().size(); }
    // Counts the rows that carry a speaker header. With grouping off this is lower than the row
    // count, as one turn then spans several rows.
    int turnStarts() {
        int count = 0;
        for (const auto& r : column.rows()->rows()) count += r.turnStart ? 1 : 0;
        return count;
    }

    // Declared before the column on purpose: members are destroyed in reverse order, so the column
    // goes first, while the model it was given still exists.
    AppModelTesting testing{
        AppModelTesting::Options{.screen = Model::Screen{Model::Screen::Kind::live}}};
    std::shared_ptr<RecordingSoundLauncher> launcher;
    LiveTranscriptColumnModel column;
};

TEST_F(LiveTranscriptColumnTest, GroupingGivesOneHeaderPerSpeakerChangeAndOffOneTaggedRowPerLine) {
    // Grouping is on without being set here, so the six runs of five lines become six paragraphs,
    // each the start of a turn.
    testing.live->setLines(liveColumnFixture());
    ASSERT_EQ(rowCount(), 6u);
    EXPECT_EQ(turnStarts(), 6);
    for (std::size_t i = 0; i < rowCount(); ++i) {
        SCOPED_TRACE(i);
        // Grouped, a paragraph is tagged only where its language differs from the transcript's
        // dominant one: English leads 25 lines to 5, so just the third paragraph, l10 to l14, says
        // "VI".
        EXPECT_EQ(row(i).view().inputs().languageTag,
                  i == 2 ? std::optional<std::string>("VI") : std::nullopt);
        EXPECT_TRUE(row(i).view().inputs().showsActions);
    }
    // The second run starts at l5, which gives the turn its id, its first line and, being an odd
    // run, the speaker s2.
    EXPECT_EQ(column.turnHeader("t.l5").speakerID, "s2");
    EXPECT_EQ(column.turnHeader("t.l5").firstLineID, "l5");

    Staging::set(settingsOf(*testing).groupTranscriptParagraphs, false);
    ASSERT_EQ(rowCount(), 30u);
    EXPECT_EQ(turnStarts(), 6) << "a speaker's consecutive lines share one turn";
    for (std::size_t i = 0; i < rowCount(); ++i) {
        SCOPED_TRACE(i);
        // Ungrouped, the dominant language no longer silences the tag: each row names its own
        // line's language, so the English rows say "EN" too.
        EXPECT_EQ(row(i).view().inputs().languageTag, (i >= 10 && i < 15) ? "VI" : "EN");
    }
}

// The partial has two places and must be in exactly one of them: inside the last paragraph when
// grouping is on and the speaker matches, otherwise in the block below the rows. Shown in both,
// the same words would stand twice.
TEST_F(LiveTranscriptColumnTest, ThePartialContinuesItsSpeakersLastParagraphOrStandsAlone) {
    testing.live->setLines(liveColumnFixture());  // the last run is s2's
    testing.live->setPartial(Model::PartialLine{"s2", "00:02:00", "and then we"});
    // Row 5 is the last paragraph, l25 to l29 by s2, so s2's partial runs on in it and the
    // separate block stays hidden.
    EXPECT_EQ(row(5).view().inputs().partial, "and then we");
    EXPECT_FALSE(column.partialBlock().shown());
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(row(i).view().inputs().partial, std::nullopt);

    testing.live->setPartial(Model::PartialLine{"s1", "00:02:00", "hold on"});
    // A new partial by the other speaker must also take the old one out of the paragraph, or s2's
    // row would keep words that are no longer being spoken.
    EXPECT_EQ(row(5).view().inputs().partial, std::nullopt);
    const LivePartialBlockFace block = column.partialBlock();
    EXPECT_TRUE(block.shown());
    EXPECT_EQ(block.speakerID(), "s1");
    EXPECT_EQ(block.text(), "hold on");
    EXPECT_EQ(block.time(), "00:02:00");
    EXPECT_FALSE(block.pending());

    // Ungrouped, the partial never joins a row.
    Staging::set(settingsOf(*testing).groupTranscriptParagraphs, false);
    // The same partial that joined row 5 above, by the same speaker as the last line: only the
    // grouping setting differs.
    testing.live->setPartial(Model::PartialLine{"s2", "00:02:00", "and then we"});
    EXPECT_TRUE(column.partialBlock().shown());
}

TEST_F(LiveTranscriptColumnTest, APartialAloneRemovesTheEmptyStateAndStandsInItsBlock) {
    start();
    ASSERT_TRUE(column.empty());
    EXPECT_EQ(column.emptyTitle(), "Listening\u2026");
    // Made after start(), so the count covers the partial's arrival alone and not the changes that
    // starting caused.
    QSignalSpy content(&column, &LiveTranscriptColumnModel::contentStateChanged);
    testing.live->setPartial(Model::PartialLine{"pending", "00:00:01", "hello"});
    EXPECT_FALSE(column.empty());
    EXPECT_GE(content.count(), 1);
    // The partial is content but not a line: it ends the empty state without adding a row to the
    // list.
    EXPECT_EQ(rowCount(), 0u);
    EXPECT_TRUE(column.partialBlock().pending());
    testing.live->setPreparing(true);
    EXPECT_FALSE(column.empty());
    // Preparing is still on from above, where the partial outranked it. With the partial gone the
    // column is empty again and the loading title comes through.
    testing.live->setPartial(std::nullopt);
    EXPECT_EQ(column.emptyTitle(), "Loading the speech models\u2026");
    EXPECT_TRUE(column.emptySpinner());
}

// Without its speech models a recording can show no line: the column says
// the transcript waits, with no spinner, while the run prepares too.
TEST_F(LiveTranscriptColumnTest, AnAudioOnlyRecordingPromisesNoLines) {
    start();
    QSignalSpy content(&column, &LiveTranscriptColumnModel::contentStateChanged);
    testing.live->setPreparing(true);
    testing.live->setAudioOnly(true);
    // Both setters must announce a change, including the second one, which arrives while the
    // column is already empty and changes only its words.
    EXPECT_GE(content.count(), 2);
    ASSERT_TRUE(column.empty());
    EXPECT_EQ(column.emptyTitle(), "Transcript pending");
    EXPECT_EQ(column.emptyBody(),
              "Install speech models to transcribe. The audio is kept, and its transcript is made "
              "once they are installed.");
    EXPECT_FALSE(column.emptySpinner());
    // Audio only holds by itself and not just while the run prepares; clearing it below brings
    // back the ordinary listening state with its spinner.
    testing.live->setPreparing(false);
    EXPECT_EQ(column.emptyTitle(), "Transcript pending");
    testing.live->setAudioOnly(false);
    EXPECT_EQ(column.emptyTitle(), "Listening\u2026");
    EXPECT_TRUE(column.emptySpinner());
}

TEST_F(LiveTranscriptColumnTest, ExtraSmallShowsTheLastThreeParagraphsWithTheirHeaders) {
    std::vector<Model::TranscriptLine> lines;
    // The speakers alternate, so no two neighbouring lines can join and each line is a paragraph
    // and a turn of its own: ten lines, ten rows.
    for (int i = 0; i < 10; ++i) lines.push_back(liveColumnLine(i, i % 2 == 0 ? "s1" : "s2"));
    testing.live->setLines(lines);
    EXPECT_EQ(rowCount(), 10u);
    // 600 points falls in the extra small class. The first row shown is then 10 - 3 = 7, which
    // leaves l7, l8 and l9.
    column.setWindowWidth(600);
    ASSERT_EQ(rowCount(), 3u);
    EXPECT_EQ(row(0).id(), "p.l7");
    EXPECT_EQ(row(2).id(), "p.l9");
    EXPECT_EQ(turnStarts(), 3);
    EXPECT_FALSE(row(0).view().inputs().metrics.showsTime);
    // The seven hidden paragraphs were only left out of the rows, not dropped from the transcript,
    // so widening brings them back without a new line arriving.
    column.setWindowWidth(1000);
    EXPECT_EQ(rowCount(), 10u);
}

TEST_F(LiveTranscriptColumnTest, ThePendingSpeakerCannotBeRenamed) {
    // "pending" as the speaker's id marks a line not yet given to anyone. There is no person
    // behind it to rename, so its header must offer no popover, while the s1 turn next to it does.
    testing.live->setLines({liveColumnLine(0, "pending"), liveColumnLine(1, "s1")});
    const TurnHeaderFace pending = column.turnHeader("t.l0");
    EXPECT_TRUE(pending.pending);
    EXPECT_FALSE(pending.renameable);
    const TurnHeaderFace named = column.turnHeader("t.l1");
    EXPECT_FALSE(named.pending);
    EXPECT_TRUE(named.renameable);
    // An unknown turn id gives a default face instead of failing, so a header asked for after its
    // turn has gone is harmless.
    EXPECT_EQ(column.turnHeader("t.nothing"), TurnHeaderFace());
}

// Each speaker's presence is asked once per change of the lines, and read
// again after one: a header never keeps the tracks of the lines before.
TEST_F(LiveTranscriptColumnTest, AHeaderShowsThePresenceOfTheLinesAsTheyAre) {
    auto room = liveColumnLine(0, "s1");
    room.source = Model::Track::me;
    auto other = liveColumnLine(1, "s2");
    other.source = Model::Track::others;
    testing.live->setLines({room, other});
    // The kit counts reads of the session's lines. The difference from this point shows how many
    // reads the headers cost, whatever was read before.
    const int reads = testing.live->linesReads;
    EXPECT_EQ(column.turnHeader("t.l0").presence, "in the room");
    EXPECT_EQ(column.turnHeader("t.l1").presence, "remote");
    EXPECT_EQ(column.turnHeader("t.l0").presence, "in the room");
    // Three header requests over two speakers share a single read; without that, each header drawn
    // would go through the whole transcript again.
    EXPECT_EQ(testing.live->linesReads - reads, 1) << "the headers read the lines once";
    auto remote = liveColumnLine(2, "s1");
    remote.source = Model::Track::others;
    // s1 now has lines on both tracks, so its presence must join the two, although s1's header was
    // already asked for and its answer kept. s2 has no new line and stays "remote".
    testing.live->addLine(remote);
    EXPECT_EQ(column.turnHeader("t.l0").presence, "in the room + remote");
    EXPECT_EQ(column.turnHeader("t.l1").presence, "remote");
}

TEST_F(LiveTranscriptColumnTest, AHeaderClickTogglesThePopoverAndItsRoom) {
    testing.live->setLines(liveColumnFixture());
    EXPECT_EQ(column.popoverRoom(), 0);
    column.toggleRename("t.l5");
    EXPECT_EQ(speakersOf(*testing).renamePopoverGroup.get(), "t.l5");
    // Extra space below the content while a popover is open, which lets a turn near the end scroll
    // to the top of the view. It returns to 0 on closing.
    EXPECT_EQ(column.popoverRoom(), 320);
    EXPECT_EQ(column.turnRow("t.l5"), 1);
    // The arguments are the content's height, the view's end, the view's height and whether the
    // user moved it. The result says whether the list should be pinned to the end; in the next
    // call the content has grown 400 points past the view, yet the answer stays no.
    EXPECT_FALSE(column.geometry(1000, 1000, 400, false));
    EXPECT_FALSE(column.geometry(1400, 1000, 400, false)) << "no pin while the popover is open";
    // Another turn's header moves the popover there in one click; only a second click on the same
    // header closes it.
    column.toggleRename("t.l10");
    EXPECT_EQ(speakersOf(*testing).renamePopoverGroup.get(), "t.l10");
    column.toggleRename("t.l10");
    EXPECT_EQ(speakersOf(*testing).renamePopoverGroup.get(), std::nullopt);
    EXPECT_EQ(column.popoverRoom(), 0);
}

TEST_F(LiveTranscriptColumnTest, OneAppendedLineChangesOneRow) {
    testing.live->setLines(liveColumnFixture());
    // The spies are made after the fixture's lines are in, so they see only what the two appends
    // do.
    QSignalSpy changed(column.rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(column.rows(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(column.rows(), &QAbstractItemModel::modelReset);
    // s2 goes on: its paragraph grows.
    testing.live->addLine(liveColumnLine(30, "s2"));
    // l30 joins l25 to l29 in row 5, and first and last changed index must both be 5. A wider
    // range would make the list redraw paragraphs that did not change.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 5);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 5);
    EXPECT_EQ(inserted.count(), 0);
    // s1 answers: one new row.
    testing.live->addLine(liveColumnLine(31, "s1"));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(inserted.count(), 1);
    // The second argument of rowsInserted is the first new index: 6, right after the six rows
    // there were.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 6);
    // A model reset would make the view throw away its rows and build them again, so each new line
    // would cost the whole list.
    EXPECT_EQ(reset.count(), 0);
}

// A line or a partial redraws only its own paragraph: the others keep the
// very values they had. Whatever every paragraph reads (the transcript's
// dominant language, the display mode) still reaches them all.
TEST_F(LiveTranscriptColumnTest, AppendsKeepTheOtherRowsValuesAndSharedInputsStillReachThemAll) {
    testing.live->setLines(liveColumnFixture());
    // Held, so a value made anew cannot take an old one's address.
    std::vector<DesignSystem::TranscriptParagraphValue> before;
    for (std::size_t i = 0; i < rowCount(); ++i) before.push_back(row(i).paragraph);
    testing.live->addLine(liveColumnLine(30, "s2"));
    testing.live->setPartial(Model::PartialLine{"s2", "00:02:04", "and then"});
    // Compares which value the row holds, not what it says: the same view means that nothing was
    // rebuilt for rows 0 to 4, although a line and a partial arrived.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(row(i).paragraph.view(), before[i].view()) << i;
    EXPECT_NE(row(5).paragraph.view(), before[5].view());
    EXPECT_EQ(row(5).view().inputs().partial, "and then");
    testing.live->setPartial(std::nullopt);
    EXPECT_EQ(row(5).view().inputs().partial, std::nullopt);

    ASSERT_EQ(row(0).view().inputs().languageTag, std::nullopt);
    // Enough Vietnamese that English no longer dominates: the English rows
    // are tagged too.
    for (int i = 31; i < 120; ++i)
        testing.live->addLine(liveColumnLine(i, "s1", Model::LineLanguage::vi));
    // 89 more Vietnamese lines make 94 against 26 English ones. Row 0 did not change itself, but
    // the dominant language it was built with did, so it must be built again.
    EXPECT_EQ(row(0).view().inputs().languageTag, "EN");

    // Rows that are kept across an append must not be kept across a change of the mode: the loop
    // below checks old rows as well as the new one.
    Staging::set(translationOf(*testing).translationDisplayMode,
                 Model::TranslationDisplayMode::translationOnly);
    testing.live->addLine(liveColumnLine(120, "s2"));
    for (std::size_t i = 0; i < rowCount(); ++i) {
        EXPECT_EQ(row(i).view().inputs().translationDisplayMode,
                  Model::TranslationDisplayMode::translationOnly)
            << i;
    }
}

// The first line past a recording's first hour widens the time column,
// once, for every row (those of the first hour too, so the turns stay
// aligned) and for the headers: "01:00:00" then fits at its inset, full
// size. Extra small shows no times and keeps its column.
TEST_F(LiveTranscriptColumnTest, TheFirstLinePastTheHourWidensEveryRowsTimeColumn) {
    // The labels are measured in their font.
    Testing::ensureGuiApplication();
    testing.live->setLines(liveColumnFixture());
    const Model::TranscriptMetrics minutes = Rules::metrics(SizeClass::m);
    EXPECT_EQ(column.gutter(), minutes.gutter);
    QSignalSpy layout(&column, &LiveTranscriptColumnModel::layoutChanged);
    // The clock would give l30 "00:02:00", so the hour is written in by hand; the width follows
    // the label's text.
    Model::TranscriptLine late = liveColumnLine(30, "s2");
    late.time = "01:00:00";
    testing.live->addLine(late);
    EXPECT_EQ(layout.count(), 1);
    const Model::TranscriptMetrics widened = column.metrics().record();
    EXPECT_GT(widened.gutter, minutes.gutter);
    EXPECT_EQ(column.gutter(), widened.gutter);
    for (std::size_t i = 0; i < rowCount(); ++i)
        EXPECT_EQ(row(i).view().inputs().metrics, widened) << i;
    // Measured in the same size as the time labels, so the check below is on the real width of
    // "01:00:00" and not on a count of characters.
    const double width = DesignSystem::ParagraphFonts::mono(minutes.timeSize, QFont::Medium)
                             .metrics.horizontalAdvance(QStringLiteral("01:00:00"));
    // The label must keep its usual inset and a scale of 1. A column that was too narrow would
    // show up here as a moved or shrunken label.
    const auto fit = widened.fitTimeLabel(width);
    EXPECT_EQ(fit.x, minutes.timeInset());
    EXPECT_EQ(fit.scale, 1);
    late = liveColumnLine(31, "s1");
    late.time = "01:00:04";
    testing.live->addLine(late);
    EXPECT_EQ(layout.count(), 1) << "widened once";
    // 400 points is extra small, where no times are shown, so the hour in the transcript must not
    // widen its narrow gutter.
    column.setWindowWidth(400);
    EXPECT_EQ(column.gutter(), Rules::metrics(SizeClass::xs).gutter);
}

TEST_F(LiveTranscriptColumnTest, SavingTheRecordedMeetingRedrawsTheRowsAtOnce) {
    testing.live->setLines(liveColumnFixture());
    // Held, so a value made anew cannot take an old one's address.
    const DesignSystem::TranscriptParagraphValue before = row(0).paragraph;
    // Without a line to follow: the rows' actions must not keep the unsaved
    // meeting until the next line arrives.
    testing.live->setRecordedMeetingID("m1");
    // The line texts are the same, yet the row must hold a new value, because its actions depend
    // on which meeting was saved.
    EXPECT_NE(row(0).paragraph.view(), before.view());
    const DesignSystem::TranscriptParagraphValue saved = row(0).paragraph;
    testing.live->addLine(liveColumnLine(30, "s2"));
    // The rebuild happens once, on saving: the next line extends only the last paragraph and
    // leaves row 0 with the value it got then.
    EXPECT_EQ(row(0).paragraph.view(), saved.view());
}

TEST_F(LiveTranscriptColumnTest, MarksAndActionsGoThroughTheLiveSession) {
    testing.live->setLines(liveColumnFixture());
    // The action goes to the session by line id and comes back through the row's states, which are
    // indexed by place in the paragraph: l1 is state 1 and l2 is state 2 of row 0.
    row(0).view().actions().onBookmark("l1");
    EXPECT_EQ(testing.live->bookmarks(), (std::set<std::string>{"l1"}));
    EXPECT_TRUE(row(0).view().states().at(1).bookmarked);
    row(0).view().actions().onHighlight("l2");
    EXPECT_TRUE(row(0).view().states().at(2).highlighted);
    EXPECT_FALSE(row(0).view().states().at(0).bookmarked);
}

TEST_F(LiveTranscriptColumnTest, BannerActionsOpenSoundSettingsOrTheStorageTab) {
    start();
    // Neither program: the toast.
    testing.live->setBanner(LiveBannerKind::micDenied);
    column.runBannerAction();
    // No program is installed yet, so nothing may be started and the user is told by a toast
    // instead.
    EXPECT_TRUE(launcher->started.empty());
    EXPECT_EQ(toastsOf(*testing.model).toast(), App::SoundSettings::unavailableMessage);
    // With both programs present the desktop's settings win: both recorded starts are
    // gnome-control-center with "sound", one for each banner kind.
    launcher->installed = {"gnome-control-center", "pavucontrol"};
    column.runBannerAction();
    testing.live->setBanner(LiveBannerKind::silent);
    column.runBannerAction();
    ASSERT_EQ(launcher->started.size(), 2u);
    EXPECT_EQ(launcher->started[0], (QStringList{"/usr/bin/gnome-control-center", "sound"}));
    EXPECT_EQ(launcher->started[1], launcher->started[0]);

    // The echo banner offers nothing and does nothing.
    testing.live->setBanner(LiveBannerKind::echo);
    EXPECT_EQ(column.banner().action(), "");
    column.runBannerAction();
    EXPECT_EQ(launcher->started.size(), 2u);

    // An open palette would stay over the settings screen, so the action has to close the sheet as
    // well as choose the tab and the screen.
    Staging::set(navigationOf(*testing).sheet,
                 Model::SheetKind::of(Model::SheetKind::Kind::palette));
    testing.live->setBanner(LiveBannerKind::modelMissing);
    EXPECT_EQ(column.banner().action(), "Open Settings");
    column.runBannerAction();
    EXPECT_EQ(navigationOf(*testing).settingsTab.get(), Model::SettingsTab::storage);
    EXPECT_EQ(navigationOf(*testing).sheet.get(), std::nullopt);
    EXPECT_EQ(navigationOf(*testing).screen.get().kind, Model::Screen::Kind::settings);
}

TEST_F(LiveTranscriptColumnTest, DismissClearsTheSessionsBannerAndAConditionsWordsReplaceTheTable) {
    QSignalSpy banners(&column, &LiveTranscriptColumnModel::bannerChanged);
    testing.live->setBanner(LiveBannerKind::silent);
    EXPECT_TRUE(column.banner().shown());
    EXPECT_EQ(column.banner().title().toStdString(),
              Model::SampleData::banners().at(LiveBannerKind::silent).title);
    // Only the words change while the kind stays silent, so the tone remains the table's "danger",
    // and the change of words must be announced like a change of kind.
    testing.live->setBannerText(Model::LiveBannerText{"No system audio", "Check the output."});
    EXPECT_EQ(column.banner().title(), "No system audio");
    EXPECT_EQ(column.banner().body(), "Check the output.");
    EXPECT_EQ(column.banner().tone(), "danger");
    EXPECT_GE(banners.count(), 2);
    // Dismissing clears the banner in the session itself and not just in the column, so the two
    // cannot disagree about whether one is shown.
    column.dismissBanner();
    EXPECT_EQ(testing.live->banner(), std::nullopt);
    EXPECT_FALSE(column.banner().shown());
    // None reads as the default banner the view would fall back to.
    EXPECT_EQ(column.banner().icon(), "info");
    EXPECT_EQ(column.banner().tone(), "info");
}

TEST_F(LiveTranscriptColumnTest, NoHintCardWhileFinishing) {
    testing.live->setSpeakerHints({Model::SpeakerHint{"s1", "s2", {}, 0.8}});
    EXPECT_TRUE(column.hintShown());
    // The hints are still in the session here; finishing alone hides the card.
    OrvoUI::Model::ContractKit::AppModelTesting::stageIsFinishing(*testing, true);
    EXPECT_FALSE(column.hintShown());
    OrvoUI::Model::ContractKit::AppModelTesting::stageIsFinishing(*testing, false);
    // Cleared with finishing already off, so the last check shows that an empty list hides the
    // card by itself.
    testing.live->setSpeakerHints({});
    EXPECT_FALSE(column.hintShown());
}

TEST_F(LiveTranscriptColumnTest, TheJumpLabelCountsFromLeavingAndScrollToTopKeepsThatCount) {
    std::vector<Model::TranscriptLine> lines = liveColumnFixture();
    lines.resize(12);
    testing.live->setLines(lines);
    // A 400-point view at the end of 1000 points, then the user drags up.
    EXPECT_FALSE(column.geometry(1000, 1000, 400, false));
    // The user moved the view's end to 900 of 1000 points, 100 above the end, which counts as
    // scrolling away. The 12 lines present now become the base for the label.
    EXPECT_FALSE(column.geometry(1000, 900, 400, true));
    EXPECT_TRUE(column.scrolledUp());
    for (int i = 12; i < 15; ++i) testing.live->addLine(liveColumnLine(i, "s1"));
    EXPECT_EQ(column.jumpLabel(), "Jump to live \u00b7 3 new lines");
    // Back to 12 lines and then one more: 13 - 12 = 1. The label is the line count less the count
    // on leaving; a tally of appends would say 4 here. One line also takes the singular.
    testing.live->setLines(lines);
    testing.live->addLine(liveColumnLine(12, "s1"));
    EXPECT_EQ(column.jumpLabel(), "Jump to live \u00b7 1 new line");
    // A catch-up answer hides the control.
    EXPECT_TRUE(column.jumpShown());
    Staging::set(askOf(*testing).catchUpTurn, Model::AskTurn{});
    EXPECT_FALSE(column.jumpShown());
    Staging::set(askOf(*testing).catchUpTurn, std::nullopt);
    column.followEnd();
    EXPECT_FALSE(column.jumpShown());

    // "Scroll to Top" while following counts from the lines of that moment.
    QSignalSpy requests(&column, &LiveTranscriptColumnModel::scrollRequested);
    // The request counts as leaving the end at once, before any geometry is reported. The base
    // becomes the 13 lines there are now, so l13 makes 14 - 13 = 1. The signal's argument is true
    // for the top and false for the bottom.
    layoutOf(*testing).scrollTranscript(Model::ScrollRequest::Edge::top);
    ASSERT_EQ(requests.count(), 1);
    EXPECT_TRUE(requests.at(0).at(0).toBool());
    EXPECT_TRUE(column.scrolledUp());
    testing.live->addLine(liveColumnLine(13, "s1"));
    EXPECT_EQ(column.jumpLabel(), "Jump to live \u00b7 1 new line");
    layoutOf(*testing).scrollTranscript(Model::ScrollRequest::Edge::bottom);
    EXPECT_FALSE(column.scrolledUp());
    EXPECT_FALSE(requests.at(1).at(0).toBool());
}

TEST_F(LiveTranscriptColumnTest, TheSampleLibraryAlwaysCountsThree) {
    // A kit of its own with the sample store, apart from the fixture's. It is declared before its
    // column so that it outlives it.
    AppModelTesting sample(AppModelTesting::Options{.sampleStore = true});
    LiveTranscriptColumnModel sampleColumn;
    sampleColumn.setModel(sample.model);
    sampleColumn.geometry(1000, 1000, 400, false);
    // The view is scrolled away but no line is added after it, so the three in the label cannot
    // come from counting.
    sampleColumn.geometry(1000, 500, 400, true);
    EXPECT_EQ(sampleColumn.jumpLabel(), "Jump to live \u00b7 3 new lines");
}

}  // namespace
}  // namespace OrvoUI::Screens
