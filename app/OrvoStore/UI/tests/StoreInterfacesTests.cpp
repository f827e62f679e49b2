// Every requirement of the two interfaces the application reaches the
// library through, called through the interface and checked against the
// library itself, so none is left to a default that would answer nothing.

#include "HeldSummarizer.h"
#include "ObservableFixture.h"

#include "OrvoUI/Model/SummaryDocument.h"

#include <algorithm>
#include <fstream>
#include <functional>

namespace OrvoStore::UI {

using OrvoUI::Model::AudioDeletion;
using OrvoUI::Model::CloudRequestLog;
using OrvoUI::Model::LineMark;
using OrvoUI::Model::MeetingSpeakerInfo;
using OrvoUI::Model::TranscriptLine;
using OrvoUI::Model::WebSummary;

namespace {

using OrvoUI::Model::ActionItem;
using OrvoUI::Model::AttachedContext;
using OrvoUI::Model::StoredTranslation;

// One interface method or form of it, with the check that calls it. The name is used only to label
// failures.
struct Requirement {
    const char* name;
    std::function<void()> check;
};

// Fills a library with just enough of each kind of data for the checks, then opens the store under
// test on it. The inherited library handle stays available beside that store, so a check can act
// on one side and look at the other.
class StoreInterfaces : public ObservableStore {
  public:
    void SetUp() override {
        // Must come first: the lines below already use the library, and m1, which the base sets
        // up.
        ObservableStore::SetUp();
        MeetingRecord spare;
        // Nothing else refers to this meeting, so the deleteMeeting check can remove it without
        // disturbing the others.
        spare.id = "m3";
        spare.title = "Spare";
        store->createMeeting(spare);
        // One line for each of three speakers, so speaker edits can be told apart: s2 gets
        // renamed, s3 is merged into s1, and L1 is reassigned and restored. Times are in
        // milliseconds.
        store->appendLines(
            "m1", {NewLine::make("L1", 0, 2000, "s1", std::nullopt, LineLanguage::en,
                                 "The budget is approved"),
                   NewLine::make("L2", 3000, 5000, "s2", std::nullopt, LineLanguage::en,
                                 "I send the deck"),
                   NewLine::make("L3", 6000, 8000, "s3", std::nullopt, LineLanguage::en, "Yes")});
        store->upsertPerson(
            PersonRecord::make("p-ann", "Ann Lee", std::nullopt, "", 1, VoiceProfile::none));
        // One item for each path: a1 is an ordinary task for the done and status checks, a2 gets
        // confirmed, a3 rejected, and a4 stays pending to the end.
        for (const auto& [id, suggestion] : std::vector<std::pair<std::string, SuggestionState>>{
                 {"a1", SuggestionState::none},
                 {"a2", SuggestionState::pending},
                 {"a3", SuggestionState::pending},
                 {"a4", SuggestionState::pending}}) {
            ActionItemRecord r;
            r.id = id;
            r.meetingID = "m1";
            r.task = "Task " + id;
            r.suggestion = suggestion;
            store->upsertActionItem(r);
        }
        store->upsertGlossaryTerm({"Orvo", "Product", "", "", "EN", 0, "local"});
        store->saveKnowledge({"k1", "m1", "Budget?", "Approved", "typed", 0});
        SummaryItemRecord item;
        item.text = "Budget approved";
        // This becomes version 1, which the version, regeneration and restore checks count from.
        store->saveSummary("m1", "General", {{"Overview", {item}}});
        store->createFolder("F1", "One", std::nullopt, std::nullopt);
        store->createFolder("F2", "Two", std::nullopt, std::nullopt);
        // The audio checks below expect m1 to have exactly one available file.
        addTone("m1", 1);
        // Opened only after the library is filled, so the first reads already have to find the
        // data above.
        persistent = make(false);
        persistent->setSummarizer(summarizer);
        // An answer with something in it: an empty one is refused.
        OrvoUI::Model::SummaryItem point;
        point.text = "Budget approved";
        // Each regeneration returns this same draft, and still has to be stored as a new version.
        summarizer->draft.sections = {{"Overview", {point}}};
    }

