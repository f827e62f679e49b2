/*
 * Tests how speaker corrections decide which key a transcript line shows. Three kinds are stored:
 * single lines moved to a key, voice uids merged into a key, and keys merged into keys. A lookup
 * tries them in that order and then follows merged keys to the end. Hand-written cases fix the
 * rules, and a random test puts the same edits through a simple model and compares the two after
 * each run. The last test covers the text form of drag payloads.
 */
#include "OrvoUI/Model/SpeakerOverrides.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace OrvoUI::Model {
namespace {

TranscriptLine speakerLine(std::string id, std::string key,
                           std::optional<std::int64_t> uid = std::nullopt) {
    return TranscriptLine{.id = std::move(id),
                          .time = "00:00:00",
                          .speakerID = std::move(key),
                          .text = "hi",
                          .speakerUID = uid};
}

std::string keyOf(const SpeakerOverrides& o, const TranscriptLine& l) {
    return o.speaker(l.id, l.speakerID, l.speakerUID);
}

TEST(SpeakerOverridesRules, EmptyOverridesKeepEveryKey) {
    const SpeakerOverrides none;
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(keyOf(none, speakerLine("l1", "s3", 7)), "s3");
    EXPECT_EQ(keyOf(none, speakerLine("l2", "pending")), "pending");
    const std::map<std::string, std::string> names = {{"s1", "Ann"}};
    EXPECT_EQ(none.effectiveNames(names), names);
}

TEST(SpeakerOverridesRules, MergesFollowUidsAndKeys) {
    SpeakerOverrides o;
    // The uid set names the voices known at the time of the merge. The key is recorded too, which
    // is what catches lines without a uid.
    o.merge("s2", "s1", std::set<std::int64_t>{7});
    EXPECT_FALSE(o.isEmpty());
    EXPECT_EQ(keyOf(o, speakerLine("a", "s2", 7)), "s1");
    EXPECT_EQ(keyOf(o, speakerLine("b", "s2")), "s1");
    EXPECT_EQ(keyOf(o, speakerLine("c", "s3", 7)), "s1");  // the voice was merged, whatever its key
    // A later line of the merged-away key with a voice the merge did not
    // know still follows the merge, and shows the target's name.
    EXPECT_EQ(keyOf(o, speakerLine("d", "s2", 12)), "s1");
    // Both names are set so the result shows which one survives: Bob belongs to a merged-away key
    // and is left out.
    o.names = {{"s1", "Ann"}, {"s2", "Bob"}};
    EXPECT_EQ(o.effectiveNames({}).at(keyOf(o, speakerLine("e", "s2", 12))), "Ann");
    // A uid merged elsewhere wins over the line's key.
    o.merge("s4", "s5", std::set<std::int64_t>{9});
    EXPECT_EQ(keyOf(o, speakerLine("f", "s2", 9)), "s5");

    SpeakerOverrides self;
    // A merge into itself leaves no trace, not even its uid.
    self.merge("s1", "s1", std::set<std::int64_t>{1});
    EXPECT_TRUE(self.isEmpty());
}

TEST(SpeakerOverridesRules, ChainsReversalsAndCycles) {
    SpeakerOverrides chain;
    chain.merge("s3", "s2", std::set<std::int64_t>{});
    // The second merge also redirects s3, which pointed at s2, so the stored map stays one step
    // deep.
    chain.merge("s2", "s1", std::set<std::int64_t>{});
    EXPECT_EQ(chain.merged, (std::map<std::string, std::string>{{"s2", "s1"}, {"s3", "s1"}}));
    EXPECT_EQ(keyOf(chain, speakerLine("a", "s3")), "s1");

    SpeakerOverrides reverse;
    reverse.merge("s2", "s1", std::set<std::int64_t>{});
    // Merging back must leave no entry for s2, or the two keys would point at each other.
    reverse.merge("s1", "s2", std::set<std::int64_t>{});
    EXPECT_EQ(reverse.merged, (std::map<std::string, std::string>{{"s1", "s2"}}));

    // Loops are written straight into the map, since merges keep chains flat. resolve() stops at
    // the last key before one it has already seen: x, a, b, c and then a again gives c.
    SpeakerOverrides cycle{.merged = {{"s1", "s2"}, {"s2", "s1"}}};
    EXPECT_EQ(cycle.resolve("s1"), "s2");
    EXPECT_EQ(cycle.resolve("s2"), "s1");
    SpeakerOverrides loop{.merged = {{"a", "b"}, {"b", "c"}, {"c", "a"}, {"x", "a"}}};
    EXPECT_EQ(loop.resolve("x"), "c");
    EXPECT_EQ(loop.resolve("q"), "q");
}

TEST(SpeakerOverridesRules, MovesAndMergesOverLines) {
    SpeakerOverrides o;
    o.merge("s5", "s1", std::set<std::int64_t>{});
    o.move({"L4"}, "s5");
    EXPECT_EQ(o.lines.at("L4"), "s5");  // stored as given, resolved on lookup
    EXPECT_EQ(keyOf(o, speakerLine("L4", "s2", 3)), "s1");

    // Lines moved away do not lend their uid to a merge of their old key.
    SpeakerOverrides m;
    m.move({"x"}, "s9");
    const std::vector<TranscriptLine> lines = {speakerLine("x", "s2", 1), speakerLine("y", "s2"),
                                               speakerLine("z", "s2", 2),
                                               speakerLine("w", "s3", 3)};
    // Of the three s2 lines, x was moved and lends nothing, y has no uid, and z gives 2; w has
    // another key. Taking uid 1 as well would pull that voice's other lines to s1 on the word of a
    // line that no longer counts as s2.
    m.merge("s2", "s1", lines);
    EXPECT_EQ(m.mergedIDs, (std::map<std::int64_t, std::string>{{2, "s1"}}));
    EXPECT_EQ(keyOf(m, lines[0]), "s9");

    SpeakerOverrides bare;
    bare.merge("s2", "s1", std::vector<TranscriptLine>{speakerLine("y", "s2")});
    EXPECT_TRUE(bare.mergedIDs.empty());
    EXPECT_EQ(bare.merged, (std::map<std::string, std::string>{{"s2", "s1"}}));
}

TEST(SpeakerOverridesRules, EffectiveNames) {
    // Caller names win over stored ones, and a merged-away key loses its name from both sources.
    // In the second call s3 is merged, so Eve vanishes and s1 falls back to the stored Bo.
    SpeakerOverrides o{.merged = {{"s3", "s1"}},
                       .names = {{"s1", "Bo"}, {"s2", "Cy"}, {"s3", "Di"}}};
    EXPECT_EQ(o.effectiveNames({{"s1", "Ann"}}),
              (std::map<std::string, std::string>{{"s1", "Ann"}, {"s2", "Cy"}}));
    EXPECT_EQ(o.effectiveNames({{"s3", "Eve"}}),
              (std::map<std::string, std::string>{{"s1", "Bo"}, {"s2", "Cy"}}));
}

// A slow model of the same rules: plain vectors of pairs, linear scans, and
// a resolver bounded by step count rather than a seen set.
class ReferenceOverrides {
  public:
    // A repeated source or uid takes the newest target. Entries that pointed at the source are
    // then moved on to the target, and the target's own entry goes. With s2 -> s1 stored, merging
    // s1 into s2 gives s1 -> s2 and s2 -> s2, and the erase leaves just s1 -> s2.
    void merge(const std::string& s, const std::string& t, const std::vector<std::int64_t>& uids) {
        if (s == t) return;
        set(merged_, s, t);
        for (std::int64_t uid : uids) set(ids_, uid, t);
        for (auto& entry : merged_)
            if (entry.second == s) entry.second = t;
        for (auto& entry : ids_)
            if (entry.second == s) entry.second = t;
        for (auto& entry : lines_)
            if (entry.second == s) entry.second = t;
        std::erase_if(merged_, [&](const auto& entry) { return entry.first == t; });
    }

