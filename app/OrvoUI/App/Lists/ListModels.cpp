/*
 * Defines the rows QML sees for meetings, transcript lines, search hits, ask turns, action items,
 * glossary terms and speech models. Each constructor passes RecordListModel a key function and a
 * role table, and holds no other logic. The key must be unique within a list and stay the same
 * while the record is the same, since rows are matched by it. Search hits bring no such key, so
 * SearchHitRow::of flattens the groups and makes one before the rows reach their model. Role names
 * are a contract with the delegates, whose required properties are matched to them by name.
 */
#include "OrvoUI/App/Lists/ListModels.h"

#include "OrvoUI/App/AskValues.h"

#include "OrvoUI/Model/RawValues.h"

#include <map>
#include <utility>

namespace OrvoUI::App {

namespace {

// Gives enumerations to QML as text, so delegates compare against raw values and don't depend on
// the numeric order of the enumerators.
template <class Enum>
std::string rawText(Enum value) {
    return std::string(Model::rawValue(value));
}

}  // namespace

MeetingListModel::MeetingListModel(QObject* parent)
    : RecordListModel([](const Model::Meeting& m) { return m.id; },
                      {
                          field("id", &Model::Meeting::id),
                          field("title", &Model::Meeting::title),
                          field("when", &Model::Meeting::when),
                          field("duration", &Model::Meeting::duration),
                          field("status", &Model::Meeting::status),
                          field("starred", &Model::Meeting::starred),
                          field("tags", &Model::Meeting::tags),
                          field("speakerIDs", &Model::Meeting::speakerIDs),
                          field("folderID", &Model::Meeting::folderID),
                      },
                      parent) {}

// Besides plain members, shortTime and speakerPending are asked of the line itself, so their rules
// stay in TranscriptLine and can't drift from what other callers get.
TranscriptLineListModel::TranscriptLineListModel(QObject* parent)
    : RecordListModel(
          [](const Model::TranscriptLine& line) { return line.id; },
          {
              field("id", &Model::TranscriptLine::id),
              field("time", &Model::TranscriptLine::time),
              computed("shortTime", [](const Model::TranscriptLine& l) { return l.shortTime(); }),
              field("speakerID", &Model::TranscriptLine::speakerID),
              field("text", &Model::TranscriptLine::text),
              field("startSeconds", &Model::TranscriptLine::startSeconds),
              field("endSeconds", &Model::TranscriptLine::endSeconds),
              computed("source",
                       [](const Model::TranscriptLine& l) {
                           // A line without a source gives an empty string; both branches must be
                           // std::string for the conditional to have one type.
                           return l.source ? rawText(*l.source) : std::string{};
                       }),
              computed("speakerPending",
                       [](const Model::TranscriptLine& l) { return l.isSpeakerPending(); }),
          },
          parent) {}

// Flattens the groups in their order, and the hits within each group in theirs, into one row per
// hit. The group title is copied into every row, which lets a delegate show it without looking
// back at the group. A group without hits leaves no row, so its title does not appear in the list.
std::vector<SearchHitRow> SearchHitRow::of(const std::vector<Model::SearchResultGroup>& groups) {
    std::vector<SearchHitRow> rows;
    // Counts how often each unsuffixed key has come up. It spans all groups, so two groups with
    // the same title that point at the same line still get different ids.
    std::map<std::string, int> seen;
    for (const Model::SearchResultGroup& group : groups) {
        for (const Model::SearchHit& hit : group.hits) {
            // The most specific target wins: a hit with both a line and a meeting is keyed by the
            // line. The prefixes keep a line and a meeting with equal ids apart, and a hit that
            // points at nothing falls back to "hit".
            std::string target = hit.lineID         ? "line:" + *hit.lineID
                                 : hit.actionItemID ? "item:" + *hit.actionItemID
                                 : hit.meetingID    ? "meeting:" + *hit.meetingID
                                                    : std::string("hit");
            std::string id = group.title + '\x1f' + target;
            const int repeat = seen[id]++;
            if (repeat > 0) id += '#' + std::to_string(repeat);
            rows.push_back({std::move(id), group.title, hit});
        }
    }
    return rows;
}

SearchHitListModel::SearchHitListModel(QObject* parent)
    : RecordListModel(
          [](const SearchHitRow& row) { return row.id; },
          {
              field("id", &SearchHitRow::id),
              field("group", &SearchHitRow::group),
              computed("before", [](const SearchHitRow& r) { return r.hit.before; }),
              computed("hit", [](const SearchHitRow& r) { return r.hit.hit; }),
              computed("after", [](const SearchHitRow& r) { return r.hit.after; }),
              computed("time", [](const SearchHitRow& r) { return r.hit.time; }),
              computed("meta", [](const SearchHitRow& r) { return r.hit.meta; }),
              computed("meetingID", [](const SearchHitRow& r) { return r.hit.meetingID; }),
              computed("lineID", [](const SearchHitRow& r) { return r.hit.lineID; }),
              computed("actionItemID", [](const SearchHitRow& r) { return r.hit.actionItemID; }),
          },
          parent) {}

// Keys are strings, so the turn's id is turned into text for the key, while the turnID role still
// carries the member itself. The roles drawn from the answer each handle a turn that has none yet.
AskTurnListModel::AskTurnListModel(QObject* parent)
    : RecordListModel(
          [](const Model::AskTurn& turn) { return std::to_string(turn.id); },
          {
              field("turnID", &Model::AskTurn::id),
              field("question", &Model::AskTurn::question),
              computed("answer",
                       [](const Model::AskTurn& t) {
                           return t.answer ? t.answer->text : std::string{};
                       }),
              computed(
                  "notInTranscript",
                  [](const Model::AskTurn& t) { return t.answer && t.answer->notInTranscript; }),
              computed("error",
                       [](const Model::AskTurn& t) {
                           return t.error ? t.error->message() : std::string{};
                       }),
              computed("generating", [](const Model::AskTurn& t) { return t.isGenerating(); }),
              computed("scopeID", [](const Model::AskTurn& t) { return t.scope.id; }),
              computed("cites",
                       [](const Model::AskTurn& t) {
                           // Each citation is wrapped as a Citation value inside a QVariant, which
                           // lets QML read its properties. Without an answer the list is empty, so
                           // a delegate can iterate over it without a check.
                           QVariantList cites;
                           if (!t.answer) return cites;
                           for (const Model::Citation& cite : t.answer->cites) {
                               cites.push_back(QVariant::fromValue(Citation(cite)));
                           }
                           return cites;
                       }),
              computed("suggestion",
                       [](const Model::AskTurn& t) {
                           // Empty both when there is no answer and when the answer has no
                           // suggestion; suggestionState tells the two apart, being "" only
                           // without an answer.
                           return t.answer ? t.answer->suggestion : std::nullopt;
                       }),
              computed("suggestionState",
                       [](const Model::AskTurn& t) {
                           if (!t.answer) return std::string{};
                           return std::string(Model::rawValue(t.answer->suggestionState));
                       }),
          },
          parent) {}

// dueLabel and syncLabel are worked out by the item, while due is also passed on unformatted for
// delegates that need the value behind the label.
ActionItemListModel::ActionItemListModel(QObject* parent)
    : RecordListModel(
          [](const Model::ActionItem& item) { return item.id; },
          {
              field("id", &Model::ActionItem::id),
              field("task", &Model::ActionItem::task),
              field("ownerID", &Model::ActionItem::ownerID),
              field("due", &Model::ActionItem::due),
              computed("dueLabel", [](const Model::ActionItem& i) { return i.dueLabel(); }),
              computed("priority", [](const Model::ActionItem& i) { return rawText(i.priority); }),
              computed("status", [](const Model::ActionItem& i) { return rawText(i.status); }),
              field("meetingID", &Model::ActionItem::meetingID),
              field("sourceTime", &Model::ActionItem::sourceTime),
              computed("syncLabel", [](const Model::ActionItem& i) { return i.syncLabel(); }),
              field("aiSuggested", &Model::ActionItem::aiSuggested),
              field("overdue", &Model::ActionItem::overdue),
          },
          parent) {}

// The term's own text is the key, so correcting its spelling makes it a different row, while
// editing its aliases or definition keeps the row.
GlossaryTermListModel::GlossaryTermListModel(QObject* parent)
    : RecordListModel([](const Model::GlossaryTerm& term) { return term.term; },
                      {
                          field("term", &Model::GlossaryTerm::term),
                          field("type", &Model::GlossaryTerm::type),
                          field("aliases", &Model::GlossaryTerm::aliases),
                          field("definition", &Model::GlossaryTerm::definition),
                          field("language", &Model::GlossaryTerm::language),
                          field("seen", &Model::GlossaryTerm::seen),
                      },
                      parent) {}

// The face holds its id as a Qt string, converted here because keys are std::string; the modelID
// role passes the member unconverted.
SpeechSourceItemListModel::SpeechSourceItemListModel(QObject* parent)
    : RecordListModel([](const SpeechSourceItemFace& item) { return item.id.toStdString(); },
                      {
                          field("modelID", &SpeechSourceItemFace::id),
                          field("name", &SpeechSourceItemFace::name),
                          field("detail", &SpeechSourceItemFace::detail),
                          field("tone", &SpeechSourceItemFace::tone),
                          field("hasBar", &SpeechSourceItemFace::hasBar),
                          field("fraction", &SpeechSourceItemFace::fraction),
                          field("conditionsPage", &SpeechSourceItemFace::conditionsPage),
                      },
                      parent) {}

}  // namespace OrvoUI::App
