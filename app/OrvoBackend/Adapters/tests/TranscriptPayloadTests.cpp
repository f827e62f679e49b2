// What leaves the machine of a transcript: redaction, clamping, request
// lines, fitting and batching, the language hint and the glossary.

#include "OrvoBackend/Adapters/TranscriptPayload.h"

#include "Lines.h"

#include <gtest/gtest.h>

namespace OrvoBackend::Adapters {
namespace {

namespace Payload = TranscriptPayload;
using API::APITranscriptLine;
using OrvoUI::Model::LineLanguage;
using OrvoUI::Model::TranscriptLine;
using test::appLine;

// Runs redact and redactionCount separately over the same original text, so a change to one that
// the other misses shows up here. The count is the number of replaced matches, not of characters:
// two addresses in a row give 2.
TEST(Redaction, AddressesAndPhoneNumbers) {
    struct Row {
        std::string text;
        std::string redacted;
        std::int64_t count;
    };
    const Row rows[] = {
        {"mail me at a.b@c.io now", "mail me at [email] now", 1},
        {"x@y.org and z_w+t@q.co.uk", "[email] and [email]", 2},
        {"call +1 (415) 555-0100 today", "call [phone] today", 1},
        {"call (028) 3822 9999.", "call [phone].", 1},
        {"0903.123.456", "[phone]", 1},
        {"090-312-3456", "[phone]", 1},
        {"on 2024.05.06 at 10:30", "on 2024.05.06 at 10:30", 0},
        {"12345678", "12345678", 0},
        {"123456789", "[phone]", 1},
        // A number broken over a line is one match.
        {"ring 0903 123\n456 please", "ring [phone] please", 1},
        // Arabic-Indic and full-width digits count as digits.
        {"\xD9\xA0\xD9\xA9\xD9\xA0\xD9\xA3\xD9\xA1\xD9\xA2\xD9\xA3\xD9\xA4\xD9\xA5", "[phone]", 1},
        {"\xEF\xBC\x90\xEF\xBC\x99\xEF\xBC\x90\xEF\xBC\x93 \xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93 "
         "\xEF\xBC\x94\xEF\xBC\x95\xEF\xBC\x96",
         "[phone]", 1},
        // An address's digits never become a phone number.
        {"user123456789@mail.com", "[email]", 1},
        {"123 4567 a@b.co 890", "123 4567 [email] 890", 1},
        {"a@b.co or 0903 123 456", "[email] or [phone]", 2},
        // An address right after another one.
        {"a@b.co%x@c.io", "[email][email]", 2},
        {"see:bob.k@x.org", "see:[email]", 1},
        {"", "", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Payload::redact(row.text), row.redacted);
        EXPECT_EQ(Payload::redactionCount(row.text), row.count);
    }
}

// Numbers written with slashes or en dashes and addresses in any script are
// removed; dates, times, versions and prices written with the same marks
// stay as they are.
TEST(Redaction, SlashesDashesAndAddressesInAnyScript) {
    const std::string dash = "\u2013";
    struct Row {
        std::string text;
        std::string redacted;
    };
    const Row removed[] = {
        {"0912/345/678", "[phone]"},
        {"0912" + dash + "345" + dash + "678", "[phone]"},
        {"call 091/234/5678 now", "call [phone] now"},
        {"0912/345678.", "[phone]."},
        {"+84" + dash + "912" + dash + "345" + dash + "678", "[phone]"},
        {"(028) 3823" + dash + "4567", "[phone]"},
        {"0912 345/678 or 0903-123-456", "[phone] or [phone]"},
        {"nguy\u1EC5n.v\u0103n@c\u00F4ng-ty.vn", "[email]"},
        {"write to jos\u00E9@ejemplo.es today", "write to [email] today"},
        {"m\u00FCller@b\u00FCcher.de", "[email]"},
        {"e\u0301mile@exemple.fr", "[email]"},
        {"\u7528\u6237 \u7528\u6237@\u4F8B\u5B50.\u5E7F\u544A", "\u7528\u6237 [email]"},
        {"\u0645\u062D\u0645\u062F@\u0645\u062B\u0627\u0644.\u0634\u0628\u0643\u0629", "[email]"},
    };
    // Digit count alone can't decide these: "15/03/2024" to "20/03/2024" holds sixteen digits and
    // still stays, so the grouping has to be looked at. The last two rows lack part of an address:
    // "@Lan" has nothing before the sign, and the final one has no dot in its domain.
    const std::string kept[] = {
        "on 15/03/2024",
        "on 2024/03/15 at 10:30",
        "15/03/2024 10:30",
        "15/03/2024" + dash + "20/03/2024",
        "15.03.2024" + dash + "20.03.2024",
        "03/2024" + dash + "05/2024",
        "2023" + dash + "2024",
        "from 10:30" + dash + "11:45",
        "9:00/17:30",
        "release 1.2.3/1.2.4",
        "v10.15.7" + dash + "10.16.1",
        "2.0.100" + dash + "2.0.200",
        "1.500.000" + dash + "2.000.000 \u0111",
        "150.000" + dash + "200.000",
        "1,250" + dash + "1,500 USD",
        "$120" + dash + "$150",
        "15.000.000/th\u00E1ng",
        "pages 120" + dash + "135",
        "g\u1EB7p @Lan l\u00FAc 10:30",
        "v\u0103n@c\u00F4ng",
    };
    for (const auto& row : removed) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Payload::redact(row.text), row.redacted);
        // A lower bound, because the table mixes rows with one match and a row with two.
        EXPECT_GE(Payload::redactionCount(row.text), 1);
    }
    for (const auto& text : kept) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Payload::redact(text), text);
        EXPECT_EQ(Payload::redactionCount(text), 0);
    }
}

