/*
 * Gathers facts about a Linux machine and its app data: microphone, memory, speech models, library
 * storage and a one-line description. Slow reads run in the background on copied data, and
 * coroutines then store the results in fields that belong to the main thread. refresh() measures
 * everything, while an event from the microphone watch reads the microphone alone. The two can
 * overlap, so their reads draw numbers from one counter and an outdated answer is not shown.
 * Coroutines hold the object through a QPointer and test it after each wait, because it may be
 * destroyed meanwhile.
 */
#include "OrvoCapture/LinuxDeviceStatus.h"

#include "AudioCommon/RangedDownload.h"
#include "Process/ProcessMemory.h"
#include "Text/Text.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

namespace OrvoCapture {

namespace fs = std::filesystem;
using OrvoUI::Model::CaptureFrontEnd;
using OrvoUI::Model::MicrophonePermission;
using OrvoUI::Model::SpeechModelStatus;
using OrvoUI::Model::StorageUsage;
using OrvoUI::Model::UpcomingMeeting;

namespace {

// The folder below Models that measureLibrary counts as the translation model and
// removeUnusedModels keeps. Both compare the exact name.
constexpr std::string_view translationModel = "M2M100-418M-MLX-FP16";

// A value as os-release writes it: bare, or in single or double quotes,
// where a backslash escapes the next character.
std::string unquoted(std::string_view value) {
    value = platform::text::trimmedWhiteSpace(value);
    // The size test comes first so that a lone quote is not taken for both the opening and the
    // closing one.
    if (value.size() < 2 || (value.front() != '"' && value.front() != '\'') ||
        value.back() != value.front()) {
        return std::string(value);
    }
    const bool escapes = value.front() == '"';
    value = value.substr(1, value.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Only double quotes make the backslash special: "a\"b" in double quotes gives a"b. A
        // backslash at the very end has nothing to escape and stays in the text.
        if (escapes && value[i] == '\\' && i + 1 < value.size()) ++i;
        text += value[i];
    }
    return text;
}

// "Debian GNU/Linux 12"; nothing when no os-release file can be read.
std::optional<std::string> systemName(const std::vector<fs::path>& candidates) {
    // The first file that opens decides, even if it holds neither key; later candidates are not
    // merged in.
    for (const fs::path& path : candidates) {
        std::ifstream in(path);
        if (!in) continue;
        // A file without NAME names the system "Linux".
        std::string name = "Linux";
        std::string version;
        std::string line;
        while (std::getline(in, line)) {
            const auto equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string_view key =
                platform::text::trimmedWhiteSpace(std::string_view(line).substr(0, equals));
            const std::string value = unquoted(std::string_view(line).substr(equals + 1));
            if (key == "NAME" && !value.empty()) name = value;
            if (key == "VERSION_ID") version = value;
        }
        // Without VERSION_ID the name stands alone, with no trailing space.
        return version.empty() ? name : name + " " + version;
    }
    return std::nullopt;
}

// Well-formed UTF-8, every invalid sequence replaced.
std::string validUtf8(std::string_view bytes) {
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())))
        .toUTF8String(text);
    return text;
}

// The first processor's "model name".
std::optional<std::string> processorName(const fs::path& cpuinfo) {
    std::ifstream in(cpuinfo);
    std::string line;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos ||
            platform::text::trimmedWhiteSpace(line.substr(0, colon)) != "model name")
            continue;
        std::string_view value =
            platform::text::trimmedWhiteSpace(std::string_view(line).substr(colon + 1));
        // Cuts the value at a NUL byte. Without one, find gives npos and substr keeps the whole
        // value.
        value = value.substr(0, value.find('\0'));
        // An empty first model name ends the search; later processors are not tried.
        if (value.empty()) return std::nullopt;
        return validUtf8(value);
    }
    return std::nullopt;
}

// Reads the kB figure of MemTotal and rounds it to whole units of 1024^3 bytes: 16303412 kB is
// about 15.55 and gives "16 GB".
std::optional<std::string> memoryGigabytes(const fs::path& meminfo) {
    std::ifstream in(meminfo);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        long long kilobytes = 0;
        // A line must start with a word and a number to be read at all, so other lines are skipped
        // without an error. A zero or negative total counts as not found.
        if (!(words >> key >> kilobytes) || key != "MemTotal:" || kilobytes <= 0) continue;
        const double gigabytes = static_cast<double>(kilobytes) * 1024.0 / 1073741824.0;
        return std::to_string(std::llround(gigabytes)) + " GB";
    }
    return std::nullopt;
}

