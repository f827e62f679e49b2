#include "OrvoUI/Model/ContractKit/ScriptedLiveSession.h"

#include "OrvoUI/Model/SpeakerKeys.h"

namespace OrvoUI::Model::ContractKit {

void ScriptedLiveSession::setRecordedMeetingID(std::optional<std::string> meetingID) {
    setIfChanged(recordedMeetingID_, meetingID, [&] { emit changed(Topic::recordedMeeting); });
}

void ScriptedLiveSession::setSpeakerHints(std::vector<SpeakerHint> hints) {
    setIfChanged(hints_, hints, [&] { emit changed(Topic::speakerHints); });
}

std::vector<TranscriptLine> ScriptedLiveSession::lines() const {
    auto lines = FakeLiveSession::lines();
    for (auto& line : lines) {
        line.speakerID = overrides_.speaker(line.id, line.speakerID, line.speakerUID);
    }
    return lines;
}

std::optional<std::string> ScriptedLiveSession::recordedMeetingID() const {
    assertMainThread();
    return recordedMeetingID_;
}

std::vector<SpeakerHint> ScriptedLiveSession::speakerHints() const {
    assertMainThread();
    speakerCalls.push_back("speakerHints()");
    return hints_;
}

void ScriptedLiveSession::declineSpeakerHint(const SpeakerHint& hint) {
    assertMainThread();
    speakerCalls.push_back("declineSpeakerHint(" + hint.id() + ")");
    if (std::erase_if(hints_, [&](const SpeakerHint& h) { return h.pair == hint.pair; })) {
        emit changed(Topic::speakerHints);
    }
}

std::string ScriptedLiveSession::displayName(const std::string& speakerID) const {
    if (FakeLiveSession::isUnnamed(speakerID)) {
        if (auto found = overrides_.names.find(speakerID); found != overrides_.names.end()) {
            return found->second;
        }
    }
    return FakeLiveSession::displayName(speakerID);
}

bool ScriptedLiveSession::isUnnamed(const std::string& speakerID) const {
    return FakeLiveSession::isUnnamed(speakerID) && !overrides_.names.contains(speakerID);
}

void ScriptedLiveSession::rename(const std::string& speakerID,
                                 const std::optional<std::string>& name) {
    speakerCalls.push_back("rename(" + speakerID + ", " + name.value_or("none") + ")");
    FakeLiveSession::rename(speakerID, name);
}

SpeakerOverrides ScriptedLiveSession::speakerOverrides() const {
    assertMainThread();
    return overrides_;
}

void ScriptedLiveSession::setSpeakerOverrides(const SpeakerOverrides& overrides) {
    assertMainThread();
    speakerCalls.push_back("setSpeakerOverrides()");
    if (overrides_ == overrides) return;
    overrides_ = overrides;
    emit changed(Topic::lines);
    emit changed(Topic::speakerNames);
}

std::string ScriptedLiveSession::newSpeakerID() const {
    assertMainThread();
    speakerCalls.push_back("newSpeakerID()");
    std::vector<std::string> keys;
    for (const auto& line : FakeLiveSession::lines()) keys.push_back(line.speakerID);
    for (const auto& line : lines()) keys.push_back(line.speakerID);
    for (const auto& [key, name] : overrides_.names) keys.push_back(key);
    for (const auto& [lineID, key] : overrides_.lines) keys.push_back(key);
    for (const auto& [from, to] : overrides_.merged) {
        keys.push_back(from);
        keys.push_back(to);
    }
    return SpeakerKeys::newSpeakerKey(keys);
}

void ScriptedLiveSession::start() {
    if (state() != LiveState::idle) return;
    if (!overrides_.isEmpty()) {
        overrides_ = {};
        emit changed(Topic::speakerNames);
    }
    setRecordedMeetingID(std::nullopt);
    FakeLiveSession::start();
}

}  // namespace OrvoUI::Model::ContractKit
