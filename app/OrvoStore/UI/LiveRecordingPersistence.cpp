// Saving a recording into the library while it runs: each sync, save and
// finish writes only what differs from what this object last wrote, so a
// crash at any point leaves the last completed write; the next start
// finishes what a crash left recording.

#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoStore/UI/SpeakerPass.h"
#include "OrvoStore/UI/TrackFiles.h"

#include "Files/Files.h"
#include "OrvoStore/LiveTranscriptWriter.h"
#include "OrvoStore/SQLite/StoreError.h"
#include "Text/Text.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>
#include <unordered_set>

namespace OrvoStore::UI {

using OrvoUI::Model::LineMark;
using OrvoUI::Model::MeetingSpeakerInfo;
using OrvoUI::Model::SpeakerOverrides;
using OrvoUI::Model::TranscriptLine;

namespace {

std::string trimmed(const std::string& text) {
    return platform::text::singleLine(text);
}

PersistentMeetingStore::StoredLine storedLine(const NewLine& line) {
    return {line.speakerKey, line.speakerUID, line.startMs, line.endMs, line.language, line.text};
}

}  // namespace

std::optional<std::string> PersistentMeetingStore::beginLiveMeeting(const std::string& title,
                                                                    bool aiEnabled) {
    executor_.assertMainThread();
    return beginLiveMeetingWithID(newUpperUUID(), title, aiEnabled);
}

std::optional<std::string> PersistentMeetingStore::beginLiveMeetingWithID(
    const std::string& meetingID, const std::string& title, bool aiEnabled) {
    executor_.assertMainThread();
    // Named before the row exists, so no kill leaves a row the next launch
    // does not look at.
    if (OrvoUI::Model::isSinglePathComponent(meetingID)) markLive(meetingID);
    auto writer = liveLoad(meetingID, [&] {
        return ::OrvoStore::beginLiveMeeting(
            store_, meetingID, title, std::nullopt, "General", {"me"},
            aiEnabled ? PrivacyState::cloudAllowed : PrivacyState::localOnly, newMeetingFolderID_);
    });
    if (!writer) return std::nullopt;
    liveWriters_.insert_or_assign(meetingID, std::move(*writer));
    liveSpeakers_[meetingID] = {};
    patchMeetings({meetingID});
    return meetingID;
}

void PersistentMeetingStore::syncLiveLines(const std::vector<TranscriptLine>& lines,
                                           const std::string& meetingID) {
    executor_.assertMainThread();
    const auto writer = liveWriters_.find(meetingID);
    if (writer == liveWriters_.end()) return;
    auto overrides = liveOverrides_.find(meetingID);
    if (overrides == liveOverrides_.end())
        overrides = liveOverrides_
                        .emplace(meetingID, load([&] {
                                                return store_->speakerOverrides(meetingID);
                                            }).value_or(SpeakerOverrides{}))
                        .first;
    auto& known = liveSpeakers_[meetingID];

    std::vector<NewLine> fresh;
    std::unordered_set<std::string> freshIDs;
    std::vector<NewLine> changed;
    for (const auto& line : lines) {
        const auto stored = known.find(line.id);
        std::string key = overrides->second.isEmpty()
                              ? line.speakerID
                              : overrides->second.speaker(line.id, line.speakerID, line.speakerUID);
        if (stored != known.end() && stored->second.key == key &&
            stored->second.uid == line.speakerUID && stored->second.text == line.text &&
            stored->second.language == line.language) {
            // The times are the one field that needs converting; most
            // lines stop before it.
            const NewLine again = NewLine::from(line);
            if (stored->second.startMs == again.startMs && stored->second.endMs == again.endMs)
                continue;
        }
        TranscriptLine resolved = line;
        resolved.speakerID = std::move(key);
        if (stored != known.end())
            changed.push_back(NewLine::from(resolved));
        else if (freshIDs.insert(line.id).second)  // a repeated id is one line
            fresh.push_back(NewLine::from(resolved));
    }

    // Appended lines are recorded only once stored, so a failed append
    // offers them again at the next sync.
    if (!fresh.empty())
        if (liveLoad(meetingID, [&] { return writer->second.append(fresh); }))
            for (const auto& line : fresh) known.insert_or_assign(*line.id, storedLine(line));

    for (const auto& line : changed) {
        auto& stored = known.at(*line.id);
        const StoredLine next = storedLine(line);
        const bool speakerOnly = stored.text == next.text && stored.language == next.language &&
                                 stored.startMs == next.startMs && stored.endMs == next.endMs;
        const bool written =
            speakerOnly ? liveLoad(meetingID,
                                   [&] {
                                       store_->reassignLine(meetingID, *line.id, line.speakerKey,
                                                            line.speakerUID);
                                   })
                              .has_value()
                        : liveLoad(meetingID, [&] { writer->second.rewrite(line); }).has_value();
        if (written) stored = next;
    }
}

void PersistentMeetingStore::setLiveAIEnabled(bool enabled, const std::string& meetingID) {
    executor_.assertMainThread();
    setAIEnabled(enabled, meetingID);
}

std::optional<std::filesystem::path> PersistentMeetingStore::liveAudioDirectory(
    const std::string& meetingID) {
    executor_.assertMainThread();
    if (!OrvoUI::Model::isSinglePathComponent(meetingID)) return std::nullopt;
    // A folder that cannot be made is kept as the recording's failure: the
    // session does not record what it could not keep.
    auto folder = liveLoad(meetingID, [&] { return store_->audioDirectory(meetingID); });
    // Named before any sound is written, so a kill before the first line
    // still leads the next launch to the folder.
    if (folder) markLive(meetingID);
    return folder;
}

void PersistentMeetingStore::updateLiveAudio(const std::vector<OrvoUI::Model::LiveAudioFile>& files,
                                             const std::string& meetingID) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    for (const auto& file : files)
        liveLoad(meetingID,
                 [&] { store_->syncAudio(meetingID, file.track, file.url, file.durationSeconds); });
    // The waveform is made again from the files as they are now.
    forgetWaveform(meetingID);
    bumpRevision();
    // Closing the files may have given back the room a refused finish
    // lacked.
    if (const auto unfinished = unfinishedLive_.find(meetingID);
        unfinished != unfinishedLive_.end()) {
        unfinished->second.filesClosed = true;
        finishUnfinished();
    }
    // The files of a finished recording are closed: nothing is left to recover.
    if (closingLive_.erase(meetingID) > 0) unmarkLive(meetingID);
}

