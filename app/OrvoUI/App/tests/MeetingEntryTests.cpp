// What a meeting's views are handed: the drag data of a dragged meeting and
// the drop check every workspace target runs on it, the status element's
// look by tone, the list row's columns by width class and UI scale, and the
// entry's workspace and speakers resolved from the library.

#include "OrvoUI/App/Lists/MeetingEntry.h"
#include "OrvoUI/DesignSystem/Components/DragPayload.h"
#include "OrvoUI/DesignSystem/Components/MoveDrop.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/MeetingFolder.h"

#include <QMimeData>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::App {
namespace {

namespace Payload = DesignSystem::DragPayload;
using DesignSystem::MoveDrop;

// Built from a bare character pointer, so the constant has to end in a null character.
const QString meetingType = QString::fromUtf8(Payload::meetingType.data());

// The ids include what a careless parser would trip over: colons, a space, a line break, letters
// beyond ASCII, and the payload's own prefix. The id "orvo-meeting:m2" travels as
// "orvo-meeting:orvo-meeting:m2", and just the first prefix may be taken off again.
TEST(MeetingDragData, CarriesTheIdUnchangedUnderThePrivateTypeOnly) {
    for (const std::string id :
         {"m1", "a:b:c", "weekly sync 3", "họp-đầu-tuần", "two\nlines", "orvo-meeting:m2"}) {
        const std::unique_ptr<QMimeData> data = meetingDragData(id);
        // The private type must be the sole format. With a text format beside it, a text field or
        // another program could take the drop as plain text.
        EXPECT_EQ(data->formats(), QStringList{meetingType}) << id;
        EXPECT_FALSE(data->hasText()) << id;
        // Goes the whole way a drop does: the check opens the sealed data, then the prefix is
        // removed to get the id back.
        const std::optional<QStringList> texts = MoveDrop::payloads(data.get());
        ASSERT_TRUE(texts.has_value()) << id;
        ASSERT_EQ(texts->size(), 1) << id;
        EXPECT_EQ(texts->front().toStdString(), "orvo-meeting:" + id) << id;
        EXPECT_EQ(Model::MeetingDrag::meetingID(texts->front().toStdString()), id) << id;
    }
}

// A refused drag gives nullopt, not an empty list, and the check refuses the data as a whole.
TEST(MoveDropCheck, TakesOnlyThisProcesssSealedMeetingDrags) {
    // Puts the bytes under the type exactly as given and adds no token itself; that comes from
    // encode(). This is how the cases can offer malformed or unsigned bytes. The pointer is shared
    // because the table copies its entries and QMimeData cannot be copied.
    const auto sealed = [](const QByteArray& bytes, const QString& type = meetingType) {
        auto data = std::make_shared<QMimeData>();
        data->setData(type, bytes);
        return data;
    };
    // The text alone is as long as the cap, so the JSON and the token around it take the whole
    // over the limit.
    const QByteArray oversized =
        Payload::encode({QString(static_cast<qsizetype>(Payload::maxBytes), QChar('x'))});
    struct Case {
        const char* name;
        std::shared_ptr<QMimeData> data;
        std::optional<QStringList> expected;
    };
    // The text is a well-formed payload, so what this case lacks is the private type and the
    // token.
    auto plain = std::make_shared<QMimeData>();
    plain->setText("orvo-meeting:m1");
    const std::vector<Case> cases{
        {"one payload", sealed(Payload::encode({"orvo-meeting:m1"})),
         QStringList{"orvo-meeting:m1"}},
        {"two payloads, in order", sealed(Payload::encode({"orvo-meeting:m2", "orvo-meeting:m1"})),
         QStringList{"orvo-meeting:m2", "orvo-meeting:m1"}},
        {"another process's token", sealed(Payload::encode({"orvo-meeting:m1"}, "another process")),
         std::nullopt},
        {"no token", sealed(R"({"strings":["orvo-meeting:m1"]})"), std::nullopt},
        {"plain text only", plain, std::nullopt},
        {"malformed JSON", sealed(R"({"token":)"), std::nullopt},
        {"strings not a list",
         sealed(QByteArray(R"({"token":")") + Payload::token().toUtf8() + R"(","strings":"m1"})"),
         std::nullopt},
        {"over the size cap", sealed(oversized), std::nullopt},
        {"another private type",
         sealed(Payload::encode({"orvo-meeting:m1"}),
                QString::fromUtf8(Payload::speakerType.data())),
         std::nullopt},
        {"no data", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        // The last case passes a null pointer, which the check must take as a drag with nothing in
        // it.
        EXPECT_EQ(MoveDrop::payloads(c.data.get()), c.expected) << c.name;
    }
}

TEST(MeetingStatusLook, EachToneHasItsIconAndColour) {
    EXPECT_EQ(meetingStatusLook(Model::MeetingTone::ready),
              (MeetingStatusLook{"auto_awesome", "t2"}));
    EXPECT_EQ(meetingStatusLook(Model::MeetingTone::local),
              (MeetingStatusLook{"lock", "localText"}));
    EXPECT_EQ(meetingStatusLook(Model::MeetingTone::queued),
              (MeetingStatusLook{"schedule", "warnText"}));
}

TEST(MeetingRowColumns, OneBlockAtXSTwoAtSFiveFromM) {
    using Model::SizeClass;
    EXPECT_EQ(meetingRowColumns(SizeClass::xs), (std::vector<double>{136}));
    EXPECT_EQ(meetingRowColumns(SizeClass::s), (std::vector<double>{118, 140}));
    EXPECT_EQ(meetingRowColumns(SizeClass::m), (std::vector<double>{136, 118, 84, 104, 118}));
    for (const SizeClass wide : {SizeClass::l, SizeClass::xl}) {
        EXPECT_EQ(meetingRowColumns(wide), (std::vector<double>{150, 130, 86, 110, 130}));
    }
    // The width class arrives as its number, in the order of the enum: 1 is s and, further down, 2
    // is m.
    EXPECT_EQ(MeetingEntries::columns(1), (QVariantList{118.0, 140.0}));
}

// The text columns grow with the UI scale to whole points; the speakers'
// and status columns keep theirs. A scale that is no positive number is 1.
TEST(MeetingRowColumns, TheTextColumnsGrowWithTheUIScale) {
    using Model::SizeClass;
    struct Case {
        SizeClass sizeClass;
        double scale;
        std::vector<double> widths;
    };
    // Widths round to the nearest whole point. At m and 1.2 the text columns go from 136, 118 and
    // 84 to 163.2, 141.6 and 100.8, which give 163, 142 and 101, while 104 and 118 stay. At 0.8
    // they shrink in the same way, 108.8 giving 109.
    const std::vector<Case> cases{
        {SizeClass::xs, 1.2, {163}},
        {SizeClass::s, 1.3, {153, 140}},
        {SizeClass::m, 1.2, {163, 142, 101, 104, 118}},
        {SizeClass::m, 0.8, {109, 94, 67, 104, 118}},
        {SizeClass::xl, 1.1, {165, 143, 95, 110, 130}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.sizeClass)) + " at " +
                     std::to_string(c.scale));
        EXPECT_EQ(meetingRowColumns(c.sizeClass, c.scale), c.widths);
    }
    EXPECT_EQ(MeetingEntries::columns(2, 1.2), (QVariantList{163.0, 142.0, 101.0, 104.0, 118.0}));
    // NaN has its own place in the list because every comparison with it is false, so a plain test
    // for zero or less would let it through.
    for (const double bad : {0.0, -1.0, std::nan("")}) {
        EXPECT_EQ(MeetingEntries::columns(1, bad), (QVariantList{118.0, 140.0}));
    }
}

TEST(MeetingEntry, ResolvesTheWorkspaceAndEverySpeaker) {
    Model::ContractKit::AppModelTesting testing;
    testing.store->addFolder(Model::MeetingFolder{"f1", "Sales", std::nullopt, std::nullopt, 0});
    testing.store->addPerson(Model::Person{"p1", "Ann Lee", "AL", "", 2});
    Model::Meeting filed;
    filed.id = "m1";
    filed.folderID = "f1";
    // One speaker is in the library and one is not, so both ways of resolving a face are covered.
    filed.speakerIDs = {"p1", "s9"};
    filed.tone = Model::MeetingTone::queued;
    // Copies the filed meeting and then points it at a folder the library does not have.
    Model::Meeting orphan = filed;
    orphan.id = "m2";
    orphan.folderID = "gone";
    orphan.speakerIDs = {};

    const MeetingEntry entry(*testing, filed);
    EXPECT_EQ(entry.folderID(), "f1");
    EXPECT_EQ(entry.folderName(), "Sales");
    EXPECT_EQ(entry.statusIcon(), "schedule");
    // Stops the test here on a wrong count, since the lines below index both faces. An unknown
    // speaker is not dropped from the list.
    ASSERT_EQ(entry.people().size(), 2);
    const DesignSystem::AvatarPersonFace ann = entry.people()[0];
    EXPECT_EQ(ann.id, "p1");
    EXPECT_EQ(ann.name, "Ann Lee");
    EXPECT_EQ(ann.initials, "AL");
    EXPECT_EQ(ann.slot, 2);
    // A speaker the library does not know is drawn as its placeholder.
    const Model::Person placeholder = testing.store->person("s9");
    // People keep the order of the speaker ids, so the second face is s9. It is compared with the
    // library's own placeholder instead of a fixed text.
    EXPECT_EQ(entry.people()[1].initials.toStdString(), placeholder.initials);

    const MeetingEntry unfiled(*testing, orphan);
    // The id is emptied along with the name, so a view does not get "gone" as if it were a
    // workspace it could show.
    EXPECT_EQ(unfiled.folderID(), "");
    EXPECT_EQ(unfiled.folderName(), "");
    EXPECT_TRUE(unfiled.people().isEmpty());
    // Empty texts are left out of the spoken name.
    orphan.title = "Standup";
    orphan.when = "Today, 9:00";
    orphan.status = "AI off";
    // The parts are joined with a comma and a space. The comma inside "Today, 9:00" belongs to
    // that text, so these are three parts and not four.
    EXPECT_EQ(MeetingEntry(*testing, orphan).spokenName(), "Standup, Today, 9:00, AI off");
}

}  // namespace
}  // namespace OrvoUI::App
