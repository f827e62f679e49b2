// A meeting's Chat tab on an offscreen window over the kit's fakes, the ask
// service holding each question until the test answers it: the header by AI
// state and in the demo library, sending from the keyboard with the field
// kept on a refusal, each state of a turn with its controls (Stop,
// Regenerate, Copy, citations, the AI error's fixes), scrolling, long
// texts, and renders in light and dark, narrow and wide (kept in
// ORVO_CHAT_PNG when set). The transcript estimate's memo over a counting
// store.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/DesignSystem/WindowLayout.h"
#include "OrvoUI/Model/Areas/AppModelAIAccess.h"
#include "OrvoUI/Model/Areas/AppModelAsk.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/ContractKit/FakeMeetingStore.h"
#include "OrvoUI/Screens/Ask/AskTurnPresenter.h"
#include "OrvoUI/Screens/MeetingDetail/DetailChatTabModel.h"
#include "OrvoUI/Testing/QmlHarness.h"
#include "TestMeetings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using OrvoUI::Model::Staging;

namespace OrvoUI::Screens {
namespace {

using Model::AIFailureKind;
using Model::AIServiceError;
using Model::Answer;
using Model::AskScope;
using Model::AskTurn;
using Model::Citation;
using Model::ContractKit::AppModelTesting;

// Counts every read of a transcript.
class TranscriptCountingStore : public Model::ContractKit::FakeMeetingStore {
  public:
    // Mutable because transcript() is const and still has to count.
    mutable int transcriptReads = 0;
    // Counts first and then hands on to the fake, so the lines returned, and any estimate made
    // from them, are the same as without the counter.
    std::vector<Model::TranscriptLine> transcript(const std::string& meetingID) const override {
        ++transcriptReads;
        return FakeMeetingStore::transcript(meetingID);
    }
    // Sends the change signal by hand and touches no data, so a test can announce one topic and
    // see whether the estimates react to it.
    void announce(Topic topic) { emit changed(topic); }
};

// Keeps the copied texts in order. The rig holds it by shared pointer, so a test can read it while
// the tab's model writes to it.
class ChatTabClipboard : public DesignSystem::Clipboard {
  public:
    std::vector<QString> texts;
    void setPlainText(const QString& text) override { texts.push_back(text); }
};

// The speaker is the same for each line made here, so lines differ in id, time and text alone. The
// estimates checked below come to the length of the text plus 12 for each line.
Model::TranscriptLine chatLine(std::string id, std::string time, std::string text) {
    Model::TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.speakerID = "me";
    line.text = std::move(text);
    return line;
}

// Uses the same question as chatTurn, so that an answer and the turn holding it agree.
Answer chatAnswer(std::string text, std::vector<Citation> cites = {}) {
    Answer answer;
    answer.question = "What did we decide?";
    answer.text = std::move(text);
    answer.cites = std::move(cites);
    return answer;
}

// With neither an answer nor an error the turn counts as still being generated; the render test
// uses chatTurn(3) in that way. The scope is fixed to "m1", so stage these turns for that meeting.
AskTurn chatTurn(std::int64_t id, std::optional<Answer> answer = std::nullopt,
                 std::optional<AIServiceError> error = std::nullopt) {
    AskTurn turn;
    turn.id = id;
    turn.question = "What did we decide?";
    turn.scope = AskScope::meeting("m1");
    turn.answer = std::move(answer);
    turn.error = std::move(error);
    return turn;
}

// The arguments fill the markers by number, lowest first, and the single value for %4 goes into
// both places that use it. The meeting's id is put in last, so nothing in it can be taken for
// another marker.
QByteArray chatTabQml(int width, int height, bool inspectorVisible, const std::string& meetingID) {
    return QString(R"(
        import QtQuick
        import Orvo.App
        import Orvo.DesignSystem
        import Orvo.Screens
        Rectangle {
            width: %1; height: %2
            color: Tok.win
            property alias tab: tab
            MeetingDetailModel {
                id: detailModel
                bridge: AppBridge
                meetingID: "%4"
            }
            DetailChatTab {
                id: tab
                anchors.fill: parent
                detail: detailModel
                meetingID: "%4"
                inspectorVisible: %3
            }
        })")
        .arg(width)
        .arg(height)
        .arg(inspectorVisible ? "true" : "false")
        .arg(QString::fromStdString(meetingID))
        .toUtf8();
}

// Puts the chat tab in a window over the fakes. `bridge` needs `testing`, and `harness` is
// declared after both so that the QML is destroyed before them. As in the Actions tests, `root` is
// null if the QML fails to load and must be asserted on before the helpers are used.
struct ChatTabRig {
    // Tests name the fields they change and leave the others at these defaults. Designated
    // initialisers must follow the order of declaration, so moving a field here can stop a test
    // from compiling.
    struct Options {
        int width = 900;
        int height = 700;
        bool aiOn = true;
        bool sample = false;
        bool inspectorVisible = false;
        std::vector<AskTurn> turns{};
        DesignSystem::EnvironmentOverrides environment{};
    };

    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
    Testing::QmlHarness harness;
    std::shared_ptr<ChatTabClipboard> clipboard = std::make_shared<ChatTabClipboard>();
    std::string meetingID = "m1";
    QObject* root = nullptr;