// symlink_status looks at the link itself, so a link to a folder is not a folder here. A path that
// cannot be examined gives false as well.
bool isFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(fs::symlink_status(path, error));
}

}  // namespace

// A copy of everything a measurement needs, taken on the main thread, so that the background work
// never reaches into the status object.
struct LinuxDeviceStatus::Plan {
    std::vector<SpeechModels::Model> required;
    std::vector<SpeechModels::Model> optional;
    fs::path cache;
    std::optional<fs::path> libraryRoot;
    bool checkMetallib = false;
    std::optional<fs::path> executable;
    std::map<std::string, std::string> environment;
};

// What the background work hands back in one piece. storage stays empty when no library root is
// set, which differs from a library of zero bytes.
struct LinuxDeviceStatus::Measured {
    SpeechModelStatus models;
    std::optional<StorageUsage> storage;
};

// What the watch's handler, on the sound server's thread, shares with the
// status: however many events come at once, one read waits on the main
// thread.
struct LinuxDeviceStatus::Follow {
    Follow(OrvoRuntime::MainExecutor& executor, LinuxDeviceStatus* status)
        : executor(executor), status(status) {}

    // Held by reference, so the executor must outlive each handler a watch still holds.
    OrvoRuntime::MainExecutor& executor;
    QPointer<LinuxDeviceStatus> status;  // used on the main thread only
    std::atomic<bool> queued{false};

    // A watch on the server through `access` that tells `follow`; none
    // where no server answers. Blocks like a read of the facts.
    static std::shared_ptr<MicrophoneWatch> watch(MicrophoneAccess& access,
                                                  std::shared_ptr<Follow> follow) {
        return access.watch(handler(std::move(follow)));
    }

    static std::function<void()> handler(std::shared_ptr<Follow> follow) {
        return [follow = std::move(follow)] {
            // exchange returns the earlier value: true means a post is already waiting and will
            // cover this event too.
            if (follow->queued.exchange(true)) return;
            follow->executor.post([follow] {
                // Cleared before the change is followed, so an event that arrives from here on
                // posts again instead of being lost.
                follow->queued = false;
                if (follow->status) follow->status->followChange();
            });
        };
    }
};

// Members are initialised in the order the class declares them, not in the order written here.
// modelCache_ must therefore be declared before environment_, whose initialiser moves the
// environment out of setup. The system files are read right here, once, so the description does
// not change later.
LinuxDeviceStatus::LinuxDeviceStatus(OrvoRuntime::MainExecutor& executor,
                                     std::shared_ptr<MicrophoneAccess> microphone, Setup setup,
                                     QObject* parent)
    : DeviceStatus(parent),
      executor_(executor),
      microphoneAccess_(std::move(microphone)),
      aiProviderLabel_(std::move(setup.aiProviderLabel)),
      macDescription_(machineDescription(setup.systemFiles)),
      libraryRoot_(std::move(setup.libraryRoot)),
      modelCache_(SpeechModels::cacheDirectory(setup.environment)),
      fixedModels_(std::move(setup.models)),
      checkMetallib_(setup.checkMetallib),
      executable_(std::move(setup.executable)),
      environment_(std::move(setup.environment)),
      follow_(std::make_shared<Follow>(executor, this)) {}

// Two stop sources are in use: measuring_ ends a running measurement, lifetime_ ends the
// microphone reads and the timer of watchAgain. The coroutines are not waited for; they end by
// cancellation or by finding their QPointer null.
LinuxDeviceStatus::~LinuxDeviceStatus() {
    if (measuring_) measuring_->request_stop();
    lifetime_.request_stop();
}