void PersistentMeetingStore::removeLiveLines(const std::vector<std::string>& lineIDs,
                                             const std::string& meetingID) {
    executor_.assertMainThread();
    if (!liveWriters_.contains(meetingID)) return;
    auto& known = liveSpeakers_[meetingID];
    for (const auto& id : lineIDs) {
        if (!known.contains(id)) continue;
        if (liveLoad(meetingID, [&] { store_->deleteLine(meetingID, id); })) known.erase(id);
    }
}

void PersistentMeetingStore::setLiveRoomVoices(RoomVoices roomVoices, std::int64_t backgroundLines,
                                               const std::string& meetingID) {
    executor_.assertMainThread();
    if (!liveWriters_.contains(meetingID)) return;
    liveLoad(meetingID, [&] { store_->setRoomVoices(meetingID, roomVoices, backgroundLines); });
}

void PersistentMeetingStore::setLiveSpeakers(const std::vector<MeetingSpeakerInfo>& speakers,
                                             SpeakerEngine engine, const std::string& meetingID) {
    executor_.assertMainThread();
    if (!liveWriters_.contains(meetingID)) return;
    liveLoad(meetingID, [&] { store_->setRoster(meetingID, speakers, engine); });
}

void PersistentMeetingStore::saveLiveProgress(const std::string& meetingID,
                                              const std::string& title, const LineIDs& bookmarks,
                                              const LineIDs& highlights,
                                              const SpeakerNames& speakerNames,
                                              std::int64_t durationSeconds) {
    executor_.assertMainThread();
    const auto writer = liveWriters_.find(meetingID);
    if (writer == liveWriters_.end()) return;
    const auto saved = savedProgress_.find(meetingID);
    const SavedProgress prev = saved == savedProgress_.end() ? SavedProgress{} : saved->second;
    SavedProgress next = prev;

    const auto newTitle = trimmed(title);
    if (!newTitle.empty() && newTitle != prev.title &&
        liveLoad(meetingID, [&] { writer->second.setTitle(newTitle); }))
        next.title = newTitle;

    const auto& known = liveSpeakers_[meetingID];
    const auto saveMarks = [&](LineMark mark, const LineIDs& given, LineIDs& kept) {
        for (const auto& id : given) {
            // A mark on a line not stored yet waits for a later save.
            if (kept.contains(id) || !known.contains(id)) continue;
            if (liveLoad(meetingID, [&] { store_->setMark(mark, meetingID, id, true); }))
                kept.insert(id);
        }
        for (auto it = kept.begin(); it != kept.end();) {
            if (given.contains(*it) ||
                !liveLoad(meetingID, [&] { store_->setMark(mark, meetingID, *it, false); }))
                ++it;
            else
                it = kept.erase(it);
        }
    };
    saveMarks(LineMark::bookmark, bookmarks, next.bookmarks);
    saveMarks(LineMark::highlight, highlights, next.highlights);

    const auto overrides = liveOverrides_.find(meetingID);
    for (const auto& [key, name] : speakerNames) {  // by key, ascending
        if (overrides != liveOverrides_.end() && overrides->second.merged.contains(key)) continue;
        if (const auto was = prev.names.find(key); was != prev.names.end() && was->second == name)
            continue;
        renameSpeaker(meetingID, key, name);
        next.names[key] = name;
    }

    bool durationSaved = false;
    if (durationSeconds != prev.duration &&
        liveLoad(meetingID, [&] { writer->second.setDuration(durationSeconds); })) {
        next.duration = durationSeconds;
        durationSaved = true;
    }

    savedProgress_[meetingID] = std::move(next);
    // The writer announces no duration, so without this the library's
    // lists would show the recording's length as it began until something
    // else read the meeting again.
    if (durationSaved) patchMeetings({meetingID});
}

