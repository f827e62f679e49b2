#pragma once
// The list models QML shows long lists through, one per kind of record,
// each a keyed diff on the record's id (KeyedListModel.h). Delegates declare
// one typed required property per role; an absent text is "" and an absent
// time -1. Who fills each model, and from what, is the area that holds it.

#include "OrvoUI/App/Areas/SpeechSourceFaces.h"
#include "OrvoUI/App/Lists/RecordListModel.h"
#include "OrvoUI/Model/ActionItem.h"
#include "OrvoUI/Model/AskTurn.h"
#include "OrvoUI/Model/GlossaryTerm.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/SearchResult.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <QtQml/qqmlregistration.h>

#include <string>
#include <vector>

namespace OrvoUI::App {

// Roles: id, title, when, duration, status, starred, tags, speakerIDs,
// folderID.
class MeetingListModel : public RecordListModel<Model::Meeting, true> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit MeetingListModel(QObject* parent = nullptr);
};

// Roles: id, time, shortTime, speakerID, text, startSeconds, endSeconds,
// source ("me", "others" or ""), speakerPending.
class TranscriptLineListModel : public RecordListModel<Model::TranscriptLine> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit TranscriptLineListModel(QObject* parent = nullptr);
};

// One hit of a search result with the group it is listed under. A hit has
// no id of its own: it is keyed by its group and the line, action item or
// meeting it points at, and by its place among the hits of the same key.
struct SearchHitRow {
    std::string id{};
    std::string group{};
    Model::SearchHit hit{};

    static std::vector<SearchHitRow> of(const std::vector<Model::SearchResultGroup>& groups);

    bool operator==(const SearchHitRow&) const = default;
};

// Roles: id, group, before, hit, after, time, meta, meetingID, lineID,
// actionItemID.
class SearchHitListModel : public RecordListModel<SearchHitRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit SearchHitListModel(QObject* parent = nullptr);
};

// The Ask screen's turns, a meeting's chat turns and the live turn. Roles:
// turnID, question, answer, notInTranscript, error, generating, scopeID,
// cites (a list of `citation`), suggestion, suggestionState ("open",
// "confirmed", "dismissed"; "" without an answer).
class AskTurnListModel : public RecordListModel<Model::AskTurn> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit AskTurnListModel(QObject* parent = nullptr);
};

// Roles: id, task, ownerID, due, dueLabel, priority, status, meetingID,
// sourceTime, syncLabel, aiSuggested, overdue (enumerations as their raw
// values).
class ActionItemListModel : public RecordListModel<Model::ActionItem> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit ActionItemListModel(QObject* parent = nullptr);
};

// Keyed by the term. Roles: term, type, aliases, definition, language, seen.
class GlossaryTermListModel : public RecordListModel<Model::GlossaryTerm> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit GlossaryTermListModel(QObject* parent = nullptr);
};

// The speech models' lines of a download or a folder import, keyed by the
// model's id, so that a progress tick changes a line's roles and leaves its
// delegate, and the focus on its buttons, in place. Roles: modelID, name,
// detail, tone, hasBar, fraction, conditionsPage.
class SpeechSourceItemListModel : public RecordListModel<SpeechSourceItemFace> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("list models are made by the bridge")

  public:
    explicit SpeechSourceItemListModel(QObject* parent = nullptr);
};

}  // namespace OrvoUI::App
