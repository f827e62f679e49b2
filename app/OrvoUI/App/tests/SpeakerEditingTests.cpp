// The rules of speaker editing on plain values, and the bridge's speaker
// area over the kit's fakes: what each key allows, merge targets, hint
// texts, the popover's placement, the drag a header offers and the drops it
// takes.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/App/Areas/SpeakersArea.h"
#include "OrvoUI/App/ScreenModels/SpeakerEditing.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/Model/Areas/AppModelSpeakers.h"
#include "OrvoUI/Model/Areas/AppModelToasts.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

namespace Editing = SpeakerEditing;
namespace Payload = DesignSystem::DragPayload;
using Model::ContractKit::AppModelTesting;

// A string_view need not end in a zero, so the length is passed along; the cast is there because
// Qt's sizes are signed.
QString typeOf(std::string_view type) {
    return QString::fromUtf8(type.data(), static_cast<qsizetype>(type.size()));
}

// The user takes drops and nothing else, while a pending speaker allows nothing. The unknown
// speaker can be dragged and merged away but takes no drops and has no name to change. Ordinary
// keys such as "s2" and "r1" allow everything.
TEST(SpeakerEditing, EachKeyAllowsItsHeaderWhatItsRoleAllows) {
    struct Case {
        const char* key;
        Editing::Allowance expected;
    };
    const Case cases[] = {
        {"me", {.drop = true, .drag = false, .merge = false, .rename = false, .menu = false}},
        {"pending", {.drop = false, .drag = false, .merge = false, .rename = false, .menu = false}},
        {"unknown", {.drop = false, .drag = true, .merge = true, .rename = false, .menu = true}},
        {"s2", {.drop = true, .drag = true, .merge = true, .rename = true, .menu = true}},
        {"r1", {.drop = true, .drag = true, .merge = true, .rename = true, .menu = true}},
    };
    for (const Case& c : cases) EXPECT_EQ(Editing::allowance(c.key), c.expected) << c.key;
}

TEST(SpeakerEditing, MergeChoicesLeaveOutTheHeadersOwnKeyInOrder) {
    const std::vector<Model::SpeakerChoice> choices{
        {"me", "Me", 0}, {"s1", "Ann", 3}, {"s2", "Speaker 2", 1}, {"s3", "Speaker 3", 2}};
    EXPECT_EQ(Editing::mergeChoices(choices, "s2"),
              (std::vector<Model::SpeakerChoice>{choices[0], choices[1], choices[3]}));
    // A key that is not in the list removes nothing. If the header's own key is the only entry, as
    // on the next line, no choice is left.
    EXPECT_EQ(Editing::mergeChoices(choices, "s9"), choices);
    EXPECT_TRUE(Editing::mergeChoices({{"s2", "Speaker 2", 1}}, "s2").empty());

    // The bridge's form, on what `choices` hands QML.
    const QList<SpeakerChoiceFace> listed{{true, "s1", "Ann", 3}, {true, "s2", "Speaker 2", 1}};
    EXPECT_EQ(SpeakersArea::mergeChoices(listed, "s1"), QList<SpeakerChoiceFace>{listed[1]});
}

TEST(SpeakerEditing, SavedPeopleLeaveOutTheUserAndTheEditedSpeakerInOrder) {
    const std::vector<Model::Person> people{{"me", "Me", "ME", "", 0},
                                            {"p1", "Ann", "A", "", 1},
                                            {"s2", "Bo", "B", "", 2},
                                            {"p3", "Cy", "C", "Host", 3}};
    // Comparing the ids is enough to show both who was left out and that the order held: "me" is
    // the user and "s2" the speaker being edited, so "p1" and "p3" remain.
    std::vector<std::string> kept;
    for (const auto& person : Editing::savedPeople(people, "s2")) kept.push_back(person.id);
    EXPECT_EQ(kept, (std::vector<std::string>{"p1", "p3"}));
    EXPECT_TRUE(Editing::savedPeople({{"me", "Me", "ME", "", 0}}, "s2").empty());
    // Just 1 takes the singular; zero reads as a plural.
    for (const auto& [count, text] :
         {std::pair{0, "0 lines"}, std::pair{1, "1 line"}, std::pair{2, "2 lines"}})
        EXPECT_EQ(Editing::lineCountText(count), text);
}

