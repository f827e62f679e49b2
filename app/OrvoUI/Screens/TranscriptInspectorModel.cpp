/*
 * Turns one meeting's transcript into a flat list of rows for QML and plays the row that is
 * picked. A new bridge, a new meeting and the store's meeting or people changes all lead to
 * refresh(), which builds the whole list again from the store. The playing line is signalled
 * separately, so playback moving on does not rebuild any rows. play() works from the rows shown
 * rather than from the store.
 */
#include "OrvoUI/Screens/TranscriptInspectorModel.h"

#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/SpeakerGroup.h"

#include <algorithm>

namespace OrvoUI::Screens {

using Model::AppModel;

InspectorRowListModel::InspectorRowListModel(QObject* parent)
    : RecordListModel([](const InspectorRow& row) { return row.lineID; },
                      {
                          field("lineID", &InspectorRow::lineID),
                          field("time", &InspectorRow::time),
                          field("text", &InspectorRow::text),
                          field("groupStart", &InspectorRow::groupStart),
                          field("speakerName", &InspectorRow::speakerName),
                          field("initials", &InspectorRow::initials),
                          field("slot", &InspectorRow::slot),
                      },
                      parent) {}

TranscriptInspectorModel::TranscriptInspectorModel(QObject* parent) : QObject(parent) {}

void TranscriptInspectorModel::setBridge(App::AppBridge* bridge) {
    if (!held_.setBridge(bridge)) return;
    // Done before the signal, so handlers of bridgeChanged already read the new model's rows.
    follow(held_.lentModel());
    emit bridgeChanged();
}

void TranscriptInspectorModel::setMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    if (id == meetingID_) return;
    meetingID_ = id;
    // Handlers of this signal run while the rows are still those of the earlier meeting; refresh()
    // replaces them right after.
    emit meetingIDChanged();
    refresh();
}

void TranscriptInspectorModel::follow(const std::shared_ptr<AppModel>& model) {
    held_.reset(model);
    if (model) {
        held_.add(connect(model.get(), &AppModel::changed, this, [this](AppModel::Topic topic) {
            if (topic == AppModel::Topic::playingLineID) emit playingLineIDChanged();
        }));
        held_.add(connect(&model->store(), &Model::MeetingStore::changed, this,
                          [this](Model::MeetingStore::Topic topic) {
                              using T = Model::MeetingStore::Topic;
                              // People matter here because each row carries its own copy of the
                              // speaker's name, initials and slot: a renamed speaker would keep
                              // the old name until the rows are rebuilt.
                              if (topic == T::meetingData || topic == T::people) refresh();
                          }));
    }
    // Both steps also run without a model: the rows are then emptied and playingLineID() reads as
    // an empty string.
    refresh();
    emit playingLineIDChanged();
}

void TranscriptInspectorModel::refresh() {
    const auto model = held_.lock();
    std::vector<InspectorRow> next;
    if (model && !meetingID_.empty()) {
        const auto& store = model->store();
        for (const Model::SpeakerGroup& group :
             Model::SpeakerGroup::group(store.transcript(meetingID_))) {
            const Model::Person person = store.person(group.speakerID);
            // Marks only the first line of each group: groups of two lines and one line give
            // `groupStart` true, false, true.
            bool first = true;
            for (const Model::TranscriptLine& line : group.lines) {
                next.push_back({line.id, line.shortTime(), line.plainText(false), first,
                                person.name, person.initials, person.slot});
                first = false;
            }
        }
    }
    // Reached with an empty list too, when there is no model or no meeting, so that rows of an
    // earlier meeting do not linger.
    rows_.show(meetingID_, std::move(next));
}

QString TranscriptInspectorModel::playingLineID() const {
    const auto model = held_.lock();
    return model ? App::qmlText(model->playingLineID.get()) : QString();
}

int TranscriptInspectorModel::rowOf(const QString& lineID) const {
    const std::string id = lineID.toStdString();
    const auto& rows = rows_.rows();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const InspectorRow& row) { return row.lineID == id; });
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

void TranscriptInspectorModel::play(const QString& lineID) {
    const auto model = held_.lock();
    if (!model || meetingID_.empty()) return;
    const int row = rowOf(lineID);
    // A line that is not among the current rows is ignored; QML may still hold an ID from before
    // the last rebuild.
    if (row < 0) return;
    const auto& shown = rows_.rows()[static_cast<std::size_t>(row)];
    model->openCitation(Model::Citation(shown.lineID, shown.time, meetingID_), true);
}

}  // namespace OrvoUI::Screens
