/*
 * Seeds and answers what an export reads about a meeting, entirely from in-memory maps. Each
 * setter replaces the entry under its key and emits nothing; the matching read asserts the main
 * thread and returns a copy. Where nothing was seeded a read gives an empty container or nullopt,
 * except for the speaker presence, which falls back to the base class. The fixture fills a store
 * through these setters and the inherited ones, so reads for "m1" then find one known meeting with
 * its edge cases built in.
 */
#include "OrvoUI/Model/ContractKit/ExportStore.h"

namespace OrvoUI::Model::ContractKit {

void ExportStore::setSummary(const std::string& meetingID, std::vector<SummarySection> sections) {
    summaries_[meetingID] = std::move(sections);
}

void ExportStore::setSummaryDocument(const std::string& meetingID, std::string markdown) {
    documents_[meetingID] = std::move(markdown);
}

void ExportStore::setPresence(const std::string& meetingID, const std::string& speakerID,
                              SpeakerPresence presence) {
    presences_[{meetingID, speakerID}] = presence;
}

void ExportStore::setLineTranslation(const std::string& meetingID, const std::string& target,
                                     const std::string& lineID, std::string text) {
    // Adds to the map of this meeting and target, creating it on first use; a second call for the
    // same line overwrites the first. The other two values aren't the caller's to choose: line
    // "l5" gets "key.l5" and "en".
    lineTranslations_[{meetingID, target}][lineID] = {std::move(text), "key." + lineID, "en"};
}

void ExportStore::setParagraphTranslation(const std::string& meetingID, const std::string& target,
                                          const std::string& firstLineID, std::string text) {
    // A paragraph is filed under the id of its first line. "l7" gets "span.l7" and an empty third
    // value, so a test can tell such an entry from a line's, which carries "key." and "en".
    paragraphTranslations_[{meetingID, target}][firstLineID] = {std::move(text),
                                                                "span." + firstLineID, ""};
}

std::vector<SummarySection> ExportStore::summary(const std::string& meetingID) const {
    assertMainThread();
    const auto found = summaries_.find(meetingID);
    return found == summaries_.end() ? std::vector<SummarySection>{} : found->second;
}

std::optional<std::string> ExportStore::summaryMarkdown(const std::string& meetingID) const {
    assertMainThread();
    const auto found = documents_.find(meetingID);
    // No document is nullopt, while a document seeded as an empty string comes back present and
    // empty.
    if (found == documents_.end()) return std::nullopt;
    return found->second;
}

std::optional<SpeakerPresence> ExportStore::speakerPresence(const std::string& meetingID,
                                                            const std::string& speakerID) const {
    assertMainThread();
    const auto found = presences_.find({meetingID, speakerID});
    // The seeded value has to be looked up first: the base class answers from the lines' tracks,
    // and exportLine sets none.
    if (found != presences_.end()) return found->second;
    return MeetingStore::speakerPresence(meetingID, speakerID);
}

MeetingStore::LineTranslations ExportStore::storedLineTranslations(
    const std::string& meetingID, const std::string& target) const {
    assertMainThread();
    const auto found = lineTranslations_.find({meetingID, target});
    return found == lineTranslations_.end() ? LineTranslations{} : found->second;
}

std::map<std::string, StoredTranslation> ExportStore::storedParagraphTranslations(
    const std::string& meetingID, const std::string& target) const {
    assertMainThread();
    const auto found = paragraphTranslations_.find({meetingID, target});
    return found == paragraphTranslations_.end() ? std::map<std::string, StoredTranslation>{}
                                                 : found->second;
}

TranscriptLine exportLine(std::string id, std::string time, std::string speakerID, std::string text,
                          double start, double length) {
    TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.speakerID = std::move(speakerID);
    line.text = std::move(text);
    line.startSeconds = start;
    // The end is derived: a start of 8.8 with a length of 1.7 ends at about 10.5. The display time
    // is stored as passed and isn't checked against the start.
    line.endSeconds = start + length;
    return line;
}

void addExportFixture(ExportStore& store) {
    store.addPerson({"me", "Minh Tran", "MT", "", 0});
    store.addPerson({"ana", "Ana Lima", "AL", "", 1});
    store.addPerson({"bao", "Bao Nguyen", "BN", "", 2});

    Meeting meeting;
    meeting.id = "m1";
    meeting.title = "Launch review";
    meeting.when = "Tue 5 Mar, 09:30";
    meeting.duration = "1 h 03 min";
    meeting.template_ = "Standup";
    meeting.speakerIDs = {"me", "ana", "bao"};
    meeting.tags = {"launch", "q3"};
    // 63 minutes, in step with the displayed "1 h 03 min". The last line ends at 3730, so all
    // lines fit inside; keep the three in agreement when changing one.
    meeting.durationSeconds = 3780;
    meeting.startedAt = 1709631000.75;  // 2024-03-05 09:30:00.75 UTC
    // Lines of one speaker follow each other closely: "l1" ends at 8.6 and "l2" starts at 8.8.
    // "l7" starts at 3725, past the first hour, so its time needs a non-zero hour field.
    store.addMeeting(
        meeting,
        {
            exportLine("l1", "00:00:05", "me", "{Um, }welcome to the [e-KYC] review.  ", 5, 3.6),
            exportLine("l2", "00:00:09", "me", "Let's start with the numbers.", 8.8, 1.7),
            exportLine("l3", "00:00:20", "ana", "The pilot reached an [NPS] of forty-two.", 20,
                       3.5),
            exportLine("l4", "00:00:23", "ana", "{Uh, }", 23.6, 0.4),
            exportLine("l5", "00:00:30", "bao", "Are we ready for the launch?", 30, 2.5),
            exportLine("l6", "00:00:32", "bao", "We need {like }two more weeks.", 32.6, 1.4),
            exportLine("l7", "01:02:05", "ana", "Last point before we close.", 3725, 3),
            exportLine("l8", "01:02:09", "me", "Thanks, everyone.", 3729, 1),
        });
    store.toggleMark(LineMark::bookmark, "m1", "l3");
    store.toggleMark(LineMark::highlight, "m1", "l3");
    store.setPresence("m1", "me", SpeakerPresence::room);
    store.setPresence("m1", "ana", SpeakerPresence::remote);
    store.setPresence("m1", "bao", SpeakerPresence::both);
    // An entry with empty text is still an entry: the paragraph read for "vi" returns "l5" with
    // nothing in it, while the line read has text for "l5" and "l6". "l7" is the reverse, a
    // paragraph translation with no line translation.
    store.setParagraphTranslation("m1", "vi", "l5", "");
    store.setLineTranslation("m1", "vi", "l5", "Chúng ta đã sẵn sàng ra mắt chưa?");
    store.setLineTranslation("m1", "vi", "l6", "Chúng ta cần thêm hai tuần.");
    store.setParagraphTranslation("m1", "vi", "l7", "Điểm cuối cùng trước khi kết thúc.");

    auto item = [](std::string id, std::string task, std::string owner, std::string due,
                   ActionStatus status, std::string meetingID) {
        ActionItem a;
        a.id = std::move(id);
        a.task = std::move(task);
        a.ownerID = std::move(owner);
        a.due = std::move(due);
        a.status = status;
        a.meetingID = std::move(meetingID);
        return a;
    };
    store.addActionItem(item("a1", "Send the pilot report", "", "", ActionStatus::done, "m1"));
    // Added between two items of "m1", so a reader that doesn't filter by meeting shows it in the
    // middle of the list.
    store.addActionItem(item("x1", "Another meeting's task", "ana", "", ActionStatus::todo, "m2"));
    store.addActionItem(
        item("a2", "Book the launch room", "bao", "Friday", ActionStatus::todo, "m1"));
    store.addActionItem(item("a3", "Draft the FAQ", "", "next week", ActionStatus::todo, "m1"));
    store.addActionItem(item("a4", "Call the vendor", "ghost", "", ActionStatus::inProgress, "m1"));

    SummaryItem ship;
    ship.text = "Ship in two weeks";
    SummaryItem pilot;
    pilot.text = "Keep the pilot running";
    SummaryItem vendor;
    vendor.text = "Vendor delay";
    // The sections and the document below differ on purpose in wording and markup: only the
    // document has "**two**" and "*edited*", so the output shows which of the two was used.
    store.setSummary("m1", {{"Decisions", {ship, pilot}}, {"Risks", {vendor}}});
    store.setSummaryDocument("m1",
                             "## Decisions\n\n- Ship in **two** weeks\n- Keep the pilot "
                             "running\n\n## Risks\n\n- Vendor delay, *edited*");
}

}  // namespace OrvoUI::Model::ContractKit
