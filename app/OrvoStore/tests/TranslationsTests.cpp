/*
 * Tests how the store names, keeps and forgets translations of meeting lines and paragraphs. The
 * key tests are pure hashing: a source key identifies a text by its normalised content, a span key
 * by the exact lines it covers. The store tests share a fixture with two meetings that use the
 * same line ids, so a query that forgets to filter by meeting shows up as a wrong count or map.
 * Calling announced() hands over the changes recorded so far and starts afresh, so tests also call
 * it just to drop the noise of their setup before checking what a later call announces.
 */
#include "OrvoStore/OrvoStore.h"
#include "OrvoStore/TranslationKey.h"

#include "OrvoUI/Model/TranslationHash.h"

#include "StoreFixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace OrvoStore {
namespace {

using OrvoUI::Model::TranslationHash::sha256;

// The literal digest pins the key format itself: a change to the normalisation or to the hashed
// prefix fails here even if the computed expectations below were changed along with it. Stored
// rows are found by these keys, so a new format would orphan them.
TEST(TranslationKeys, SourceKeysAreTheModelsKeys) {
    EXPECT_EQ(TranslationKey::source("  Good   Morning\n", "en", "vi", "m2m100"),
              "b59d3e82a774175586a7e69a7e8a9a55bdb3879fcf1a9da1cbdb84c5dd884c95");
    // Runs of whitespace become one space, the ends are trimmed and letters are lowercased. The
    // cases include a no-break space, an ideographic space, a line separator and a next-line
    // character, all in UTF-8, and a combining accent that goes together with the space it sits
    // on. The literals are split because a hex escape would otherwise swallow the following b or c
    // as another digit.
    const std::vector<std::pair<std::string, std::string>> spaces = {
        {" HELLO\tWORLD\n", "hello world"},
        {"a\xC2\xA0"
         "b",
         "a b"},
        {"a\xE3\x80\x80"
         "b",
         "a b"},
        {"a\r\nb", "a b"},
        {"a \xCC\x81"
         "b",
         "a b"},
        {"a\xE2\x80\xA8"
         "b\xC2\x85"
         "c",
         "a b c"},
        {" \t\r\n ", ""},
    };
    // The hashed text is engine, a fixed 1, source language, target language and normalised text,
    // joined by bars. Text that is only whitespace still gets a key, made of the prefix alone.
    for (const auto& [text, normalised] : spaces)
        EXPECT_EQ(TranslationKey::source(text, "en", "vi", "m2m100"),
                  sha256("m2m100|1|en|vi|" + normalised))
            << text;
    // The engine is part of the key, so one engine's translation is not found when another is
    // asked for.
    EXPECT_NE(TranslationKey::source("hello", "en", "vi", "m2m100"),
              TranslationKey::source("hello", "en", "vi", "other"));
}

TEST(TranslationKeys, SpanKeysCoverIdsTextsAndOrder) {
    EXPECT_EQ(TranslationKey::span({}, "vi"), sha256("vi|"));
    // Unlike a source key, a span key takes the text as it is: the leading and double spaces and
    // the capital stay in the hash. Byte 1F separates an id from its text, and byte 1E one line
    // from the next.
    EXPECT_EQ(TranslationKey::span({{"L1", " Hi  there"}}, "vi"), sha256("vi|L1\x1F Hi  there"));
    EXPECT_EQ(TranslationKey::span({{"L1", "a"}, {"L2", "b"}}, "vi"), sha256("vi|L1\x1F"
                                                                             "a\x1EL2\x1F"
                                                                             "b"));
    // The same lines in another order make another span, so reordering a paragraph makes its
    // stored key differ.
    EXPECT_NE(TranslationKey::span({{"L1", "a"}, {"L2", "b"}}, "vi"),
              TranslationKey::span({{"L2", "b"}, {"L1", "a"}}, "vi"));
}

class Translations : public test::WatchedStoreTest {
  protected:
    void SetUp() override {
        WatchedStoreTest::SetUp();
        // Both meetings get lines L1 and L2 with the same texts, so only the meeting id tells
        // their translations apart.
        for (const auto* id : {"A", "B"}) {
            exec(
                "INSERT INTO meetings (id, title, started_at, created_at, updated_at) VALUES (?, "
                "'T', 1, 1, 1)",
                {id});
            store->appendLines(id, {NewLine::make("L1", 0, std::nullopt, "s1", std::nullopt,
                                                  LineLanguage::en, "Good morning"),
                                    NewLine::make("L2", 1, std::nullopt, "s1", std::nullopt,
                                                  LineLanguage::en, "See you")});
        }
        announced();
    }
    // The source key is made from the line id alone, so a test can predict it as key-L1 or key-L2
    // whatever the text or target.
    static LineTranslationRecord line(const std::string& id, const std::string& text,
                                      const std::string& target = "vi") {
        return LineTranslationRecord{id, target, "en", "key-" + id, text, "m2m100"};
    }
};

TEST_F(Translations, LineTranslationsBelongToExistingLines) {
    // Saving nothing announces nothing, so views are not refreshed for an empty batch.
    store->saveLineTranslations("A", {});
    EXPECT_TRUE(announced().empty());
    clock = 5;
    // The unknown line is skipped without an error and the rest of the batch is kept, with one
    // announcement for the whole batch.
    store->saveLineTranslations("A", {line("L1", "Chào"), line("gone", "x"), line("L2", "Hẹn")});
    EXPECT_EQ(announced(), std::vector{StoreChange::translations("A")});
    EXPECT_EQ(store->lineTranslations("A", "vi"),
              (std::map<std::string, LineTranslationRecord>{{"L1", line("L1", "Chào")},
                                                            {"L2", line("L2", "Hẹn")}}));
    EXPECT_TRUE(store->lineTranslations("A", "fr").empty());
    EXPECT_TRUE(store->lineTranslations("B", "vi").empty());

    clock = 6;
    // Line and target identify a row, so saving again replaces the language, key, text and engine
    // together. The table stays at two rows, and only the replaced one carries the new clock value
    // 6 in created_at.
    auto again = line("L1", "Xin chào");
    again.sourceLanguage = "fr";
    again.sourceKey = "other";
    again.engine = "e2";
    store->saveLineTranslations("A", {again});
    EXPECT_EQ(store->lineTranslations("A", "vi").at("L1"), again);
    EXPECT_EQ(count("SELECT count(*) FROM line_translations"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM line_translations WHERE created_at = 6"), 1);

    // Deleting a line drops its translations in every target, not the
    // paragraph that starts at it.
    store->saveLineTranslations("A", {line("L1", "Bonjour", "fr")});
    store->saveParagraphTranslation("A", {"L1", "vi", "span", "Đoạn", "m2m100"});
    store->deleteLine("A", "L1");
    // The count has no target filter, so it covers both the Vietnamese and the French row of the
    // line.
    EXPECT_EQ(count("SELECT count(*) FROM line_translations WHERE line_id = 'L1'"), 0);
    EXPECT_EQ(store->paragraphTranslations("A", "vi").size(), 1u);
    // An unknown meeting is an error here, whereas an unknown line in a batch is merely skipped.
    EXPECT_THROW(store->saveParagraphTranslation("ghost", {"L1", "vi", "s", "t", "e"}), StoreError);
}

TEST_F(Translations, ParagraphsAndForgetting) {
    const ParagraphTranslationRecord first{"L1", "vi", "span1", "Một", "m2m100"};
    store->saveParagraphTranslation("A", first);
    // The same first line and target with another span key: the later record replaces the earlier
    // one, so a paragraph start holds one translation per target even when the lines it covers
    // have changed.
    const ParagraphTranslationRecord second{"L1", "vi", "span2", "Hai", "e2"};
    store->saveParagraphTranslation("A", second);
    EXPECT_EQ(store->paragraphTranslations("A", "vi"),
              (std::map<std::string, ParagraphTranslationRecord>{{"L1", second}}));
    store->saveLineTranslations("A", {line("L1", "a"), line("L2", "b"), line("L1", "c", "fr")});
    announced();

    // With no paragraph start given, only the named lines in the named target go. L2, the French
    // L1 and the paragraph starting at L1 all stay.
    store->deleteTranslations("A", {"L1"}, std::nullopt, "vi");
    EXPECT_EQ(store->lineTranslations("A", "vi").size(), 1u);
    EXPECT_EQ(store->lineTranslations("A", "fr").size(), 1u);
    EXPECT_EQ(store->paragraphTranslations("A", "vi").size(), 1u);
    store->deleteTranslations("A", {"L2"}, "L1", "vi");
    EXPECT_TRUE(store->lineTranslations("A", "vi").empty());
    EXPECT_TRUE(store->paragraphTranslations("A", "vi").empty());
    // Names nothing to delete but still announces, which is why three calls give three
    // announcements. Saving an empty batch differs in this.
    store->deleteTranslations("A", {}, std::nullopt, "vi");
    EXPECT_EQ(announced(), std::vector(3, StoreChange::translations("A")));
}

TEST_F(Translations, LookupByContentAcrossMeetingsInChunks) {
    store->saveLineTranslations("A", {line("L1", "Chào")});
    store->saveLineTranslations("B", {line("L2", "Hẹn gặp lại")});
    std::set<std::string> keys{"key-L1", "key-L2", "missing"};
    // 1'197 generated keys and the three above make 1'200. Being answered in three queries means
    // that equal chunks hold between 400 and 599 keys.
    for (int i = 0; i < 1'197; ++i) keys.insert("k" + std::to_string(i));
    ASSERT_EQ(keys.size(), 1'200u);

    std::atomic<int> lookups = 0;
    // Counts only the queries that look up by source key, so other reads by the store do not
    // disturb the number.
    store->traceReads([&](std::string_view sql) {
        if (sql.find("WHERE source_key IN (") != std::string_view::npos) ++lookups;
    });
    EXPECT_EQ(store->cachedTranslations(keys),
              (std::map<std::string, std::string>{{"key-L1", "Chào"}, {"key-L2", "Hẹn gặp lại"}}));
    EXPECT_EQ(lookups, 3);
    // An empty set is answered without a query, so the count stays at three.
    EXPECT_TRUE(store->cachedTranslations({}).empty());
    EXPECT_EQ(lookups, 3);
    // The tracing function refers to a local counter, so it must be taken out before the test body
    // ends and the counter goes.
    store->traceReads({});
}

TEST_F(Translations, StorageCountsUTF8BytesUntilEverythingIsForgotten) {
    EXPECT_EQ(store->translationStorage(), (OrvoStore::TranslationStorage{0, 0}));
    store->saveLineTranslations("A", {line("L1", "Xin chào")});  // 8 characters, 9 bytes
    store->saveParagraphTranslation("B", {"L1", "vi", "s", "abc", "e"});
    // Two entries: 9 bytes for the line and 3 for the paragraph make 12. Counting characters would
    // give 11.
    EXPECT_EQ(store->translationStorage(), (OrvoStore::TranslationStorage{2, 12}));
    announced();
    store->deleteAllTranslations();
    // Each meeting that held a translation is announced once. B is there for its paragraph alone.
    EXPECT_EQ(announced(),
              (std::vector{StoreChange::translations("A"), StoreChange::translations("B")}));
    EXPECT_EQ(store->translationStorage(), (OrvoStore::TranslationStorage{0, 0}));
}

}  // namespace
}  // namespace OrvoStore