std::optional<SpeechModelStatus> LinuxDeviceStatus::speechModels() const {
    assertMainThread();
    return speechModels_;
}
std::optional<StorageUsage> LinuxDeviceStatus::storage() const {
    assertMainThread();
    return storage_;
}
MicrophonePermission LinuxDeviceStatus::microphone() const {
    assertMainThread();
    return microphone_;
}
std::optional<std::string> LinuxDeviceStatus::inputDeviceName() const {
    assertMainThread();
    return inputDeviceName_;
}
std::string LinuxDeviceStatus::aiProviderLabel() const {
    assertMainThread();
    return aiProviderLabel_;
}
// No meetings are looked up in this implementation, so the answer is none at all rather than an
// empty list.
std::optional<std::vector<UpcomingMeeting>> LinuxDeviceStatus::upcomingMeetings() const {
    assertMainThread();
    return std::nullopt;
}
std::string LinuxDeviceStatus::macDescription() const {
    assertMainThread();
    return macDescription_;
}
std::optional<std::int64_t> LinuxDeviceStatus::memoryUsedBytes() const {
    assertMainThread();
    return memoryUsedBytes_;
}
const CaptureFrontEnd& LinuxDeviceStatus::frontEnd() const {
    assertMainThread();
    return frontEnd_;
}
// measuring_ is both the stop source of the running measurement and the sign that there is one.
bool LinuxDeviceStatus::isMeasuring() const {
    assertMainThread();
    return measuring_.has_value();
}
bool LinuxDeviceStatus::isFollowingChange() const {
    assertMainThread();
    return readingMicrophone_;
}

// Ties a field to its topic: the signal is passed along as a callback, so callers store a value
// and announce it in a single step.
template <class T, class U>
void LinuxDeviceStatus::assign(T& field, U&& value, Topic topic) {
    OrvoUI::Model::setIfChanged(field, std::forward<U>(value), [&] { emit changed(topic); });
}

// The chosen front end decides which models plan() lists, so a real change calls for a new
// measurement.
void LinuxDeviceStatus::setFrontEnd(const CaptureFrontEnd& frontEnd) {
    assertMainThread();
    if (frontEnd == frontEnd_) return;
    frontEnd_ = frontEnd;
    refresh();
}

// At most one measurement runs at a time; a call during one returns without queueing another.
void LinuxDeviceStatus::refresh() {
    assertMainThread();
    if (measuring_) return;
    // Must come before the spawn: the token is taken from it, and it closes the door to a second
    // refresh().
    measuring_.emplace();
    OrvoRuntime::spawn(measure(executor_, this, measuring_->get_token()),
                       "device status measurement");
}

// Models given at setup replace the required list that the speaker engine would imply. Must be
// called on the main thread, as it copies fields that change there.
LinuxDeviceStatus::Plan LinuxDeviceStatus::plan() const {
    Plan plan;
    plan.required = fixedModels_
                        ? *fixedModels_
                        : SpeechModels::capture(frontEnd_.speakerEngine, DiarizerMode::hybrid);
    for (const SpeechModels::Model& model : SpeechModels::frontEnd(frontEnd_)) {
        // A model that is already required is left out here; otherwise measureModels would count
        // its bytes twice and could report it missing in both lists.
        if (std::find(plan.required.begin(), plan.required.end(), model) == plan.required.end()) {
            plan.optional.push_back(model);
        }
    }
    plan.cache = modelCache_;
    plan.libraryRoot = libraryRoot_;
    plan.checkMetallib = checkMetallib_;
    plan.executable = executable_;
    plan.environment = environment_;
    return plan;
}

// Static and fed only by the plan, so it can run on a background thread while the status changes
// or goes away.
LinuxDeviceStatus::Measured LinuxDeviceStatus::measureOffMain(const Plan& plan) {
    // The disk is searched for the kernel library only if the setup asks for the check and the
    // library is required at all.
    const bool kernelLibraryMissing =
        plan.checkMetallib && SpeechModels::kernelLibraryRequired() &&
        !SpeechModels::metallibPresent(plan.executable, plan.environment);
    Measured measured;
    measured.models = measureModels(plan.required, plan.optional, plan.cache, kernelLibraryMissing);
    if (plan.libraryRoot) {
        measured.storage = measureLibrary(*plan.libraryRoot);
        // What a speech model setup left in the shared cache is as much a
        // setup file as a bundle archive in the library.
        measured.storage->downloadBytes += SpeechModels::setupFileBytes(plan.cache);
    }
    return measured;
}

