// Folders, glossary, knowledge, translations and search through the
// observable store.

#include "ObservableFixture.h"

#include <algorithm>

namespace OrvoStore::UI {
namespace {

// Follows one folder from a typed name to its deletion, which must also clear the two places that
// still point to it.
TEST_F(ObservableStore, FoldersAreMadeRenamedAndDeletedWithTheirLists) {
    auto observable = make(false);
    // Spaces alone leave no name after trimming, so no folder is made.
    EXPECT_FALSE(observable->createFolder("   "));
    // Outer spaces are dropped and the inner run of three shrinks to one, which gives "Client
    // work".
    const auto folder = observable->createFolder("  Client   work ");
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->name, "Client work");
    // A UUID in text form without braces: 32 hex digits and 4 hyphens. Comparing it with its
    // upper-case form shows that no lower-case digit slipped in.
    ASSERT_EQ(folder->id.size(), 36u);
    EXPECT_EQ(folder->id, QString::fromStdString(folder->id).toUpper().toStdString());
    ASSERT_EQ(observable->folders().size(), 1u);
    observable->renameFolder(folder->id, "Clients");
    EXPECT_EQ(observable->folders().at(0).name, "Clients");
    observable->moveMeeting("m1", folder->id);
    EXPECT_EQ(observable->meeting("m1")->folderID, folder->id);