    // Delegates to the other constructor because a default argument of Options{} would need the
    // nested type's member initialisers before the enclosing class is complete, which compilers
    // refuse.
    ChatTabRig() : ChatTabRig(Options{}) {}
    // The order is: data, staged turns, navigation, bridge, then QML. The tab therefore finds its
    // meeting and turns on first showing, and turns staged here are not taken for newly arrived
    // ones that would scroll the list.
    explicit ChatTabRig(Options options)
        : testing(AppModelTesting::Options{.sampleStore = options.sample}) {
        // A question asked in a test stays unanswered until release() is called, so the generating
        // state lasts as long as the test needs it.
        testing.ask->holdCalls = true;
        if (options.sample) {
            // The demo library's local meetings have AI off.
            for (const Model::Meeting& m : testing.sampleStore->meetings()) {
                // Takes the first demo meeting whose AI state fits. With aiOn true a local meeting
                // gives true != true and is passed over; with aiOn false the same meeting gives
                // true != false and is chosen.
                if ((m.tone == Model::MeetingTone::local) != options.aiOn) {
                    meetingID = m.id;
                    break;
                }
            }
        } else {
            // The line ids "l1" and "l8" are the ones the tests' citations point to.
            testing.store->addMeeting(TestMeetings::ready("m1", "Weekly sync"),
                                      {chatLine("l1", "00:00:05", "We ship on Friday."),
                                       chatLine("l8", "00:12:41", "Phase 1 is upload only.")});
            testing.store->setAIAllowed("m1", options.aiOn);
        }
        if (!options.turns.empty()) {
            Staging::set(askOf(*testing).chatTurns, {{meetingID, options.turns}});
        }
        // Starts on the chat tab, so a test of a chip can tell staying in place from moving to the
        // transcript.
        navigationOf(*testing).go(Model::Screen::detail(meetingID, Model::DetailTab::chat));
        harness.setEnvironment(options.environment);
        App::AppBridge::install(harness.engine(), bridge);
        root = harness.loadInline(
            chatTabQml(options.width, options.height, options.inspectorVisible, meetingID));
        if (!root) return;
        DesignSystem::WindowLayout::write(
            *harness.window(),
            Model::LayoutContext(Model::LayoutSize{double(options.width), double(options.height)}));
        // The chat model is created by the QML, so the recording clipboard can be given to it only
        // after loading. This has to come before a test presses Copy.
        for (DetailChatTabModel* chat : root->findChildren<DetailChatTabModel*>())
            chat->setClipboard(clipboard);
        draw();
    }
    // Queued work may come from the first settle and may change the scene in turn, so the window
    // settles once before it runs and once after. Tests call this after an action and before they
    // look at the result.
    void draw() {
        harness.settle();
        testing.executor.runQueued();
        harness.settle();
    }
    QQuickItem* tab() const { return root->property("tab").value<QQuickItem*>(); }
    // Hidden parts of a turn keep their identifiers: the shown one first.
    QQuickItem* item(const QString& objectName) const {
        // Falls back to a hidden item when no visible one has the name. A result other than null
        // therefore does not prove that the item can be seen; shows() does that.
        QQuickItem* shown = visibleWith("objectName", objectName);
        return shown ? shown : harness.findItem(objectName);
    }
    bool shows(const QString& objectName) const {
        return visibleWith("objectName", objectName) != nullptr;
    }
    QQuickItem* field() const { return item(QStringLiteral("chat.field")); }
    QString fieldText() const { return field()->property("text").toString(); }
    QQuickItem* send() const { return item(QStringLiteral("chat.send")); }
    // The count as the QML sees it, while turns() below reads the app model. Together they tell
    // whether the view has followed the model.
    int turnCount() const { return tab()->property("turnCount").toInt(); }
    double contentY() const {
        return tab()->property("list").value<QQuickItem*>()->property("contentY").toDouble();
    }
    // Gives a copy, so a result kept by a test does not change with later actions. A meeting
    // without an entry gives an empty list, the same as one with an empty chat.
    std::vector<AskTurn> turns() const {
        const auto& chats = askOf(*testing).chatTurns.get();
        const auto found = chats.find(meetingID);
        return found == chats.end() ? std::vector<AskTurn>{} : found->second;
    }
    // Adds to what the field already holds: typing " " and later "a" leaves " a".
    void typeQuestion(const QString& text) {
        harness.click(field());
        harness.type(text);
        draw();
    }
    // The first visible item under `under` (the tab) whose property holds
    // the value.
    QQuickItem* visibleWith(const char* property, const QString& value,
                            QQuickItem* under = nullptr) const {
        // Held in a std::function because the lambda calls itself. It tests an item before its
        // children, and a hidden item ends its branch. Values are compared as strings, so a bool
        // property matches "true"; a missing property reads as "", so an empty value would match
        // almost anything.
        std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* at) -> QQuickItem* {
            if (!at->isVisible()) return nullptr;
            if (at->property(property).toString() == value) return at;
            for (QQuickItem* child : at->childItems())
                if (QQuickItem* found = walk(child)) return found;
            return nullptr;
        };
        // A null `under` means the whole tab. A view looked up by name should be checked for null
        // before it is passed in, or the search is wider than intended.
        return walk(under ? under : tab());
    }
    // Matches the full text of an item, not a part of it.
    bool showsText(const QString& text) const { return visibleWith("text", text) != nullptr; }
    // Finds a button by its `help` text, for those that are not looked up by object name.
    QQuickItem* button(const QString& help) const { return visibleWith("help", help); }
};

TEST(TranscriptTokensMemo, ReadsATranscriptOnceUntilItsDataChanges) {
    TranscriptCountingStore store;
    // 3988 characters and the 12 for the line make 4000, which at four characters to a token gives
    // 1000, shown as "~1.0k".
    store.addMeeting(TestMeetings::ready("m1", "Weekly sync"),
                     {chatLine("l1", "00:00:01", std::string(3988, 'a'))});
    store.addMeeting(TestMeetings::ready("m2", "Retro"));
    TranscriptTokens tokens(store);
    int dropped = 0;
    QObject::connect(&tokens, &TranscriptTokens::changed, [&dropped] { ++dropped; });

    // Stands for the estimate being asked for again at each key press; ten requests may cost one
    // read of the transcript.
    for (int keystroke = 0; keystroke < 10; ++keystroke) {
        EXPECT_EQ(tokens.text("m1"), QStringLiteral("~1.0k tokens"));
    }
    EXPECT_EQ(store.transcriptReads, 1);
    // A meeting without lines still shows 1, not 0. It is remembered apart from "m1", so asking
    // for it costs a second read.
    EXPECT_EQ(tokens.text("m2"), QStringLiteral("~1 tokens"));
    EXPECT_EQ(store.transcriptReads, 2);

    // Other topics leave the estimates alone.
    store.announce(Model::MeetingStore::Topic::meetings);
    tokens.text("m1");
    // Still two reads: the estimate for "m1" was kept, although the store announced a change.
    EXPECT_EQ(store.transcriptReads, 2);
    EXPECT_EQ(dropped, 0);

    store.setTranscript("m1", {chatLine("l1", "00:00:01", "")});
    store.announce(Model::MeetingStore::Topic::meetingData);
    // The tokens object passes the news on through its own signal, once, so a view bound to the
    // estimate knows to ask again.
    EXPECT_EQ(dropped, 1);
    // The one line is now empty, so its 12 alone count: 12 / 4 = 3.
    EXPECT_EQ(tokens.text("m1"), QStringLiteral("~3 tokens"));
    EXPECT_EQ(store.transcriptReads, 3);
}

// Two things decide the header: whether the library is the demo and whether AI is on. The demo
// exchange takes the header's place only when both hold; a demo meeting with AI off gets the same
// notice as any other.
TEST(DetailChatTabQml, TheHeaderFollowsAIAndTheDemoLibrary) {
    struct Case {
        const char* name;
        bool sample;
        bool aiOn;
        const char* title;  // none: the demo exchange
        bool review;
    };
    const std::vector<Case> cases = {
        {"AI on", false, true, "Ask about this meeting", false},
        {"AI off", false, false, "AI is off for this meeting", true},
        {"demo", true, true, nullptr, false},
        {"demo, AI off", true, false, "AI is off for this meeting", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatTabRig rig({.aiOn = c.aiOn, .sample = c.sample});
        ASSERT_NE(rig.root, nullptr);
        // A case with a title expects one of the two headings, chosen by aiOn. The demo case has a
        // null title, so both expressions are false and neither heading may show.
        EXPECT_EQ(rig.showsText("Ask about this meeting"), c.title && c.aiOn);
        EXPECT_EQ(rig.showsText("AI is off for this meeting"), c.title && !c.aiOn);
        EXPECT_EQ(rig.showsText("Answers cite the exact lines. Only transcript text is sent, "
                                "never audio."),
                  c.title && c.aiOn);
        EXPECT_EQ(rig.shows("ai.reviewAccess"), c.review);
        EXPECT_EQ(rig.showsText("What exactly did we agree for Phase 1, and what’s still open?"),
                  c.title == nullptr);
        EXPECT_EQ(rig.shows("answer.cite.l8"), c.title == nullptr);
        if (c.sample) {
            EXPECT_EQ(rig.tab()->property("composer").value<QQuickItem*>()->property("tokens"),
                      QStringLiteral("~2.1k tokens"));
        } else {
            // Two lines: 18 + 12 and 23 + 12 characters.
            EXPECT_EQ(rig.tab()->property("composer").value<QQuickItem*>()->property("tokens"),
                      QStringLiteral("~16 tokens"));
        }
        if (c.review) {
            // Asserted, though expected above, because item() could otherwise return a hidden
            // button and the click would hit nothing.
            ASSERT_TRUE(rig.shows("ai.reviewAccess"));
            rig.harness.click(rig.item("ai.reviewAccess"));
            ASSERT_TRUE(aiAccessOf(*rig.testing).aiAccessRequest.get().has_value());
            // Compared with the rig's own meeting, since in the demo library that is the one
            // picked in the constructor and not "m1".
            EXPECT_EQ(aiAccessOf(*rig.testing).aiAccessRequest.get()->target.kind,
                      Model::AIAccessTarget::Kind(Model::AIAccessTarget::Meeting{rig.meetingID}));
        }
    }
}

TEST(DetailChatTabQml, TheDemoExchangeCopiesWithAToastAndItsChipsOpenTheirLines) {
    ChatTabRig rig({.sample = true});
    ASSERT_NE(rig.root, nullptr);
    rig.harness.click(rig.item("answer.copy"));
    ASSERT_EQ(rig.clipboard->texts.size(), 1u);
    // The demo's Copy puts a fixed text on the clipboard. It also shows a toast, which copying a
    // real answer does not do in a later test.
    EXPECT_EQ(rig.clipboard->texts[0], DetailChatTabModel::sampleCopy);
    EXPECT_FALSE(rig.clipboard->texts[0].contains("PNG"));
    EXPECT_EQ(toastsOf(*rig.testing).toast(), "Copied");

    rig.harness.click(rig.item("answer.cite.l10"));
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l10");
    // The inspector is not visible by default in this rig, so the chip plays its line and also
    // moves to the transcript.
    EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
              Model::Screen::detail("loan", Model::DetailTab::transcript));
}

TEST(DetailChatTabQml, ReturnSendsWhatTheModelTakesAndARefusalKeepsTheText) {
    {
        // AI off: no turn, the consent opens, the question stays as typed.
        ChatTabRig off({.aiOn = false});
        ASSERT_NE(off.root, nullptr);
        // The outer spaces are typed on purpose: a refused question must come back exactly as it
        // was, not trimmed.
        off.typeQuestion("  why friday ");
        off.harness.key(Qt::Key_Return);
        off.draw();
        EXPECT_TRUE(off.turns().empty());
        EXPECT_TRUE(aiAccessOf(*off.testing).aiAccessRequest.get().has_value());
        EXPECT_EQ(off.fieldText(), "  why friday ");
        // The refusal happens before the ask service is reached.
        EXPECT_TRUE(off.testing.ask->calls.empty());
    }
    // AI on: the trimmed question is asked and the field empties.
    ChatTabRig on;
    ASSERT_NE(on.root, nullptr);
    EXPECT_FALSE(on.send()->isEnabled());
    // A single space hides the placeholder, since the field is no longer empty, but it does not
    // enable Send.
    on.typeQuestion(" ");
    EXPECT_FALSE(on.showsText("Ask a follow-up…"));
    EXPECT_FALSE(on.send()->isEnabled());
    on.typeQuestion("a");
    EXPECT_TRUE(on.send()->isEnabled());
    // Shift+Return is a new line, not a send.
    on.harness.key(Qt::Key_Return, Qt::ShiftModifier);
    on.typeQuestion("b ");
    // The earlier space is still there, so the field holds " a", a line break and "b ". What is
    // sent loses the spaces at both ends and keeps the break inside.
    EXPECT_EQ(on.fieldText(), " a\nb ");
    EXPECT_TRUE(on.turns().empty());
    on.harness.key(Qt::Key_Return);
    on.draw();
    // Checked with ASSERT because the next line reads the first turn.
    ASSERT_EQ(on.turns().size(), 1u);
    EXPECT_EQ(on.turns()[0].question, "a\nb");
    EXPECT_EQ(on.fieldText(), "");
    EXPECT_TRUE(on.showsText("Ask a follow-up…"));
    EXPECT_TRUE(on.shows(QString("answer.turn.%1").arg(on.turns()[0].id)));
    // The heading belongs to the empty chat and gives way to the first turn, even while that turn
    // is still unanswered.
    EXPECT_FALSE(on.showsText("Ask about this meeting"));

    // The button sends the same way; only line breaks never send.
    on.harness.click(on.field());
    on.harness.key(Qt::Key_Return, Qt::ShiftModifier);
    // The button is enabled for a lone line break, so the press does go through; it is the sending
    // that refuses it, and the break stays in the field.
    EXPECT_TRUE(on.send()->isEnabled());
    on.harness.click(on.send());
    on.draw();
    EXPECT_EQ(on.turns().size(), 1u);
    EXPECT_EQ(on.fieldText(), "\n");
}

TEST(DetailChatTabQml, AnsweringShowsTheWorkingLineAndStopRemovesTheTurn) {
    ChatTabRig rig;
    ASSERT_NE(rig.root, nullptr);
    // Asked through the model, not the field, so this test does not depend on typing. The answer
    // is held back, which keeps the turn in its generating state.
    ASSERT_TRUE(askOf(*rig.testing).askAboutMeeting("m1", "What is open?"));
    rig.draw();
    // The id is read before Stop removes the turn; it is needed afterwards to check that its view
    // has gone.
    const std::int64_t id = rig.turns().at(0).id;
    EXPECT_TRUE(rig.showsText("Generating…"));
    QQuickItem* stop = rig.visibleWith("text", "Stop");
    ASSERT_NE(stop, nullptr);
    rig.harness.click(stop);
    rig.draw();
    EXPECT_TRUE(rig.turns().empty());
    EXPECT_FALSE(rig.shows(QString("answer.turn.%1").arg(id)));
    // Without turns the tab goes back to its opening heading.
    EXPECT_TRUE(rig.showsText("Ask about this meeting"));
}

TEST(DetailChatTabQml, AnAnswerShowsItsTextChipsNotesAndActions) {
    Answer cited = chatAnswer("We ship on Friday.",
                              {Citation("l1", "00:05", "m1"), Citation("l8", "12:41", "m1")});
    // A suggestion on the answer is what brings up the card looked for below, whose name ends in
    // the turn's id.
    cited.suggestion = "Ship on Friday";
    Answer missing = chatAnswer("The transcript does not say.");
    missing.notInTranscript = true;
    Answer notes = chatAnswer("From the notes: Friday.");
    notes.fromNotes = true;
    // Each turn shows one kind of result: cited, not in the transcript, from the notes, and one
    // with both an answer and an error. The ids 1 to 4 become the names of the views.
    ChatTabRig rig({.turns = {chatTurn(1, cited), chatTurn(2, missing), chatTurn(3, notes),
                              chatTurn(4, chatAnswer("Both."), AIServiceError::aiOff())}});
    ASSERT_NE(rig.root, nullptr);

    EXPECT_TRUE(rig.shows("answer.turn.1"));
    EXPECT_TRUE(rig.shows("answer.cite.l1"));
    EXPECT_TRUE(rig.shows("answer.cite.l8"));
    EXPECT_TRUE(rig.shows("suggestion.card.1"));
    // The chips carry the citations' times.
    EXPECT_EQ(rig.item("answer.cite.l8")->property("time"), QStringLiteral("12:41"));

    // Not in the transcript: the text in the secondary colour and the note.
    QQuickItem* missingText = rig.visibleWith("text", "The transcript does not say.");
    QQuickItem* citedText = rig.visibleWith("text", "We ship on Friday.");
    ASSERT_NE(missingText, nullptr);
    ASSERT_NE(citedText, nullptr);
    // The two colours are compared with each other and not with a fixed value, so a change of
    // palette does not break the test.
    EXPECT_NE(missingText->property("color"), citedText->property("color"));
    // The search is held to one turn's view; over the whole tab the note of turn 2 would also be
    // found when asking about turn 1.
    EXPECT_NE(rig.visibleWith("text", "Not in the transcript", rig.item("answer.turn.2")), nullptr);
    EXPECT_EQ(rig.visibleWith("text", "Not in the transcript", rig.item("answer.turn.1")), nullptr);
    EXPECT_TRUE(rig.shows("answer.fromNotes"));
    EXPECT_NE(rig.visibleWith("text", "From your notes", rig.item("answer.turn.3")), nullptr);
    // No citations, no chip row.
    for (const char* id : {"answer.turn.2", "answer.turn.3", "answer.turn.4"})
        EXPECT_EQ(rig.visibleWith("showsPlay", "true", rig.item(id)), nullptr) << id;
    // With both an answer and an error, the answer shows.
    EXPECT_TRUE(rig.showsText("Both."));
    EXPECT_FALSE(rig.showsText("Failed"));

    // Copy puts the answer's text on the clipboard, without a toast.
    QQuickItem* copy = rig.visibleWith("help", "Copy");
    // The search returns the first visible match, which is the button of turn 1; hence the text
    // expected on the clipboard.
    ASSERT_NE(copy, nullptr);
    rig.harness.click(copy);
    ASSERT_EQ(rig.clipboard->texts.size(), 1u);
    EXPECT_EQ(rig.clipboard->texts[0], "We ship on Friday.");
    EXPECT_EQ(toastsOf(*rig.testing).toast(), std::nullopt);
}

// A turn's view made again (the chat left for another meeting's and shown
// again) presents the presenter the tab's model kept for the turn; a turn
// the model drops lets its presenter go.
TEST(DetailChatTabQml, ATurnsViewMadeAgainPresentsTheSamePresenter) {
    ChatTabRig rig({.turns = {chatTurn(1, chatAnswer("We ship on Friday.")),
                              chatTurn(2, chatAnswer("Upload only."))}});
    ASSERT_NE(rig.root, nullptr);
    // Gives null when no view has that name, hidden or not, so null after a switch means that the
    // view is gone.
    const auto presenterOf = [&](const char* view) -> AskTurnPresenter* {
        QQuickItem* const made = rig.item(QString::fromLatin1(view));
        return made ? made->property("presenter").value<AskTurnPresenter*>() : nullptr;
    };
    auto* const chat = rig.tab()->property("chat").value<DetailChatTabModel*>();
    ASSERT_NE(chat, nullptr);
    // A QPointer turns null when its object is deleted, so it can still be asked at the end of the
    // test, when one presenter should no longer exist.
    const QPointer<AskTurnPresenter> first = presenterOf("answer.turn.1");
    const QPointer<AskTurnPresenter> second = presenterOf("answer.turn.2");
    ASSERT_FALSE(first.isNull());
    ASSERT_FALSE(second.isNull());
    EXPECT_NE(first, second);
    EXPECT_EQ(chat->turnPresenters()->presenter(1), first.data());

    // The chat is switched on the tab's own model, while the app stays on the same screen. "m2"
    // has no turns, so the views of "m1" go away.
    chat->showChat("m2");
    rig.draw();
    EXPECT_EQ(presenterOf("answer.turn.1"), nullptr);
    chat->showChat("m1");
    rig.draw();
    // The same address as before: the new view was given the kept presenter and not a fresh one.
    EXPECT_EQ(presenterOf("answer.turn.1"), first.data());
    EXPECT_TRUE(rig.showsText("We ship on Friday."));

    // Leaves turn 1 in place and drops turn 2, which is the case where a presenter should be let
    // go.
    Staging::set(askOf(*rig.testing).chatTurns, {{"m1", {rig.turns().front()}}});
    rig.draw();
    // An object passed to deleteLater() lives until its deferred delete event is delivered.
    // Sending those events here makes the check on the next line independent of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(presenterOf("answer.turn.1"), first.data());
}

TEST(DetailChatTabQml, AFailureShowsItsFix) {
    struct Case {
        const char* name;
        AIServiceError error;
        bool aiOn;
        std::vector<const char*> buttons;  // identifiers shown
        std::vector<const char*> hidden;
    };
    // The fix depends on the error and on the present state of AI together. The same aiOff error
    // offers the review while AI is off, and a retry once it has been turned on.
    const std::vector<Case> cases = {
        {"failed",
         AIServiceError::failed("The service is busy.", AIFailureKind::rateLimited),
         true,
         {"ai.retry"},
         {"ai.signIn", "ai.reviewAccess"}},
        {"sign in",
         AIServiceError::signInRequired(),
         true,
         {"ai.signIn", "ai.retry"},
         {"ai.reviewAccess"}},
        {"AI off, still off", AIServiceError::aiOff(), false, {"ai.reviewAccess"}, {"ai.retry"}},
        {"AI off, now on", AIServiceError::aiOff(), true, {"ai.retry"}, {"ai.reviewAccess"}},
        {"nothing to send",
         AIServiceError::nothingToSend(),
         true,
         {"ai.retry"},
         {"ai.reviewAccess", "ai.signIn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChatTabRig rig({.aiOn = c.aiOn, .turns = {chatTurn(5, std::nullopt, c.error)}});
        ASSERT_NE(rig.root, nullptr);
        QQuickItem* turn = rig.item("answer.turn.5");
        ASSERT_NE(turn, nullptr);
        // Looked up inside the turn's view, so the text must belong to this turn and not to some
        // other part of the tab.
        EXPECT_NE(rig.visibleWith("text", "Failed", turn), nullptr);
        EXPECT_NE(rig.visibleWith("text", QString::fromStdString(c.error.message()), turn),
                  nullptr);
        for (const char* id : c.buttons) EXPECT_TRUE(rig.shows(id)) << id;
        for (const char* id : c.hidden) EXPECT_FALSE(rig.shows(id)) << id;
    }

    {
        // Review asks for AI on the turn's meeting; Retry asks again at the end.
        ChatTabRig off(
            {.aiOn = false, .turns = {chatTurn(5, std::nullopt, AIServiceError::aiOff())}});
        off.harness.click(off.item("ai.reviewAccess"));
        ASSERT_TRUE(aiAccessOf(*off.testing).aiAccessRequest.get().has_value());
        EXPECT_EQ(aiAccessOf(*off.testing).aiAccessRequest.get()->target.kind,
                  Model::AIAccessTarget::Kind(Model::AIAccessTarget::Meeting{"m1"}));
    }
    ChatTabRig on({.turns = {chatTurn(5, std::nullopt, AIServiceError::nothingToSend())}});
    on.harness.click(on.item("ai.retry"));
    on.draw();
    // Still one turn: the retry takes the failed turn's place under a new id and does not add a
    // second. It is generating because the ask service holds the call.
    ASSERT_EQ(on.turns().size(), 1u);
    EXPECT_NE(on.turns()[0].id, 5);
    EXPECT_TRUE(on.turns()[0].isGenerating());
}

TEST(DetailChatTabQml, RegenerateAsksAgainWithoutScrollingAndARefusalKeepsTheTurn) {
    std::vector<AskTurn> turns;
    // Ids the model's own turns never take here.
    for (std::int64_t id = 101; id <= 106; ++id) {
        // 400 characters make six turns overflow a window 500 high, so there is something to
        // scroll. The id at the end keeps the texts different.
        std::string text(400, 'x');
        text.append(std::to_string(id));
        turns.push_back(chatTurn(id, chatAnswer(std::move(text))));
    }
    ChatTabRig rig({.height = 500, .turns = turns});
    ASSERT_NE(rig.root, nullptr);
    // Read before the click, to compare with the position once the turn has been asked again.
    const double top = rig.contentY();
    // Each of the answers has a Regenerate button, so the search is held to the first turn.
    QQuickItem* regenerate = rig.visibleWith("help", "Regenerate", rig.item("answer.turn.101"));
    ASSERT_NE(regenerate, nullptr);
    rig.harness.click(regenerate);
    rig.draw();
    ASSERT_EQ(rig.turns().size(), 6u);
    const std::int64_t fresh = rig.turns().back().id;
    // Staged ids run from 101 to 106 and the model's own stay below them, so a new turn cannot be
    // mistaken for a staged one.
    EXPECT_LT(fresh, 101);
    // 101 has left the front and its question is asked again at the end: 102 to 106 and the new
    // turn make six.
    EXPECT_EQ(rig.turns().front().id, 102);
    EXPECT_NE(rig.item(QString("answer.turn.%1").arg(fresh)), nullptr);
    EXPECT_EQ(rig.testing.ask->calls.back().question, "What did we decide?");
    // The count is the same, so the list stays where it was.
    EXPECT_DOUBLE_EQ(rig.contentY(), top);

    // With AI turned off meanwhile, the consent opens and the turn stays.
    rig.testing.store->setAIAllowed("m1", false);
    rig.draw();
    QQuickItem* again = rig.visibleWith("help", "Regenerate", rig.item("answer.turn.102"));
    // Turn 101 no longer exists, so 102 is now the first one to try.
    ASSERT_NE(again, nullptr);
    rig.harness.click(again);
    rig.draw();
    // The refusal must come before the old turn is removed; otherwise its answer would be lost
    // with nothing in its place.
    EXPECT_EQ(rig.turns().size(), 6u);
    EXPECT_EQ(rig.turns().front().id, 102);
    EXPECT_TRUE(aiAccessOf(*rig.testing).aiAccessRequest.get().has_value());
}

TEST(DetailChatTabQml, ANewTurnScrollsToTheEndAndStopScrollsToTheNewLast) {
    std::vector<AskTurn> turns;
    for (std::int64_t id = 101; id <= 106; ++id) {
        turns.push_back(chatTurn(id, chatAnswer(std::string(400, 'y'))));
    }
    // The staged turns are there when the tab first shows, and these do not count as new.
    ChatTabRig rig({.height = 500, .turns = turns});
    ASSERT_NE(rig.root, nullptr);
    // Shown first: no scrolling.
    const double top = rig.contentY();
    ASSERT_TRUE(askOf(*rig.testing).askAboutMeeting("m1", "And then?"));
    rig.draw();
    const double end = rig.contentY();
    // A margin of 100 tells a real scroll from a small shift in layout.
    EXPECT_GT(end, top + 100);
    // An answer arriving keeps the count and the place.
    rig.testing.ask->release(0, chatAnswer("Then the retro."));
    rig.draw();
    // Six staged turns and the new one. The answer fills in an existing turn, so the count does
    // not grow.
    EXPECT_EQ(rig.turnCount(), 7);

    QQuickItem* list = rig.tab()->property("list").value<QQuickItem*>();
    // True when the lower edge of the view meets the end of the content, within one unit. With
    // content 3000 high and a view of 400, contentY has to be about 2600.
    const auto endInView = [&] {
        return std::abs(rig.contentY() + list->height() -
                        list->property("contentHeight").toDouble()) <= 1.0;
    };
    // The arrived answer is laid out with the frame after the scroll for
    // the next question, whichever comes first: the end stays in view.
    ASSERT_TRUE(askOf(*rig.testing).askAboutMeeting("m1", "Anything else?"));
    rig.draw();
    EXPECT_TRUE(endInView());
    // The earlier question has been answered by now, so the one Stop on show belongs to the latest
    // turn.
    QQuickItem* stop = rig.visibleWith("text", "Stop");
    ASSERT_NE(stop, nullptr);
    rig.harness.click(stop);
    rig.draw();
    // The second question made eight turns and Stop takes it away again, so the end to be shown is
    // that of the seventh.
    EXPECT_EQ(rig.turnCount(), 7);
    // The last turn's end is in view.
    EXPECT_TRUE(endInView());
}

TEST(DetailChatTabQml, ADeletedMeetingDropsItsPendingAnswer) {
    ChatTabRig rig;
    ASSERT_NE(rig.root, nullptr);
    ASSERT_TRUE(askOf(*rig.testing).askAboutMeeting("m1", "What is open?"));
    rig.draw();
    // The meeting goes while its question is still being held, so the answer released below
    // arrives with nowhere to go.
    libraryOf(*rig.testing).deleteMeeting("m1");
    rig.draw();
    EXPECT_TRUE(rig.turns().empty());
    rig.testing.ask->release(0, chatAnswer("Nothing."));
    rig.draw();
    // Checks the whole map and not just this meeting's turns, so an entry made again for the
    // deleted meeting would show up even if it were empty.
    EXPECT_TRUE(askOf(*rig.testing).chatTurns.get().empty());
    EXPECT_EQ(rig.turnCount(), 0);
}

TEST(DetailChatTabQml, LongTextsWrapWholeAndTheBubbleStaysWithinSeventyPercent) {
    // One run without spaces, so the bubble must break inside a word to stay within its width. The
    // answer below has spaces and wraps between words.
    const std::string question(2000, 'q');
    std::string words;
    while (words.size() < 6000) words += "answer ";
    // The answer is "answer " repeated until it has at least 6000 characters: 858 times 7 is 6006.
    AskTurn turn = chatTurn(1, chatAnswer(words));
    turn.question = question;
    ChatTabRig rig({.width = 700, .turns = {turn}});
    ASSERT_NE(rig.root, nullptr);
    QQuickItem* view = rig.item("answer.turn.1");
    ASSERT_NE(view, nullptr);
    // The search meets an outer item before what lies inside it. This one carries the question as
    // `text` and also has the `bubble` property; the text drawn within the bubble is looked up
    // separately below.
    QQuickItem* userBubble = rig.visibleWith("text", QString::fromStdString(question), view);
    ASSERT_NE(userBubble, nullptr);
    QQuickItem* bubble = userBubble->property("bubble").value<QQuickItem*>();
    ASSERT_NE(bubble, nullptr);
    // Half a unit is allowed for rounding, here and in the checks that follow.
    EXPECT_LE(bubble->width(), view->width() * 0.7 + 0.5);
    // Maps the bubble's right edge into the view's coordinates, where it must meet the view's own
    // right edge.
    EXPECT_NEAR(bubble->mapToItem(view, QPointF(bubble->width(), 0)).x(), view->width(), 0.5);
    QQuickItem* questionText = rig.visibleWith("text", QString::fromStdString(question), bubble);
    QQuickItem* answerText = rig.visibleWith("text", QString::fromStdString(words), view);
    ASSERT_NE(questionText, nullptr);
    ASSERT_NE(answerText, nullptr);
    for (QQuickItem* text : {questionText, answerText}) {
        // Three signs that the text is whole: it is not cut off, it runs over more than five
        // lines, and the item is as high as its content.
        EXPECT_FALSE(text->property("truncated").toBool());
        EXPECT_GT(text->property("lineCount").toInt(), 5);
        EXPECT_GE(text->height() + 0.5, text->property("contentHeight").toDouble());
    }
}

TEST(DetailChatTabQml, AChipSeeksInPlaceWithTheInspectorAndOpensTheTranscriptWithout) {
    for (const bool inspector : {true, false}) {
        SCOPED_TRACE(inspector ? "inspector" : "no inspector");
        ChatTabRig rig(
            {.inspectorVisible = inspector,
             .turns = {chatTurn(1, chatAnswer("Friday.", {Citation("l8", "12:41", "m1")}))}});
        ASSERT_NE(rig.root, nullptr);
        rig.harness.click(rig.item("answer.cite.l8"));
        // The line plays in both cases; the inspector decides only whether the screen changes.
        EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l8");
        EXPECT_EQ(navigationOf(*rig.testing).screen.get(),
                  Model::Screen::detail(
                      "m1", inspector ? Model::DetailTab::chat : Model::DetailTab::transcript));
    }
}

TEST(DetailChatTabQml, TabReachesTheFieldSendChipsCopyAndRegenerate) {
    ChatTabRig rig(
        {.turns = {chatTurn(1, chatAnswer("Friday.", {Citation("l1", "00:05", "m1"),
                                                      Citation("l8", "12:41", "m1")}))}});
    ASSERT_NE(rig.root, nullptr);
    // Typing gives the field the focus to start from and enables Send, which Tab would pass over
    // while it is disabled.
    rig.typeQuestion("why");
    std::vector<QString> reached;
    // Eight presses for the six stops wanted leave room for others in between. The order is not
    // checked.
    for (int press = 0; press < 8; ++press) {
        rig.harness.key(Qt::Key_Tab);
        QQuickItem* focused = rig.harness.window()->activeFocusItem();
        ASSERT_NE(focused, nullptr);
        // A control without an object name is noted by its `help` text, which is how "Regenerate"
        // gets into the list.
        const QString name = focused->objectName().isEmpty() ? focused->property("help").toString()
                                                             : focused->objectName();
        reached.push_back(name);
    }
    // The field had the focus before the first press, so finding it here means that Tab went all
    // the way round and came back.
    for (const QString& wanted : {QStringLiteral("chat.send"), QStringLiteral("answer.cite.l1"),
                                  QStringLiteral("answer.cite.l8"), QStringLiteral("answer.copy"),
                                  QStringLiteral("Regenerate"), QStringLiteral("chat.field")}) {
        EXPECT_NE(std::find(reached.begin(), reached.end(), wanted), reached.end())
            << wanted.toStdString();
    }
    // Return on a chip opens its line.
    rig.item("answer.cite.l8")->forceActiveFocus(Qt::TabFocusReason);
    rig.harness.key(Qt::Key_Return);
    EXPECT_EQ(playbackOf(*rig.testing).playingLineID.get(), "l8");
}

TEST(DetailChatTabQml, RendersEmptyAndWithTurnsInLightAndDark) {
    // With the variable set, the pictures go to that folder; otherwise they go to one under the
    // system's temporary folder.
    const char* kept = std::getenv("ORVO_CHAT_PNG");
    const QString folder = kept ? QString::fromUtf8(kept) : QDir::tempPath() + "/orvo-chat-tab";
    QDir().mkpath(folder);
    Answer cited = chatAnswer("We ship on Friday, once the review queue is in place.",
                              {Citation("l1", "00:05", "m1"), Citation("l8", "12:41", "m1")});
    cited.suggestion = "Ship on Friday after the review queue lands";
    AskTurn generating = chatTurn(3);
    generating.question = "Who owns the vendor call?";
    AskTurn failed =
        chatTurn(2, std::nullopt,
                 AIServiceError::failed("The AI service is busy. Try again in a minute.",
                                        AIFailureKind::rateLimited));
    failed.question = "What are the open risks?";
    // One answered, one failed and one generating turn, so a single picture shows the three states
    // together.
    const std::vector<AskTurn> turns = {chatTurn(1, cited), failed, generating};
    for (const int width : {560, 1100}) {
        for (const auto scheme :
             {DesignSystem::ColorScheme::light, DesignSystem::ColorScheme::dark}) {
            const bool dark = scheme == DesignSystem::ColorScheme::dark;
            DesignSystem::EnvironmentOverrides environment;
            environment.colorScheme = scheme;
            environment.staticMotion = true;
            // 0 is an empty chat, 1 the three turns above and 2 the demo library. With two widths
            // and two colour schemes that makes twelve pictures.
            for (const int shown : {0, 1, 2}) {
                ChatTabRig rig({.width = width,
                                .height = 760,
                                .sample = shown == 2,
                                .turns = shown == 1 ? turns : std::vector<AskTurn>{},
                                .environment = environment});
                ASSERT_NE(rig.root, nullptr);
                const QImage image = rig.harness.grab();
                EXPECT_FALSE(image.isNull());
                const char* name = shown == 0 ? "empty" : shown == 1 ? "turns" : "sample";
                // Turns at a width of 560 in dark are saved as "turns-560-dark.png". The test
                // itself asks only that an image was drawn.
                image.save(
                    folder +
                    QString("/%1-%2-%3.png").arg(name).arg(width).arg(dark ? "dark" : "light"));
            }
        }
    }
}

// The composer stands alone here, with no model behind it. `sent` counts its submitted signal,
// which shows when it would have asked its owner to send.
TEST(ComposerQml, WithoutIdentifiersOrWhenDisabled) {
    Testing::QmlHarness harness;
    QObject* root = harness.loadInline(R"(
        import QtQuick
        import Orvo.Screens
        Composer {
            width: 500
            scope: "This meeting"
            placeholder: "Ask a follow-up…"
            tokens: "~3 tokens"
            property int sent: 0
            onSubmitted: sent += 1
        })");
    ASSERT_NE(root, nullptr);
    auto* field = root->property("field").value<QQuickItem*>();
    auto* send = root->property("sendButton").value<QQuickItem*>();
    ASSERT_NE(field, nullptr);
    ASSERT_NE(send, nullptr);
    // The names "chat.field" and "chat.send" are not part of the composer; used by itself it
    // leaves both empty.
    EXPECT_EQ(field->objectName(), QString());
    EXPECT_EQ(send->objectName(), QString());

    // Refused: the owner does not clear, so the text stays as typed.
    harness.click(field);
    harness.type(" a ");
    harness.key(Qt::Key_Return);
    // Return gives one signal and leaves the text untrimmed; trimming and clearing are up to
    // whoever handles the signal.
    EXPECT_EQ(root->property("sent").toInt(), 1);
    EXPECT_EQ(root->property("text").toString(), " a ");

    root->setProperty("disabled", true);
    harness.settle();
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(send->isEnabled());
    // Calls send() directly, past the disabled field and button. The count staying at 1 shows that
    // the function itself checks `disabled`.
    QMetaObject::invokeMethod(root, "send");
    EXPECT_EQ(root->property("sent").toInt(), 1);
}

}  // namespace
}  // namespace OrvoUI::Screens