// Runs in two background steps. The microphone comes first, so its permission can be shown before
// the longer walk over the model and library files. After each wait self is tested before a member
// is touched.
QCoro::Task<void> LinuxDeviceStatus::measure(OrvoRuntime::MainExecutor& executor,
                                             QPointer<LinuxDeviceStatus> self,
                                             std::stop_token stop) {
    try {
        // The sound server is asked off the main thread: it may be slow to
        // answer or not there at all. A watch on it begins there too, and
        // again after the server went away.
        struct Read {
            MicrophoneFacts facts;
            std::shared_ptr<MicrophoneWatch> watch;
        };
        // While the present watch still works, the background read gets a null follow and opens no
        // second one.
        const bool watching = self->watch_ && self->watch_->isWatching();
        // Captures the shared objects rather than self, because the QPointer belongs to the main
        // thread.
        std::function<Read()> read = [access = self->microphoneAccess_,
                                      follow = watching ? nullptr : self->follow_] {
            Read result{access->current(), nullptr};
            if (follow) result.watch = Follow::watch(*access, follow);
            return result;
        };
        // Numbered at the start of the read, not at its end: if a followed change starts a later
        // read that answers sooner, this one can be recognised as outdated.
        const std::uint64_t readNumber = ++self->reads_;
        Read answer = co_await executor.runInBackground(std::move(read), stop);
        if (!self) co_return;
        const MicrophoneFacts facts = std::move(answer.facts);
        // A null answer leaves the old watch in place; as that one is absent or no longer
        // watching, the next measurement tries again.
        if (answer.watch) self->watch_ = std::move(answer.watch);
        const bool newest = self->isNewest(readNumber);
        if (newest) {
            self->shownRead_ = readNumber;
            self->assign(self->microphone_, facts.permission, Topic::microphone);
        }
        const std::uint64_t resident = platform::ProcessMemory::residentBytes();
        // A resident size of 0 is taken as unknown and stored as none.
        self->assign(self->memoryUsedBytes_,
                     resident == 0
                         ? std::nullopt
                         : std::optional<std::int64_t>(static_cast<std::int64_t>(resident)),
                     Topic::memoryUsedBytes);

        // The plan is made only now, so a front end set while the microphone was being asked is
        // still taken into account.
        std::function<Measured()> work = [plan = self->plan()] { return measureOffMain(plan); };
        Measured measured = co_await executor.runInBackground(std::move(work), stop);
        if (!self) co_return;
        self->assign(self->speechModels_, std::optional(std::move(measured.models)),
                     Topic::speechModels);
        self->assign(self->storage_, std::move(measured.storage), Topic::storage);
        // Facts read after a change meanwhile are newer than these.
        if (newest && self->isNewest(readNumber)) {
            self->assign(self->inputDeviceName_, facts.inputDeviceName, Topic::inputDeviceName);
        }
        // Cleared after the last field is set, so isMeasuring() stays true until the whole result
        // is in place.
        self->measuring_.reset();
    } catch (const platform::CancellationError&) {
        // Stopped by the destructor: nobody is left to tell.
    } catch (...) {
        // Without this, one failed measurement would leave refresh() blocked for good. The error
        // itself still goes on to whoever spawned the task.
        if (self) self->measuring_.reset();
        throw;
    }
}

// Allows one microphone read at a time. Changes during a read only set readAgain_, so five of them
// lead to one more round, not five.
void LinuxDeviceStatus::followChange() {
    assertMainThread();
    if (readingMicrophone_) {
        readAgain_ = true;
        return;
    }
    readingMicrophone_ = true;
    OrvoRuntime::spawn(readMicrophone(executor_, this, lifetime_.get_token()),
                       "microphone facts after a change");
}

