/*
 * Checks M2M100Translator from tokenizing to result. Most tests pair a tiny hand-made tokenizer
 * with EchoNetwork, which returns the source's own pieces, so a correct round trip reads as its
 * input and exact ids can be compared. The network object is shared with the translator, and the
 * tests read its recorded calls after translate returns to see grouping, order and skipped work.
 * Splitting, sentence cutting and the check for degenerate output are called directly. The last
 * test builds a small model folder on disk and goes through the real loading path.
 */
#include "Files/Files.h"
#include "M2M100ModelSupport.h"
#include "MLXCommon/TensorThreads.h"
#include "OrvoTranslation/M2M100Translator.h"
#include "TranslationTestSupport.h"

#include <gtest/gtest.h>

using namespace OrvoTranslation;
using namespace OrvoTranslation::testing;
using Ids = std::vector<std::int64_t>;
using Item = M2M100Translator::Item;

namespace {

// Words of one letter are one piece each ("▁w"); "x" stays two ("▁", "x").
M2M100Tokenizer wordTokenizer() {
    // The ids are written into the expectations below: 2 ends a sequence, 6 and 7 are the words w
    // and v. The nine entries take 0 to 8, so the languages that follow are en 9, vi 10 and de 11.
    // Adding an entry here shifts the language ids and breaks those numbers.
    M2M100Tokenizer::Vocabulary vocab = {{U"<s>", 0},     {U"<pad>", 1},   {U"</s>", 2},
                                         {U"<unk>", 3},   {U"\u2581", 4},  {U"x", 5},
                                         {U"\u2581w", 6}, {U"\u2581v", 7}, {U".", 8}};
    return M2M100Tokenizer(vocab, {{U"\u2581w", 1}, {U"\u2581v", 1}},
                           {"__en__", "__vi__", "__de__"});
}

// Echoes each source's pieces, so a translation reads as its source; records
// every call. A row may be scripted to answer with other ids.
class EchoNetwork : public TranslationNetwork {
  public:
    // One entry per generate call, holding that batch's rows in the order they were sent; targets
    // runs parallel to it.
    std::vector<std::vector<Ids>> calls;
    std::vector<std::int64_t> targets;
    // Left unset, the network echoes. When set, it is asked for each row, and nullopt falls back
    // to the echo for that row alone.
    std::function<std::optional<Ids>(const Ids&)> script;

    std::vector<Ids> generate(const std::vector<Ids>& sources, std::int64_t target,
                              std::optional<std::int64_t>) const override {
        // generate is const in the interface, yet the calls must be recorded. The cast is valid
        // because the tests create the object non-const.
        auto* self = const_cast<EchoNetwork*>(this);
        self->calls.push_back(sources);
        self->targets.push_back(target);
        std::vector<Ids> out;
        for (const auto& source : sources) {
            if (script) {
                if (auto scripted = script(source)) {
                    out.push_back(*scripted);
                    continue;
                }
            }
            // Swaps the leading source language id for the target and keeps the rest, end id
            // included: {9, 7, 2} for vi becomes {10, 7, 2}. A source must hold at least one id,
            // since copying starts at begin() + 1.
            Ids ids{target};
            ids.insert(ids.end(), source.begin() + 1, source.end());
            out.push_back(ids);
        }
        return out;
    }
};

// Joins with single spaces and none at the ends, so words(3) is "w w w" and a translation decoded
// from its pieces can equal it exactly.
std::string words(std::size_t count, const char* word = "w") {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (i ? " " : "") + std::string(word);
    return text;
}

// Turns an error into readable text, so a comparison with an expected translation fails with the
// reason shown instead of std::get throwing.
std::string text(const M2M100Translator::Result& result) {
    if (const auto* t = std::get_if<std::string>(&result)) return *t;
    return "error: " + std::get<M2M100Error>(result).userDescription();
}

}  // namespace

