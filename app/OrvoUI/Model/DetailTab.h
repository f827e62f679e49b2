#pragma once
// A tab of the meeting detail screen.

#include "OrvoUI/Model/RawValues.h"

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

}  // namespace OrvoUI::Model
