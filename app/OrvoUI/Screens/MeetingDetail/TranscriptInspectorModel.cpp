/*
 * Turns one meeting's transcript into flat rows for QML and tracks the playing line apart from
 * them. A new meeting ID, a newly followed app model and the store's meeting or people topics all
 * end in `refresh`, which rebuilds the rows, hands them to `rows_` and then fits the time column
 * to the same lines. The playing line is read from the playback area on demand, so a change there
 * only emits a signal. Clicks travel the other way: `play` looks the line up among the shown rows
 * and opens it as a citation.
 */
#include "OrvoUI/Screens/MeetingDetail/TranscriptInspectorModel.h"

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Components/TranscriptRules.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Citation.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/SpeakerGroup.h"
#include "OrvoUI/Model/TranscriptLine.h"

#include <algorithm>

namespace OrvoUI::Screens {

using Model::AppModel;

// The line's ID is the key of a row, so an edited text or a renamed speaker changes a row in place
// of making a new one.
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

TranscriptInspectorModel::TranscriptInspectorModel(QObject* parent) : App::Presenter(parent) {}

void TranscriptInspectorModel::setMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    // Writing the same ID again must not rebuild the list. An empty ID is accepted and empties the
    // rows.
    if (id == meetingID_) return;
    meetingID_ = id;
    emit meetingIDChanged();
    refresh();
}

App::Presenter::TopicTable TranscriptInspectorModel::topics() {
    using S = Model::MeetingStore::Topic;
    // The playing line has its own entry without `refresh`, since no row holds playing state.
    return {
        on({Model::AppModelPlaybackTopic::playingLineID},
           &TranscriptInspectorModel::playingLineIDChanged),
        on({S::meetingData, S::people}, &TranscriptInspectorModel::refresh),
    };
}

void TranscriptInspectorModel::following(const std::shared_ptr<AppModel>&) {
    refresh();
    emit playingLineIDChanged();
}

void TranscriptInspectorModel::refresh() {
    const auto model = held();
    std::vector<InspectorRow> next;
    // Declared outside the branch because the column width below needs the lines too. Without a
    // model or a meeting both vectors stay empty, and showing them clears the list.
    std::vector<Model::TranscriptLine> lines;
    if (model && !meetingID_.empty()) {
        const auto& store = storeOf(*model);
        lines = store.transcript(meetingID_);
        for (const Model::SpeakerGroup& group : Model::SpeakerGroup::group(lines)) {
            const Model::Person person = store.person(group.speakerID);
            // Speakers A, A, B give `groupStart` true, false, true; name, initials and slot are
            // repeated on each row of the run.
            bool first = true;
            for (const Model::TranscriptLine& line : group.lines) {
                // The short time alone would drop the hours of a later line.
                next.push_back({line.id, Model::lineTimeText(line), line.plainText(false), first,
                                person.name, person.initials, person.slot});
                first = false;
            }
        }
    }
    rows_.show(meetingID_, std::move(next));
    // The column's sizes are those of the compact transcript: 52 wide, times
    // at 10.5.
    const qreal column = DesignSystem::TranscriptRules::fittedToTimes(
                             Model::TranscriptMetrics::compact, Model::widestLineTimeText(lines))
                             .gutter;
    // The signal is sent only for a different width, so an ordinary text change does not disturb
    // the layout.
    if (column != timeColumn_) {
        timeColumn_ = column;
        emit timeColumnChanged();
    }
}

QString TranscriptInspectorModel::playingLineID() const {
    const auto model = held();
    return model ? App::qmlText(playbackOf(*model).playingLineID.get()) : QString();
}

int TranscriptInspectorModel::rowOf(const QString& lineID) const {
    const std::string id = lineID.toStdString();
    const auto& rows = rows_.rows();
    const auto found = std::find_if(rows.begin(), rows.end(),
                                    [&](const InspectorRow& row) { return row.lineID == id; });
    return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
}

void TranscriptInspectorModel::play(const QString& lineID) {
    const auto model = held();
    if (!model || meetingID_.empty()) return;
    // Only a line in the list can be played; an ID that has since left it is ignored. The citation
    // takes its time from the row, the same text the reader sees.
    const int row = rowOf(lineID);
    if (row < 0) return;
    const auto& shown = rows_.rows()[static_cast<std::size_t>(row)];
    playbackOf(*model).openCitation(Model::Citation(shown.lineID, shown.time, meetingID_), true);
}

}  // namespace OrvoUI::Screens
