/*
 * Mirrors a naming object's computed view into a list model and a summary string that QML can bind
 * to. The bridge leads to a library, the library to a model, and the model to a fresh naming
 * object plus two change connections. Session changes, people changes, edits and commits end in
 * refresh(), which pulls a new view, so the rows are not patched in place. While there is no
 * naming object, edits and commits return without effect.
 */
#include "OrvoUI/App/Drafts/EndOfMeetingNamingDraft.h"

#include "OrvoUI/App/AppBridge.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "OrvoUI/Model/Services/LiveSession.h"

#include <QVariantList>
#include <QVariantMap>

#include <string>

namespace OrvoUI::App {

namespace {

using Model::EndOfMeetingNaming;
using RowView = EndOfMeetingNaming::RowView;

std::string toneText(EndOfMeetingNaming::StatusTone tone) {
    switch (tone) {
        case EndOfMeetingNaming::StatusTone::t3:
            return "t3";
        case EndOfMeetingNaming::StatusTone::localText:
            return "localText";
        case EndOfMeetingNaming::StatusTone::accentText:
            return "accentText";
    }
    // Reached only by a value outside the listed cases; without a default branch, compilers that
    // check switches can point out a newly added tone.
    return "t3";
}

std::string noteText(EndOfMeetingNaming::NoteKind note) {
    switch (note) {
        case EndOfMeetingNaming::NoteKind::none:
            return "none";
        case EndOfMeetingNaming::NoteKind::planned:
            return "planned";
        case EndOfMeetingNaming::NoteKind::keptSeparate:
            return "keptSeparate";
    }
    return "none";
}

// Wraps each candidate as a map so that QML can read `key` and `menuName` as properties. The order
// is kept, and a row without candidates gives an empty list.
QVariantList candidateList(const RowView& row) {
    QVariantList list;
    for (const auto& candidate : row.candidates) {
        list.push_back(QVariantMap{{"key", QString::fromStdString(candidate.key)},
                                   {"menuName", QString::fromStdString(candidate.menuName)}});
    }
    return list;
}

// RowView holds the speaker's own fields one level down in `row`, where a plain RowView member
// pointer cannot reach. This returns a getter that does: given `&EndOfMeetingSpeaker::label` it
// reads `view.row.label`.
template <class Field>
auto rowField(Field Model::EndOfMeetingSpeaker::*member) {
    return [member](const RowView& view) { return view.row.*member; };
}

}  // namespace

// The speaker's id is the row key, so it must be unique within a view. QML finds the roles by
// these strings, so renaming one here breaks delegates without a compile error.
EndOfMeetingRowListModel::EndOfMeetingRowListModel(QObject* parent)
    : RecordListModel(
          [](const RowView& view) { return view.row.speakerID; },
          {
              computed("speakerID", rowField(&Model::EndOfMeetingSpeaker::speakerID)),
              computed("label", rowField(&Model::EndOfMeetingSpeaker::label)),
              field("caption", &RowView::caption),
              field("lineCountText", &RowView::lineCountText),
              computed("sample", rowField(&Model::EndOfMeetingSpeaker::sample)),
              computed("name", rowField(&Model::EndOfMeetingSpeaker::name)),
              computed("isMe", rowField(&Model::EndOfMeetingSpeaker::isMe)),
              computed("isUnnamed", rowField(&Model::EndOfMeetingSpeaker::isUnnamed)),
              field("editable", &RowView::editable),
              field("fieldText", &RowView::fieldText),
              field("fixedName", &RowView::fixedName),
              field("typed", &RowView::typed),
              field("initials", &RowView::initials),
              field("slot", &RowView::slot),
              field("unassigned", &RowView::unassigned),
              field("accentBorder", &RowView::accentBorder),
              field("status", &RowView::status),
              computed("statusTone", [](const RowView& v) { return toneText(v.statusTone); }),
              field("mergeTarget", &RowView::mergeTarget),
              computed("note", [](const RowView& v) { return noteText(v.note); }),
              field("noteText", &RowView::noteText),
              field("noteTargetKey", &RowView::noteTargetKey),
              field("libraryNote", &RowView::libraryNote),
              field("showsMergeMenu", &RowView::showsMergeMenu),
              computed("candidates", candidateList),
          },
          parent) {}

EndOfMeetingNamingDraft::EndOfMeetingNamingDraft(QObject* parent) : QObject(parent) {}

void EndOfMeetingNamingDraft::setBridge(AppBridge* bridge) {
    if (bridge == bridge_) return;
    bridge_ = bridge;
    setLibrary(bridge ? bridge->library() : nullptr);
}

// Switches to another library, or to none. The old connections and naming go first, so no change
// of the former model reaches the new rows and text typed against it is dropped.
void EndOfMeetingNamingDraft::setLibrary(LibraryArea* library) {
    if (library == library_) return;
    library_ = library;
    QObject::disconnect(liveChanges_);
    QObject::disconnect(storeChanges_);
    naming_.reset();
    // The library lends its model weakly; the lock is held just for this call and gives null once
    // the model is gone.
    const auto model = library ? library->heldModel().lock() : nullptr;
    if (model) {
        naming_.emplace(EndOfMeetingNaming::Host::of(model));
        // The rows follow the session's lines and names; the avatars' slots
        // and the library matches follow the people.
        liveChanges_ = connect(&liveOf(*model), &Model::LiveSession::changed, this,
                               [this](Model::LiveSession::Topic topic) {
                                   switch (topic) {
                                       case Model::LiveSession::Topic::lines:
                                       case Model::LiveSession::Topic::speakerNames:
                                       case Model::LiveSession::Topic::state:
                                           refresh();
                                           break;
                                       // Other topics are ignored so that they don't rebuild the
                                       // rows.
                                       default:
                                           break;
                                   }
                               });
        storeChanges_ = connect(&storeOf(*model), &Model::MeetingStore::changed, this,
                                [this](Model::MeetingStore::Topic topic) {
                                    if (topic == Model::MeetingStore::Topic::people) refresh();
                                });
    }
    // Runs before the signal, so that its handlers find the new library's rows, or an empty list
    // when there is no model.
    refresh();
    emit libraryChanged();
}

// Replaces the rows and the summary from one view, so the two agree. Without a naming object a
// default view clears both. The summary signal goes out after the rows are in place, and only when
// the text differs.
void EndOfMeetingNamingDraft::refresh() {
    EndOfMeetingNaming::StepView step;
    if (naming_) step = naming_->view();
    rows_.show(std::move(step.rows));
    const QString summary = QString::fromStdString(step.mergeSummary);
    if (summary == mergeSummary_) return;
    mergeSummary_ = summary;
    emit mergeSummaryChanged();
}

// Stores the text in the naming object, then reads the whole view again, because statuses, notes
// and the merge summary are worked out there.
void EndOfMeetingNamingDraft::setName(const QString& key, const QString& text) {
    if (!naming_) return;
    naming_->setFieldText(key.toStdString(), text.toStdString());
    refresh();
}

void EndOfMeetingNamingDraft::commitNames() {
    if (!naming_) return;
    naming_->commitNames();
    // Called directly so that the rows are current even if the commit raises none of the change
    // signals followed above.
    refresh();
}

void EndOfMeetingNamingDraft::commitSpeakers() {
    if (!naming_) return;
    naming_->commitSpeakers();
    refresh();
}

void EndOfMeetingNamingDraft::mergeNow(const QString& source, const QString& target) {
    if (!naming_) return;
    naming_->mergeNow(source.toStdString(), target.toStdString());
    refresh();
}

// The naming object stays in place after the discard, so later edits still work.
void EndOfMeetingNamingDraft::discard() {
    if (!naming_) return;
    naming_->discard();
    refresh();
}

void EndOfMeetingNamingDraft::keepSeparate(const QString& key) {
    if (!naming_) return;
    naming_->keepSeparate(key.toStdString());
    refresh();
}

}  // namespace OrvoUI::App
