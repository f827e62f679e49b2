/*
 * Turns the snapshot of a speaker edit into JSON and back. A merge or line move encodes it into
 * its alias row, and undoing that edit decodes it, so member names must match in both directions.
 * The overloads for the nested types are what the library picks up for the elements of the
 * vectors, so they work together with the outer pair. Writing goes to ordered_json, which keeps
 * the members in the order they are set here.
 */
#include "OrvoStore/SpeakerEditUndo.h"

#include <nlohmann/json.hpp>
#include "OrvoStore/JSONColumn.h"

namespace OrvoStore {

using namespace json_column;

void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo::Line& v) {
    j = {{"id", v.id}, {"key", v.key}};
    if (v.uid) j["uid"] = *v.uid;
}

void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo::Speaker& v) {
    // An initializer list made up of pairs that start with a string becomes a JSON object, here
    // even with a single pair.
    j = {{"key", v.key}};
    if (v.personID) j["personID"] = *v.personID;
    if (v.name) j["name"] = *v.name;
}

void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo::RosterRow& v) {
    j = nlohmann::ordered_json::object();
    j["uid"] = v.uid;
    j["key"] = v.key;
    j["isMe"] = v.isMe;
    if (v.meEvidence) j["meEvidence"] = *v.meEvidence;
    j["micSeconds"] = v.micSeconds;
    j["systemSeconds"] = v.systemSeconds;
    j["firstSeen"] = v.firstSeen;
    j["isBackground"] = v.isBackground;
    if (v.voice) j["voice"] = *v.voice;
}

void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo& v) {
    j = nlohmann::ordered_json::object();
    j["lines"] = v.lines;
    j["speakers"] = v.speakers;
    j["roster"] = v.roster;
    j["participants"] = v.participants;
    if (v.speakersChangedAt) j["speakersChangedAt"] = *v.speakersChangedAt;
    if (v.participantPositions) j["participantPositions"] = *v.participantPositions;
}

void from_json(const nlohmann::json& j, SpeakerEditUndo::Line& v) {
    v.id = requiredMember<std::string>(j, "id");
    v.key = requiredMember<std::string>(j, "key");
    // A line stored without a uid comes back with an empty optional, not with 0, so the undo can
    // tell the two apart.
    v.uid = optionalMember<std::int64_t>(j, "uid");
}

void from_json(const nlohmann::json& j, SpeakerEditUndo::Speaker& v) {
    v.key = requiredMember<std::string>(j, "key");
    v.personID = optionalMember<std::string>(j, "personID");
    v.name = optionalMember<std::string>(j, "name");
}

void from_json(const nlohmann::json& j, SpeakerEditUndo::RosterRow& v) {
    v.uid = requiredMember<std::int64_t>(j, "uid");
    v.key = requiredMember<std::string>(j, "key");
    v.isMe = requiredMember<bool>(j, "isMe");
    v.meEvidence = optionalMember<std::string>(j, "meEvidence");
    v.micSeconds = requiredMember<double>(j, "micSeconds");
    v.systemSeconds = requiredMember<double>(j, "systemSeconds");
    v.firstSeen = requiredMember<double>(j, "firstSeen");
    v.isBackground = requiredMember<bool>(j, "isBackground");
    v.voice = optionalMember<std::string>(j, "voice");
}

// A member added to the payload later has to be read as optional, as the last two are, or rows
// stored before it would no longer decode and undoSpeakerEdit would leave their edits in place.
void from_json(const nlohmann::json& j, SpeakerEditUndo& v) {
    v.lines = requiredMember<std::vector<SpeakerEditUndo::Line>>(j, "lines");
    v.speakers = requiredMember<std::vector<SpeakerEditUndo::Speaker>>(j, "speakers");
    v.roster = requiredMember<std::vector<SpeakerEditUndo::RosterRow>>(j, "roster");
    v.participants = requiredMember<std::vector<std::string>>(j, "participants");
    v.speakersChangedAt = optionalMember<double>(j, "speakersChangedAt");
    // Has to be as long as participants to be used; undoSpeakerEdit checks that, not this reader.
    v.participantPositions = optionalMember<std::vector<std::int64_t>>(j, "participantPositions");
}

}  // namespace OrvoStore