void PersistentMeetingStore::checkpointLiveMeeting(const std::string& meetingID) {
    executor_.assertMainThread();
    if (!liveWriters_.contains(meetingID)) return;
    store_->checkpoint();
}

void PersistentMeetingStore::finishLiveMeeting(const std::string& meetingID,
                                               const std::string& title,
                                               const std::vector<TranscriptLine>& lines,
                                               const SpeakerNames& speakerNames,
                                               const LineIDs& bookmarks, const LineIDs& highlights,
                                               std::int64_t durationSeconds, bool) {
    executor_.assertMainThread();
    const auto found = liveWriters_.find(meetingID);
    if (found == liveWriters_.end()) return;
    syncLiveLines(lines, meetingID);
    auto& writer = found->second;
    if (const auto newTitle = trimmed(title); !newTitle.empty())
        liveLoad(meetingID, [&] { writer.setTitle(newTitle); });

    // Marks only for lines that reached the library: a row for a line that
    // does not exist would point at nothing.
    const auto& known = liveSpeakers_[meetingID];
    for (const auto& [mark, ids] :
         {std::pair{LineMark::bookmark, &bookmarks}, std::pair{LineMark::highlight, &highlights}})
        for (const auto& id : *ids)
            if (known.contains(id))
                liveLoad(meetingID, [&] { store_->setMark(mark, meetingID, id, true); });

    // The AI state follows the stored privacy, which every switch during
    // the recording went through, rather than what the caller last knew.
    const bool saved = liveLoad(meetingID, [&] {
                           return writer.finish(durationSeconds, std::nullopt);
                       }).has_value();

    std::set<std::string> merged;
    if (const auto overrides = liveOverrides_.find(meetingID); overrides != liveOverrides_.end())
        for (const auto& [key, into] : overrides->second.merged) merged.insert(key);
    if (saved) {
        closingLive_.insert(meetingID);
    } else {
        // Left recording, the meeting would show as one in the lists until
        // the next launch completed it, though nothing records any more.
        unfinishedLive_.insert_or_assign(meetingID, UnfinishedLive{durationSeconds});
        retryRefusedFinishes();
    }
    // What the recording showed and the library does not hold is named to
    // the session, which lists it to the user.
    if (const auto failure = liveFailures_.find(meetingID); failure != liveFailures_.end()) {
        failure->second.unstoredLineIDs.clear();
        for (const auto& line : lines)
            if (!known.contains(line.id)) failure->second.unstoredLineIDs.push_back(line.id);
        failure->second.meetingUnfinished = !saved;
    }
    liveWriters_.erase(meetingID);
    liveSpeakers_.erase(meetingID);
    savedProgress_.erase(meetingID);
    liveOverrides_.erase(meetingID);

    for (const auto& [key, name] : speakerNames)
        if (!merged.contains(key) && key != "me")
            renameSpeakerKeys(meetingID, key, name, Reload::none);
    reloadAround(meetingID);
    store_->log().info("live meeting finished: {} lines, saved {}",
                       platform::pub(static_cast<std::int64_t>(lines.size())),
                       platform::pub(saved));
}

