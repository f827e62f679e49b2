// The people screen's reads without QML: the directory's rows keyed by the
// person (one change is one dataChanged naming its roles, a person coming or
// going one insertion or removal where they are, never a reset),
// and one person's detail over a real and a demo store.

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Screens/People/PeopleDirectory.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvoUI::Screens {
namespace {

using Model::PersonSummary;
using Model::VoiceProfile;
using Model::ContractKit::AppModelTesting;

// Every structural signal of a list model, in order, as text.
struct PeopleModelLog {
    // The slots capture `this` and are connected without a context object, so the log has to stay
    // at its address, and the model must not signal once the log is gone.
    explicit PeopleModelLog(QAbstractItemModel& model) {
        // Copied once so the slot can turn role numbers into names. Steps can then name roles as
        // text instead of depending on the model's enum values.
        const auto roleNames = model.roleNames();
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this, roleNames](const QModelIndex& from, const QModelIndex& to,
                                           const QList<int>& roles) {
                             // The text reads like "changed 1-1 subtitle meetingCount". Roles are
                             // appended in the order the signal carries them, so a comparison also
                             // fixes that order. A signal with an empty role list, which in Qt
                             // means every role, leaves just the row range.
                             std::string text = "changed " + std::to_string(from.row()) + "-" +
                                                std::to_string(to.row());
                             for (int role : roles)
                                 text += " " + roleNames.value(role).toStdString();
                             events.push_back(text);
                         });
        QObject::connect(
            &model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) {
                events.push_back("inserted " + std::to_string(first) + "-" + std::to_string(last));
            });
        QObject::connect(
            &model, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex&, int first, int last) {
                events.push_back("removed " + std::to_string(first) + "-" + std::to_string(last));
            });
        QObject::connect(&model, &QAbstractItemModel::modelReset,
                         [this] { events.push_back("reset"); });
    }
    std::vector<std::string> events;
};

// A model and its bridge over a store that knows three people but has no directory entries yet.
// Tests that need rows call setDirectory themselves, which lets them choose whether the bridge or
// the directory comes first.
struct PeopleRig {
    PeopleRig() : PeopleRig(AppModelTesting::Options{}) {}
    explicit PeopleRig(AppModelTesting::Options options) : testing(options) {
        testing.store->addPerson({"me", "Me", "ME", "", 0});
        testing.store->addPerson({"zofia", "Zofia Marsk", "ZM", "Product owner", 2});
        testing.store->addPerson({"khoi", "Khoi Tran", "KT", "", 3});
    }

    // Joins one role's value over all rows with "|", for example "me|zofia", so one comparison
    // covers values, row order and row count. The role is looked up by name. A name the model
    // lacks would give key 0, which is Qt::DisplayRole, and not an error.
    std::string column(const QAbstractItemModel& model, const char* role) const {
        const int key = model.roleNames().key(role);
        std::string text;
        for (int row = 0; row < model.rowCount(); ++row)
            text +=
                (row ? "|" : "") + model.data(model.index(row, 0), key).toString().toStdString();
        return text;
    }

    // Declared before the bridge because members are built in this order and the bridge is
    // initialised from testing.model. On destruction the bridge goes first.
    AppModelTesting testing;
    App::AppBridge bridge{testing.model};
};

