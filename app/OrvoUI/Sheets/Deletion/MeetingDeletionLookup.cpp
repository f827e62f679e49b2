/*
 * Builds the texts of two deletion alerts from the held model and the stored meeting id, and
 * passes confirm and cancel on to the model's library and navigation. Nothing but the id is kept:
 * each text is worked out when read, so changed() only has to tell QML to read again. Without a
 * held model the texts fall back to general wording and the actions do nothing.
 */
#include "OrvoUI/Sheets/Deletion/MeetingDeletionLookup.h"

#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Services/MeetingStore.h"

#include "Text/Text.h"

namespace OrvoUI::Sheets {

using Model::AppModel;

void MeetingDeletionLookup::setMeetingID(const QString& meetingID) {
    if (meetingID == meetingID_) return;
    meetingID_ = meetingID;
    emit changed();
}

// A change of the stored meetings may rename or remove this one, so it has to reach the title
// through changed().
App::Presenter::TopicTable MeetingDeletionLookup::topics() {
    return {on({Model::MeetingStore::Topic::meetings}, &MeetingDeletionLookup::changed)};
}

// A new model may hold another library, so the title is announced again although the id stays.
void MeetingDeletionLookup::following(const std::shared_ptr<AppModel>&) {
    emit changed();
}

// No model and an empty id end in the same wording as an id the store does not know, so the alert
// has a question to show in each case.
QString MeetingDeletionLookup::meetingTitle() const {
    QString name = QStringLiteral("this meeting");
    const auto model = held();
    if (model && !meetingID_.isEmpty()) {
        if (const auto meeting = storeOf(*model).meeting(meetingID_.toStdString()))
            name = QString::fromStdString(platform::text::directionIsolated(meeting->title));
    }
    return QStringLiteral("Delete “%1”?").arg(name);
}

QString MeetingDeletionLookup::meetingMessage() const {
    return QStringLiteral(
        "The transcript, summaries, action items and audio of this meeting are removed from "
        "this computer. This can’t be undone.");
}

QString MeetingDeletionLookup::audioMessage() const {
    const auto model = held();
    const QString lead = model && storeOf(*model).isSampleStore()
                             ? QStringLiteral("55.7 MB of audio")
                             : QStringLiteral("The audio");
    return lead + QStringLiteral(
                      " will be removed. The transcript, summary and action items stay, but you "
                      "won’t be able to play lines back. You can undo right after.");
}

void MeetingDeletionLookup::confirmMeeting() {
    const auto model = held();
    if (!model) return;
    // The id the sheet was opened with, never the screen's now: the screen
    // may have moved to another meeting while the alert was open.
    if (meetingID_.isEmpty()) {
        navigationOf(*model).closeSheet();
        return;
    }
    libraryOf(*model).deleteMeeting(meetingID_.toStdString());
}

void MeetingDeletionLookup::confirmAudio() {
    const auto model = held();
    if (!model) return;
    if (meetingID_.isEmpty()) {
        navigationOf(*model).closeSheet();
        return;
    }
    libraryOf(*model).deleteAudio(meetingID_.toStdString());
}

void MeetingDeletionLookup::cancel() {
    if (const auto model = held()) navigationOf(*model).closeSheet();
}

}  // namespace OrvoUI::Sheets