TEST(M2M100Translator, GroupsPairsAndBatchesShortestFirst) {
    auto network = std::make_shared<EchoNetwork>();
    M2M100Translator translator(wordTokenizer(), network, 8);
    std::vector<Item> items;
    // Lengths cycle through 20, 19, down to 14 words, so the input is not sorted and the same text
    // occurs several times. All 20 rows still reach the network, as the sizes 8, 8 and 4 show.
    for (std::size_t i = 0; i < 20; ++i) items.push_back({words(20 - i % 7), "en", "vi"});
    items.push_back({"w v", "en", "de"});
    items.push_back({"v", "en", "de"});
    const auto results = translator.translate(items);

    ASSERT_EQ(results.size(), items.size());
    // Results must come back in input order although the batches were sorted by length.
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(text(results[i]), items[i].text) << i;
    ASSERT_EQ(network->calls.size(), 4u);
    // "en|de" sorts before "en|vi".
    EXPECT_EQ(network->targets, (std::vector<std::int64_t>{11, 10, 10, 10}));
    std::vector<std::size_t> sizes;
    std::size_t lastLength = 0;
    // Call 0 is the German group; the length order is only followed through the three Vietnamese
    // batches. lastLength is kept between batches, so a batch may not start shorter than the one
    // before it ended.
    for (std::size_t c = 1; c < 4; ++c) {
        sizes.push_back(network->calls[c].size());
        for (const auto& source : network->calls[c]) {
            EXPECT_GE(source.size(), lastLength) << "shortest first across batches";
            lastLength = source.size();
        }
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{8, 8, 4}));
    // "v" was added after "w v" but is sent first, being one id shorter.
    EXPECT_EQ(network->calls[0], (std::vector<Ids>{{9, 7, 2}, {9, 6, 7, 2}}));
}

TEST(M2M100Translator, DecidesSomeItemsWithoutTheNetwork) {
    auto network = std::make_shared<EchoNetwork>();
    M2M100Translator translator(wordTokenizer(), network, 0);
    // The rows fix the order of the checks. Blank text gives an empty result even with unknown
    // languages, equal codes return the text untouched even if the code is unknown, and the source
    // is checked before the target, so xx is reported rather than yy.
    const auto results = translator.translate({{" \n ", "xx", "yy"},
                                               {"  as given ", "en", "en"},
                                               {"same unknown", "zz", "zz"},
                                               {"w", "xx", "yy"},
                                               {"w", "en", "yy"}});
    EXPECT_TRUE(network->calls.empty());
    EXPECT_EQ(text(results[0]), "");
    EXPECT_EQ(text(results[1]), "  as given ");
    EXPECT_EQ(text(results[2]), "same unknown");
    EXPECT_EQ(std::get<M2M100Error>(results[3]), M2M100Error::unsupportedLanguage("xx"));
    EXPECT_EQ(std::get<M2M100Error>(results[4]), M2M100Error::unsupportedLanguage("yy"));
    EXPECT_EQ(text(results[3]), "error: Translation does not support xx");
}

TEST(M2M100Translator, RefusesEmptyAndRunawayOutput) {
    auto network = std::make_shared<EchoNetwork>();
    // Rows are told apart by id count, which includes the language and end ids: "v" has 3, "w w"
    // has 4. "w w w" has 5, gets nullopt and is echoed, which shows that refused neighbours do not
    // spoil a good item.
    network->script = [](const Ids& source) -> std::optional<Ids> {
        if (source.size() == 3) return Ids{10, 2};                    // "v": nothing but the end
        if (source.size() == 4) return Ids{10, 6, 6, 6, 6, 6, 6, 2};  // "w w": six w
        return std::nullopt;
    };
    M2M100Translator translator(wordTokenizer(), network, 0);
    const auto results =
        translator.translate({{"v", "en", "vi"}, {"w w", "en", "vi"}, {"w w w", "en", "vi"}});
    EXPECT_EQ(std::get<M2M100Error>(results[0]), M2M100Error::emptyTranslation());
    EXPECT_EQ(std::get<M2M100Error>(results[1]), M2M100Error::degenerateTranslation());
    EXPECT_EQ(std::get<M2M100Error>(results[1]).userDescription(), "degenerate translation");
    EXPECT_EQ(text(results[2]), "w w w");
}

TEST(M2M100Translator, CutsTextsThatDoNotFitTheWindow) {
    M2M100Translator translator(wordTokenizer(), std::make_shared<EchoNetwork>(), 0);
    // Returns the id count of each window and checks that it starts with the id of en and finishes
    // with the end id. Both count towards the size, so a full window of 512 holds 510 text ids.
    auto sizes = [&](const std::string& text) {
        std::vector<std::size_t> out;
        for (const auto& piece : translator.split(text, "en")) {
            out.push_back(piece.size());
            EXPECT_EQ(piece.front(), 9);
            EXPECT_EQ(piece.back(), 2);
        }
        return out;
    };
    // 510 words and the two framing ids just fit. One word more forces a cut after 300 words: 300
    // + 2 = 302, and the other 211 + 2 = 213.
    EXPECT_EQ(sizes(words(510)), (std::vector<std::size_t>{512}));
    EXPECT_EQ(sizes(words(511)), (std::vector<std::size_t>{302, 213}));
    EXPECT_EQ(sizes(words(1000)), (std::vector<std::size_t>{302, 302, 302, 102}));
    // Sentences are packed while they fit.
    EXPECT_EQ(sizes(words(300) + ". " + words(200) + ". " + words(100)),
              (std::vector<std::size_t>{504, 102}));
    // 300 words of two ids each are halved rather than cut short.
    EXPECT_EQ(sizes(words(300, "x")), (std::vector<std::size_t>{302, 302}));
    // One word longer than the window becomes windows of its ids.
    EXPECT_EQ(sizes(std::string(1200, 'x')), (std::vector<std::size_t>{512, 512, 183}));
    // An unknown source language yields no windows, as there is no id to start them with.
    EXPECT_TRUE(translator.split("w", "xx").empty());
}