TEST(SpeakerEditing, HintTextsRoundThePercentHalvesAwayFromZero) {
    struct Case {
        double similarity;
        std::int64_t percent;
    };
    // 0.625 is 62.5 percent and goes up to 63, while 0.604 is 60.4 and goes down to 60. NaN and
    // infinity give 0: turning them into an integer is undefined in C++, so they have to be caught
    // before the conversion.
    const Case cases[] = {{0.82, 82},
                          {0.625, 63},
                          {1.0, 100},
                          {0.6, 60},
                          {0.604, 60},
                          {0.605, 61},
                          {0.999, 100},
                          {std::numeric_limits<double>::quiet_NaN(), 0},
                          {std::numeric_limits<double>::infinity(), 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Editing::similarityPercent(c.similarity), c.percent) << c.similarity;
    }
    EXPECT_EQ(Editing::hintDetail(0.82),
              "Their voices are 82% alike. Merge them if it is one person.");
    EXPECT_EQ(Editing::hintTitle("Speaker 3", "Ann"), "Speaker 3 may be the same person as Ann");
}

TEST(SpeakerEditing, ThePopoverStandsBelowItsHeaderInsideTheLayer) {
    struct Case {
        const char* what;
        QSizeF layer;
        QRectF header;
        QPointF expected;
    };
    // The first case keeps the header's left edge, 40, and stands 4 below its bottom: 100 + 4 =
    // 104. In the second, 904 and 704 would overflow or crowd the edge, so the origin is pulled
    // back to 692 and 432. No origin goes below 8: a header ending at -70 would give -66 and is
    // lifted to 8. In a layer too small for the popover the 8 wins over the right and bottom
    // limits.
    const Case cases[] = {
        {"below the header", {1000, 800}, QRectF(QPointF(40, 60), QPointF(600, 100)), {40, 104}},
        {"pulled in from the right and bottom",
         {1000, 800},
         QRectF(QPointF(900, 660), QPointF(980, 700)),
         {692, 432}},
        {"a small layer", {200, 300}, QRectF(QPointF(40, 60), QPointF(600, 100)), {8, 8}},
        {"a small layer, header far off", {200, 300}, QRectF(500, 900, 80, 20), {8, 8}},
        {"a header left of the layer", {1000, 800}, QRectF(-50, 60, 300, 20), {8, 84}},
        {"a header above the layer", {1000, 800}, QRectF(40, -90, 300, 20), {40, 8}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Editing::popoverOrigin(c.layer, c.header), c.expected) << c.what;
    }
}

TEST(SpeakerEditing, AHeaderDragOffersOnlyTheSealedSpeakerText) {
    const std::unique_ptr<QMimeData> data = Editing::speakerDragData("s2");
    // A single format, with no plain text beside it, so a text field or another program finds
    // nothing it could paste.
    EXPECT_EQ(data->formats(), QStringList{typeOf(Payload::speakerType)});
    EXPECT_FALSE(data->hasText());
    EXPECT_EQ(
        Payload::decode(typeOf(Payload::speakerType), data->data(typeOf(Payload::speakerType))),
        QStringList{"orvo-speaker:s2"});
}

