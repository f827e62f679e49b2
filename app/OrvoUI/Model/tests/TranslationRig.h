#pragma once
// What the translation tests of the application model share: an engine
// closure that records every call and answers from a script, and small
// transcript fixtures.

#include "OrvoUI/Model/ContractKit/AppModelTesting.h"
#include "OrvoUI/Model/TranscriptParagraph.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model::TranslationTesting {

using Request = TranslationCoordinator::Request;
using Results = std::vector<std::optional<std::string>>;

// Every call waits on the rig's held background work until answer() runs it.
struct ScriptedTranslator {
    std::vector<std::vector<Request>> calls;
    // Empty: each text comes back as "T(" + text + ")".
    std::function<Results(const std::vector<Request>&)> script;

    TranslationCoordinator::Engine engine() {
        return [this](const std::vector<Request>& requests) {
            calls.push_back(requests);
            if (script) return script(requests);
            Results results;
            for (const Request& request : requests) results.push_back("T(" + request.text + ")");
            return results;
        };
    }
    std::vector<std::string> texts(std::size_t call) const {
        std::vector<std::string> out;
        for (const Request& request : calls.at(call)) out.push_back(request.text);
        return out;
    }
};

// Runs the engine calls waiting now and what their answers queued.
inline void answerEngineCalls(ContractKit::AppModelTesting& rig) {
    rig.executor.releaseBackground();
    rig.executor.runQueued();
}

inline TranscriptLine translationLine(std::string id, std::string time, std::string text,
                                      LineLanguage language = LineLanguage::en,
                                      std::string speaker = "s1") {
    TranscriptLine line;
    line.id = std::move(id);
    line.time = std::move(time);
    line.speakerID = std::move(speaker);
    line.language = language;
    line.text = std::move(text);
    return line;
}

inline Meeting translationMeeting(std::string id) {
    Meeting meeting;
    meeting.id = std::move(id);
    meeting.title = "Planning";
    return meeting;
}

inline std::vector<TranscriptParagraph> standardGrouping(const std::vector<TranscriptLine>& lines) {
    return TranscriptParagrapher::paragraphs(lines, TranscriptParagraphRules::standard());
}

}  // namespace OrvoUI::Model::TranslationTesting