void PersistentMeetingStore::finishUnfinished() {
    for (auto it = unfinishedLive_.begin(); it != unfinishedLive_.end();) {
        const std::string id = it->first;
        const auto meeting = load([&] { return store_->meeting(id); });
        if (!meeting) {  // a failed read: the next try reads again
            ++it;
            continue;
        }
        bool done = !*meeting || (*meeting)->lifecycle != MeetingLifecycle::recording;
        if (!done) {
            try {
                LiveTranscriptWriter(id, store_).finish(it->second.durationSeconds, std::nullopt);
                done = true;
            } catch (const std::exception&) {
                // Logged at the first refusal; the disk is most likely still
                // full.
            }
            if (done) {
                if (const auto failure = liveFailures_.find(id); failure != liveFailures_.end())
                    failure->second.meetingUnfinished = false;
                if (it->second.filesClosed) {
                    // Their final size and length reached no row while the
                    // disk was full; transcription goes by that length.
                    load([&] { return store_->refreshAudio(id); });
                    unmarkLive(id);
                } else {
                    closingLive_.insert(id);
                }
                // The lines the full disk refused are gone from the library;
                // as after a relaunch's recovery, the tracks are transcribed
                // again once the models are there.
                queueSpeakerPass(id);
                reloadAround(id);
                store_->log().info("live meeting finished on a later try");
            }
        }
        it = done ? unfinishedLive_.erase(it) : std::next(it);
    }
}

void PersistentMeetingStore::retryRefusedFinishes() {
    if (finishRetries_) return;
    finishRetries_.emplace();
    OrvoRuntime::spawn(retryFinishes(executor_, alive_, this, finishRetries_->get_token()),
                       "refused recording finishes");
}

QCoro::Task<void> PersistentMeetingStore::retryFinishes(OrvoRuntime::MainExecutor& executor,
                                                        std::weak_ptr<bool> alive,
                                                        PersistentMeetingStore* self,
                                                        std::stop_token stop) {
    while (true) {
        try {
            co_await executor.sleep(finishRetrySeconds, stop);
        } catch (const platform::CancellationError&) {
            co_return;
        }
        if (!isAlive(alive) || stop.stop_requested()) co_return;
        self->finishUnfinished();
        self->finishUnrecovered();
        if (self->unfinishedLive_.empty() && self->unrecovered_.empty()) {
            self->finishRetries_.reset();
            co_return;
        }
    }
}

void PersistentMeetingStore::noteLiveFailure(const std::string& meetingID,
                                             const std::exception& error) {
    std::string reason = "the library could not be written";
    if (const auto* storeError = dynamic_cast<const StoreError*>(&error)) {
        reason = storeError->writeFailureText();
    } else if (auto known = platform::files::failureReason(error)) {
        reason = *std::move(known);
    }
    // The failure was logged once already; the session logs why it stops.
    liveFailures_.try_emplace(meetingID, OrvoUI::Model::LiveWriteFailure{reason, {}});
}