TEST(PeopleDirectoryModel, RowsFollowTheDirectoryByPersonWithoutReset) {
    PeopleRig rig;
    // Set before the bridge is attached, so the first fill comes from setBridge reading what is
    // already there, not from a change notice.
    rig.testing.store->setDirectory({{"me", VoiceProfile::enrolled, 24},
                                     {"zofia", VoiceProfile::learning, 1},
                                     {"khoi", VoiceProfile::none, 6}});
    PeopleDirectoryModel directory;
    QAbstractItemModel& model = *directory.rows();
    // Attached while the model is still empty, so it also watches the first fill. In Warning mode
    // it reports a broken model contract as a Qt warning and does not fail the test by itself.
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    directory.setBridge(&rig.bridge);
    EXPECT_EQ(directory.count(), 3);
    EXPECT_EQ(rig.column(model, "name"), "Me|Zofia Marsk|Khoi Tran");
    // The subtitle joins two sources: the person's role text from the store and the meeting count
    // from the directory. Without a role text the separator goes too, and a count of 1 takes the
    // singular.
    EXPECT_EQ(rig.column(model, "subtitle"), "24 meetings|Product owner · 1 meeting|6 meetings");
    EXPECT_EQ(rig.column(model, "voice"), "Enrolled|Learning|No profile");
    EXPECT_EQ(rig.column(model, "voiceIcon"), "verified|pending|do_not_disturb_on");
    EXPECT_EQ(rig.column(model, "voiceToken"), "localText|warnText|t3");

    // Connected after the first fill, whose signals would otherwise stand before those of the
    // first step.
    PeopleModelLog log(model);
    struct Step {
        const char* what;
        std::vector<PersonSummary> directory;
        std::vector<std::string> events;
    };
    // Each step is told against the directory the step before it left. In "the last two gone",
    // khoi and marek leave as one removal of rows 2-3 and zofia turns from learning to enrolled.
    // The removal has to come first in the log, then the change on row 1.
    const std::vector<Step> steps = {
        {"a person named in another meeting",
         {{"me", VoiceProfile::enrolled, 24},
          {"zofia", VoiceProfile::learning, 2},
          {"khoi", VoiceProfile::none, 6}},
         {"changed 1-1 subtitle meetingCount"}},
        {"the same directory again", {}, {}},
        {"a new person at the end",
         {{"me", VoiceProfile::enrolled, 24},
          {"zofia", VoiceProfile::learning, 2},
          {"khoi", VoiceProfile::none, 6},
          {"marek", VoiceProfile::none, 1}},
         {"inserted 3-3"}},
        {"the last two gone",
         {{"me", VoiceProfile::enrolled, 24}, {"zofia", VoiceProfile::enrolled, 2}},
         {"removed 2-3", "changed 1-1 voice voiceIcon voiceToken"}},
        // The rows after a newcomer keep their values: nothing but the
        // insertion is told.
        {"a person in first place",
         {{"khoi", VoiceProfile::none, 6},
          {"me", VoiceProfile::enrolled, 24},
          {"zofia", VoiceProfile::enrolled, 2}},
         {"inserted 0-0"}},
        {"the first one gone again",
         {{"me", VoiceProfile::enrolled, 24}, {"zofia", VoiceProfile::enrolled, 2}},
         {"removed 0-0"}},
    };
    std::vector<PersonSummary> last;
    for (const Step& step : steps) {
        log.events.clear();
        // An empty directory in a step stands for "the same as before", not for an empty list, so
        // `last` keeps the previous step's people.
        if (!step.directory.empty()) last = step.directory;
        rig.testing.store->setDirectory(last);
        // Asks for a new read outright, so the step proves that reading equal data tells nothing,
        // whether or not the store announces an equal directory.
        if (step.directory.empty()) directory.refresh();
        EXPECT_EQ(log.events, step.events) << step.what;
    }
    EXPECT_EQ(rig.column(model, "personID"), "me|zofia");

    // A renamed person changes their row's name only.
    log.events.clear();
    // Only the name differs from the stored person, while initials, role text and last number are
    // repeated. That is why a single role may appear in the signal although the subtitle is built
    // from the same person.
    rig.testing.store->putPerson({"zofia", "Zofia M.", "ZM", "Product owner", 2});
    EXPECT_EQ(log.events, (std::vector<std::string>{"changed 1-1 name"}));
}

// Covers three ways to the same bridge: a store whose directory was never set, a directory
// arriving after the bridge was attached, and the bridge taken away while rows are shown.
TEST(PeopleDirectoryModel, EmptyWithoutDirectoryAreaOrModel) {
    PeopleRig rig;
    PeopleDirectoryModel model;
    model.setBridge(&rig.bridge);
    EXPECT_EQ(model.count(), 0);

    rig.testing.store->setDirectory({{"me", VoiceProfile::none, 0}});
    EXPECT_EQ(model.count(), 1);
    model.setBridge(nullptr);
    EXPECT_EQ(model.count(), 0);
}

// The screen hands the directory's detail to its detail view: it reads
// through the directory's bridge, and reads nobody once that is gone.
TEST(PeopleDirectoryModel, ItsDetailFollowsTheDirectorysBridge) {
    PeopleRig rig;
    rig.testing.store->setDirectory({{"me", VoiceProfile::enrolled, 3}});
    PeopleDirectoryModel model;
    ASSERT_NE(model.detail(), nullptr);
    // As a QObject child the detail is deleted with its directory, so a caller must not delete it
    // or keep it longer.
    EXPECT_EQ(model.detail()->parent(), &model);
    // The id is set before there is a bridge. It must be kept until one arrives, because the
    // subtitle checked after setBridge appears without a second setPersonID.
    model.detail()->setPersonID("me");
    EXPECT_EQ(model.detail()->subtitle(), "");

    model.setBridge(&rig.bridge);
    EXPECT_EQ(model.detail()->bridge(), &rig.bridge);
    EXPECT_EQ(model.detail()->subtitle(), "3 meetings");
    rig.testing.store->setDirectory({{"me", VoiceProfile::enrolled, 4}});
    EXPECT_EQ(model.detail()->subtitle(), "4 meetings");

    model.setBridge(nullptr);
    EXPECT_EQ(model.detail()->bridge(), nullptr);
    EXPECT_EQ(model.detail()->subtitle(), "");
}