// Repeats the read until no further change was noted during a round. It also replaces a watch that
// has stopped, since without one no later change would be heard.
QCoro::Task<void> LinuxDeviceStatus::readMicrophone(OrvoRuntime::MainExecutor& executor,
                                                    QPointer<LinuxDeviceStatus> self,
                                                    std::stop_token stop) {
    try {
        for (;;) {
            const std::uint64_t readNumber = ++self->reads_;
            std::function<MicrophoneFacts()> read = [access = self->microphoneAccess_] {
                return access->current();
            };
            // The constant copy is used after the wait, so self must be tested first.
            const MicrophoneFacts facts = co_await executor.runInBackground(std::move(read), stop);
            if (!self) co_return;
            if (self->isNewest(readNumber)) {
                self->shownRead_ = readNumber;
                self->assign(self->microphone_, facts.permission, Topic::microphone);
                self->assign(self->inputDeviceName_, facts.inputDeviceName, Topic::inputDeviceName);
            }
            // The server went away under the watch: a new one hears it once
            // it is back, tried again every few seconds until then.
            if (self->watch_ && !self->watch_->isWatching()) {
                // Making a watch blocks like a read of the facts, so it too runs in the
                // background.
                std::function<std::shared_ptr<MicrophoneWatch>()> make =
                    [access = self->microphoneAccess_, follow = self->follow_] {
                        return Follow::watch(*access, follow);
                    };
                auto fresh = co_await executor.runInBackground(std::move(make), stop);
                if (!self) co_return;
                if (fresh) {
                    self->watch_ = std::move(fresh);
                    // What was read while the server was away is stale.
                    self->readAgain_ = true;
                } else if (!self->watchingAgain_) {
                    // Lets only one timer wait at a time, however many reads find the server gone.
                    self->watchingAgain_ = true;
                    OrvoRuntime::spawn(watchAgain(executor, self, stop),
                                       "watching the sound server again");
                }
            }
            // Tested after the watch is seen to, so a change noted during either wait and a newly
            // made watch both lead to another round.
            if (!self->readAgain_) break;
            self->readAgain_ = false;
        }
        // No wait lies between the last test of readAgain_ and this line, so on the main thread no
        // change can slip in between and be left unread.
        self->readingMicrophone_ = false;
    } catch (const platform::CancellationError&) {
        // Stopped by the destructor: nobody is left to tell.
    } catch (...) {
        if (self) self->readingMicrophone_ = false;
        throw;
    }
}

// One lap of a retry loop: it sleeps, then followChange() reads again, and if there is still no
// watch that read starts the next timer.
QCoro::Task<void> LinuxDeviceStatus::watchAgain(OrvoRuntime::MainExecutor& executor,
                                                QPointer<LinuxDeviceStatus> self,
                                                std::stop_token stop) {
    try {
        co_await executor.sleep(watchAgainSeconds, stop);
    } catch (const platform::CancellationError&) {
        co_return;
    }
    if (!self) co_return;
    // Reset before followChange(), or the read it starts could not set another timer.
    self->watchingAgain_ = false;
    self->followChange();
}

// Asks for access only while the permission is undecided, and works in the background on the
// shared access object, so the status may be destroyed during the wait.
QCoro::Task<void> LinuxDeviceStatus::requestMicrophoneAccess() {
    assertMainThread();
    QPointer<LinuxDeviceStatus> self(this);
    std::function<MicrophoneFacts()> ask = [access = microphoneAccess_] {
        MicrophoneFacts now = access->current();
        // A permission already granted or denied is returned as it is, without asking again.
        if (now.permission != MicrophonePermission::notDetermined) return now;
        // Only what the system holds afterwards counts, not the answer.
        access->requestAccess();
        return access->current();
    };
    // No stop token is passed here, so the destructor does not cancel the request; the test of
    // self below covers that case.
    MicrophoneFacts facts = co_await executor_.runInBackground(std::move(ask));
    if (!self) co_return;
    // Replaced on each request, so an earlier problem disappears once a request ends without one.
    self->requestProblem_ = std::move(facts.soundServerProblem);
    self->assign(self->microphone_, facts.permission, Topic::microphone);
}

std::optional<std::string> LinuxDeviceStatus::microphoneRequestProblem() const {
    assertMainThread();
    return requestProblem_;
}

std::vector<ListedFile> LinuxDeviceStatus::files(const fs::path& folder) {
    return regularFiles(folder);
}

// Sums the bytes of required and optional models together but lists what is missing separately. An
// absent kernel library joins the required ones under its file name.
SpeechModelStatus LinuxDeviceStatus::measureModels(const std::vector<SpeechModels::Model>& required,
                                                   const std::vector<SpeechModels::Model>& optional,
                                                   const fs::path& cache,
                                                   bool kernelLibraryMissing) {
    SpeechModelStatus status;
    status.name = "Speech model";
    status.missing = SpeechModels::missing(required, cache);
    if (kernelLibraryMissing) status.missing.push_back("mlx.metallib");
    for (const auto* models : {&required, &optional}) {
        for (const SpeechModels::Model& model : *models) {
            // A partial download in the folder is a setup file, counted
            // with those, not a model.
            const fs::path folder = SpeechModels::folder(model, cache);
            // With 500 MB in the folder, 120 MB of it in the staging folder, 380 MB are added.
            status.bytesOnDisk +=
                regularFileBytes(folder) -
                regularFileBytes(folder / AudioCommon::HuggingFaceDownloader::stagingFolderName);
        }
    }
    status.optionalMissing = SpeechModels::missing(optional, cache);
    return status;
}

