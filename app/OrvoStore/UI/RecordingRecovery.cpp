// Finishing what a killed recording left: the meetings the live marker
// names, and nothing else of the library, so a launch costs the same at any
// library size.

#include "OrvoStore/UI/PersistentMeetingStore.h"
#include "OrvoStore/UI/TrackFiles.h"

#include "Files/Files.h"
#include "Media/AudioFileReader.h"
#include "Media/PlainM4A.h"
#include "OrvoStore/LiveTranscriptWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>
#include <utility>

namespace OrvoStore::UI {

namespace {

std::filesystem::path partialCopyOf(const std::filesystem::path& file) {
    return file.string() + ".partial";
}

bool existsOnDisk(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error);
}

// What a process killed while it closed a track file leaves: a plain copy
// half made, or the file still in fragments, or a finished file the
// library's row does not know yet.
bool closeWasCut(const OrvoStore& store, const AudioFileRecord& row) {
    const auto file = store.audioURL(row);
    if (!isTrackFile(file) || !existsOnDisk(file)) return false;
    if (existsOnDisk(partialCopyOf(file))) return true;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    return !error && (static_cast<std::int64_t>(size) != row.byteSize ||
                      platform::media::isFragmentedMP4(file));
}

// A half-made plain copy goes (the file it was made from stays), and a
// file still in fragments gets the plain copy that skips the encoder's
// priming, as a closed recording has.
void finishTrackFiles(OrvoStore& store, const std::string& meetingID, bool quiet = false) {
    if (!OrvoUI::Model::isSinglePathComponent(meetingID)) return;
    const auto folder = store.audioRoot() / meetingID;
    for (const auto& [track, name] : kTrackFiles) {
        const auto file = folder / name;
        std::error_code ignored;
        std::filesystem::remove(partialCopyOf(file), ignored);
        if (!platform::media::isFragmentedMP4(file)) continue;
        if (!platform::media::replaceWithPlainM4A(
                file, platform::media::aacEncoderPriming(kTrackSampleRate)) &&
            !quiet)
            store.log().error("a recovered {} track file stays fragmented",
                              platform::pub(std::string(rawValue(track))));
    }
}

// The longest of a meeting's track files, in seconds; 0 where none decodes.
double trackFilesLength(const OrvoStore& store, const std::string& meetingID) {
    if (!OrvoUI::Model::isSinglePathComponent(meetingID)) return 0;
    double length = 0;
    for (const auto& [track, name] : kTrackFiles) {
        const auto file = store.audioRoot() / meetingID / name;
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) continue;
        try {
            platform::media::AudioFileReader reader(file);
            if (reader.sampleRate() > 0)
                length = std::max(
                    length, static_cast<double>(reader.decodedFrameCount()) / reader.sampleRate());
        } catch (const std::exception&) {
        }
    }
    return length;
}

// Sound is a 10 ms window louder than a quiet room's hiss.
constexpr double kSoundWindowSeconds = 0.01;
constexpr double kSoundLevel = 0.01;

struct TrackSound {
    double soundSeconds = 0;
    double lengthSeconds = 0;
};

