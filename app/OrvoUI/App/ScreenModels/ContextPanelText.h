#pragma once
// The meeting context panel's texts that count or format: its headline,
// progress rows, each item's meta line, the footer's token estimate, the
// folder review's note, estimate and add button, the picture offers' title
// and explanation, the note editor's counter and the file chooser's name
// filters. Counts of characters are user-perceived ones; sizes and token
// counts go through CountFormat and AttachedContext, so the panel and the
// requests agree.

#include "OrvoUI/Model/AttachedContext.h"
#include "OrvoUI/Model/ContextProposal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace OrvoUI::App::ContextPanelText {

// The characters a context request may carry before it is squeezed.
inline constexpr std::int64_t requestBudget = Model::AttachedContext::maxSentCharacters;

std::string headline(bool recording, bool hasItems);
std::string readingText(std::int64_t files);
std::string discoveringText(std::string_view folder);

// A file of at least 1 KB of text by its bytes, else its characters.
std::string sizeText(const Model::AttachedContext::Item& item);
// "{origin or File/Note} · {size}".
std::string metaLine(const Model::AttachedContext::Item& item);
// "" when no item is included.
std::string footer(const std::vector<Model::AttachedContext::Item>& items);

std::string proposalTitle(std::string_view folder);
// "{path} · {bytes}".
std::string proposalFileMeta(const Model::ContextProposal::File& file);
// "" when nothing was left out and the scan read the whole folder.
std::string leftOutNote(std::int64_t leftOut, bool stoppedEarly);
std::string reviewEstimate(std::int64_t characters);
std::string addButtonLabel(std::int64_t chosen);

std::string pictureTitle(std::int64_t offers);
std::string pictureExplanation(std::int64_t offers);

std::int64_t noteCharacters(std::string_view text);
std::string noteCounter(std::string_view text);
// Not blank, and within the note limit.
bool noteSavable(std::string_view text);

// Each readable extension as "*.ext" and "*.EXT", in ascending order.
std::vector<std::string> fileNamePatterns();

}  // namespace OrvoUI::App::ContextPanelText
