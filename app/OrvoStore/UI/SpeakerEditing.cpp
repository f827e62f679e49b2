// Naming speakers, merging them, moving lines between them and undoing
// those edits, on the stored meeting; the lists are read again after each.

#include "OrvoStore/UI/PersistentMeetingStore.h"

#include "OrvoUI/Model/SpeakerKeys.h"
#include "OrvoUI/Model/SpeakerName.h"
#include "Text/Text.h"

#include <uuid/uuid.h>

namespace OrvoStore::UI {
namespace {

std::string lowerUUID() {
    uuid_t raw;
    uuid_generate_random(raw);
    char text[37];
    uuid_unparse_lower(raw, text);
    return text;
}

}  // namespace

std::string PersistentMeetingStore::newUpperUUID() {
    uuid_t raw;
    uuid_generate_random(raw);
    char text[37];
    uuid_unparse_upper(raw, text);
    return text;
}

void PersistentMeetingStore::renameSpeaker(const std::string& meetingID,
                                           const std::string& speakerID,
                                           const std::optional<std::string>& name) {
    executor_.assertMainThread();
    if (speakerID == "me" || !knowsMeeting(meetingID)) return;
    // While the meeting records only its people and list entry are read
    // again; one revision then stands for its per-meeting data.
    renameSpeakerKeys(meetingID, speakerID, name,
                      liveWriters_.contains(meetingID) ? Reload::lists : Reload::all);
}

void PersistentMeetingStore::renameSpeakerKeys(const std::string& meetingID,
                                               const std::string& speakerID,
                                               const std::optional<std::string>& name,
                                               Reload reload) {
    const auto own = ownWrites();
    std::map<std::string, SpeakerRecord> rows;
    std::vector<std::string> keys;
    if (auto stored = load([&] { return store_->speakers(meetingID); })) {
        for (auto& row : *stored) {
            if (row.personID == speakerID) keys.push_back(row.speakerKey);
            rows.emplace(row.speakerKey, std::move(row));
        }
    }
    // An unnamed diarized speaker is known by its key alone.
    if (keys.empty()) keys.push_back(speakerID);

    const std::string trimmed = platform::text::singleLine(name.value_or(""));
    std::optional<std::string> personID;
    std::optional<std::string> displayName;
    if (!trimmed.empty()) {
        displayName = trimmed;
        personID = personNamed(trimmed);
    }
    // A key already linked and named so is left alone: a rename to the name
    // it has changes nothing and announces nothing.
    const auto unchanged = [&](const std::string& key) {
        const auto row = rows.find(key);
        if (row == rows.end()) return !personID && !displayName;
        return personID == row->second.personID && displayName == row->second.displayName;
    };
    if (std::all_of(keys.begin(), keys.end(), unchanged)) return;

    if (!trimmed.empty() && !personID) {
        // Slot 0 is the user's colour; a new person keeps the colour the
        // speaker was shown in.
        const std::int64_t shown = person(speakerID).slot;
        PersonRecord made = PersonRecord::make(freshPersonID(), trimmed, std::nullopt, "",
                                               shown > 1 ? shown : 1, VoiceProfile::none);
        if (!load([&] { store_->upsertPerson(made); })) return;
        personID = made.id;
        // The turns redraw as soon as the meeting is patched, before the
        // people are: they must find the new person already.
        peopleByID_.insert_or_assign(made.id, made);
    }
    for (const auto& key : keys) {
        if (unchanged(key)) continue;
        load([&] { store_->nameAndLinkSpeaker(meetingID, key, personID, displayName); });
    }
    reloadAfterEdit(meetingID, reload);
    if (reload == Reload::lists) bumpRevision();
}

std::optional<std::string> PersistentMeetingStore::personNamed(const std::string& name) const {
    const auto wanted = OrvoUI::Model::SpeakerName::key(name);
    if (wanted.empty()) return std::nullopt;
    std::optional<std::string> other;
    // By id, so the first match of each kind is the smallest.
    for (const auto& [id, record] : peopleByID_) {
        if (id == "me" || OrvoUI::Model::SpeakerName::key(record.name) != wanted) continue;
        if (id.starts_with("p-")) return id;
        if (!other) other = id;
    }
    return other;
}

std::string PersistentMeetingStore::freshPersonID() {
    // Eight hex digits repeat rarely, but an existing person must never be
    // overwritten by a new one.
    for (;;) {
        std::string id = "p-" + lowerUUID().substr(0, 8);
        bool taken = peopleByID_.contains(id);
        try {
            taken = taken || store_->person(id).has_value();
        } catch (const std::exception&) {
            // The write that follows reports a library that cannot be read.
        }
        if (!taken) return id;
    }
}

void PersistentMeetingStore::reloadAfterEdit(const std::string& meetingID, Reload reload) {
    switch (reload) {
        case Reload::none:
            return;
        case Reload::lists:
            patchAround(meetingID);
            return;
        case Reload::all:
            reloadAround(meetingID);
            return;
    }
}

std::optional<OrvoUI::Model::SpeakerEdit> PersistentMeetingStore::mergeSpeaker(
    const std::string& meetingID, const std::string& speakerID, const std::string& into) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    return finishEdit(meetingID,
                      load([&] { return store_->mergeSpeaker(meetingID, speakerID, into); }));
}

std::optional<OrvoUI::Model::SpeakerEdit> PersistentMeetingStore::reassignLines(
    const std::string& meetingID, const std::vector<std::string>& lineIDs, const std::string& to) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    return finishEdit(meetingID,
                      load([&] { return store_->reassignLines(meetingID, lineIDs, to); }));
}

std::optional<OrvoUI::Model::SpeakerEdit> PersistentMeetingStore::finishEdit(
    const std::string& editedMeeting,
    const std::optional<std::optional<SpeakerEditResult>>& result) {
    if (!result || !*result) return std::nullopt;
    // The reload announces the edit, which can take away whatever held the
    // caller's id (a transcript row's callback, say); the edit names a copy.
    const std::string meetingID = editedMeeting;
    // A recording picks the changed edits up at its next sync.
    liveOverrides_.erase(meetingID);
    // The user's speakers win over a speaker pass still waiting for the
    // meeting (only a meeting with lines has speakers to edit).
    load([&] { store_->unqueueTranscription(meetingID); });
    reloadAround(meetingID);
    return OrvoUI::Model::SpeakerEdit{meetingID, (*result)->id, (*result)->lineCount};
}

void PersistentMeetingStore::undoSpeakerEdit(const OrvoUI::Model::SpeakerEdit& undone) {
    executor_.assertMainThread();
    // Copied: the reload can take away the caller's record.
    const OrvoUI::Model::SpeakerEdit edit = undone;
    const auto own = ownWrites();
    load([&] { store_->undoSpeakerEdit(edit.meetingID, edit.id); });
    liveOverrides_.erase(edit.meetingID);
    reloadAround(edit.meetingID);
}

std::string PersistentMeetingStore::newSpeakerID(const std::string& meetingID) const {
    executor_.assertMainThread();
    if (auto key = load([&] { return store_->newSpeakerKey(meetingID); })) return *key;
    std::vector<std::string> keys;
    for (const auto& line : transcript(meetingID)) keys.push_back(line.speakerID);
    return OrvoUI::Model::SpeakerKeys::newSpeakerKey(keys);
}

bool PersistentMeetingStore::speakersChangedSinceSummary(const std::string& meetingID) const {
    executor_.assertMainThread();
    return load([&] { return store_->speakersChangedSinceSummary(meetingID); }).value_or(false);
}

}  // namespace OrvoStore::UI