    // The folder is now referred to twice, by m1 and as the place for new meetings. Deleting it
    // must clear both and keep the meeting.
    observable->setNewMeetingFolderID(folder->id);
    observable->deleteFolder(folder->id);
    EXPECT_TRUE(observable->folders().empty());
    EXPECT_FALSE(observable->newMeetingFolderID());
    EXPECT_FALSE(observable->meeting("m1")->folderID);
}

// The user interface holds the seen count as text and the store as a number. Text that is not a
// whole number is stored as zero and raises no error.
TEST_F(ObservableStore, GlossarySeenTextsBecomeCounts) {
    auto observable = make(true);
    // A leading sign is accepted and a negative count is kept as it is. "4x" gives 0 and not 4,
    // since the text has to parse to its end.
    for (const auto& [seen, count] : std::vector<std::pair<std::string, std::int64_t>>{
             {"12", 12}, {"+3", 3}, {"-2", -2}, {"often", 0}, {"", 0}, {"4x", 0}}) {
        // The same term each time, so each save overwrites the last and the glossary stays at one
        // entry.
        observable->saveGlossaryTerm({"Term", "Jargon", "", "", "EN", seen});
        ASSERT_EQ(store->glossary().size(), 1u);
        EXPECT_EQ(store->glossary()[0].seenCount, count) << seen;
        EXPECT_EQ(store->glossary()[0].source, "local");
    }
    ASSERT_TRUE(settle([&] { return observable->glossary().size() == 1; }));
    // Lower case removes "Term", so deletion ignores case.
    observable->deleteGlossaryTerm("term");
    ASSERT_TRUE(settle([&] { return observable->glossary().empty(); }));
}

// Nothing here waits with settle: the list has to be right as soon as each call returns, before
// the store's own notification is handled.
TEST_F(ObservableStore, GlossaryWritesShowInTheListWhenTheCallReturns) {
    auto observable = make(true);
    observable->saveGlossaryTerm({"KYC", "Term", "", "Know your customer", "EN", "0"});
    ASSERT_EQ(observable->glossary().size(), 1u);
    EXPECT_EQ(observable->glossary()[0].definition, "Know your customer");
    observable->saveGlossaryTerm({"Über", "Term", "", "", "DE", "0"});
    EXPECT_EQ(observable->glossary().size(), 2u);
    observable->deleteGlossaryTerm("KYC");
    ASSERT_EQ(observable->glossary().size(), 1u);
    EXPECT_EQ(observable->glossary()[0].term, "Über");
}

TEST_F(ObservableStore, AGlossaryEditIsOneWriteShownWhenTheCallReturnsAndAnnouncedOnce) {
    auto observable = make(true);
    observable->saveGlossaryTerm({"KYC", "Term", "", "", "EN", "0"});
    // Lets the announcement of the first save pass before the topics are cleared, so the counts
    // below belong to the edit alone.
    ASSERT_TRUE(settle([&] { return !observable->hasUnappliedChanges(); }));
    topics.clear();
    std::vector<OrvoUI::Model::GlossaryTerm> saving;
    for (int i = 0; i < 50; ++i)
        saving.push_back({"T" + std::to_string(i), "Term", "heard", "", "EN", "+3"});
    saving.push_back({"Über", "Jargon", "", "", "DE", "often"});
    // Removes "KYC" by its lower-case form and saves 51 terms in the same call, so 51 remain.
    observable->editGlossary({"kyc"}, saving);
    ASSERT_EQ(observable->glossary().size(), 51u);
    EXPECT_EQ(observable->glossary().front().term, "T0");
    // One announcement for the whole edit, not one for each term.
    EXPECT_EQ(std::count(topics.begin(), topics.end(), Topic::glossary), 1);
    // Each term as the single save stores it.
    const auto stored = store->glossary();
    ASSERT_EQ(stored.size(), 51u);
    // The first record is T0 with "+3", stored as 3. The last is "Über" with "often", stored as 0.
    EXPECT_EQ(stored.front().seenCount, 3);
    EXPECT_EQ(stored.back().seenCount, 0);
    EXPECT_TRUE(std::all_of(stored.begin(), stored.end(),
                            [](const GlossaryRecord& r) { return r.source == "local"; }));
    // The store's own announcement finds the list up to date.
    ASSERT_TRUE(settle([&] { return !observable->hasUnappliedChanges(); }));
    EXPECT_EQ(std::count(topics.begin(), topics.end(), Topic::glossary), 1);

    // An edit with nothing to delete or save announces nothing, so the count stays at one.
    observable->editGlossary({}, {});
    EXPECT_EQ(std::count(topics.begin(), topics.end(), Topic::glossary), 1);
}

TEST_F(ObservableStore, KnowledgeAndTranslationsRoundTrip) {
    // The translations below refer to this line by its id.
    store->appendLines("m1", {NewLine::make("L1", 0, 1000, "s1", std::nullopt, LineLanguage::en,
                                            "Hello", std::nullopt)});
    auto observable = make(false);
    observable->saveKnowledge({"k1", "m1", "Who ships?", "Ann", 0}, "typed");
    ASSERT_EQ(observable->knowledge().size(), 1u);
    // The note was passed with a time of 0 and comes back with the clock's, so saving stamps it.
    EXPECT_EQ(observable->knowledge()[0].updatedAt, clock);
    observable->deleteKnowledge("k1");
    EXPECT_TRUE(observable->knowledge().empty());

    observable->storeLineTranslations("m1", "vi", {{"L1", {"Xin chào", "key-1", "en"}}});
    EXPECT_EQ(observable->storedLineTranslations("m1", "vi"),
              (PersistentMeetingStore::LineTranslations{{"L1", {"Xin chào", "key-1", "en"}}}));
    // The key stored with a line's translation also finds its text without naming the meeting or
    // the line.
    EXPECT_EQ(observable->cachedTranslations({"key-1"}),
              (std::map<std::string, std::string>{{"key-1", "Xin chào"}}));
    EXPECT_TRUE(observable->cachedTranslations({}).empty());
    observable->storeParagraphTranslation("m1", "vi", "L1", {"Đoạn", "span-1", "en"});
    EXPECT_EQ(observable->storedParagraphTranslations("m1", "vi").at("L1"),
              (OrvoUI::Model::StoredTranslation{"Đoạn", "span-1", ""}));
    // One call drops both kinds: the translation of the listed line and that of the paragraph
    // starting at L1.
    observable->forgetTranslations("m1", {"L1"}, std::string("L1"), "vi");
    EXPECT_TRUE(observable->storedLineTranslations("m1", "vi").empty());
    EXPECT_TRUE(observable->storedParagraphTranslations("m1", "vi").empty());
}

TEST_F(ObservableStore, SearchGroupsWhatItFinds) {
    store->appendLines("m1", {NewLine::make("L1", 61'000, 62'000, "s1", std::nullopt,
                                            LineLanguage::en, "The budget is late", std::nullopt)});
    auto observable = make(false);
    EXPECT_TRUE(observable->search("zebra").empty());
    const auto groups = observable->search("budget");
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].title, "TRANSCRIPT");
    EXPECT_EQ(groups[0].hits.at(0).meta, "Title m1");
    // The line starts at 61,000 ms, which is one minute and one second.
    EXPECT_EQ(groups[0].hits.at(0).time, "01:01");
}