    void mergeOverLines(const std::string& s, const std::string& t,
                        const std::vector<TranscriptLine>& lines) {
        std::vector<std::int64_t> uids;
        for (const TranscriptLine& l : lines) {
            // Lines are picked by their recorded key, not the resolved one, and a moved line is
            // skipped because its move outranks its voice.
            if (l.speakerID == s && l.speakerUID && !find(lines_, l.id))
                uids.push_back(*l.speakerUID);
        }
        merge(s, t, uids);
    }

    void move(const std::vector<std::string>& ids, const std::string& key) {
        for (const std::string& id : ids) set(lines_, id, key);
    }

    std::string resolve(std::string key) const {
        std::vector<std::string> path{key};
        // Keys in merged_ are unique, so a path without repeats ends within this many steps. The
        // path check stops a loop at the last key before the repeat.
        for (std::size_t step = 0; step <= merged_.size(); ++step) {
            const auto next = find(merged_, key);
            if (!next) return key;
            if (std::find(path.begin(), path.end(), *next) != path.end()) return key;
            path.push_back(*next);
            key = *next;
        }
        return key;
    }

    std::string speaker(const TranscriptLine& l) const {
        // The order is the rule itself: a moved line wins, then the voice, then the recorded key.
        // Whichever is found still goes through resolve, as a move may name a key that was merged
        // away.
        if (const auto moved = find(lines_, l.id)) return resolve(*moved);
        if (l.speakerUID) {
            if (const auto voice = find(ids_, *l.speakerUID)) return resolve(*voice);
        }
        return resolve(l.speakerID);
    }

