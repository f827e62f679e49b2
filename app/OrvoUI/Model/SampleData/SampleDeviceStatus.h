#pragma once
// The device status of sample mode, tests, previews and screenshots: fixed
// demo values, every property settable, and switches that simulate model
// files being downloaded or deleted. Setting an equal value tells nobody.

#include "OrvoUI/Model/Services/DeviceStatus.h"

namespace OrvoUI::Model {

class SampleDeviceStatus : public DeviceStatus {
  public:
    static constexpr std::int64_t speechModelBytes = 1'400'000'000;
    static constexpr std::int64_t translationModelBytes = 1'700'000'000;

    SampleDeviceStatus(bool modelsReady, MicrophonePermission microphone);

    std::optional<SpeechModelStatus> speechModels() const override;
    std::optional<StorageUsage> storage() const override;
    MicrophonePermission microphone() const override;
    std::optional<std::string> inputDeviceName() const override;
    std::string aiProviderLabel() const override;
    std::optional<std::vector<UpcomingMeeting>> upcomingMeetings() const override;
    std::string macDescription() const override;
    std::optional<std::int64_t> memoryUsedBytes() const override;

    void refresh() override;
    // Grants at once when not granted; never waits.
    QCoro::Task<void> requestMicrophoneAccess() override;

    void setSpeechModels(std::optional<SpeechModelStatus> value);
    void setStorage(std::optional<StorageUsage> value);
    void setMicrophone(MicrophonePermission value);
    void setInputDeviceName(std::optional<std::string> value);
    void setAiProviderLabel(std::string value);
    void setUpcomingMeetings(std::optional<std::vector<UpcomingMeeting>> value);
    void setMacDescription(std::string value);
    void setMemoryUsedBytes(std::optional<std::int64_t> value);

    // The speech files appear (with their size) or go (nothing on disk).
    void setSpeechFilesPresent(bool present);
    // The translation model's share of the storage; no storage stays none.
    void setTranslationFilesPresent(bool present);

  private:
    template <class T, class U>
    void assign(T& field, U&& value, Topic topic, const char* what);

    std::optional<SpeechModelStatus> speechModels_;
    std::optional<StorageUsage> storage_;
    MicrophonePermission microphone_;
    std::optional<std::string> inputDeviceName_;
    std::string aiProviderLabel_;
    std::optional<std::vector<UpcomingMeeting>> upcomingMeetings_;
    std::string macDescription_;
    std::optional<std::int64_t> memoryUsedBytes_;
};

}  // namespace OrvoUI::Model