// Both searches must give equal groups for the same query and filters. Two empty results would be
// equal as well, so fixed counts follow the table.
TEST_F(ObservableStore, TheSearchOnAWorkerGroupsAsTheSearchOnThisThread) {
    std::vector<NewLine> lines;
    // 25 matching lines in m1 and one in m2 make 26, more than the 20 a group lists.
    for (int i = 0; i < 25; ++i)
        lines.push_back(NewLine::make("L" + std::to_string(i), i * 1000, i * 1000 + 900, "s1",
                                      std::nullopt, LineLanguage::en, "The budget slips again",
                                      std::nullopt));
    store->appendLines("m1", lines);
    store->appendLines("m2", {NewLine::make("M2L1", 0, 900, "s1", std::nullopt, LineLanguage::en,
                                            "Budget of the standup", std::nullopt)});
    auto observable = make(false);
    observable->setTemplate("m2", "Standup");
    OrvoUI::Model::SearchFilters standup;
    standup.template_ = "Standup";
    // Starts the search, releases it to a worker and runs the executor until the answer is there.
    // One released job means that the whole search is a single background task.
    const auto inBackground = [&](const std::string& query,
                                  const OrvoUI::Model::SearchFilters& filters) {
        auto groups = observable->searchFilteredInBackground(query, filters, {});
        // The read waits for a worker; the main thread goes on meanwhile.
        EXPECT_EQ(executor.releaseBackground(), 1u) << query;
        return executor.runUntilDone(std::move(groups));
    };
    for (const auto& [query, filters] :
         std::vector<std::pair<std::string, OrvoUI::Model::SearchFilters>>{
             {"budget", {}}, {"bu", {}}, {"budget", standup}, {"", standup}, {"zebra", {}}}) {
        EXPECT_EQ(inBackground(query, filters), observable->searchFiltered(query, filters))
            << query;
    }
    // What the table compares: 20 of the 26 lines listed, all counted.
    const auto groups = inBackground("budget", {});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].count, "26");
    EXPECT_EQ(groups[0].hits.size(), 20u);
    // The filter leaves only m2, which has one matching line.
    EXPECT_EQ(inBackground("budget", standup).at(0).hits.size(), 1u);
}

// A stop asked while the search reads ends it there: no groups, and no
// failure logged, since nothing failed.
TEST_F(ObservableStore, AStoppedSearchAnswersNothingAndLogsNothing) {
    std::vector<NewLine> lines;
    for (int i = 0; i < 500; ++i)
        lines.push_back(NewLine::make("L" + std::to_string(i), i * 1000, i * 1000 + 900, "s1",
                                      std::nullopt, LineLanguage::en, "The budget slips again",
                                      std::nullopt));
    store->appendLines("m1", lines);
    auto observable = make(false);
    std::stop_source stop;
    int afterStop = 0;
    // The hook sees each statement the search runs. It counts before it asks for the stop, so the
    // statement that triggers the stop is not counted itself and only later ones are.
    store->traceReads([&](std::string_view sql) {
        // FTS5's statements on its own tables name them with their schema.
        if (stop.stop_requested() && sql.starts_with("SELECT") &&
            sql.find("'main'.") == std::string_view::npos)
            ++afterStop;
        if (sql.find("FROM transcript_fts f") != std::string_view::npos) stop.request_stop();
    });
    auto stopped = observable->searchFilteredInBackground("budget", {}, stop.get_token());
    EXPECT_EQ(executor.releaseBackground(), 1u);
    EXPECT_TRUE(executor.runUntilDone(std::move(stopped)).empty());
    // The hook refers to local variables and the stop stays requested, so left in place it would
    // count the statements of the next search.
    store->traceReads({});
    EXPECT_EQ(afterStop, 0) << "the statement in hand was the last";
    EXPECT_TRUE(storeLog().empty());
    // A new search without a stop finds all 500 lines, so the stopped one left nothing behind that
    // holds up later reads.
    auto next = observable->searchFilteredInBackground("budget", {}, {});
    executor.releaseBackground();
    EXPECT_EQ(executor.runUntilDone(std::move(next)).at(0).count, "500");
}

TEST_F(ObservableStore, ASearchNotStartedWhenTheObjectGoesNeverReachesTheStore) {
    auto observable = make(false);
    // Makes contact with the store visible: a search that reads it now fails and logs that, while
    // a skipped one logs nothing.
    hide("action_items");
    // A search that reaches the store now fails and says so...
    auto reached = observable->searchFilteredInBackground("budget", {}, {});
    executor.releaseBackground();
    EXPECT_TRUE(executor.runUntilDone(std::move(reached)).empty());
    // Reading the log also empties it, so the check at the end sees only what the second search
    // adds.
    EXPECT_EQ(storeLog().size(), 1u);
    // ...and one still waiting for a worker when the object goes is skipped.
    auto waiting = observable->searchFilteredInBackground("budget", {}, {});
    // The object goes while the search is queued. The worker still takes the job afterwards, and
    // the job has to notice that the object is gone before it reads.
    observable.reset();
    EXPECT_EQ(executor.releaseBackground(), 1u);
    // The caller still gets an answer, an empty one, and is not left waiting.
    EXPECT_TRUE(executor.runUntilDone(std::move(waiting)).empty());
    EXPECT_TRUE(storeLog().empty());
}

}  // namespace
}  // namespace OrvoStore::UI
