/*
 * Builds the info tab's fact cards and speaker rows for one meeting and decides when its audio or
 * the meeting itself may be deleted. refresh() computes the statistics once, derives the cards and
 * talk rows from them and from the store, hands both to the list models and then emits
 * contentChanged. A store change rebuilds everything, while recording and progress changes only
 * make QML ask the delete checks again. The request methods repeat those checks before they ask
 * navigation for the deletion.
 */
#include "OrvoUI/Screens/MeetingDetail/DetailInfoTabModel.h"
#include "OrvoUI/App/Presenter.h"
#include "OrvoUI/Model/Areas/AppModelLibrary.h"
#include "OrvoUI/Model/Areas/AppModelNavigation.h"
#include "OrvoUI/Model/Areas/AppModelRecording.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/CloudRequestLog.h"
#include "OrvoUI/Model/Meeting.h"
#include "OrvoUI/Model/Person.h"
#include "OrvoUI/Model/QtText.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranscriptProgress.h"

#include "OrvoUI/Model/ClockText.h"
#include "OrvoUI/Model/CountFormat.h"
#include "OrvoUI/Model/Icon.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <set>

namespace OrvoUI::Screens {

using Model::AppModel;
using Model::MeetingStore;

namespace DetailInfo {

namespace {

// 52 minutes 8 seconds, the least duration stats() uses for a meeting of the sample store.
constexpr std::int64_t sampleFloorSeconds = 3128;
constexpr std::int64_t maxLineSeconds = 30;

std::string plural(std::int64_t count, const std::string& noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string icon(Model::Icon icon) {
    return std::string(Model::rawValue(icon));
}

// A set, so a speaker id that occurs twice in the talk list counts once.
std::set<std::string> talkKeys(const Model::MeetingStats& stats) {
    std::set<std::string> keys;
    for (const auto& talk : stats.talk) keys.insert(talk.speakerID);
    return keys;
}

// "r" followed by a decimal integer above 0.
bool isRoomVoiceKey(const std::string& key) {
    // The length test does two jobs: it guards key[0], and it turns away a bare "r", which
    // all_of() below would accept because it is true for an empty range.
    if (key.size() < 2 || key[0] != 'r') return false;
    if (!std::all_of(key.begin() + 1, key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    // Looks for a digit other than 0 after the "r": "r0" and "r00" fail, "r7" and "r10" pass.
    return key.find_first_not_of('0', 1) != std::string::npos;
}

Card audioCard(const MeetingStore& store, const std::string& meetingID) {
    Card card{"audio", icon(Model::Icon::graphicEq), "AUDIO", {}};
    const bool sample = store.isSampleStore();
    const auto files = store.audioFiles(meetingID);
    for (const auto& file : files) {
        std::string value = Model::CountFormat::bytes(file.byteSize);
        // The sample store's files are not marked missing, and storageCard() counts their sizes in
        // the same way.
        if (!file.isAvailable && !sample) value += " · missing";
        card.rows.push_back({file.name, value});
    }
    // hasAudio() is asked separately, so the card can say "On this computer" even when no file is
    // listed.
    if (files.empty())
        card.rows.push_back(
            {"Audio", store.hasAudio(meetingID) ? "On this computer" : "None · transcript kept"});
    card.rows.push_back({"Stays on", "This computer only"});
    return card;
}

// Adds the rows that depend on the speaker engine. The unified engine gets a detection row
// whatever the room voice setting; any other engine gets a row only when room voices are separated
// or background is dropped. The count of dropped lines follows only in the dropping mode.
void engineRows(const std::optional<Model::Meeting>& meeting, const Model::MeetingStats& stats,
                std::vector<Row>& rows) {
    if (!meeting) return;
    const std::set<std::string> keys = talkKeys(stats);
    const Row dropped{"Background lines dropped",
                      std::to_string(meeting->backgroundLineCount) + " · never saved"};
    const bool dropping = meeting->roomVoices == Model::RoomVoices::dropBackground;
    if (meeting->speakerEngine == Model::SpeakerEngine::unified) {
        // "me" is named on its own in the row and "unknown" stands for no particular speaker, so
        // neither counts as an other. The keys "me", "r1", "r2" and "unknown" give "Standard · Me
        // + 2 others"; without "me" the row reads "Standard · no Me · 2 others".
        const auto others = std::count_if(keys.begin(), keys.end(), [](const std::string& key) {
            return key != "me" && key != "unknown";
        });
        rows.push_back({"Speaker detection", std::string("Standard · ") +
                                                 (keys.contains("me") ? "Me + " : "no Me · ") +
                                                 plural(others, "other")});
        if (dropping) rows.push_back(dropped);
        return;
    }
    if (meeting->roomVoices != Model::RoomVoices::separate && !dropping) return;
    // Only keys of the room voice form count here, so "me", "r1" and "r2" give "2 room voices".
    const auto room = std::count_if(keys.begin(), keys.end(), isRoomVoiceKey);
    rows.push_back({"Voices near the mic",
                    std::string(dropping ? "Drop background voices" : "Separate room voices") +
                        " · " + plural(room, "room voice")});
    if (dropping) rows.push_back(dropped);
}

Card transcriptionCard(const MeetingStore& store, const std::string& meetingID,
                       const Model::MeetingStats& stats) {
    Card card{"transcription", icon(Model::Icon::memory), "TRANSCRIPTION · LOCAL", {}};
    card.rows.push_back({"Duration", Model::formatShortClock(stats.durationSeconds), true});
    card.rows.push_back(
        {"Lines · words",
         std::to_string(stats.lineCount) + " · " + Model::CountFormat::compact(stats.wordCount),
         true});
    card.rows.push_back({"Languages", stats.languagesLabel()});
    // Counts every distinct key, "me" and "unknown" included, so this number can be higher than
    // the others counted in engineRows().
    card.rows.push_back({"Speakers detected", std::to_string(talkKeys(stats).size())});
    engineRows(store.meeting(meetingID), stats, card.rows);
    return card;
}

// The permission sets the icon, title and privacy line, but requests and tokens come from the log
// whatever the permission is now, so a meeting with AI switched off still shows what was sent
// before.
Card aiCard(const MeetingStore& store, const std::string& meetingID,
            const std::vector<Model::CloudRequestLog>& log) {
    const bool on = store.isAIAllowed(meetingID);
    Card card{"ai",
              icon(on ? Model::Icon::cloud : Model::Icon::lock),
              on ? "AI · CLOUD" : "AI · OFF",
              {}};
    card.rows.push_back({"Privacy", on ? "AI on · text only, redacted" : "AI off · nothing sent"});
    const auto meeting = store.meeting(meetingID);
    card.rows.push_back({"Summary", meeting ? meeting->status : "—"});
    std::string requests = "None";
    // An empty log keeps "None". Five entries of which two failed read "5 (2 failed)", and the
    // failed ones are part of the five.
    if (!log.empty()) {
        const auto failed = std::count_if(log.begin(), log.end(),
                                          [](const auto& entry) { return !entry.succeeded; });
        requests = std::to_string(log.size());
        if (failed > 0) requests += " (" + std::to_string(failed) + " failed)";
    }
    card.rows.push_back({"Requests sent", requests});
    std::int64_t in = 0;
    std::int64_t out = 0;
    // An entry without token counts adds nothing to the sums but is still counted as a request.
    for (const auto& entry : log) {
        in += entry.inputTokens.value_or(0);
        out += entry.outputTokens.value_or(0);
    }
    // Both token rows are left out when nothing was used. With 1200 in and 300 out, the second row
    // formats their sum, 1500.
    if (in + out >= 1) {
        card.rows.push_back(
            {"Tokens in / out",
             Model::CountFormat::compact(in) + " / " + Model::CountFormat::compact(out), true});
        card.rows.push_back(
            {"Taken from your tokens", Model::CountFormat::compact(in + out), true});
    }
    return card;
}

Card storageCard(const MeetingStore& store, const std::string& meetingID) {
    Card card{"storage", icon(Model::Icon::hardDrive), "STORAGE", {}};
    const bool sample = store.isSampleStore();
    std::int64_t audio = 0;
    for (const auto& file : store.audioFiles(meetingID))
        if (file.isAvailable || sample) audio += file.byteSize;
    card.rows.push_back({"Audio", audio < 1 ? "—" : Model::CountFormat::bytes(audio)});
    std::int64_t text = 0;
    // size() counts the bytes of the text, not its characters, so the sum suits the byte format
    // below; accented letters weigh more than one.
    for (const auto& line : store.transcript(meetingID))
        text += static_cast<std::int64_t>(line.text.size());
    for (const auto& section : store.summary(meetingID))
        for (const auto& item : section.items) text += static_cast<std::int64_t>(item.text.size());
    card.rows.push_back({"Transcript + summaries", Model::CountFormat::bytes(text)});
    // The fallback has no slash, so shortPath() returns it unchanged.
    card.rows.push_back({"Location", shortPath(store.storageLocation().value_or("This computer"))});
    return card;
}

}  // namespace

// An unknown meeting has a duration of 0. In the sample store the floor lifts 1800 seconds to 3128
// but leaves 4000 as it is.
Model::MeetingStats stats(const MeetingStore& store, const std::string& meetingID) {
    const auto meeting = store.meeting(meetingID);
    std::int64_t duration = meeting ? meeting->durationSeconds : 0;
    if (store.isSampleStore()) duration = std::max(duration, sampleFloorSeconds);
    return Model::MeetingStats::compute(store.transcript(meetingID), duration, maxLineSeconds);
}

// The order here is the order of the list, and the four card ids differ, as DetailInfoCards uses
// them as keys.
std::vector<Card> cards(const MeetingStore& store, const std::string& meetingID,
                        const Model::MeetingStats& stats,
                        const std::vector<Model::CloudRequestLog>& log) {
    return {audioCard(store, meetingID), transcriptionCard(store, meetingID, stats),
            aiCard(store, meetingID, log), storageCard(store, meetingID)};
}

// Keeps the first two pieces and the last one. "/srv/data/orvo/audio" splits into an empty piece,
// "srv", "data", "orvo" and "audio", and becomes "/srv/…/audio".
std::string shortPath(const std::string& path) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // After the last slash the search gives npos, which makes the length far too large;
        // substr() cuts it at the end of the string, so the last piece is whole.
        pieces.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // Below four pieces there is nothing between the second and the last to leave out: "/srv/data"
    // has three and stays as it is.
    if (pieces.size() < 4) return path;
    return pieces[0] + "/" + pieces[1] + "/…/" + pieces.back();
}

}  // namespace DetailInfo

namespace {}  // namespace

// Cards are told apart by id. The rows role needs its own two functions: one wraps each fact for
// QML in a variant list, the other compares the plain rows, so telling whether a card changed
// needs no conversion.
DetailInfoCards::DetailInfoCards(QObject* parent)
    : RecordListModel([](const DetailInfo::Card& card) { return card.id; },
                      {
                          field("cardID", &DetailInfo::Card::id),
                          field("icon", &DetailInfo::Card::icon),
                          field("title", &DetailInfo::Card::title),
                          {"rows",
                           [](const DetailInfo::Card& card) {
                               QVariantList facts;
                               for (const DetailInfo::Row& row : card.rows)
                                   facts.append(QVariant::fromValue(DetailInfoFact(row)));
                               return QVariant(facts);
                           },
                           [](const DetailInfo::Card& a, const DetailInfo::Card& b) {
                               return a.rows == b.rows;
                           }},
                      },
                      parent) {}

DetailInfoTalkRows::DetailInfoTalkRows(QObject* parent)
    : RecordListModel([](const DetailInfo::Talk& talk) { return talk.speakerID; },
                      {
                          field("speakerID", &DetailInfo::Talk::speakerID),
                          field("name", &DetailInfo::Talk::name),
                          field("initials", &DetailInfo::Talk::initials),
                          field("slot", &DetailInfo::Talk::slot),
                          field("share", &DetailInfo::Talk::share),
                          field("clock", &DetailInfo::Talk::clock),
                          field("percent", &DetailInfo::Talk::percent),
                          field("lines", &DetailInfo::Talk::lines),
                      },
                      parent) {}

// The lists are members and also children of this object. Members are destroyed before the QObject
// base, and each leaves its parent then, so the base does not delete them a second time.
DetailInfoTabModel::DetailInfoTabModel(QObject* parent)
    : App::Presenter(parent), cards_(this), talk_(this) {}

void DetailInfoTabModel::setMeetingID(const QString& meetingID) {
    if (meetingID == meetingID_) return;
    meetingID_ = meetingID;
    emit meetingIDChanged();
    // Emits contentChanged as well, so the delete checks are read for the new meeting.
    refresh();
}

App::Presenter::TopicTable DetailInfoTabModel::topics() {
    // Every list and per-meeting read may feed a card; the waiting list only
    // decides whether the audio may be deleted, the recording whether the
    // meeting may.
    using L = Model::LiveSession::Topic;
    // Only a store change pays for a rebuild of the cards; the other two entries emit
    // contentChanged alone, which is enough for the checks that are computed on each read.
    return {onAny<MeetingStore>(&DetailInfoTabModel::refresh),
            on({Model::AppModelRecordingTopic::transcriptProgress,
                Model::AppModelOwnTopic::isFinishing},
               &DetailInfoTabModel::contentChanged),
            on({L::state, L::recordedMeeting}, &DetailInfoTabModel::contentChanged)};
}

void DetailInfoTabModel::following(const std::shared_ptr<AppModel>&) {
    refresh();
}

// Both lists are built locally and shown even when there is no model; they are empty then, which
// clears the previous meeting's cards and rows.
void DetailInfoTabModel::refresh() {
    const auto model = held();
    const std::string id = meetingID_.toStdString();
    std::vector<DetailInfo::Card> cards;
    std::vector<DetailInfo::Talk> talk;
    if (model) {
        const MeetingStore& store = storeOf(*model);
        // Computed once for the cards and the talk rows, so both describe the same state of the
        // transcript.
        const Model::MeetingStats stats = DetailInfo::stats(store, id);
        cards = DetailInfo::cards(store, id, stats, store.cloudLog(id));
        for (const auto& speaker : stats.talk) {
            const Model::Person person = store.person(speaker.speakerID);
            // The share is a fraction: 0.456 becomes "46%". Each speaker is rounded alone, so the
            // percentages need not add up to 100; three equal shares show 33% each.
            talk.push_back(
                {speaker.speakerID, person.name, person.initials, static_cast<int>(person.slot),
                 speaker.share, Model::formatShortClock(speaker.seconds),
                 std::to_string(std::lround(speaker.share * 100)) + "%",
                 std::to_string(speaker.lines) + (speaker.lines == 1 ? " line" : " lines")});
        }
    }
    cards_.show(id, std::move(cards));
    talk_.show(id, std::move(talk));
    // Comes last, so a slot that reacts to it finds both lists already updated.
    emit contentChanged();
}

bool DetailInfoTabModel::hasAudio() const {
    const auto model = held();
    return model && storeOf(*model).hasAudio(meetingID_.toStdString());
}

bool DetailInfoTabModel::waitsForTranscript() const {
    const auto model = held();
    if (!model) return false;
    const std::string id = meetingID_.toStdString();
    // Waiting needs both a progress entry for this meeting and a transcript with no lines.
    // has_value() tests for the entry and not its size, so a fraction of 0 counts as waiting; a
    // meeting that already has lines does not wait even with an entry.
    return Model::waitingTranscriptFraction(recordingOf(*model).transcriptProgress.get(), id)
               .has_value() &&
           storeOf(*model).transcript(id).empty();
}

bool DetailInfoTabModel::canDeleteAudio() const {
    // The audio of the meeting being recorded is still being written.
    return hasAudio() && !waitsForTranscript() && canDeleteMeeting();
}

bool DetailInfoTabModel::canDeleteMeeting() const {
    const auto model = held();
    // Without a model the answer is false, which also holds back canDeleteAudio() and both request
    // methods.
    return model && !libraryOf(*model).isBeingRecorded(meetingID_.toStdString());
}

void DetailInfoTabModel::requestDeleteAudio() {
    // The alert promises that the transcript stays; with none made yet the
    // audio is the meeting's only record, so the alert is not opened.
    if (!canDeleteAudio()) return;
    // Takes the model again, as the check above held it only for its own call. This asks
    // navigation for the alert; nothing is deleted here.
    if (const auto model = held())
        navigationOf(*model).requestDeleteAudio(meetingID_.toStdString());
}

void DetailInfoTabModel::requestDeleteMeeting() {
    // Asked again at the click, since a recording may have begun after the button was drawn.
    if (!canDeleteMeeting()) return;
    if (const auto model = held())
        navigationOf(*model).requestDeleteMeeting(meetingID_.toStdString());
}

}  // namespace OrvoUI::Screens