TEST(Redaction, LongRunsWithoutAnAddressStayLinear) {
    // Half a megabyte, as a file the agent reads may be: before, each
    // position of such a run was tried as an address's start.
    const std::string run(600'000, 'a');
    EXPECT_EQ(Payload::redact(run), run);
    // A domain with no dot is not an address, however long it is. The scan has to get past it and
    // still find the real address after the space.
    const std::string domain = "x@" + std::string(300'000, 'b');
    EXPECT_EQ(Payload::redact(domain + " y@z.io"), domain + " [email]");
}

// The limit is counted neither in bytes nor in code points; the cases fit UTF-16 code units. The
// emoji counts as two, so 3999 + 2 exceeds 4000 and it is dropped whole. The accented e is three
// bytes but two units, so it fits a limit of 2.
TEST(Clamp, NeverSplitsACharacter) {
    const std::string emoji = "\xF0\x9F\x98\x80";
    const std::string almost(3999, 'a');
    EXPECT_EQ(Payload::clamp(almost + emoji, 4000), almost);
    EXPECT_EQ(Payload::clamp(almost + "b", 4000), almost + "b");
    // A limit of 1 falls between the letter and its combining accent. The result is empty rather
    // than a bare "e", which would be a different character.
    EXPECT_EQ(Payload::clamp("e\xCC\x81"
                             "x",
                             1),
              "");
    EXPECT_EQ(Payload::clamp("e\xCC\x81"
                             "x",
                             2),
              "e\xCC\x81");
    EXPECT_EQ(Payload::clamp("abc", 0), "");
}

// A line's end is taken from the start of the next input line, but is not allowed to fall before
// its own start. Line "c" starts at 12 and the next at 10, so it ends at 12; "d" then runs from 10
// to 20.
TEST(RequestLines, TimesDroppedLinesAndSpeakers) {
    const std::vector<TranscriptLine> input = {
        appLine("a", "00:00:05", "  Hello {um, }there  "),
        appLine("b", "00:00:09", "{Uh}"),
        appLine("c", "00:00:12", "mail a@b.co", "s2"),
        appLine("d", "00:00:10", "Back in time", "s3"),
        appLine("e", "00:00:20", "Last"),
    };
    // Records the lookups to pin their order and number: four for five input lines, since the
    // dropped filler line asks for no name, and "s1" is asked again for the last line.
    std::vector<std::string> asked;
    auto name = [&](const std::string& id) {
        asked.push_back(id);
        // Names are treated as outgoing text too: an address is redacted and 250 characters are
        // cut to 200. They are not trimmed, so "Ann " keeps its space.
        if (id == "s2") return std::string("boss@corp.com");
        if (id == "s3") return std::string(250, 'n');
        return std::string("Ann ");
    };
    auto out = Payload::lines(input, name, 27.5);
    // Stops the test on a wrong size, because the indexing below would otherwise read past the
    // end.
    ASSERT_EQ(out.size(), 4u);
    // The dropped filler line still ends the one before it.
    EXPECT_EQ(out[0], (APITranscriptLine{"a", 5, 9, "Ann ", "Hello there"}));
    EXPECT_EQ(out[1], (APITranscriptLine{"c", 12, 12, "[email]", "mail [email]"}));
    EXPECT_EQ(out[2], (APITranscriptLine{"d", 10, 20, std::string(200, 'n'), "Back in time"}));
    EXPECT_EQ(out[3], (APITranscriptLine{"e", 20, 27.5, "Ann ", "Last"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"s1", "s2", "s3", "s1"}));

    // Without endOfLast, or with one before its start, the last line ends at its start.
    EXPECT_EQ(Payload::lines({input[4]}, name).at(0).end, 20);
    EXPECT_EQ(Payload::lines({input[4]}, name, 3).at(0).end, 20);
    // Text is clamped after redaction and trimming.
    const auto longLine = Payload::lines({appLine("x", "00:00:00", std::string(4100, 'w'))}, name);
    EXPECT_EQ(longLine.at(0).text.size(), 4000u);
}

std::vector<APITranscriptLine> shortLines(std::size_t count, std::size_t length = 1) {
    return std::vector<APITranscriptLine>(
        count, APITranscriptLine{"l", 0, 0, "s", std::string(length, 't')});
}

// Two limits apply together: 20000 lines and 600000 characters of text. Speaker names don't count
// towards the second, as 150 lines of 4000 fit exactly.
TEST(Fitting, FromTheStartTheEndAndInBatches) {
    EXPECT_EQ(Payload::firstFitting(shortLines(20001)).size(), 20000u);
    EXPECT_EQ(Payload::latestFitting(shortLines(20001)).size(), 20000u);
    EXPECT_TRUE(Payload::firstFitting(shortLines(1, 600001)).empty());

    // 150 lines of 4000 fill one request; the walk stops at the first that
    // does not fit, even when a later one would.
    auto lines = shortLines(150, 4000);
    lines.push_back(APITranscriptLine{"big", 0, 0, "s", "xx"});
    lines.push_back(APITranscriptLine{"small", 0, 0, "s", ""});
    EXPECT_EQ(Payload::firstFitting(lines).size(), 150u);

    std::vector<APITranscriptLine> ordered;
    for (int i = 0; i < 5; ++i) {
        ordered.push_back({std::to_string(i), 0, 0, "s", std::string(i == 0 ? 600000 : 1, 't')});
    }
    const auto latest = Payload::latestFitting(ordered);
    ASSERT_EQ(latest.size(), 4u);
    EXPECT_EQ(latest.front().id, "1");
    EXPECT_EQ(latest.back().id, "4");
    EXPECT_TRUE(Payload::latestFitting({}).empty());

    const auto split = Payload::batches(shortLines(45000));
    ASSERT_EQ(split.size(), 3u);
    EXPECT_EQ(split[0].size(), 20000u);
    EXPECT_EQ(split[1].size(), 20000u);
    EXPECT_EQ(split[2].size(), 5000u);
    // A line too large for any request gets a batch of its own, where firstFitting returns nothing
    // for it. Its neighbours are not merged across it, so the order of lines is kept.
    const auto bySize = Payload::batches(
        {ordered[1], APITranscriptLine{"huge", 0, 0, "s", std::string(600001, 'h')}, ordered[2]});
    ASSERT_EQ(bySize.size(), 3u);
    EXPECT_EQ(bySize[1].at(0).id, "huge");
    EXPECT_TRUE(Payload::batches({}).empty());
}

TEST(LanguageHintOfLines, OneLanguageOrMixed) {
    auto with = [](std::vector<LineLanguage> languages) {
        std::vector<TranscriptLine> lines;
        for (auto language : languages)
            lines.push_back(appLine("l", "00:00:00", "x", "s", language));
        return Payload::languageHint(lines);
    };
    EXPECT_EQ(with({LineLanguage::en, LineLanguage::en}), API::LanguageHint::en);
    EXPECT_EQ(with({LineLanguage::vi}), API::LanguageHint::vi);
    EXPECT_EQ(with({LineLanguage::en, LineLanguage::vi}), API::LanguageHint::mixed);
    EXPECT_EQ(with({LineLanguage::mixed}), API::LanguageHint::mixed);
    // A language other than en and vi gives mixed even when it is the sole one; having no lines
    // gives no hint.
    EXPECT_EQ(with({LineLanguage::ja}), API::LanguageHint::mixed);
    EXPECT_EQ(with({}), std::nullopt);
}

TEST(GlossaryTerms, AreRedactedBeforeTheyAreTrimmedAndBounded) {
    // The last term is 95 + 1 + 6 = 102 characters, or 103 once redacted. Over the limit of 100 it
    // is left out whole, not cut as line text is.
    const auto cleaned = Payload::glossary(
        {" Lan 0912/345/678 ", "lan@orvo.vn", "0903 123 456", std::string(95, 'x') + " a@b.co"});
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(*cleaned, (std::vector<std::string>{"Lan [phone]", "[email]", "[phone]"}));
}

TEST(GlossaryTerms, TrimmedBoundedAndNoneWhenEmpty) {
    // The bound is inclusive: 100 characters stay, 101 go. Duplicates are kept, so "e-KYC" comes
    // out twice.
    std::vector<std::string> terms{"  e-KYC \n",          "",     " \t", std::string(101, 'x'),
                                   std::string(100, 'y'), "e-KYC"};
    const auto cleaned = Payload::glossary(terms);
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(*cleaned, (std::vector<std::string>{"e-KYC", std::string(100, 'y'), "e-KYC"}));
    std::vector<std::string> many;
    for (int i = 0; i < 600; ++i) many.push_back("t" + std::to_string(i));
    const auto first500 = Payload::glossary(many);
    ASSERT_EQ(first500->size(), 500u);
    EXPECT_EQ(first500->back(), "t499");
    EXPECT_EQ(Payload::glossary({}), std::nullopt);
    // Terms that trim to nothing count as no glossary, giving nullopt rather than an empty list.
    EXPECT_EQ(Payload::glossary({" ", "\n"}), std::nullopt);
}

}  // namespace
}  // namespace OrvoBackend::Adapters
