#pragma once
// App transcript lines for the adapter tests.

#include "OrvoUI/Model/TranscriptLine.h"

#include <string>

namespace OrvoBackend::Adapters::test {

inline OrvoUI::Model::TranscriptLine appLine(
    std::string id, std::string time, std::string text = "", std::string speaker = "s1",
    OrvoUI::Model::LineLanguage language = OrvoUI::Model::LineLanguage::en) {
    OrvoUI::Model::TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.text = std::move(text);
    line.speakerID = std::move(speaker);
    line.language = language;
    return line;
}

// A line of the default speaker with no text, for tests that only look at ids and times.
inline OrvoUI::Model::TranscriptLine at(std::string id, std::string time) {
    return appLine(std::move(id), std::move(time));
}

// The speaker names the adapter tests give: "s1" is Ann, anyone else Bo.
inline std::string nameOf(const std::string& id) {
    return id == "s1" ? "Ann" : "Bo";
}

}  // namespace OrvoBackend::Adapters::test
