/*
 * Gives QML the player's state and operations, while AppModel keeps the state itself. The getters
 * go through read, the questions about a meeting through call and the operations through act. The
 * table set in the constructor links model topics to the change signals, which tell QML to read a
 * getter again.
 */
#include "OrvoUI/App/PlaybackArea.h"

namespace OrvoUI::App {

namespace {

using Model::AppModel;
using Topic = AppModel::Topic;

}  // namespace

PlaybackArea::PlaybackArea(std::weak_ptr<AppModel> model, QObject* parent)
    : BridgeArea("playback", std::move(model), parent) {
    // Pairs each topic with the NOTIFY signal of the property it feeds; a new property needs a row
    // too. Being static, the table outlives the constructor.
    static constexpr Entry<PlaybackArea> table[] = {
        {Topic::playbackMeetingID, &PlaybackArea::meetingIDChanged},
        {Topic::playPosition, &PlaybackArea::positionChanged},
        {Topic::playingLineID, &PlaybackArea::playingLineIDChanged},
    };
    setTable(table);
}

QString PlaybackArea::meetingID() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.playbackMeetingID.get()); });
}

double PlaybackArea::position() const {
    return read<double>([](const AppModel& m) { return m.playPosition.get(); });
}

QString PlaybackArea::playingLineID() const {
    return read<QString>([](const AppModel& m) { return qmlText(m.playingLineID.get()); });
}

void PlaybackArea::prepare(const QString& meetingID) {
    // The lambda captures the parameter by reference, here as in the operations below, so it is
    // fit only to run before this call returns.
    act([&](AppModel& m) { m.preparePlayback(meetingID.toStdString()); });
}

void PlaybackArea::seek(const QString& meetingID, double seconds) {
    act([&](AppModel& m) { m.seek(meetingID.toStdString(), seconds); });
}

void PlaybackArea::seekFraction(const QString& meetingID, double fraction) {
    act([&](AppModel& m) { m.seekFraction(meetingID.toStdString(), fraction); });
}

void PlaybackArea::skip(const QString& meetingID, double seconds) {
    act([&](AppModel& m) { m.skip(meetingID.toStdString(), seconds); });
}

void PlaybackArea::toggle(const QString& meetingID) {
    act([&](AppModel& m) { m.togglePlayback(meetingID.toStdString()); });
}

bool PlaybackArea::hasPlayableAudio(const QString& meetingID) const {
    return call<bool>(
        [&](const AppModel& m) { return m.hasPlayableAudio(meetingID.toStdString()); });
}

double PlaybackArea::duration(const QString& meetingID) const {
    return call<double>(
        [&](const AppModel& m) { return m.playbackDuration(meetingID.toStdString()); }, 1.0);
}

void PlaybackArea::openCitation(const QString& lineID, const QString& time,
                                const QString& meetingID, bool inspectorVisible) {
    act([&](AppModel& m) {
        m.openCitation(
            Model::Citation(lineID.toStdString(), time.toStdString(), meetingID.toStdString()),
            inspectorVisible);
    });
}

void PlaybackArea::openSearchHit(const QString& meetingID, const QString& lineID,
                                 const QString& actionItemID, const QString& time) {
    act([&](AppModel& m) {
        Model::SearchHit hit;
        hit.time = time.toStdString();
        // The IDs go through modelText, as an empty string from QML stands for an absent one; the
        // time is passed on as plain text even when empty.
        hit.meetingID = modelText(meetingID);
        hit.lineID = modelText(lineID);
        hit.actionItemID = modelText(actionItemID);
        m.openSearchHit(hit);
    });
}

}  // namespace OrvoUI::App
