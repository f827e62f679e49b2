#pragma once
// A question and answer the user saved as a note of a meeting; the question
// service reads the notes back when it answers.

#include <string>

namespace OrvoUI::Model {

struct KnowledgeNote {
    std::string id{};
    std::string meetingID{};
    std::string question{};
    std::string answer{};
    double updatedAt = 0;  // seconds since 1970

    bool operator==(const KnowledgeNote&) const = default;
};

}  // namespace OrvoUI::Model
