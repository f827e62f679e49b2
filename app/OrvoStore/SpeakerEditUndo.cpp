#include "OrvoStore/SpeakerEditUndo.h"

#include "OrvoStore/JSONColumn.h"

namespace OrvoStore {

using namespace json_column;

namespace {

template <class T>
std::vector<T> requiredList(const nlohmann::json& j, const char* key) {
    if (!j.is_object() || !j.contains(key) || !hasShape<std::vector<T>>(j.at(key)))
        throw nlohmann::json::other_error::create(501, std::string("bad member ") + key, &j);
    return j.at(key).get<std::vector<T>>();
}

}  // namespace

void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo::Line& v) {
    j = {{"id", v.id}, {"key", v.key}};
    if (v.uid) j["uid"] = *v.uid;
}

void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo::Speaker& v) {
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
}

void to_json(nlohmann::ordered_json& j, const SpeakerEditUndo& v) {
    j = nlohmann::ordered_json::object();
    j["lines"] = v.lines;
    j["speakers"] = v.speakers;
    j["roster"] = v.roster;
    j["participants"] = v.participants;
    if (v.speakersChangedAt) j["speakersChangedAt"] = *v.speakersChangedAt;
}

void from_json(const nlohmann::json& j, SpeakerEditUndo::Line& v) {
    v.id = requiredString(j, "id");
    v.key = requiredString(j, "key");
    v.uid = optionalInt(j, "uid");
}

void from_json(const nlohmann::json& j, SpeakerEditUndo::Speaker& v) {
    v.key = requiredString(j, "key");
    v.personID = optionalString(j, "personID");
    v.name = optionalString(j, "name");
}

void from_json(const nlohmann::json& j, SpeakerEditUndo::RosterRow& v) {
    v.uid = requiredInt(j, "uid");
    v.key = requiredString(j, "key");
    v.isMe = requiredBool(j, "isMe");
    v.meEvidence = optionalString(j, "meEvidence");
    v.micSeconds = requiredDouble(j, "micSeconds");
    v.systemSeconds = requiredDouble(j, "systemSeconds");
    v.firstSeen = requiredDouble(j, "firstSeen");
    v.isBackground = requiredBool(j, "isBackground");
}

void from_json(const nlohmann::json& j, SpeakerEditUndo& v) {
    v.lines = requiredList<SpeakerEditUndo::Line>(j, "lines");
    v.speakers = requiredList<SpeakerEditUndo::Speaker>(j, "speakers");
    v.roster = requiredList<SpeakerEditUndo::RosterRow>(j, "roster");
    v.participants = requiredList<std::string>(j, "participants");
    v.speakersChangedAt = optionalDouble(j, "speakersChangedAt");
}

}  // namespace OrvoStore
