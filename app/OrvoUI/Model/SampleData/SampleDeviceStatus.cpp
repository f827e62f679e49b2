/*
 * Keeps a set of made-up device facts in memory and reports them on the main thread. Getters hand
 * out copies, and setters go through assign(), which emits changed with the field's topic when the
 * value differs. The two switches for model files build a whole new status and pass it to the
 * matching setter, so they notify in the same way.
 */
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"

#include "OrvoUI/Model/SampleData/SampleData.h"

namespace OrvoUI::Model {
namespace {

// Serves both as the set's name and as the entry listed as missing, so the two texts agree.
constexpr const char* modelSetName = "Standard model";

// The two arguments are independent: files can be incomplete and still take up space on disk.
SpeechModelStatus speechFiles(bool present, std::int64_t bytes) {
    SpeechModelStatus status;
    status.name = modelSetName;
    if (!present) status.missing = {modelSetName};
    status.bytesOnDisk = bytes;
    return status;
}

}  // namespace

// Fields are filled directly and not through the setters, so construction emits nothing. The
// upcoming meetings are fetched once, here.
SampleDeviceStatus::SampleDeviceStatus(bool modelsReady, MicrophonePermission microphone)
    // Not ready still reports the files' size: the demo's models are there
    // but incomplete, as after an interrupted download.
    : speechModels_(speechFiles(modelsReady, speechModelBytes)),
      storage_(StorageUsage{1'600'000'000, 800'000'000, 0, 0, 0, 0}),
      microphone_(microphone),
      inputDeviceName_("Built-in Audio Analog Stereo"),
      aiProviderLabel_("Orvo"),
      upcomingMeetings_(SampleData::upcoming()),
      macDescription_("Debian GNU/Linux 12 \u00B7 8 GB"),
      memoryUsedBytes_(1'900'000'000) {}

// Like the getters below, returns a copy, so a value held by a caller does not follow later
// changes; it has to be read again after changed.
std::optional<SpeechModelStatus> SampleDeviceStatus::speechModels() const {
    assertMainThread();
    return speechModels_;
}
std::optional<StorageUsage> SampleDeviceStatus::storage() const {
    assertMainThread();
    return storage_;
}
MicrophonePermission SampleDeviceStatus::microphone() const {
    assertMainThread();
    return microphone_;
}
std::optional<std::string> SampleDeviceStatus::inputDeviceName() const {
    assertMainThread();
    return inputDeviceName_;
}
std::string SampleDeviceStatus::aiProviderLabel() const {
    assertMainThread();
    return aiProviderLabel_;
}
std::optional<std::vector<UpcomingMeeting>> SampleDeviceStatus::upcomingMeetings() const {
    assertMainThread();
    return upcomingMeetings_;
}
std::string SampleDeviceStatus::macDescription() const {
    assertMainThread();
    return macDescription_;
}
std::optional<std::int64_t> SampleDeviceStatus::memoryUsedBytes() const {
    assertMainThread();
    return memoryUsedBytes_;
}

// There is no device to read again: values change only through the setters, so this emits nothing.
void SampleDeviceStatus::refresh() {
    assertMainThread();
}

// setMicrophone() brings the thread check and the signal. If access is already granted, nothing is
// emitted.
QCoro::Task<void> SampleDeviceStatus::requestMicrophoneAccess() {
    setMicrophone(MicrophonePermission::granted);
    co_return;
}

// The template is defined in this source file, so the calls that instantiate it have to stay here
// too. The parameter what passes the setter's name to the thread check.
template <class T, class U>
void SampleDeviceStatus::assign(T& field, U&& value, Topic topic, const char* what) {
    assertMainThread(what);
    setIfChanged(field, std::forward<U>(value), [&] { emit changed(topic); });
}

void SampleDeviceStatus::setSpeechModels(std::optional<SpeechModelStatus> value) {
    assign(speechModels_, std::move(value), Topic::speechModels, "setSpeechModels");
}
void SampleDeviceStatus::setStorage(std::optional<StorageUsage> value) {
    assign(storage_, value, Topic::storage, "setStorage");
}
void SampleDeviceStatus::setMicrophone(MicrophonePermission value) {
    assign(microphone_, value, Topic::microphone, "setMicrophone");
}
void SampleDeviceStatus::setInputDeviceName(std::optional<std::string> value) {
    assign(inputDeviceName_, std::move(value), Topic::inputDeviceName, "setInputDeviceName");
}
void SampleDeviceStatus::setAiProviderLabel(std::string value) {
    assign(aiProviderLabel_, std::move(value), Topic::aiProviderLabel, "setAiProviderLabel");
}
void SampleDeviceStatus::setUpcomingMeetings(std::optional<std::vector<UpcomingMeeting>> value) {
    assign(upcomingMeetings_, std::move(value), Topic::upcomingMeetings, "setUpcomingMeetings");
}
void SampleDeviceStatus::setMacDescription(std::string value) {
    assign(macDescription_, std::move(value), Topic::macDescription, "setMacDescription");
}
void SampleDeviceStatus::setMemoryUsedBytes(std::optional<std::int64_t> value) {
    assign(memoryUsedBytes_, value, Topic::memoryUsedBytes, "setMemoryUsedBytes");
}

// Absent here means 0 bytes, unlike the constructor, where models that are not ready keep the full
// 1,400,000,000. The figures in storage() are left alone.
void SampleDeviceStatus::setSpeechFilesPresent(bool present) {
    setSpeechModels(speechFiles(present, present ? speechModelBytes : 0));
}

void SampleDeviceStatus::setTranslationFilesPresent(bool present) {
    assertMainThread();
    if (!storage_) return;
    // Edits a copy. Changing storage_ in place would leave setStorage() comparing equal values,
    // and no signal would go out.
    StorageUsage usage = *storage_;
    usage.translationModelBytes = present ? translationModelBytes : 0;
    setStorage(usage);
}

}  // namespace OrvoUI::Model