// Expects an id of one letter and one digit: "m7" gives the title "Title m7" and the time "Today,
// 10:07". An empty id would make substr throw. The title and time read m.id because the parameter
// has already been moved from.
Model::Meeting personMeeting(std::string id, std::vector<std::string> speakers, double start) {
    Model::Meeting m;
    m.id = std::move(id);
    m.title = "Title " + m.id;
    m.when = "Today, 10:0" + m.id.substr(1);
    m.speakerIDs = std::move(speakers);
    m.startedAt = start;
    return m;
}

// Keeps the order of the detail's meetings, so the comparisons check sorting as well as selection.
std::vector<std::string> detailMeetingIDs(const PersonDetail& detail) {
    std::vector<std::string> ids;
    for (const PersonMeetingFace& meeting : detail.meetings())
        ids.push_back(meeting.id().toStdString());
    return ids;
}

TEST(PersonDetail, HeaderVoiceAndTheNewestFourMeetings) {
    PeopleRig rig;
    rig.testing.store->setDirectory(
        {{"me", VoiceProfile::enrolled, 24}, {"zofia", VoiceProfile::learning, 6}});
    // Stored newest first, as the library lists them.
    rig.testing.store->addMeeting(personMeeting("m7", {"me"}, 800));
    // Start times run from 600 for m6 down to 100 for m1. All six are zofia's, so a limit of four
    // has to drop m2 and m1, and m7 must stay out although it is the newest.
    for (int i = 6; i >= 1; --i)
        rig.testing.store->addMeeting(personMeeting("m" + std::to_string(i), {"zofia"}, 100.0 * i));

    PersonDetail detail;
    detail.setBridge(&rig.bridge);
    detail.setPersonID("zofia");
    EXPECT_EQ(detail.name(), "Zofia Marsk");
    EXPECT_EQ(detail.subtitle(), "Product owner · 6 meetings");
    EXPECT_EQ(detail.voice(), "Learning");
    EXPECT_EQ(detail.voiceDescription(),
              "Orvo is collecting this person’s voice from meetings where you named them.");
    EXPECT_FALSE(detail.sampleStore());
    EXPECT_TRUE(detail.clips().isEmpty());
    EXPECT_EQ(detailMeetingIDs(detail), (std::vector<std::string>{"m6", "m5", "m4", "m3"}));

    // Nobody stored under the id: the store's stand-in, no profile, none.
    detail.setPersonID("ghost");
    EXPECT_EQ(detail.name(), "ghost");
    EXPECT_EQ(detail.subtitle(), "0 meetings");
    EXPECT_EQ(detail.voice(), "No profile");
    EXPECT_EQ(detail.voiceIcon(), "do_not_disturb_on");
    EXPECT_TRUE(detail.meetings().isEmpty());

    // The directory moving shows at once.
    detail.setPersonID("me");
    EXPECT_EQ(detail.subtitle(), "24 meetings");
    rig.testing.store->setDirectory({{"me", VoiceProfile::enrolled, 25}});
    EXPECT_EQ(detail.subtitle(), "25 meetings");
    // The subtitle says 25 while one meeting is listed: the count comes from the directory, the
    // list from the stored meetings whose speakers include the person.
    EXPECT_EQ(detailMeetingIDs(detail), (std::vector<std::string>{"m7"}));
}

// No directory is set here, so the enrolled state and the clips come from the demo store itself,
// with the rig's people added to it.
TEST(PersonDetail, DemoLibraryAddsItsTextsAndClips) {
    AppModelTesting::Options options;
    options.sampleStore = true;
    PeopleRig rig(options);
    PersonDetail detail;
    detail.setBridge(&rig.bridge);
    detail.setPersonID("zofia");
    EXPECT_TRUE(detail.sampleStore());
    EXPECT_EQ(detail.voice(), "Enrolled");
    EXPECT_EQ(detail.voiceDescription(),
              "Recognized automatically in new meetings. Accuracy 96% across the last 10 "
              "meetings.");
    // Asserted rather than expected, because the next check indexes the list and must not run on
    // an empty one.
    ASSERT_EQ(detail.clips().size(), 2);
    EXPECT_EQ(detail.clips()[0].source(), "Loan Origination · 12:41");
}

}  // namespace
}  // namespace OrvoUI::Screens
