#pragma once
// The topics of the model's ask area (AppModelAsk.h), one per observed
// field: what a view that follows only this area names.

#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/RawValues.h"

namespace OrvoUI::Model {

enum class AppModelAskTopic {
    askTurns,
    askHasAnswer,
    askAllMeetings,
    askFolderID,
    askMeetingID,
    chatTurns,
    catchUpTurn,
    catchUp,
    agentEnabled,
    askMode,
    suggestAnswers,
};

template <>
struct AppModelTopicOf<AppModelAskTopic> {
    static constexpr AppModelTopicArea area = AppModelTopicArea::ask;
};

constexpr auto rawValueTable(AppModelAskTopic) {
    using T = AppModelAskTopic;
    return platform::rawValues<T>({
        {T::askTurns, "askTurns"},
        {T::askHasAnswer, "askHasAnswer"},
        {T::askAllMeetings, "askAllMeetings"},
        {T::askFolderID, "askFolderID"},
        {T::askMeetingID, "askMeetingID"},
        {T::chatTurns, "chatTurns"},
        {T::catchUpTurn, "catchUpTurn"},
        {T::catchUp, "catchUp"},
        {T::agentEnabled, "agentEnabled"},
        {T::askMode, "askMode"},
        {T::suggestAnswers, "suggestAnswers"},
    });
}

}  // namespace OrvoUI::Model