    std::map<std::string, std::string> names(const std::map<std::string, std::string>& caller,
                                             const std::map<std::string, std::string>& own) const {
        std::map<std::string, std::string> out;
        for (const auto& [key, name] : caller)
            if (!find(merged_, key)) out[key] = name;
        for (const auto& [key, name] : own) {
            if (!caller.count(key) && !find(merged_, key)) out[key] = name;
        }
        return out;
    }

  private:
    // Overwrites in place, so a key appears at most once and find can stop at the first hit.
    template <class K>
    static void set(std::vector<std::pair<K, std::string>>& map, const K& key,
                    const std::string& v) {
        for (auto& entry : map) {
            if (entry.first == key) {
                entry.second = v;
                return;
            }
        }
        map.emplace_back(key, v);
    }
    template <class K>
    static std::optional<std::string> find(const std::vector<std::pair<K, std::string>>& map,
                                           const K& key) {
        for (const auto& entry : map)
            if (entry.first == key) return entry.second;
        return std::nullopt;
    }

    std::vector<std::pair<std::string, std::string>> merged_;
    // Voice uid to key; merged_ maps key to key, and lines_ maps line id to key.
    std::vector<std::pair<std::int64_t, std::string>> ids_;
    std::vector<std::pair<std::string, std::string>> lines_;
};

TEST(SpeakerOverridesRules, RandomEditSequencesMatchTheReference) {
    std::mt19937 random(20250605);
    const std::vector<std::string> keys = {"me", "s1", "s2", "s3", "s4", "s5", "r1", "unknown"};
    auto pick = [&](const auto& list) { return list[random() % list.size()]; };

    for (int run = 0; run < 400; ++run) {
        // A transcript of lines with and without voices; later lines (with
        // new ids and uids) are resolved too.
        std::vector<TranscriptLine> lines;
        for (int i = 0; i < 30; ++i) {
            // About two lines in three get a voice. With eight uids spread over 30 lines, a voice
            // tends to recur under different keys, which sets the uid rule against the key rule.
            const bool hasUid = random() % 3 != 0;
            lines.push_back(
                speakerLine("l" + std::to_string(i), pick(keys),
                            hasUid ? std::optional<std::int64_t>(random() % 8) : std::nullopt));
        }
        SpeakerOverrides actual;
        actual.names = {{"s1", "Ann"}, {"s3", "Cy"}, {"r1", "Room guest"}};
        ReferenceOverrides expected;
        for (int op = 0; op < 12; ++op) {
            // a and b are drawn separately and may be equal, which brings in the merge that must
            // do nothing.
            const std::string a = pick(keys);
            const std::string b = pick(keys);
            switch (random() % 3) {
                case 0: {
                    std::set<std::int64_t> uids;
                    for (int i = 0; i < 2; ++i) uids.insert(random() % 8);
                    actual.merge(a, b, uids);
                    expected.merge(a, b, std::vector<std::int64_t>(uids.begin(), uids.end()));
                    break;
                }
                case 1:
                    actual.merge(a, b, lines);
                    expected.mergeOverLines(a, b, lines);
                    break;
                default: {
                    std::vector<std::string> ids;
                    for (int i = 0; i < 3; ++i) ids.push_back(pick(lines).id);
                    actual.move(ids, b);
                    expected.move(ids, b);
                }
            }
            // Merges alone keep chains flat; moves may point at merged-away keys.
            for (const auto& [from, to] : actual.merged) {
                EXPECT_EQ(actual.merged.count(to), 0u) << from << " -> " << to;
            }
        }
        std::vector<TranscriptLine> probes = lines;
        for (const std::string& key : keys) {
            // The three probes stand for lines that arrive after the edits: one without a voice,
            // one with uid 100, which lies outside the 0 to 7 used in merges and so falls back to
            // its key, and one whose uid may have been merged.
            probes.push_back(speakerLine("later-" + key, key));
            probes.push_back(speakerLine("later-uid-" + key, key, 100));
            probes.push_back(speakerLine("later-known-" + key, key, random() % 8));
        }
        for (const TranscriptLine& probe : probes) {
            ASSERT_EQ(keyOf(actual, probe), expected.speaker(probe))
                << "run " << run << " line " << probe.id;
        }
        // s2 is missing from the stored names, s3 is in both maps, and s1 and r1 are stored alone,
        // so either source and their overlap are covered.
        const std::map<std::string, std::string> caller = {{"s2", "Bo"}, {"s3", "Dee"}};
        ASSERT_EQ(actual.effectiveNames(caller), expected.names(caller, actual.names)) << run;
    }
}

TEST(SpeakerDragPayloadText, RoundTripsAndRefusesOtherText) {
    EXPECT_EQ(SpeakerDragPayload::speaker("s2").string(), "orvo-speaker:s2");
    EXPECT_EQ(SpeakerDragPayload::lines({"a", "b"}).string(), "orvo-lines:a\nb");
    struct Case {
        std::string text;
        std::optional<SpeakerDragPayload> payload;
    };
    // A speaker id is taken as it stands, spaces included, while empty entries in a line list are
    // skipped and a list with none left is refused. The NUL case passes its length of 16, or the
    // string would end at the NUL, and its literal is split because \02 would read as one octal
    // escape.
    const std::vector<Case> cases = {
        {"orvo-speaker:s2", SpeakerDragPayload::speaker("s2")},
        {"orvo-speaker: s2 ", SpeakerDragPayload::speaker(" s2 ")},  // kept exactly
        {"orvo-speaker:", std::nullopt},
        {"orvo-lines:a\nb", SpeakerDragPayload::lines({"a", "b"})},
        {"orvo-lines:\na\n\nb", SpeakerDragPayload::lines({"a", "b"})},
        {"orvo-lines:", std::nullopt},
        {"orvo-lines:\n\n", std::nullopt},
        {"ORVO-SPEAKER:s2", std::nullopt},
        {"s2", std::nullopt},
        {"", std::nullopt},
        {"orvo-meeting:loan", std::nullopt},
        // Outside text: control characters, invalid UTF-8 and huge ids are refused.
        {"orvo-speaker:s2\n", std::nullopt},
        {std::string("orvo-speaker:s\0"
                     "2",
                     16),
         std::nullopt},
        {"orvo-lines:a\r\nb", std::nullopt},
        {"orvo-lines:a\n\xff\xfe", std::nullopt},
        {"orvo-speaker:" + std::string(300, 'x'), std::nullopt},
        {"orvo-lines:" + std::string(2 << 20, 'x'), std::nullopt},
        {"orvo-speaker:Đức", SpeakerDragPayload::speaker("Đức")},
    };
    for (const Case& c : cases) {
        // Cut short to keep the two-megabyte case out of the trace.
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(SpeakerDragPayload::fromString(c.text), c.payload);
    }
    // The same id as a speaker and as a line makes two different payloads.
    EXPECT_NE(SpeakerDragPayload::speaker("a"), SpeakerDragPayload::lines({"a"}));
    EXPECT_EQ(SpeakerScope::meeting("m1"), SpeakerScope::meeting("m1"));
    EXPECT_NE(SpeakerScope::meeting("m1"), SpeakerScope::live());
}

}  // namespace
}  // namespace OrvoUI::Model
