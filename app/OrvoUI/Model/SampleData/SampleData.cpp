/*
 * Holds the people, meetings, folders, directory and calendar of the demo dataset as
 * function-local statics, handed out by const reference. The lists refer to each other by plain
 * string ids: a meeting names its speakers and folder, and the directory names people. Nothing
 * checks these links, so an id must be changed in all lists at once. person() is the tolerant
 * lookup that also accepts ids from outside the dataset.
 */
#include "OrvoUI/Model/SampleData/SampleData.h"

#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/SpeakerKeys.h"

namespace OrvoUI::Model::SampleData {
namespace {

// One meeting as it is typed in below, before meetingOf turns it into a Meeting. Rows are filled
// by position, so the order of the fields matters. The texts must not be null, since a std::string
// cannot be built from a null pointer; folderID is the exception and is tested first. short_ and
// template_ carry the underscore because the bare words are C++ keywords.
struct MeetingRow {
    const char* id;
    const char* title;
    const char* short_;
    const char* when;
    const char* duration;
    const char* template_;
    const char* status;
    MeetingTone tone;
    bool starred;
    const char* folderID;  // null when unfiled
    std::vector<std::string> speakerIDs;
    std::vector<std::string> tags;
};

Meeting meetingOf(const MeetingRow& row) {
    Meeting m;
    m.id = row.id;
    m.title = row.title;
    m.short_ = row.short_;
    m.when = row.when;
    m.duration = row.duration;
    m.template_ = row.template_;
    m.speakerIDs = row.speakerIDs;
    m.status = row.status;
    m.tone = row.tone;
    m.starred = row.starred;
    m.tags = row.tags;
    // Derived rather than typed in, so the number cannot disagree with the text.
    m.durationSeconds = Meeting::seconds(m.duration).value_or(0);
    if (row.folderID) m.folderID = row.folderID;
    // The room meeting is recognized by its id and not by a column of the row. The other meetings
    // keep the defaults of Meeting for these two fields.
    if (m.id == roomMeetingID) {
        m.roomVoices = RoomVoices::separate;
        m.speakerEngine = SpeakerEngine::unified;
    }
    return m;
}

}  // namespace

const std::vector<Person>& people() {
    // The last number is the person's slot, running from 0 to 8 in list order. The fallback in
    // person() uses slot 1, which it shares with "zofia".
    static const std::vector<Person> list{
        {"me", "Me", "ME", "Business Analyst · you", 0},
        {"zofia", "Zofia Marsk", "ZM", "Product Owner", 1},
        {"marek", "Marek Holm", "MH", "Tech Lead", 2},
        {"thanh", "Thanh Trieu", "TT", "Client stakeholder", 3},
        {"xuan", "Xuan Luong", "XL", "QA Lead", 4},
        {"khoi", "Khoi Quach", "KQ", "Backend Developer", 5},
        {"ingvild", "Ingvild Falk", "IF", "Solution Architect", 6},
        {"phuc", "Phuc Tieu", "PT", "DevOps Engineer", 7},
        {"giang", "Giang Khuc", "GK", "Relationship Manager · VQB", 8},
    };
    return list;
}

const std::map<std::string, Person, std::less<>>& peopleByID() {
    // Copies the list into a map ordered by id, so walking it does not give the order of people().
    // emplace keeps the first entry if an id appears twice. std::less<> lets person() search with
    // a string_view without building a string.
    static const std::map<std::string, Person, std::less<>> byID = [] {
        std::map<std::string, Person, std::less<>> map;
        for (const Person& p : people()) map.emplace(p.id, p);
        return map;
    }();
    return byID;
}

Person person(std::string_view id) {
    const auto& byID = peopleByID();
    // Demo people are tried first, so a demo id wins over a speaker key of the same text. An id
    // that neither lookup knows becomes both the id and the name of the new person.
    if (const auto it = byID.find(id); it != byID.end()) return it->second;
    if (auto speaker = SpeakerKeys::person(id, std::nullopt)) return *speaker;
    return Person{std::string(id), std::string(id), "?", "", 1};
}

const std::vector<Meeting>& meetings() {
    static const std::vector<Meeting> list = [] {
        // Rows are written in the order in which the list is shown; nothing sorts them, because
        // the times are display texts such as "Yesterday, 15:30". A new meeting must be put in its
        // place by hand.
        const std::vector<MeetingRow> rows{
            {"loan",
             "Loan Origination – Requirement Workshop",
             "Loan Origination",
             "Today, 10:00",
             "52 min",
             "Requirement workshop",
             "Summary ready",
             MeetingTone::ready,
             true,
             "f-kelvara",
             {"me", "zofia", "marek", "thanh"},
             {"loan-app", "phase-1"}},
            {"standup",
             "Daily Stand-up – Sprint 14",
             "Stand-up S14",
             "Today, 09:15",
             "14 min",
             "Stand-up",
             "Summary ready",
             MeetingTone::ready,
             false,
             nullptr,
             {"me", "zofia", "marek", "xuan", "khoi", "phuc"},
             {"sprint-14"}},
            {"vqb",
             "Client Call – VQB Bank",
             "VQB Bank",
             "Yesterday, 15:30",
             "38 min",
             "Client call",
             "AI off",
             MeetingTone::local,
             false,
             "f-kelvara",
             {"me", "zofia", "giang"},
             {"vqb"}},
            {"arch",
             "Architecture Review – Payment Gateway",
             "Payment Gateway",
             "Mon 5 Oct, 13:00",
             "3 h 12 min",
             "Technical discussion",
             "Queued · offline",
             MeetingTone::queued,
             true,
             nullptr,
             {"me", "marek", "ingvild", "khoi", "phuc", "xuan", "zofia", "thanh"},
             {"payments"}},
            {"uat",
             "UAT Sync – Loan App",
             "UAT Sync",
             "Fri 2 Oct, 11:00",
             "27 min",
             "General",
             "Summary ready",
             MeetingTone::ready,
             false,
             "f-kelvara",
             {"me", "xuan", "zofia"},
             {"loan-app"}},
            {"plan",
             "Sprint 14 Planning",
             "S14 Planning",
             "Thu 1 Oct, 14:00",
             "1 h 05 min",
             "Stand-up",
             "Summary ready",
             MeetingTone::ready,
             false,
             nullptr,
             {"me", "zofia", "marek", "xuan", "khoi"},
             {"sprint-14"}},
        };
        std::vector<Meeting> out;
        for (const MeetingRow& row : rows) out.push_back(meetingOf(row));
        return out;
    }();
    return list;
}

const std::vector<MeetingFolder>& folders() {
    // "loan", "vqb" and "uat" are filed under "f-kelvara". No meeting names "f-class", so the demo
    // also has an empty folder.
    static const std::vector<MeetingFolder> list{
        {"f-class", "Class — Kinh tế vĩ mô", std::nullopt, std::nullopt, 0},
        {"f-kelvara", "Client — Kelvara", std::nullopt, std::nullopt, 1},
    };
    return list;
}

const std::vector<PersonSummary>& directory() {
    // The numbers are typed in and not counted from meetings(). The order differs from people(),
    // with "giang" fifth here and last there, so entries must be matched by id and not by
    // position. Each of the three voice profile states occurs three times.
    static const std::vector<PersonSummary> list{
        {"me", VoiceProfile::enrolled, 24},    {"zofia", VoiceProfile::enrolled, 18},
        {"marek", VoiceProfile::learning, 11}, {"thanh", VoiceProfile::learning, 3},
        {"giang", VoiceProfile::none, 2},      {"xuan", VoiceProfile::enrolled, 9},
        {"khoi", VoiceProfile::none, 6},       {"ingvild", VoiceProfile::learning, 2},
        {"phuc", VoiceProfile::none, 5},
    };
    return list;
}

const std::vector<UpcomingMeeting>& upcoming() {
    // The header just forward-declares UpcomingMeeting, so a caller that reads the elements needs
    // its full definition as well. The times are fixed texts, which keeps the list the same on any
    // day.
    static const std::vector<UpcomingMeeting> meetings{
        {"14:00", "Sprint 14 Review", "Zoom · 45 min · Zofia, Marek +4", true},
        {"Thu", "VQB Bank – Weekly sync", "Teams · 09:30 · Giang Khuc", false},
    };
    return meetings;
}

}  // namespace OrvoUI::Model::SampleData
