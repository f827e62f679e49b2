/*
 * Answers the player views' questions about one meeting and passes their actions on to the player.
 * Whatever concerns the meeting goes through `context()`, made anew for each call; without a model
 * or a meeting ID, reads give a fixed fallback and actions do nothing. Rate, position and viewport
 * need just the model. `topics()` sorts the model's changes into two signals, so that a moving
 * play position does not make the views read everything again. The missing track is the one answer
 * kept between calls, until `announceAll` forgets it.
 */
#include "OrvoUI/Screens/Player/MeetingPlayerModel.h"

#include "OrvoUI/App/OrvoCommands.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/DesignSystem/Components/TimelineSpans.h"
#include "OrvoUI/DesignSystem/Components/WaveformBars.h"
#include "OrvoUI/Model/Areas/AppModelLayout.h"
#include "OrvoUI/Model/Areas/AppModelPlayback.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/SampleData/SampleDataLive.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TimelineSegment.h"

namespace OrvoUI::Screens {

using Model::AppModel;

// Maps the views' own command names to the command table, so that the key shown in a help text
// comes from the table and is not written twice.
std::optional<std::string> playerShortcut(std::string_view command) {
    // The command table's player keys, which work while a meeting's player
    // shows.
    using C = App::CommandID;
    const auto id = command == "playPause"   ? std::optional(C::playPause)
                    : command == "back10"    ? std::optional(C::skipBack)
                    : command == "forward10" ? std::optional(C::skipForward)
                                             : std::nullopt;
    // An unknown name gives no key, which `playerHelp` turns into a title without one.
    if (!id) return std::nullopt;
    return App::OrvoCommands::keyText(*id).toStdString();
}

// If the key text for "playPause" were "K", the title "Play/Pause" would become "Play/Pause  K";
// with an unknown command it stays "Play/Pause".
std::string playerHelp(const std::string& title, std::string_view command) {
    const auto key = playerShortcut(command);
    return key ? title + "  " + *key : title;
}

MeetingPlayerModel::MeetingPlayerModel(QObject* parent) : App::Presenter(parent) {}

// The meeting ID is stored before `follow` is called, so a read made while following begins
// already has its meeting.
MeetingPlayerModel::MeetingPlayerModel(const std::shared_ptr<AppModel>& model,
                                       const std::string& meetingID, QObject* parent)
    : App::Presenter(parent), meetingID_(meetingID) {
    follow(model);
}

// The new ID is stored before either signal, so handlers read the new meeting. `announceAll` is
// needed as well, because the other properties depend on the ID and the missing track kept so far
// belongs to the old meeting.
void MeetingPlayerModel::setMeetingID(const QString& meetingID) {
    const std::string id = meetingID.toStdString();
    if (id == meetingID_) return;
    meetingID_ = id;
    emit meetingIDChanged();
    announceAll();
}

App::Presenter::TopicTable MeetingPlayerModel::topics() {
    using S = Model::MeetingStore::Topic;
    // Play position and playing line emit `timeChanged` alone, which spares the bars, bookmarks
    // and segments a new read at each step of playback. The other entries go through
    // `announceAll`, as they can alter any property, the time texts included.
    return {
        on({Model::AppModelPlaybackTopic::playPosition,
            Model::AppModelPlaybackTopic::playingLineID},
           &MeetingPlayerModel::timeChanged),
        on({Model::AppModelPlaybackTopic::playbackMeetingID,
            Model::AppModelLayoutTopic::transcriptViewport},
           &MeetingPlayerModel::announceAll),
        onAny<Model::MeetingPlayer>([this](Model::MeetingPlayer::Topic topic) {
            // The position reaches the views as playPosition.
            if (topic != Model::MeetingPlayer::Topic::currentTime) announceAll();
        }),
        on({S::meetingData, S::meetings, S::people}, &MeetingPlayerModel::announceAll),
    };
}

// Another model can change every answer that is not constant, so both signals go out.
void MeetingPlayerModel::following(const std::shared_ptr<AppModel>&) {
    announceAll();
}

void MeetingPlayerModel::announceAll() {
    // Must come before the signals: a view may read `missingTrack` while `changed` is being
    // emitted, and would get the old track if the flag were still set.
    missingRead_ = false;
    emit changed();
    emit timeChanged();
}

// The context takes over the locked model, which keeps it alive while a caller works with it. Use
// it within one call and do not store it, or this object no longer holds the model weakly.
std::optional<PlayerContext> MeetingPlayerModel::context() const {
    auto model = held();
    if (!model || meetingID_.empty()) return std::nullopt;
    return PlayerContext{std::move(model), meetingID_};
}

bool MeetingPlayerModel::isPlaying() const {
    const auto player = context();
    return player && player->isPlaying();
}

// Without a context the state reads as absent, so the views need no further case for a missing
// model.
QString MeetingPlayerModel::audioState() const {
    const auto player = context();
    return QString::fromStdString(
        rawValue(player ? player->audioState() : PlayerAudioState::absent));
}

bool MeetingPlayerModel::audioUnreachable() const {
    const auto player = context();
    return player && player->audioUnreachable();
}

QString MeetingPlayerModel::unplayableReason() const {
    const auto player = context();
    return player ? QString::fromStdString(player->unplayableReason()) : QString();
}

// The flag is separate from the value because "no track missing" is itself an empty optional;
// testing `missing_` alone would repeat the costly read each time nothing is missing. The result
// is a reference to the member, which a read after the next `announceAll` overwrites, so callers
// use it at once.
const std::optional<MissingTrack>& MeetingPlayerModel::missing() const {
    if (!missingRead_) {
        const auto player = context();
        missing_ = player ? player->missingTrack() : std::nullopt;
        missingRead_ = true;
    }
    return missing_;
}

QString MeetingPlayerModel::missingTrack() const {
    const auto& missing = this->missing();
    return missing ? QString::fromStdString(std::string(rawValue(missing->track))) : QString();
}

QString MeetingPlayerModel::trackNotice() const {
    const auto& missing = this->missing();
    // The `Screens::` qualifier is needed, since the member of the same name hides the free
    // function here.
    return missing ? QString::fromStdString(Screens::trackNotice(*missing)) : QString();
}

bool MeetingPlayerModel::hasTranscript() const {
    const auto player = context();
    return player && player->hasTranscript();
}

QString MeetingPlayerModel::durationText() const {
    const auto player = context();
    return player ? QString::fromStdString(player->durationText()) : QStringLiteral("00:00");
}

QString MeetingPlayerModel::currentTimeText() const {
    const auto player = context();
    return player ? QString::fromStdString(player->currentTimeText()) : QStringLiteral("00:00");
}

// Made of two texts, of which the duration is announced by `changed`. This still updates when the
// duration does, because `announceAll` emits `timeChanged` too.
QString MeetingPlayerModel::waveformValue() const {
    return currentTimeText() + QStringLiteral(" of ") + durationText();
}

// The rate belongs to the player and not to a meeting, so it is read without a meeting ID. Without
// a model it reads as the normal rate, 1.0.
QString MeetingPlayerModel::rateText() const {
    const auto model = held();
    return QString::fromStdString(Model::formatRate(model ? playerOf(*model).rate() : 1.0f));
}

// Uses the player's fixed list and no model, which is why the property can be constant.
QStringList MeetingPlayerModel::rateTexts() const {
    QStringList texts;
    for (const float rate : Model::MeetingPlayer::rates)
        texts.append(QString::fromStdString(Model::formatRate(rate)));
    return texts;
}

double MeetingPlayerModel::position() const {
    const auto model = held();
    return model ? playbackOf(*model).playPosition.get() : 0.0;
}

QVariant MeetingPlayerModel::viewport() const {
    const auto model = held();
    if (!model) return {};
    const auto& range = layoutOf(*model).transcriptViewport.get();
    if (!range) return {};
    return QVariantList{range->lower, range->upper};
}

QVariant MeetingPlayerModel::barsValue(int count) const {
    // A null pointer, not an empty QVariant: QML reads the empty one as
    // undefined, which the views' `=== null` tests never match, so the
    // placeholder would not stand in for a waveform not yet made.
    const auto player = context();
    if (!player) return QVariant::fromValue(nullptr);
    const auto bars = player->bars(count);
    if (!bars) return QVariant::fromValue(nullptr);
    return DesignSystem::WaveformBars::toVariant(*bars);
}

QList<qreal> MeetingPlayerModel::bookmarks() const {
    const auto player = context();
    if (!player) return {};
    const auto fractions = player->bookmarks();
    // The iterators select the range constructor of `QList`, which copies the fractions into a
    // list QML can read.
    return {fractions.begin(), fractions.end()};
}

QVariantList MeetingPlayerModel::segments() const {
    const auto player = context();
    if (!player) return {};
    auto& store = storeOf(*player->model);
    // A sample store shows one fixed timeline, the same for whichever meeting is set. Any other
    // store has its spans computed from the transcript lines and the playback duration of this
    // meeting.
    if (store.isSampleStore()) {
        return DesignSystem::TimelineSpans::toVariant(Model::SampleData::meetingTimeline());
    }
    // `store` is a reference into the model, valid here because `player` lives until the function
    // returns.
    return DesignSystem::TimelineSpans::toVariant(Model::TimelineSegment::from(
        store.transcript(meetingID_), playbackOf(*player->model).playbackDuration(meetingID_)));
}

QString MeetingPlayerModel::lineLabel() const {
    const auto player = context();
    return player ? QString::fromStdString(player->lineLabel()) : QString();
}

QString MeetingPlayerModel::sheetTitle() const {
    const auto player = context();
    return QString::fromStdString(player ? player->sheetTitle() : std::string("Meeting · Audio"));
}

// The command name must be spelled as in `playerShortcut`; a wrong one shows the title without its
// key and raises no error. The same goes for the two below.
QString MeetingPlayerModel::playHelp() const {
    return QString::fromStdString(playerHelp("Play/Pause", "playPause"));
}

QString MeetingPlayerModel::backHelp() const {
    return QString::fromStdString(playerHelp("Back 10s", "back10"));
}

QString MeetingPlayerModel::forwardHelp() const {
    return QString::fromStdString(playerHelp("Forward 10s", "forward10"));
}

// The context lives for the whole `if` statement, so the model cannot go away during the call.
void MeetingPlayerModel::seek(double fraction) {
    if (const auto player = context()) player->seek(fraction);
}

void MeetingPlayerModel::togglePlayback() {
    if (const auto player = context()) player->togglePlayback();
}

// A negative step goes back. The 10 here and in `forward` must agree with the "10s" of the help
// texts, which are written out separately.
void MeetingPlayerModel::back() {
    if (const auto player = context()) player->skip(-10);
}

void MeetingPlayerModel::forward() {
    if (const auto player = context()) player->skip(10);
}

// Like `rateText`, this needs a model but no meeting ID.
void MeetingPlayerModel::cycleRate() {
    if (const auto model = held()) playerOf(*model).cycleRate();
}

int MeetingPlayerModel::speakerSlot(const QString& speakerID) const {
    const auto player = context();
    // Gives the same -1 as for no speaker, and not 0, which stands for the user.
    if (!player) return -1;
    return static_cast<int>(player->speakerSlot(speakerID.toStdString()));
}

}  // namespace OrvoUI::Screens
