#pragma once
// Rewrites a speaker's name inside free text when the user renames the
// speaker, without touching longer names that merely start the same way.

#include <string>
#include <string_view>

namespace OrvoUI::Model::SpeakerNameText {

// `text` with every occurrence of `oldName` that is neither preceded nor
// followed by a letter or number (of any script) replaced by `newName`,
// taken literally. "Speaker 2" is replaced in "Speaker 2's" but not in
// "Speaker 20"; matching is case-sensitive.
std::string replacing(std::string_view oldName, std::string_view newName, std::string_view text);

}  // namespace OrvoUI::Model::SpeakerNameText
