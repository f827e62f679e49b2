#pragma once
// A tab of the meeting detail screen.

#include "OrvoUI/Model/RawValues.h"

#include <string_view>

namespace OrvoUI::Model {

enum class DetailTab { summary, transcript, actions, chat, info };

constexpr auto rawValueTable(DetailTab) {
    return platform::rawValues<DetailTab>({
        {DetailTab::summary, "summary"},
        {DetailTab::transcript, "transcript"},
        {DetailTab::actions, "actions"},
        {DetailTab::chat, "chat"},
        {DetailTab::info, "info"},
    });
}

// "Summary", "Transcript", "Actions" when compact (else "Action Items"),
// "Chat", "Info".
std::string_view label(DetailTab tab, bool compact);

}  // namespace OrvoUI::Model