    // Returns a copy as the store sees the item now, so checks call it again after a change
    // instead of keeping an old one.
    ActionItem item(const std::string& id) const {
        for (const auto& a : persistent->actionItems())
            if (a.id == id) return a;
        // An unknown ID yields an otherwise default item, so a lost item shows up as a failed
        // expectation.
        return ActionItem{id};
    }
    // Reads the library directly, to confirm that a speaker edit was really written there and not
    // just shown.
    std::string speakerOf(const std::string& meetingID, const std::string& lineID) {
        for (const auto& line : store->lines(meetingID))
            if (line.id == lineID) return line.speakerKey;
        // No line has an empty speaker here, so a missing line fails the comparison.
        return "";
    }
    // Drives a coroutine to its end without real waiting. It returns nothing because ASSERT_TRUE
    // needs a void function; the result of the task is dropped, and the checks look at what was
    // stored instead.
    template <class T>
    void run(QCoro::Task<T> task) {
        auto started = start(std::move(task));
        // The summarizer works on this executor, so the task can't be expected to finish until its
        // time is moved on.
        executor.advance(1);
        ASSERT_TRUE(started->done);
        // Passes on an exception kept by the task, which would otherwise go unnoticed once it
        // counts as done.
        started->rethrow();
    }

    // Shared with the store under test, so a check can set the next answer and read back what was
    // asked. The executor belongs to the base class and therefore exists before this initialiser
    // uses it.
    std::shared_ptr<HeldSummarizer> summarizer = std::make_shared<HeldSummarizer>(executor);
    std::unique_ptr<PersistentMeetingStore> persistent;
};

// The checks form one long script over a single library, not independent cases: many rely on what
// earlier ones left behind, so entries can't be moved freely. Checks of readers mostly change the
// library and read through the interface, while checks of writers go through the interface and
// read the library.
TEST_F(StoreInterfaces, EveryRequirementReachesTheLibrary) {
    OrvoUI::Model::MeetingStore& s = *persistent;
    // Both references lead to the same object, so state set through one interface, such as the
    // folder for new meetings, is seen by the other.
    OrvoUI::Model::LiveMeetingRecorder& recorder = *persistent;
    // These carry a result from the check that makes it to the later one that uses it. The later
    // checks dereference them without testing, so the order of delete and undo, or create, rename
    // and delete, must hold.
    std::optional<AudioDeletion> deletion;
    std::optional<OrvoUI::Model::SpeakerEdit> edit;
    std::optional<std::string> created;
    const std::unordered_set<std::string> allowed{"L1", "L2", "L3"};
    // The words "old part" are what the later edit check asks to have replaced.
    const std::string page = "<p><cite data-line=\"L1\">see</cite> old part</p>";
    const auto ids = [](const auto& list) {
        std::vector<std::string> out;
        for (const auto& x : list) out.push_back(x.id);
        return out;
    };

    const std::vector<Requirement> meetingStore{
        {"meetings", [&] { EXPECT_EQ(ids(s.meetings()), ids(store->meetings())); }},
        {"people",
         [&] {
             const auto people = s.people();
             EXPECT_TRUE(std::any_of(people.begin(), people.end(),
                                     [](const auto& p) { return p.name == "Ann Lee"; }));
         }},
        {"directory", [&] { EXPECT_EQ(s.directory().size(), store->directory().size()); }},
        {"actionItems",
         [&] {
             // The library was given the items in this order, and the comparison includes the
             // order.
             EXPECT_EQ(ids(s.actionItems()), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
         }},
        {"glossary", [&] { EXPECT_EQ(s.glossary().at(0).term, "Orvo"); }},
        {"templates", [&] { EXPECT_EQ(s.templates().size(), store->templates().size()); }},
        {"person", [&] { EXPECT_EQ(s.person("p-ann").name, "Ann Lee"); }},
        {"meeting", [&] { EXPECT_EQ(s.meeting("m1")->title, "Title m1"); }},
        {"transcript", [&] { EXPECT_EQ(s.transcript("m1"), store->transcript("m1")); }},
        {"summary", [&] { EXPECT_EQ(s.summary("m1").at(0).items.at(0).text, "Budget approved"); }},
        {"search", [&] { EXPECT_FALSE(s.search("budget").empty()); }},
        {"isDone", [&] { EXPECT_FALSE(s.isDone(item("a1"))); }},
        {"setDone",
         [&] {
             // Leaves a1 done, which the later status check expects to find.
             s.setDone("a1", true);
             EXPECT_EQ(store->actionItem("a1")->status, ActionStatus::done);
             EXPECT_TRUE(s.isDone(item("a1")));
         }},
        {"confirmSuggestion",
         [&] {
             s.confirmSuggestion("a2");
             EXPECT_EQ(store->actionItem("a2")->suggestion, SuggestionState::confirmed);
         }},
        {"rejectSuggestion",
         [&] {
             s.rejectSuggestion("a3");
             EXPECT_EQ(store->actionItem("a3")->suggestion, SuggestionState::rejected);
         }},
        {"isPendingSuggestion",
         [&] {
             EXPECT_TRUE(s.isPendingSuggestion(item("a4")));
             // a2 was pending until the confirm check above, so this fails if confirming didn't
             // reach the view of the items.
             EXPECT_FALSE(s.isPendingSuggestion(item("a2")));
         }},
        {"marks",
         [&] {
             store->setMark(LineMark::bookmark, "m1", "L1", true);
             EXPECT_EQ(s.marks(LineMark::bookmark, "m1"), std::set<std::string>{"L1"});
         }},
        {"toggleMark",
         [&] {
             // L2 has no highlight yet, so one toggle must switch it on.
             s.toggleMark(LineMark::highlight, "m1", "L2");
             EXPECT_EQ(store->marks(LineMark::highlight, "m1"), std::set<std::string>{"L2"});
         }},
        {"hasAudio", [&] { EXPECT_TRUE(s.hasAudio("m1")); }},
        {"deleteAudio",
         [&] {
             deletion = s.deleteAudio("m1");
             ASSERT_TRUE(deletion);
             EXPECT_FALSE(store->hasAudio("m1"));
         }},
        {"undoDeleteAudio",
         [&] {
             // The audio has to come back for the audioFiles and waveform checks further down.
             s.undoDeleteAudio(*deletion);
             EXPECT_TRUE(store->hasAudio("m1"));
         }},
        {"renameSpeaker",
         [&] {
             // Nobody of this name exists yet, so the rename has to add a person as well as label
             // the speaker.
             s.renameSpeaker("m1", "s2", std::string("Bob Stone"));
             const auto people = store->people();
             EXPECT_TRUE(std::any_of(people.begin(), people.end(),
                                     [](const auto& p) { return p.name == "Bob Stone"; }));
         }},
        {"speakerPresence",
         [&] { EXPECT_EQ(s.speakerPresence("m1", "s1"), store->speakerPresence("m1", "s1")); }},
        {"speakerHints",
         [&] {
             // Two speakers with nearly the same voice, which should give one hint that they may
             // be the same person. The vectors (1, 0) and (1, 0.1) have a cosine of about 0.995.
             MeetingSpeakerInfo a, b;
             a.key = "s1", a.uid = 1, a.systemSeconds = 20, a.voice = std::vector<float>{1, 0};
             b.key = "s3", b.uid = 3, b.systemSeconds = 20, b.voice = std::vector<float>{1, 0.1f};
             store->setRoster("m1", {a, b}, SpeakerEngine::unified);
             ASSERT_EQ(s.speakerHints("m1").size(), 1u);
         }},
        {"declineSpeakerHint",
         [&] {
             // Declining has to do two things: record the refusal in the library and stop offering
             // the hint.
             s.declineSpeakerHint("m1", s.speakerHints("m1").at(0));
             EXPECT_EQ(store->declinedSpeakerHints("m1").size(), 1u);
             EXPECT_TRUE(s.speakerHints("m1").empty());
         }},
        {"summaryVersions", [&] { EXPECT_EQ(s.summaryVersions("m1").at(0).number, 1); }},
        {"setStarred",
         [&] {
             s.setStarred("m1", true);
             EXPECT_TRUE(store->meeting("m1")->starred);
         }},
        {"setTitle",
         [&] {
             // The spaces around the title test that it is trimmed before it is stored.
             s.setTitle("m1", "  Budget  ");
             EXPECT_EQ(store->meeting("m1")->title, "Budget");
         }},
        {"deleteMeeting",
         [&] {
             s.deleteMeeting("m3");
             EXPECT_FALSE(store->meeting("m3"));
             EXPECT_FALSE(s.meeting("m3"));
         }},
        {"regenerateSummary",
         [&] {
             // The new version is added beside the old one; version 1 must survive for the restore
             // check.
             run(s.regenerateSummary("m1"));
             EXPECT_EQ(store->summaryVersions("m1"), (std::vector<std::int64_t>{1, 2}));
         }},
        {"regenerateSummaryWithInstruction",
         [&] {
             // With the empty instruction it asks exactly what the plain form asked.
             const auto asked = summarizer->context;
             // Copied before the next run asks the same summarizer again. The comparison needs the
             // plain regeneration just above to have gone first.
             const auto lines = summarizer->lines;
             run(s.regenerateSummaryWithInstruction("m1", ""));
             EXPECT_EQ(summarizer->context, asked);
             EXPECT_EQ(summarizer->lines, lines);
             EXPECT_EQ(store->summaryVersions("m1"), (std::vector<std::int64_t>{1, 2, 3}));
         }},
        {"summaryMarkdown",
         [&] {
             store->saveSummaryMarkdown("# Notes", "m1");
             EXPECT_EQ(s.summaryMarkdown("m1"), std::optional<std::string>("# Notes"));
         }},
        {"saveSummaryMarkdown",
         [&] {
             s.saveSummaryMarkdown("# Mine", "m1");
             EXPECT_EQ(store->summaryMarkdown("m1"), std::optional<std::string>("# Mine"));
         }},
        {"webSummary",
         [&] {
             // Only the brief layout is stored at this point, and the next check expects the list
             // to hold nothing else. Generating the report must therefore come later.
             store->saveWebSummary("m1", WebSummary{Layout::brief, "Brief", page, {}, 1}, allowed);
             EXPECT_EQ(s.webSummary("m1", Layout::brief), store->webSummary("m1", Layout::brief));
             EXPECT_TRUE(s.webSummary("m1", Layout::brief));
         }},
        {"webSummaryLayouts",
         [&] { EXPECT_EQ(s.webSummaryLayouts("m1"), std::vector{Layout::brief}); }},
        {"generateWebSummary",
         [&] {
             summarizer->page = WebSummary{Layout::report, "Report", page, {"L1"}, 1};
             run(s.generateWebSummary("m1", Layout::report, ""));
             EXPECT_TRUE(store->webSummary("m1", Layout::report));
         }},
        {"editWebSummary",
         [&] {
             // The answer holds only the replacement text. Finding it in the stored brief page
             // shows that the edit was saved and not merely returned.
             summarizer->edit = OrvoUI::Model::WebEdit{"new part", {}};
             run(s.editWebSummary("m1", Layout::brief, "old part", "Say more"));
             EXPECT_NE(store->webSummary("m1", Layout::brief)->html.find("new part"),
                       std::string::npos);
         }},
        {"saveWebSummaryHTML",
         [&] {
             const std::string mine = "<p><cite data-line=\"L3\">mine</cite></p>";
             s.saveWebSummaryHTML(mine, "m1", Layout::brief);
             // The whole page is compared, so this valid fragment must be stored exactly as given.
             EXPECT_EQ(store->webSummary("m1", Layout::brief)->html, mine);
         }},
        {"hasCurrentCloudContext",
         [&] {
             // The hash is taken from the transcript as it stands, so the remembered context
             // counts as current. A later change to the lines could make it stale.
             store->rememberCloudContext(
                 "m1", OrvoUI::Model::SummaryDocument::contextHash(store->transcript("m1")));
             EXPECT_TRUE(s.hasCurrentCloudContext("m1"));
         }},
        {"isAIAllowed", [&] { EXPECT_TRUE(s.isAIAllowed("m2")); }},
        {"setAIEnabled",
         [&] {
             // Uses m2, whose AI was seen to be allowed just before, and leaves m1 alone.
             EXPECT_TRUE(s.setAIEnabled(false, "m2"));
             EXPECT_EQ(store->meeting("m2")->privacy, PrivacyState::localOnly);
         }},
        {"storedLineTranslations",
         [&] {
             // The key k-L1 matters beyond this check: cachedTranslations later finds the same
             // text by that key, without naming a meeting.
             store->saveLineTranslations("m1", {{"L1", "vi", "en", "k-L1", "Xin chào", "m2m100"}});
             EXPECT_EQ(s.storedLineTranslations("m1", "vi").at("L1").text, "Xin chào");
         }},
        {"storeLineTranslations",
         [&] {
             s.storeLineTranslations("m1", "de",
                                     {{"L1", StoredTranslation{"Hallo", "k-de", "en"}}});
             // The caller passes no engine name, so the store has to fill it in on the way to the
             // library.
             EXPECT_EQ(store->lineTranslations("m1", "de").at("L1").engine, "m2m100");
         }},
        {"cachedTranslations",
         [&] { EXPECT_EQ(s.cachedTranslations({"k-L1"}).at("k-L1"), "Xin chào"); }},
        {"storedParagraphTranslations",
         [&] {
             store->saveParagraphTranslation("m1", {"L1", "vi", "span", "Đoạn", "m2m100"});
             EXPECT_EQ(s.storedParagraphTranslations("m1", "vi").at("L1").text, "Đoạn");
         }},
        {"storeParagraphTranslation",
         [&] {
             s.storeParagraphTranslation("m1", "de", "L1", StoredTranslation{"Absatz", "span", ""});
             EXPECT_EQ(store->paragraphTranslations("m1", "de").at("L1").text, "Absatz");
         }},
        {"forgetTranslations",
         [&] {
             // Removes the German line and paragraph only. The Vietnamese ones stay, which is why
             // the storage count in the next check is still above zero.
             s.forgetTranslations("m1", {"L1"}, std::string("L1"), "de");
             EXPECT_TRUE(store->lineTranslations("m1", "de").empty());
             EXPECT_TRUE(store->paragraphTranslations("m1", "de").empty());
         }},
        {"translationStorage",
         [&] {
             EXPECT_EQ(s.translationStorage().count, store->translationStorage().count);
             EXPECT_GT(s.translationStorage().count, 0);
         }},
        {"forgetAllTranslations",
         [&] {
             s.forgetAllTranslations();
             // Nothing may remain in any language or meeting, so the checks that read translations
             // have to come before this.
             EXPECT_EQ(store->translationStorage().count, 0);
         }},
        {"knowledge", [&] { EXPECT_EQ(ids(s.knowledge()), std::vector<std::string>{"k1"}); }},
        {"saveKnowledge",
         [&] {
             // Joins k1 from the setup, giving two entries; the delete check then brings the count
             // back to one.
             s.saveKnowledge({"k2", "m1", "Deck?", "Friday", 0}, "typed");
             EXPECT_EQ(store->allKnowledge().size(), 2u);
         }},
        {"deleteKnowledge",
         [&] {
             s.deleteKnowledge("k2");
             EXPECT_EQ(store->allKnowledge().size(), 1u);
         }},
        {"meetingContext",
         [&] {
             store->saveMeetingContext({"c1", "m1", "note", "Agenda", std::nullopt, "Q3", true, 1});
             EXPECT_EQ(s.meetingContext("m1").at(0).text, "Q3");
         }},
        {"saveMeetingContext",
         [&] {
             EXPECT_TRUE(s.saveMeetingContext(
                 AttachedContext::Item{
                     "c2", AttachedContext::Kind::file, "a.txt", {}, "A", true, 2},
                 "m1"));
             // c1 from the check before plus c2. The next check finds c2 at index 1.
             EXPECT_EQ(store->meetingContext("m1").size(), 2u);
         }},
        {"setMeetingContextIncluded",
         [&] {
             s.setMeetingContextIncluded("c2", "m1", false);
             EXPECT_FALSE(store->meetingContext("m1").at(1).included);
         }},
        {"deleteMeetingContext",
         [&] {
             s.deleteMeetingContext("c2", "m1");
             EXPECT_EQ(store->meetingContext("m1").size(), 1u);
         }},
        {"saveGlossaryTerm",
         [&] {
             s.saveGlossaryTerm({"Q3", "Term", "", "", "EN", "4"});
             EXPECT_EQ(store->glossary().size(), 2u);
         }},
        {"deleteGlossaryTerm",
         [&] {
             s.deleteGlossaryTerm("Q3");
             EXPECT_EQ(store->glossary().size(), 1u);
         }},
        {"editGlossary",
         [&] {
             // Removes and adds in one call. The lower-case "orvo" has to match the stored "Orvo",
             // so one term is left and not two. The count arrives as text, and "+2" must be read
             // as the number 2.
             s.editGlossary({"orvo"}, {{"Q4", "Term", "", "", "EN", "+2"}});
             ASSERT_EQ(store->glossary().size(), 1u);
             EXPECT_EQ(store->glossary()[0].term, "Q4");
             EXPECT_EQ(store->glossary()[0].seenCount, 2);
         }},
        {"search(_:filters:)",
         [&] {
             // Filters that exclude nothing must give the same result as the plain search.
             EXPECT_EQ(s.searchFiltered("budget", OrvoUI::Model::SearchFilters::none()),
                       s.search("budget"));
         }},
        {"setTemplate",
         [&] {
             s.setTemplate("m1", "Standup");
             EXPECT_EQ(store->meeting("m1")->template_, "Standup");
         }},
        {"status", [&] { EXPECT_EQ(s.status(item("a1")), ActionStatus::done); }},
        {"setStatus",
         [&] {
             // Moves a1 from done to in progress, a state that setDone alone can't express.
             s.setStatus("a1", ActionStatus::inProgress);
             EXPECT_EQ(store->actionItem("a1")->status, ActionStatus::inProgress);
         }},
        {"summary(for:version:)",
         [&] { EXPECT_EQ(s.summaryOfVersion("m1", 1).at(0).items.at(0).text, "Budget approved"); }},
        {"restoreSummary",
         [&] {
             s.restoreSummary("m1", 1);
             // Two regenerations had made version 3 the newest, so getting 1 here means the
             // restore took effect.
             EXPECT_EQ(store->currentSummary("m1")->version, 1);
         }},
        {"audioFiles",
         [&] {
             // Asserted, not just expected, because the next line reads the first element.
             ASSERT_EQ(s.audioFiles("m1").size(), 1u);
             EXPECT_TRUE(s.audioFiles("m1")[0].isAvailable);
         }},
        {"waveform",
         [&] {
             // The first call has nothing to return yet. Background work held by the executor is
             // let go, then the queued work is run, and only then does a second call find the
             // waveform.
             EXPECT_FALSE(s.waveform("m1"));
             executor.releaseBackground();
             executor.runQueued();
             EXPECT_TRUE(s.waveform("m1"));
         }},
        {"cloudLog",
         [&] {
             CloudRequestLog entry;
             entry.meetingID = "m1";
             store->recordCloudRequest(entry);
             EXPECT_EQ(s.cloudLog("m1"), store->cloudRequests("m1"));
             EXPECT_FALSE(s.cloudLog("m1").empty());
         }},
        {"recordCloudRequest",
         [&] {
             // The log already has entries from earlier checks, so only the increase by one is
             // tested.
             const auto before = store->cloudRequests("m1").size();
             CloudRequestLog entry;
             entry.meetingID = "m1";
             s.recordCloudRequest(entry);
             EXPECT_EQ(store->cloudRequests("m1").size(), before + 1);
         }},
        {"storageLocation", [&] { EXPECT_EQ(s.storageLocation(), store->root().string()); }},
        {"folders",
         [&] {
             EXPECT_EQ(ids(s.folders()), (std::vector<std::string>{"F1", "F2"}));
         }},
        {"createFolder",
         [&] {
             const auto folder = s.createFolder("  Clients ");
             ASSERT_TRUE(folder);
             // Kept for the rename and delete checks, since the ID is made up by the store.
             created = folder->id;
             EXPECT_EQ(store->folder(*created)->name, "Clients");
         }},
        {"renameFolder",
         [&] {
             s.renameFolder(*created, "Partners");
             EXPECT_EQ(store->folder(*created)->name, "Partners");
         }},
        {"deleteFolder",
         [&] {
             s.deleteFolder(*created);
             EXPECT_FALSE(store->folder(*created));
         }},
        {"reorderFolders",
         [&] {
             s.reorderFolders({"F2", "F1"});
             // Exact comparison works because the folder made above has been deleted again,
             // leaving only F1 and F2.
             EXPECT_EQ(ids(store->folders()), (std::vector<std::string>{"F2", "F1"}));
         }},
        {"moveMeeting",
         [&] {
             s.moveMeeting("m1", std::string("F1"));
             EXPECT_EQ(store->meeting("m1")->folderID, std::optional<std::string>("F1"));
         }},
        {"newMeetingFolderID (read)", [&] { EXPECT_FALSE(s.newMeetingFolderID()); }},
        {"newMeetingFolderID (write)",
         [&] {
             s.setNewMeetingFolderID(std::string("F2"));
             EXPECT_EQ(s.newMeetingFolderID(), std::optional<std::string>("F2"));
         }},
        {"newMeetingFolderID (in-place change)",
         [&] {
             // New recordings are filed there, until it is changed again.
             const auto filed = recorder.beginLiveMeeting("Filed", false);
             // Shows that the folder choice is more than a remembered value: a recording begun
             // through the other interface lands in it.
             ASSERT_TRUE(filed);
             EXPECT_EQ(store->meeting(*filed)->folderID, std::optional<std::string>("F2"));
             auto value = s.newMeetingFolderID();
             value->assign("F1");
             // The value read is a copy, so changing it has no effect until it is written back.
             s.setNewMeetingFolderID(value);
             EXPECT_EQ(s.newMeetingFolderID(), std::optional<std::string>("F1"));
         }},
        {"mergeSpeaker",
         [&] {
             // Edits made after the current summary.
             clock += 60;
             // The clock was moved on a minute so that this edit is later than the summary. The
             // merge stays in force while the reassignment below is undone, and the closing
             // speakersChangedSinceSummary check relies on it.
             ASSERT_TRUE(s.mergeSpeaker("m1", "s3", "s1"));
             EXPECT_EQ(speakerOf("m1", "L3"), "s1");
         }},
        {"reassignLines",
         [&] {
             // Before this the line belongs to s1, and the undo below must bring back exactly
             // that.
             edit = s.reassignLines("m1", {"L1"}, "me");
             ASSERT_TRUE(edit);
             EXPECT_EQ(speakerOf("m1", "L1"), "me");
         }},
        {"undoSpeakerEdit",
         [&] {
             s.undoSpeakerEdit(*edit);
             EXPECT_EQ(speakerOf("m1", "L1"), "s1");
         }},
        {"newSpeakerID",
         [&] {
             const auto fresh = s.newSpeakerID("m1");
             // A new ID that matched an existing line's speaker would join two voices by accident.
             for (const auto& line : store->lines("m1")) EXPECT_NE(line.speakerKey, fresh);
             EXPECT_TRUE(fresh.starts_with("s"));
         }},
        {"speakersChangedSinceSummary", [&] { EXPECT_TRUE(s.speakersChangedSinceSummary("m1")); }},
    };

    // Filled by the first live check with the ID of its recording; the checks after it work on
    // that meeting.
    std::string live;
    // Builds a line lasting 0.9 seconds: second 1 gives "00:00:01" and runs from 1.0 to 1.9. The
    // text puts a fixed zero before the number, so only 0 to 9 give a proper time.
    const auto liveLine = [](const std::string& id, std::int64_t second) {
        return TranscriptLine{
            id,      "00:00:0" + std::to_string(second), "s1",        LineLanguage::en,
            "Hello", static_cast<double>(second),        second + 0.9};
    };
    const std::vector<Requirement> liveRecorder{
        {"beginLiveMeeting(title:aiEnabled:)",
         [&] {
             const auto first = recorder.beginLiveMeeting("Live", true);
             const auto second = recorder.beginLiveMeeting("Live", true);
             ASSERT_TRUE(first && second);
             // The same title twice must still give two meetings with their own IDs.
             EXPECT_NE(*first, *second);
             EXPECT_TRUE(store->meeting(*second));
             live = *first;
         }},
        {"syncLiveLines",
         [&] {
             recorder.syncLiveLines({liveLine("L1", 1), liveLine("L2", 2)}, live);
             EXPECT_EQ(store->lines(live).size(), 2u);
         }},
        {"setLiveAIEnabled",
         [&] {
             // Counted exactly as a switch from the meeting screen.
             const auto generation = persistent->aiRevision(live);
             // The meeting began with AI on, so this is a real change. The revision has to rise by
             // one here and by one more when the other interface switches AI back on. It is read
             // from the concrete store.
             recorder.setLiveAIEnabled(false, live);
             EXPECT_EQ(persistent->aiRevision(live), generation + 1);
             EXPECT_EQ(store->meeting(live)->privacy, PrivacyState::localOnly);
             s.setAIEnabled(true, live);
             EXPECT_EQ(persistent->aiRevision(live), generation + 2);
         }},
        {"liveAudioDirectory",
         [&] {
             const auto folder = recorder.liveAudioDirectory(live);
             ASSERT_TRUE(folder);
             EXPECT_EQ(*folder, store->audioDirectory(live));
             // The path alone isn't enough: the folder must exist by the time it is handed out,
             // because the next audio check writes into it.
             EXPECT_TRUE(std::filesystem::is_directory(*folder));
         }},
        {"beginLiveMeeting(id:title:aiEnabled:)",
         [&] {
             // Here the caller picks the ID, and it has to be used unchanged.
             EXPECT_EQ(recorder.beginLiveMeetingWithID("LIVE-2", "Planned", false),
                       std::optional<std::string>("LIVE-2"));
             EXPECT_EQ(store->meeting("LIVE-2")->title, "Planned");
         }},
        {"updateLiveAudio",
         [&] {
             const auto file = *recorder.liveAudioDirectory(live) / "mic-me.m4a";
             // The temporary stream closes at the end of this statement, so the file is complete
             // before the library is told about it.
             std::ofstream(file) << "audio";
             recorder.updateLiveAudio({{Track::me, file, 2}}, live);
             EXPECT_EQ(store->audioFiles(live, false).size(), 1u);
         }},
        {"removeLiveLines",
         [&] {
             recorder.removeLiveLines({"L2"}, live);
             // L1 is the one line left, and the checkpoint check counts on finding just that row.
             EXPECT_EQ(store->lines(live).size(), 1u);
         }},
        {"setLiveRoomVoices",
         [&] {
             recorder.setLiveRoomVoices(RoomVoices::separate, 2, live);
             EXPECT_EQ(store->meeting(live)->roomVoices, RoomVoices::separate);
         }},
        {"setLiveSpeakers",
         [&] {
             MeetingSpeakerInfo speaker;
             speaker.key = "s1";
             speaker.uid = 1;
             recorder.setLiveSpeakers({speaker}, SpeakerEngine::unified, live);
             EXPECT_EQ(store->roster(live).size(), 1u);
         }},
        {"saveLiveProgress",
         [&] {
             // Saves the title and marks while the recording is still running; the first list
             // holds the bookmarked lines.
             recorder.saveLiveProgress(live, "Progress", {"L1"}, {}, {}, 3);
             EXPECT_EQ(store->meeting(live)->title, "Progress");
             EXPECT_EQ(store->marks(LineMark::bookmark, live), std::set<std::string>{"L1"});
         }},
        {"checkpointLiveMeeting",
         [&] {
             // Afterwards the database file alone holds the recording.
             recorder.checkpointLiveMeeting(live);
             const auto copy = folder.path() / "checkpointed.sqlite";
             // Only the main database file is copied. In write-ahead mode SQLite keeps recent
             // commits in a separate file until a checkpoint moves them over, so the row count on
             // the copy shows whether that has happened.
             std::filesystem::copy_file(store->databaseURL(), copy);
             SQLite::Connection alone(copy.string(), true);
             EXPECT_EQ(alone.scalarInt("SELECT count(*) FROM transcript_lines WHERE meeting_id = ?",
                                       {live}),
                       1);
         }},
        {"finishLiveMeeting",
         [&] {
             // Comes last because it ends the recording that the checks above treat as live.
             recorder.finishLiveMeeting(live, "Done", {liveLine("L1", 1)}, {}, {"L1"}, {}, 4, true);
             EXPECT_EQ(store->meeting(live)->lifecycle, MeetingLifecycle::finished);
             EXPECT_EQ(store->meeting(live)->title, "Done");
         }},
    };

    // Guards against an entry being dropped unnoticed. Adding or removing a check means changing
    // the number here.
    EXPECT_EQ(meetingStore.size(), 84u);
    EXPECT_EQ(liveRecorder.size(), 12u);
    // The meeting table runs first and each table runs from top to bottom, which the checks depend
    // on.
    for (const auto* table : {&meetingStore, &liveRecorder})
        for (const auto& requirement : *table) {
            // Adds the requirement's name to any failure inside its check. A failed ASSERT leaves
            // only that check, and the loop goes on with the next, so one early failure can bring
            // on others further down.
            SCOPED_TRACE(requirement.name);
            requirement.check();
        }
}

}  // namespace
}  // namespace OrvoStore::UI