std::optional<OrvoUI::Model::LiveWriteFailure> PersistentMeetingStore::liveWriteFailure(
    const std::string& meetingID) const {
    executor_.assertMainThread();
    const auto found = liveFailures_.find(meetingID);
    if (found == liveFailures_.end()) return std::nullopt;
    return found->second;
}

void PersistentMeetingStore::queueTranscription(const std::string& meetingID) {
    executor_.assertMainThread();
    load([&] { store_->queueTranscription(meetingID); });
}

std::vector<OrvoUI::Model::QueuedTranscription> PersistentMeetingStore::queuedTranscriptions() {
    executor_.assertMainThread();
    std::vector<OrvoUI::Model::QueuedTranscription> queued;
    for (const auto& id : load([&] {
                              return store_->queuedTranscriptions();
                          }).value_or(std::vector<std::string>{})) {
        OrvoUI::Model::QueuedTranscription item{id, std::nullopt, std::nullopt, 0};
        for (const auto& row : load([&] {
                                   return store_->audioFiles(id, false);
                               }).value_or(std::vector<AudioFileRecord>{})) {
            const auto file = store_->audioURL(row);
            if (!isTrackFile(file)) continue;
            (row.track == Track::me ? item.me : item.others) = file;
            item.durationSeconds = std::max(item.durationSeconds, row.durationSeconds);
        }
        queued.push_back(std::move(item));
    }
    return queued;
}

bool PersistentMeetingStore::completeTranscription(const std::string& meetingID,
                                                   const std::vector<TranscriptLine>& lines,
                                                   const std::vector<MeetingSpeakerInfo>& speakers,
                                                   SpeakerEngine engine) {
    executor_.assertMainThread();
    const auto own = ownWrites();
    const auto held = load([&] { return store_->lines(meetingID); });
    if (!held) return false;
    if (!held->empty()) {
        // A recording recovery finished: the lines it showed stay, and the
        // pass settles only who spoke them.
        const auto relabelled = speakersFromPass(*held, lines);
        const bool stored =
            load([&] {
                store_->completeSpeakerPass(meetingID, speakers, engine, relabelled);
            }).has_value();
        reloadAround(meetingID);
        store_->log().info("speakers settled again from the audio: {} of {} lines, saved {}",
                           platform::pub(static_cast<std::int64_t>(relabelled.size())),
                           platform::pub(static_cast<std::int64_t>(held->size())),
                           platform::pub(stored));
        return stored;
    }
    // The speakers go first: should the lines fail, the meeting stays
    // queued and the next pass writes both again.
    if (!speakers.empty() && !load([&] { store_->setRoster(meetingID, speakers, engine); }))
        return false;
    std::vector<NewLine> fresh;
    fresh.reserve(lines.size());
    for (const auto& line : lines) fresh.push_back(NewLine::from(line));
    const bool stored =
        load([&] { return store_->completeTranscription(meetingID, fresh); }).has_value();
    reloadAround(meetingID);
    store_->log().info("transcript made from the audio: {} lines, saved {}",
                       platform::pub(static_cast<std::int64_t>(lines.size())),
                       platform::pub(stored));
    return stored;
}

void PersistentMeetingStore::setTranscriptProgress(std::map<std::string, double> progress) {
    executor_.assertMainThread();
    if (progress == transcriptProgress_) return;
    // The meetings whose status text this changes, shown again from their
    // cached records.
    std::set<std::string> ids;
    for (const auto& [id, fraction] : transcriptProgress_)
        if (const auto next = progress.find(id); next == progress.end() || next->second != fraction)
            ids.insert(id);
    for (const auto& [id, fraction] : progress)
        if (!transcriptProgress_.contains(id)) ids.insert(id);
    transcriptProgress_ = std::move(progress);
    std::vector<std::pair<std::string, std::optional<MeetingRecord>>> rows;
    for (const auto& id : ids)
        if (const auto record = meetingRecords_.find(id); record != meetingRecords_.end())
            rows.emplace_back(id, record->second);
    showMeetings(std::move(rows));
}

}  // namespace OrvoStore::UI