// Sorts each file into exactly one sum by the first part of its path below the root. For example,
// Audio/a.wav adds to audioBytes, while a file in an unfamiliar folder adds to otherBytes.
StorageUsage LinuxDeviceStatus::measureLibrary(const fs::path& root) {
    StorageUsage usage;
    // The root is the app's own folder and may itself be reached through a
    // link; below it nothing is followed.
    std::error_code error;
    const fs::path base = fs::weakly_canonical(root, error);
    // If the root cannot be resolved, all sums keep their initial values.
    if (error) return usage;
    for (const ListedFile& file : regularFiles(base)) {
        const fs::path relative = file.path.lexically_relative(base);
        auto component = relative.begin();
        if (component == relative.end()) continue;
        const std::string top = component->string();
        // From here on component stands for the second part of the path, or the end for a file
        // directly in the root.
        ++component;
        const bool nested = component != relative.end();
        if (top == "Audio" || top == "Trash") {
            usage.audioBytes += file.bytes;
        } else if (top == "Models") {
            // A file lying directly in Models belongs to no model.
            if (nested && component->string() == translationModel &&
                std::next(component) != relative.end()) {
                // Needs at least three parts, the model's folder and something inside it. A plain
                // file bearing the model's name is counted as unused.
                usage.translationModelBytes += file.bytes;
            } else {
                usage.unusedModelBytes += file.bytes;
            }
        } else if (top == "ModelBundles") {
            usage.downloadBytes += file.bytes;
        } else if (top.starts_with("orvo.sqlite")) {
            // The prefix test also takes in the -wal and -shm files that SQLite keeps beside a
            // database.
            usage.libraryBytes += file.bytes;
        } else {
            usage.otherBytes += file.bytes;
        }
    }
    return usage;
}

// Deletes everything directly in Models except the translation model and returns the bytes freed.
// Entries that cannot be examined or removed are passed over, so one failure does not stop the
// rest.
std::int64_t LinuxDeviceStatus::removeUnusedModels(const fs::path& libraryRoot) {
    const fs::path models = libraryRoot / "Models";
    // A linked Models folder is not walked: its entries lie elsewhere.
    if (!isFolder(models)) return 0;
    // The entries are collected first, because it is unspecified whether a directory iterator
    // notices deletions made during its walk.
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    // An error ends the listing, but the entries found up to then are still dealt with.
    for (fs::directory_iterator it(models, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(*it);
    }
    std::int64_t freed = 0;
    for (const fs::directory_entry& entry : entries) {
        if (entry.path().filename() == translationModel) continue;
        std::error_code statusError;
        const fs::file_status status = entry.symlink_status(statusError);
        if (statusError) continue;
        // Stays 0 for a link, as removing it frees nothing of what it points to.
        std::int64_t bytes = 0;
        if (fs::is_directory(status)) {
            // Has to be measured before the removal, while the files are still there.
            bytes = regularFileBytes(entry.path());
        } else if (fs::is_regular_file(status)) {
            std::error_code sizeError;
            const std::uintmax_t size = fs::file_size(entry.path(), sizeError);
            if (!sizeError) bytes = static_cast<std::int64_t>(size);
        }
        // remove_all unlinks a link and never enters it.
        std::error_code removeError;
        fs::remove_all(entry.path(), removeError);
        // Counts an entry only when it was removed completely; after a partial failure none of its
        // bytes are added, so the result may be too low but not too high.
        if (!removeError) freed += bytes;
    }
    return freed;
}

// Joins the parts that could be read, as in "Debian GNU/Linux 12 · processor · 16 GB". A part
// without a value is left out together with its dot, and with none at all the text is empty.
std::string LinuxDeviceStatus::machineDescription(const SystemFiles& files) {
    std::string description;
    for (const auto& part : {systemName(files.osRelease), processorName(files.cpuinfo),
                             memoryGigabytes(files.meminfo)}) {
        if (!part || part->empty()) continue;
        if (!description.empty()) description += " \u00B7 ";
        description += *part;
    }
    return description;
}

}  // namespace OrvoCapture
