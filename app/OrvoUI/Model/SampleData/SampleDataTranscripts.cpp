/*
 * Holds the demo transcripts and the tables keyed to them. Small builders turn rows into
 * TranscriptLine values, and each table is a static filled on first use. The finished loan meeting
 * extends the live lines, so the two cannot drift apart, while the room meeting has its own lines
 * and a matching roster. Line ids tie the parts together: translations are looked up by id, so
 * renaming a line means renaming its entry too.
 */
#include "OrvoUI/Model/SampleData/SampleData.h"

#include <algorithm>

namespace OrvoUI::Model::SampleData {
namespace {

// Builds a line with no track and no speaker uid set, which is how the loan meeting's lines are
// stored. roomLine() adds those two.
TranscriptLine line(const char* id, const char* time, const char* speaker, LineLanguage language,
                    const char* text) {
    TranscriptLine l;
    l.id = id;
    l.time = time;
    l.speakerID = speaker;
    l.language = language;
    l.text = text;
    return l;
}

// For lines that must be matched to a roster row: uid has to equal the number of that speaker in
// roomMeetingRoster().
TranscriptLine roomLine(const char* id, const char* time, const char* speaker, Track source,
                        std::int64_t uid, LineLanguage language, const char* text) {
    TranscriptLine l = line(id, time, speaker, language, text);
    l.source = source;
    l.speakerUID = uid;
    return l;
}

// Short names that keep the tables below readable.
constexpr LineLanguage en = LineLanguage::en;
constexpr LineLanguage vi = LineLanguage::vi;
constexpr LineLanguage mixed = LineLanguage::mixed;

}  // namespace

// The words in square brackets are keys of glossaryTips(), spelled exactly alike. Ids must stay
// unique and times ascending. The language of a line matters too, as the live session filters by
// it: of these 13 lines eight are en, two vi (l2 and l2b) and three mixed.
const std::vector<TranscriptLine>& liveLines() {
    static const std::vector<TranscriptLine> lines{
        line("l1", "00:10:48", "zofia", en,
             "Let's move to the document part. The goal today is to agree on [Phase 1] scope."),
        line("l1b", "00:10:54", "zofia", en,
             "Thanh, can you walk us through how customers send their documents today?"),
        line("l2", "00:11:20", "thanh", vi,
             "Hiện tại khách hàng phải mang giấy tờ đến chi nhánh, mất khoảng 3 đến 5 ngày để "
             "xử lý."),
        line("l2b", "00:11:27", "thanh", vi,
             "Khi thiếu giấy tờ thì khách hàng phải quay lại thêm một lần nữa."),
        line("l3", "00:11:41", "me", en,
             "And the bottleneck is the manual check at the branch, correct?"),
        line("l4", "00:11:48", "thanh", mixed, "Đúng rồi, chủ yếu là verify giấy tờ bằng tay."),
        line("l5", "00:12:04", "thanh", mixed,
             "Bên em muốn khách hàng upload giấy tờ trực tiếp trên app, không cần ra chi nhánh."),
        line("l6", "00:12:15", "me", en,
             "So the requirement is self-service document upload in the mobile app. Do we need "
             "[e-KYC] verification at that step?"),
        line("l7", "00:12:27", "marek", en,
             "If we add [e-KYC], the [API] from the vendor needs about two [sprints]. We should "
             "flag that as a risk."),
        line("l7b", "00:12:35", "marek", en, "Of course."),
        line("l7c", "00:12:36", "marek", en,
             "Vendor timelines usually slip, so I'd leave [e-KYC] out of the first release."),
        line("l8", "00:12:41", "zofia", mixed,
             "OK, mình để [e-KYC] là phase 2. [Phase 1] chỉ cần upload và manual review thôi."),
        line("l9", "00:12:55", "me", en,
             "Got it. I'll update the [BRD] and send it for review by Friday."),
    };
    return lines;
}

const std::vector<TranscriptLine>& meetingLines() {
    // The lambda runs once, when the static is first initialized, so the copy and the three
    // additions are not repeated on later calls.
    static const std::vector<TranscriptLine> lines = [] {
        // A copy, because liveLines() is const and has to stay without the lines that come after
        // the live part.
        std::vector<TranscriptLine> all = liveLines();
        all.push_back(line("l10", "00:13:02", "thanh", mixed,
                           "Còn về file size thì bên em nghĩ khoảng 10 MB mỗi file, format thì PDF "
                           "với JPG là đủ."));
        // The braces set off the hesitation words from the rest of the sentence, leaving the
        // spoken text whole in the data.
        all.push_back(line("l11", "00:13:40", "me", en,
                           "{Um, }so max 10 MB per file, PDF and JPG. Should we accept PNG too? "
                           "{Uh, }most phones save screenshots as PNG."));
        all.push_back(line("l12", "00:13:52", "thanh", mixed,
                           "PNG cũng được anh. Miễn là đọc được rõ là OK."));
        return all;
    }();
    return lines;
}

const std::vector<TranscriptLine>& roomMeetingLines() {
    // Two people share Track::me here, uids 1 and 2, so the track alone does not tell who spoke;
    // the uid does. Only s2 is on Track::others.
    static const std::vector<TranscriptLine> lines{
        roomLine("rm1", "00:00:12", "me", Track::me, 1, en,
                 "Let's go through the sprint 14 backlog, starting with the upload API."),
        roomLine("rm2", "00:00:31", "s1", Track::me, 2, en,
                 "The upload API is done on our side, we only need the review queue."),
        roomLine("rm3", "00:00:48", "s2", Track::others, 3, vi,
                 "Bên QA cần thêm hai ngày để test luồng upload."),
        roomLine("rm4", "00:01:05", "me", Track::me, 1, en,
                 "OK, so the review queue goes into this sprint and QA gets two extra days."),
        roomLine("rm5", "00:01:22", "s1", Track::me, 2, en,
                 "I can pair with Khoi on the queue on Monday."),
        roomLine("rm6", "00:01:40", "me", Track::me, 1, mixed,
                 "Good. Mình chốt scope sprint 14 như vậy nhé."),
    };
    return lines;
}

const std::vector<MeetingSpeakerInfo>& roomMeetingRoster() {
    // Rows are filled by position, so a change in the field order of MeetingSpeakerInfo shifts
    // these values. Id and uid repeat those of the room lines, and the third decimal number is the
    // second at which the speaker's first line starts: rm1 at 12, rm2 at 31, rm3 at 48.
    static const std::vector<MeetingSpeakerInfo> roster{
        {"me", 1, true, "Voiceprint match 0.91", 14.0, 0.0, 12.0, false, std::nullopt},
        {"s1", 2, false, std::nullopt, 9.0, 0.0, 31.0, false, std::nullopt},
        {"s2", 3, false, std::nullopt, 0.0, 5.0, 48.0, false, std::nullopt},
    };
    return roster;
}

// Returns a copy the caller may change. An id other than roomMeetingID, even an unknown one, gets
// the loan meeting's lines, not an empty list.
std::vector<TranscriptLine> transcript(std::string_view meetingID) {
    return meetingID == roomMeetingID ? roomMeetingLines() : meetingLines();
}

const std::vector<std::string>& partialWords() {
    static const std::vector<std::string> words = [] {
        // The sentence of l10 without its full stop, as the recognizer
        // would have it before the line is final.
        constexpr std::string_view sentence =
            "Còn về file size thì bên em nghĩ khoảng 10 MB mỗi file, format thì PDF với JPG là đủ";
        std::vector<std::string> out;
        std::size_t at = 0;
        // Splits at single spaces. The first space is at byte 4, as "Còn" takes four bytes in
        // UTF-8, so bytes 0 to 3 become the first word and the search goes on at 5. For the last
        // word find() returns npos, which min() cuts to the sentence's end; at then passes the
        // size and the loop stops. The result is 20 words.
        while (at <= sentence.size()) {
            const std::size_t space = std::min(sentence.find(' ', at), sentence.size());
            // Skips the empty piece that two spaces in a row or a trailing space would give.
            if (space > at) out.emplace_back(sentence.substr(at, space - at));
            at = space + 1;
        }
        return out;
    }();
    return words;
}

// std::less<> lets a string_view or a literal be looked up without building a std::string first.
// Keys match by exact case and form, so "sprints" is found and "sprint" is not.
const std::map<std::string, std::string, std::less<>>& glossaryTips() {
    static const std::map<std::string, std::string, std::less<>> tips{
        {"e-KYC",
         "Electronic Know Your Customer: remote ID check with ID photo + selfie. · Banking pack"},
        {"API", "Application Programming Interface. · Software pack"},
        {"sprints", "Sprint: a fixed 2-week delivery cycle. · Software pack"},
        {"BRD", "Business Requirements Document. · BA pack"},
        {"Phase 1", "Release scope label used in this project. · Added by you"},
    };
    return tips;
}

const std::map<std::string, std::string, std::less<>>& previewTranslations() {
    // Has an entry for every vi and mixed line of both meetings. A new line in those languages
    // needs one as well, or previewTranslation() gives back its own words.
    static const std::map<std::string, std::string, std::less<>> texts{
        {"l2",
         "Today customers have to bring their documents to a branch; it takes about 3 to 5 days to "
         "process."},
        {"l2b", "When a document is missing, the customer has to come back once more."},
        {"l4", "Right, it is mostly verifying documents by hand."},
        {"l5",
         "We want customers to upload documents directly in the app, without going to a branch."},
        {"l8", "OK, let's make e-KYC phase 2. Phase 1 only needs upload and manual review."},
        {"l10", "For file size we think about 10 MB per file; PDF and JPG are enough."},
        {"l12", "PNG is fine too. As long as it can be read clearly, it's OK."},
        {"rm3", "QA needs two more days to test the upload flow."},
        {"rm6", "Good. Let's lock sprint 14 scope like that."},
    };
    return texts;
}

// Looks only at the id, so a changed text under a known id still gets the stored translation.
// Without an entry, as for the English lines, the line's own segments are joined with the fillers
// left out.
std::string previewTranslation(const TranscriptLine& line) {
    const auto& texts = previewTranslations();
    if (const auto it = texts.find(line.id); it != texts.end()) return it->second;
    std::string text;
    for (const LineSegment& segment : line.segments()) {
        if (segment.kind != LineSegment::Kind::filler) text += segment.text;
    }
    return text;
}

}  // namespace OrvoUI::Model::SampleData