TEST(SpeakerEditing, ADropGivesItsFirstTextOnlyFromThisProcessAndTheSpeakerOrLineTypes) {
    const QString speaker = typeOf(Payload::speakerType);
    const QString lines = typeOf(Payload::linesType);
    // `data` maps a type to its encoded bytes, as a drop delivers them; no value in `expected`
    // means the drop is refused.
    struct Case {
        const char* what;
        QVariantMap data;
        std::optional<QString> expected;
    };
    // The map sorts by type, so the order in which the entries are written has no say in which one
    // wins; the speaker does. Several lines travel as one text with a line break between their
    // ids, and that text comes back whole. The right words under "text/plain" or with a foreign
    // token are still refused.
    const Case cases[] = {
        {"a speaker", {{speaker, Payload::encode({"orvo-speaker:s2"})}}, "orvo-speaker:s2"},
        {"lines", {{lines, Payload::encode({"orvo-lines:l1\nl2"})}}, "orvo-lines:l1\nl2"},
        {"two texts: the first",
         {{speaker, Payload::encode({"orvo-speaker:s2", "orvo-speaker:s3"})}},
         "orvo-speaker:s2"},
        {"speaker and lines: the speaker",
         {{lines, Payload::encode({"orvo-lines:l1"})},
          {speaker, Payload::encode({"orvo-speaker:s3"})}},
         "orvo-speaker:s3"},
        {"plain text", {{"text/plain", QByteArray("orvo-speaker:s2")}}, std::nullopt},
        {"another process",
         {{speaker, Payload::encode({"orvo-speaker:s2"}, "another-token")}},
         std::nullopt},
        {"a meeting", {{typeOf(Payload::meetingType), Payload::encode({"m1"})}}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Editing::droppedText(c.data), c.expected) << c.what;
}

// A stored meeting "m1" whose people are "Ann" (s1), "Speaker 2" and "Speaker 3".
struct SpeakerAreaRig {
    // The bridge is built from the model inside `testing`, so this order of members must stay.
    AppModelTesting testing;
    AppBridge bridge{testing.model};
    SpeakerScope m1{Model::SpeakerScope::meeting("m1")};

    SpeakerAreaRig() {
        Model::Meeting meeting;
        meeting.id = "m1";
        // The lines differ in id and speaker alone. Time and words are the same throughout, as no
        // test here depends on them.
        const auto line = [](std::string id, std::string speaker) {
            return Model::TranscriptLine{std::move(id), "00:00:01", std::move(speaker),
                                         Model::LineLanguage::en, "words"};
        };
        testing.store->addMeeting(
            meeting, {line("l1", "s1"), line("l2", "s2"), line("l3", "s3"), line("l4", "pending")});
        testing.store->addPerson(Model::Person{"s1", "Ann", "A", "", 1});
        testing.store->addPerson(Model::Person{"s2", "Speaker 2", "S2", "", 2});
        testing.store->addPerson(Model::Person{"s3", "Speaker 3", "S3", "", 3});
        // Leaves the record empty after seeding, so a test can compare it with exactly the calls
        // it caused.
        testing.store->speakerCalls.clear();
    }
    SpeakersArea& speakers() { return *bridge.speakers(); }
    QVariantMap speakerDrop(const QString& key) {
        return {{typeOf(Payload::speakerType), Payload::encode({"orvo-speaker:" + key})}};
    }
};

TEST(SpeakersArea, ADroppedSpeakerMergesIntoItsTargetWithAToastAndItsOwnHeaderRefuses) {
    SpeakerAreaRig rig;
    // The header is the dragged speaker's own. A refusal returns false, shows no toast and, as
    // checked below, never reaches the store.
    EXPECT_FALSE(rig.speakers().drop(rig.speakerDrop("s2"), "s2", rig.m1));
    EXPECT_FALSE(toastsOf(*rig.testing).toast().has_value());
    EXPECT_FALSE(
        rig.speakers().drop({{"text/plain", QByteArray("orvo-speaker:s2")}}, "s1", rig.m1));
    EXPECT_TRUE(rig.testing.store->speakerCalls.empty());

    EXPECT_TRUE(rig.speakers().drop(rig.speakerDrop("s2"), "s1", rig.m1));
    // The record reads meeting, speaker that goes away, speaker that stays; the toast names the
    // two in the same order.
    EXPECT_EQ(rig.testing.store->speakerCalls,
              std::vector<std::string>{"mergeSpeaker(m1, s2, s1)"});
    EXPECT_EQ(toastsOf(*rig.testing).toast(), "Merged Speaker 2 into Ann");
    EXPECT_TRUE(toastsOf(*rig.testing).toastCountdown().has_value());  // with undo
}

TEST(SpeakersArea, TheMenusAndThePopoverReadTheScopesSpeakersAndPeople) {
    SpeakerAreaRig rig;
    const SpeakerChoiceFace ann{true, "s1", "Ann", 1};
    const SpeakerChoiceFace second{true, "s2", "Speaker 2", 1};
    const SpeakerChoiceFace third{true, "s3", "Speaker 3", 1};
    const QList<SpeakerChoiceFace> all = rig.speakers().choices(rig.m1);
    ASSERT_EQ(all.size(), 4);
    // The first of the four choices is skipped here and below, so its face can change without
    // breaking this test.
    EXPECT_EQ(all.mid(1), (QList<SpeakerChoiceFace>{ann, second, third}));
    EXPECT_EQ(rig.speakers().offeredChoices(rig.m1, "s2").mid(1),
              (QList<SpeakerChoiceFace>{ann, third}));

    struct Case {
        const char* name;
        SpeakerChoiceFace expected;
    };
    // A default face is the answer for no match. "ann" finds "Ann" whatever the case of its
    // letters. "Speaker 2" is the name of the speaker being edited, who cannot be merged into
    // themselves, and a blank name matches nobody.
    const Case cases[] = {{"ann", ann}, {"Speaker 2", {}}, {"  ", {}}, {"Nobody", {}}};
    for (const Case& c : cases)
        EXPECT_EQ(rig.speakers().speakerNamed(c.name, rig.m1, "s2"), c.expected) << c.name;

    EXPECT_EQ(
        rig.speakers().person("s1"),
        (SpeakerPersonFace{.id = "s1", .name = "Ann", .initials = "A", .role = "", .slot = 1}));
}

TEST(SpeakersArea, AHintReadsItsNamesMergesDropIntoKeepAndDeclinesWithoutAToast) {
    SpeakerAreaRig rig;
    // The first key is the one to keep and the second the one to drop, which is why the title and
    // the merge start from "Speaker 3" although the id reads "s1+s3".
    Model::SpeakerHint hint{"s1", "s3", {1, 3}, 0.82};
    rig.testing.store->setSpeakerHints("m1", {hint});
    const QList<SpeakerHint> hints = rig.speakers().hints(rig.m1);
    ASSERT_EQ(hints.size(), 1);
    // Copied out of the list, so it can still be accepted further down after declining has emptied
    // the scope's hints.
    const SpeakerHint shown = hints.front();
    EXPECT_EQ(shown.id(), "s1+s3");
    EXPECT_EQ(rig.speakers().hintTitle(shown, rig.m1), "Speaker 3 may be the same person as Ann");
    EXPECT_EQ(SpeakersArea::hintDetail(shown),
              "Their voices are 82% alike. Merge them if it is one person.");

    rig.speakers().declineHint(shown, rig.m1);
    EXPECT_FALSE(toastsOf(*rig.testing).toast().has_value());
    EXPECT_TRUE(rig.speakers().hints(rig.m1).isEmpty());

    // Cleared so that the comparison below sees the calls made by accepting and nothing from the
    // decline.
    rig.testing.store->speakerCalls.clear();
    EXPECT_TRUE(rig.speakers().acceptHint(shown, rig.m1));
    EXPECT_EQ(rig.testing.store->speakerCalls,
              std::vector<std::string>{"mergeSpeaker(m1, s3, s1)"});
    EXPECT_EQ(toastsOf(*rig.testing).toast(), "Merged Speaker 3 into Ann");
}

}  // namespace
}  // namespace OrvoUI::App