// How much of a track file is sound, and how long it is; nothing when it
// cannot be decoded.
std::optional<TrackSound> soundIn(const std::filesystem::path& file) {
    try {
        platform::media::AudioFileReader reader(file);
        const auto window = static_cast<std::size_t>(
            std::max(1.0, std::round(reader.sampleRate() * kSoundWindowSeconds)));
        TrackSound out;
        std::int64_t windows = 0;
        std::int64_t loud = 0;
        std::int64_t frames = 0;
        platform::media::PlanarAudio chunk;
        while (true) {
            chunk.clear();
            const auto read = reader.read(window * 100, chunk);
            if (read == 0) break;
            frames += static_cast<std::int64_t>(read);
            for (std::size_t start = 0; start < read; start += window) {
                const std::size_t end = std::min(read, start + window);
                double energy = 0;
                for (const auto& channel : chunk)
                    for (std::size_t i = start; i < end; ++i)
                        energy += static_cast<double>(channel[i]) * channel[i];
                const double count = static_cast<double>((end - start) * chunk.size());
                ++windows;
                if (count > 0 && std::sqrt(energy / count) >= kSoundLevel) ++loud;
            }
        }
        const double rate = reader.sampleRate() > 0 ? reader.sampleRate() : kTrackSampleRate;
        out.lengthSeconds = static_cast<double>(frames) / rate;
        out.soundSeconds = windows > 0 ? out.lengthSeconds * static_cast<double>(loud) /
                                             static_cast<double>(windows)
                                       : 0;
        return out;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<double> modifiedAt(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return static_cast<double>(st.st_mtim.tv_sec) + static_cast<double>(st.st_mtim.tv_nsec) * 1e-9;
}

}  // namespace

std::optional<std::set<std::string>> PersistentMeetingStore::readLiveMarker(bool* unchecked) const {
    std::ifstream in(store_->root() / liveMarkerName);
    if (!in) return std::nullopt;
    std::set<std::string> ids;
    for (std::string line; std::getline(in, line);) {
        if (OrvoUI::Model::isSinglePathComponent(line)) ids.insert(line);
        if (unchecked && line == filesUncheckedLine) *unchecked = true;
    }
    return ids;
}

void PersistentMeetingStore::writeLiveMarker() {
    std::string text;
    if (filesUnchecked_) text += std::string(filesUncheckedLine) + "\n";
    for (const auto& id : markedLive_) text += id + "\n";
    try {
        platform::files::writeAtomically(store_->root() / liveMarkerName, text);
    } catch (const std::exception& error) {
        store_->log().error("the live recording marker could not be written: {}", error.what());
    }
}

void PersistentMeetingStore::markLive(const std::string& meetingID) {
    if (markedLive_.insert(meetingID).second) writeLiveMarker();
}

void PersistentMeetingStore::unmarkLive(const std::string& meetingID) {
    if (markedLive_.erase(meetingID) > 0) writeLiveMarker();
}

bool PersistentMeetingStore::finishInterrupted(const MeetingRecord& meeting, bool quiet) {
    const bool wasQuiet = std::exchange(quietFailures_, quiet);
    const auto finished = [&] {
        finishTrackFiles(*store_, meeting.id, quiet);
        registerLeftAudio(meeting.id);
        auto writer = load([&] { return ::OrvoStore::resumeLiveMeeting(store_, meeting.id); });
        if (!writer) return false;
        const auto state =
            meeting.privacy == PrivacyState::cloudAllowed ? AIState::queued : AIState::off;
        // The row holds the length of the last save, which may be seconds
        // old: the files tell how long the recording really ran.
        const auto length = std::max(
            meeting.durationSeconds,
            static_cast<std::int64_t>(std::llround(trackFilesLength(*store_, meeting.id))));
        return load([&] { return writer->finish(length, state); }).has_value();
    }();
    quietFailures_ = wasQuiet;
    if (finished) queueSpeakerPass(meeting.id);
    return finished;
}

void PersistentMeetingStore::finishUnrecovered() {
    for (auto it = unrecovered_.begin(); it != unrecovered_.end();) {
        const std::string id = *it;
        const bool wasQuiet = std::exchange(quietFailures_, true);
        const auto meeting = load([&] { return store_->meeting(id); });
        quietFailures_ = wasQuiet;
        if (!meeting) {  // a failed read: the next try reads again
            ++it;
            continue;
        }
        // Logged at the launch's refusal; the disk is most likely still full.
        const bool recording = *meeting && (*meeting)->lifecycle == MeetingLifecycle::recording;
        if (recording && !finishInterrupted(**meeting, true)) {
            ++it;
            continue;
        }
        it = unrecovered_.erase(it);
        // Gone or finished meanwhile, it is left for no launch either.
        unmarkLive(id);
        if (!recording) continue;
        recovered_.push_back(id);
        reloadAround(id);
        store_->log().info("an interrupted recording finished on a later try");
        if (recoveredLater_) recoveredLater_(id);
    }
}

void PersistentMeetingStore::queueSpeakerPass(const std::string& meetingID) {
    // The kill cut the end-of-meeting speaker pass (or, before the first
    // line, the transcript itself); the queue runs it over the track files
    // once the models are there, in this run or a later one.
    const auto rows = load([&] { return store_->audioFiles(meetingID, false); });
    if (!rows) return;
    const bool hasTrack = std::any_of(rows->begin(), rows->end(), [&](const AudioFileRecord& row) {
        return isTrackFile(store_->audioURL(row));
    });
    if (hasTrack) load([&] { store_->queueTranscription(meetingID); });
}

void PersistentMeetingStore::refreshCutFiles(const std::vector<AudioFileRecord>& rows) {
    // A meeting finished just before the process died keeps the sizes and
    // lengths its files had when its row was made, unless they are read
    // again from the files.
    std::set<std::string> cut;
    for (const auto& row : rows)
        if (!liveWriters_.contains(row.meetingID) && closeWasCut(*store_, row))
            cut.insert(row.meetingID);
    for (const auto& id : cut) {
        finishTrackFiles(*store_, id);
        load([&] { return store_->refreshAudio(id); });
    }
}

std::optional<MeetingRecord> PersistentMeetingStore::adoptLeftFolder(const std::string& meetingID) {
    if (!OrvoUI::Model::isSinglePathComponent(meetingID)) return std::nullopt;
    const auto folder = store_->audioRoot() / meetingID;
    std::error_code error;
    const auto status = std::filesystem::symlink_status(folder, error);
    if (error || !std::filesystem::is_directory(status)) return std::nullopt;
    finishTrackFiles(*store_, meetingID);

    double sound = 0;
    double length = 0;
    std::optional<double> startedAt;
    for (const auto& [track, name] : kTrackFiles) {
        const auto file = folder / name;
        const auto heard = soundIn(file);
        if (!heard) continue;
        sound = std::max(sound, heard->soundSeconds);
        length = std::max(length, heard->lengthSeconds);
        // The file was last written as the recording stopped.
        if (const auto at = modifiedAt(file)) {
            const double began = *at - heard->lengthSeconds;
            startedAt = startedAt ? std::min(*startedAt, began) : began;
        }
    }
    if (sound < keptSoundSeconds) {
        std::filesystem::remove_all(folder, error);
        if (error) store_->log().error("a recording's left folder could not be removed");
        return std::nullopt;
    }
    const double began = startedAt.value_or(now_());
    // No consent to send it anywhere was given for it, so it stays local.
    if (!load([&] {
            ::OrvoStore::beginLiveMeeting(
                store_, meetingID, OrvoUI::Model::Meeting::untitledTitle(began, calendar_), began,
                "General", {"me"}, PrivacyState::localOnly, std::nullopt);
        }))
        return std::nullopt;
    auto meeting = load([&] { return store_->meeting(meetingID); }).value_or(std::nullopt);
    if (meeting) meeting->durationSeconds = static_cast<std::int64_t>(std::llround(length));
    return meeting;
}

void PersistentMeetingStore::recoverWholeLibrary(int& finished) {
    const auto meetings = load([&] { return store_->unfinishedMeetings(); });
    for (const auto& meeting : meetings.value_or(std::vector<MeetingRecord>{})) {
        if (liveWriters_.contains(meeting.id)) continue;
        if (finishInterrupted(meeting)) {
            ++finished;
            recovered_.push_back(meeting.id);
        } else {
            // Named by the marker written after this search, which the next
            // launch reads instead of searching again.
            markedLive_.insert(meeting.id);
            unrecovered_.insert(meeting.id);
        }
    }
}

void PersistentMeetingStore::checkFilesNow() {
    refreshCutFiles(load([&] {
                        return store_->audioFilesOfFinishedMeetings();
                    }).value_or(std::vector<AudioFileRecord>{}));
    // A recording killed before its first line left a folder without a row.
    load([&] { return store_->removeOrphanAudio(OrvoStore::orphanQuietPeriod); });
}

int PersistentMeetingStore::recoverInterruptedRecordings(const MeetingPaging::Later& later) {
    executor_.assertMainThread();
    recovered_.clear();
    int finished = 0;
    bool unchecked = false;
    const auto marked = readLiveMarker(&unchecked);
    if (!marked) {
        recoverWholeLibrary(finished);
    } else {
        for (const auto& id : *marked) {
            if (liveWriters_.contains(id)) continue;
            auto meeting = load([&] { return store_->meeting(id); });
            bool done = meeting.has_value();  // a failed read leaves it for the next launch
            if (meeting && !*meeting) *meeting = adoptLeftFolder(id);
            if (meeting && *meeting && (*meeting)->lifecycle == MeetingLifecycle::recording) {
                done = finishInterrupted(**meeting);
                if (done) {
                    ++finished;
                    recovered_.push_back(id);
                } else {
                    unrecovered_.insert(id);
                }
            } else if (meeting && *meeting) {
                refreshCutFiles(load([&] {
                                    return store_->audioFiles(id, false);
                                }).value_or(std::vector<AudioFileRecord>{}));
            }
            if (!done) markedLive_.insert(id);
        }
    }
    // Every finished meeting's files and the folders without a row are
    // checked where the whole library was never searched, or its check was
    // cut: at once, or on a worker once `later` runs it.
    const bool owed = !marked || unchecked;
    filesUnchecked_ = owed && later;
    if (owed && !later) checkFilesNow();
    // Written even when empty, so the next launch knows the library has one;
    // a launch after a clean run leaves it as it is.
    if (marked != markedLive_ || unchecked != filesUnchecked_) writeLiveMarker();

    if (finished > 0) reload();
    // A full disk refused a finish: once room is made, the lists stop
    // showing a recording nothing records any more.
    if (!unrecovered_.empty()) retryRefusedFinishes();
    if (filesUnchecked_) {
        later([this, alive = std::weak_ptr<bool>(alive_)] {
            if (isAlive(alive)) OrvoRuntime::spawn(checkLibraryFiles(), "library files check");
        });
    }
    return finished;
}

QCoro::Task<void> PersistentMeetingStore::checkLibraryFiles() {
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<OrvoStore> store = store_;
    auto work = [store]() -> std::optional<std::vector<AudioFileRecord>> {
        try {
            std::vector<AudioFileRecord> cut;
            for (auto& row : store->audioFilesOfFinishedMeetings())
                if (closeWasCut(*store, row)) cut.push_back(std::move(row));
            // A recording killed before its first line left a folder without
            // a row; one being recorded now is not quiet.
            store->removeOrphanAudio(OrvoStore::orphanQuietPeriod);
            return cut;
        } catch (const std::exception& error) {
            logFailure(*store, error);
            return std::nullopt;
        }
    };
    auto background = executor_.runInBackground(std::move(work));
    std::optional<std::vector<AudioFileRecord>> cut = co_await background;
    // A failed check stays owed, for the next launch.
    if (!cut || !isAlive(alive)) co_return;
    refreshCutFiles(*cut);
    filesUnchecked_ = false;
    writeLiveMarker();
}

void PersistentMeetingStore::registerLeftAudio(const std::string& meetingID) {
    // Track files written before a crash may never have been reported; they
    // get their rows while the meeting still records, and the resume then
    // reads their sizes and lengths from disk.
    if (!OrvoUI::Model::isSinglePathComponent(meetingID)) return;
    const auto registered = load([&] { return store_->audioFiles(meetingID, true); });
    if (!registered) return;
    const auto folder = store_->audioRoot() / meetingID;
    for (const auto& [track, name] : kTrackFiles) {
        const auto file = folder / name;
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) continue;
        const auto relative = store_->relativeAudioPath(file);
        bool known = false;
        for (const auto& row : *registered)
            known = known || (relative && row.relativePath == *relative);
        if (!known) load([&] { store_->syncAudio(meetingID, track, file, 0); });
    }
}

}  // namespace OrvoStore::UI