TEST(M2M100Translator, SentencesAndDegenerateOutput) {
    using S = std::vector<std::string>;
    // The white space between sentences is dropped, whether it is one space, two or a line break.
    EXPECT_EQ(M2M100Translator::sentences("One. Two!  Three?\nFour\u2026 five"),
              (S{"One.", "Two!", "Three?", "Four\u2026", "five"}));
    // A mark ends a sentence only when white space follows it directly: neither the point in 3.5
    // nor the one before the quote cuts, while "?!" cuts after its last mark. Leading blanks go,
    // trailing ones stay.
    EXPECT_EQ(M2M100Translator::sentences("  3.5 is it.\" no?! yes  "),
              (S{"3.5 is it.\" no?!", "yes  "}));
    EXPECT_TRUE(M2M100Translator::sentences(" \n ").empty());

    EXPECT_TRUE(M2M100Translator::looksDegenerate("a b", words(21, "z")));
    // Twenty different words for two is still accepted, so length alone does not condemn this
    // output.
    EXPECT_FALSE(
        M2M100Translator::looksDegenerate("a b", "a b c d e f g h i j k l m n o p q r s t"));
    // Five equal words in a row are refused, ignoring case; the next line shows that four are not.
    EXPECT_TRUE(M2M100Translator::looksDegenerate("one two three", "go go GO go go now"));
    EXPECT_FALSE(M2M100Translator::looksDegenerate("one two three", "go go go go now"));
    // Repetition in the source excuses repetition in the output. A run of three "ha" allows the
    // five here, a run of two in the next line does not.
    EXPECT_FALSE(M2M100Translator::looksDegenerate("ha ha ha yes", "ha ha ha ha ha"));
    EXPECT_TRUE(M2M100Translator::looksDegenerate("ha ha yes", "ha ha ha ha ha"));
    EXPECT_FALSE(M2M100Translator::looksDegenerate("", ""));
}

TEST(M2M100Translator, LoadsAModelFolder) {
    MLXCommon::configureTensorThreads(1);
    TemporaryFolder root;
    const auto config = tinyConfig(512);
    writeModel(root / "base", config, seededWeights(config));
    // Moves the weights out of the base folder, so the translator has to find them in the root
    // while the vocabulary files stay in base.
    std::filesystem::rename(root / "base" / "m2m100_model_fp16.safetensors",
                            root / "m2m100_model_fp16.safetensors");
    platform::files::writeAtomically(root / "base" / "vocab.json",
                                     R"({"<s>": 0, "<pad>": 1, "</s>": 2, "<unk>": 3, "a": 30})");
    platform::files::writeAtomically(root / "base" / "sentencepiece.bpe.model", std::string());
    platform::files::writeAtomically(root / "base" / "special_tokens_map.json",
                                     R"({"additional_special_tokens": ["__en__", "__vi__"]})");

    M2M100Translator translator(root.path(), 8, 128);
    EXPECT_EQ(translator.bits(), 8);
    EXPECT_EQ(translator.cacheLimitMB(), 128);
    translator.warmUp();
    // Only the number of results is checked, since a model with seeded weights gives no meaningful
    // text.
    EXPECT_EQ(translator.translate({{"Hello.", "en", "vi"}, {"a", "en", "en"}}).size(), 2u);
    const auto memory = translator.memory();
    EXPECT_GT(memory.active, 0);
    EXPECT_GE(memory.peak, memory.active);

    std::filesystem::remove(root / "m2m100_model_fp16.safetensors");
    // The exception comes from the constructor, so missing weights show up at loading and not at
    // the first translation.
    EXPECT_THROW(M2M100Translator(root.path(), 0, 128), MLXCommon::SafeTensorsError);
}
