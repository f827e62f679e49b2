/*
 * Checks the device status records and the sample status object that serves demo values. The
 * record tests look at derived values such as readiness, sums and raw codes. The sample status
 * tests change one object through its setters and use a change counter, attached after
 * construction, to see which topic was announced and how often. The rule running through them is
 * that a setter announces a change only when the stored value really differs.
 */
#include "OrvoUI/Model/ContractKit/ChangeCounter.h"
#include "OrvoUI/Model/SampleData/SampleData.h"
#include "OrvoUI/Model/SampleData/SampleDeviceStatus.h"

#include "OrvoRuntime/ManualMainExecutor.h"

#include <gtest/gtest.h>

#include <limits>
#include <unordered_set>

using namespace OrvoUI::Model;
using DeviceCounter = ContractKit::ChangeCounter<DeviceStatus>;
using DeviceTopic = DeviceStatus::Topic;

namespace {

// Readiness follows the second field, the list of missing files. An entry in the last list, here
// "Denoiser", leaves the model ready.
TEST(DeviceRecords, SpeechModelStatusReadiness) {
    const SpeechModelStatus optionalMissing{"Speech model", {}, 5, {"Denoiser"}};
    EXPECT_TRUE(optionalMissing.isReady());
    EXPECT_EQ(optionalMissing.label(), "Speech model \u00B7 ready");
    const SpeechModelStatus missing{"Speech model", {"mlx.metallib"}, 5, {}};
    EXPECT_FALSE(missing.isReady());
    EXPECT_EQ(missing.label(), "Speech model \u00B7 missing");
}

TEST(DeviceRecords, StorageSums) {
    EXPECT_EQ(StorageUsage{}.totalBytes(), 0);
    EXPECT_EQ(StorageUsage{}.reclaimableBytes(), 0);
    // Each field fills its own decimal digit, so a sum shows which fields went into it: 54000 is
    // the fourth plus the fifth, 654321 is all six.
    const StorageUsage usage{1, 20, 300, 4000, 50000, 600000};
    EXPECT_EQ(usage.totalBytes(), 654321);
    EXPECT_EQ(usage.reclaimableBytes(), 54000);
    const auto max = std::numeric_limits<std::int64_t>::max();
    // The sum stops at the largest value; plain signed addition of max and 1 would be undefined
    // behaviour.
    EXPECT_EQ((StorageUsage{max, 1, 0, 0, 0, 0}.totalBytes()), max);
}

TEST(DeviceRecords, MicrophonePermissionCodes) {
    // Codes are matched with exact case, so "Granted" is no permission.
    EXPECT_EQ(fromRawValue<MicrophonePermission>("Granted"), std::nullopt);
    EXPECT_EQ(fromRawValue<MicrophonePermission>("notDetermined"),
              MicrophonePermission::notDetermined);
    EXPECT_EQ(rawValue(MicrophonePermission::notDetermined), "notDetermined");
    EXPECT_EQ(rawValue(MicrophonePermission::denied), "denied");
}

TEST(DeviceRecords, UpcomingMeetingsDifferInAutoRecord) {
    const UpcomingMeeting a{"14:00", "Sync", "Call", true};
    UpcomingMeeting b = a;
    b.autoRecord = false;
    EXPECT_NE(a, b);
    // The set needs a hash that agrees with equality: the second a falls together with the first,
    // while b stays apart through autoRecord alone.
    const std::unordered_set<UpcomingMeeting> set{a, b, a};
    EXPECT_EQ(set.size(), 2U);
}

TEST(SampleDeviceStatus, StartsWithTheDemoValues) {
    SampleDeviceStatus status(false, MicrophonePermission::denied);
    // An assertion that stops the test, as the next line dereferences the optional.
    ASSERT_TRUE(status.speechModels());
    EXPECT_EQ(*status.speechModels(),
              (SpeechModelStatus{"Standard model", {"Standard model"}, 1'400'000'000, {}}));
    EXPECT_FALSE(status.speechModels()->isReady());
    EXPECT_EQ(status.storage(), (StorageUsage{1'600'000'000, 800'000'000, 0, 0, 0, 0}));
    EXPECT_EQ(status.microphone(), MicrophonePermission::denied);
    EXPECT_TRUE(status.inputDeviceName());
    EXPECT_EQ(status.aiProviderLabel(), "Orvo");
    EXPECT_EQ(status.upcomingMeetings(), SampleData::upcoming());
    EXPECT_EQ(status.macDescription(), "Debian GNU/Linux 12 \u00B7 8 GB");
    EXPECT_EQ(status.memoryUsedBytes(), 1'900'000'000);

    const auto& upcoming = SampleData::upcoming();
    // Guards the indexing below.
    ASSERT_EQ(upcoming.size(), 2U);
    EXPECT_EQ(upcoming[0].time, "14:00");
    EXPECT_TRUE(upcoming[0].autoRecord);
    EXPECT_EQ(upcoming[1].time, "Thu");
    EXPECT_FALSE(upcoming[1].autoRecord);

    SampleDeviceStatus ready(true, MicrophonePermission::granted);
    EXPECT_EQ(*ready.speechModels(), (SpeechModelStatus{"Standard model", {}, 1'400'000'000, {}}));
}

TEST(SampleDeviceStatus, MicrophoneAccessIsGrantedAtOnce) {
    OrvoRuntime::ManualMainExecutor executor;
    SampleDeviceStatus status(true, MicrophonePermission::notDetermined);
    // Declared after status, so the counter is destroyed before the object it observes.
    DeviceCounter counter(status);
    executor.runUntilDone(status.requestMicrophoneAccess());
    EXPECT_EQ(status.microphone(), MicrophonePermission::granted);
    EXPECT_EQ(counter.of(DeviceTopic::microphone), 1U);
    // The second request finds access already granted; the total staying at 1 shows that it
    // announced nothing.
    executor.runUntilDone(status.requestMicrophoneAccess());
    EXPECT_EQ(counter.total(), 1U);
    // The request finished without leaving a timer on the executor.
    EXPECT_EQ(executor.timerCount(), 0U);
}

TEST(SampleDeviceStatus, FileSwitches) {
    SampleDeviceStatus status(true, MicrophonePermission::granted);
    DeviceCounter counter(status);

    // Both the missing list and the size follow this switch: absent files give 0 bytes, present
    // ones bring back 1.4 GB.
    status.setSpeechFilesPresent(false);
    EXPECT_EQ(*status.speechModels(),
              (SpeechModelStatus{"Standard model", {"Standard model"}, 0, {}}));
    status.setSpeechFilesPresent(true);
    EXPECT_EQ(*status.speechModels(), (SpeechModelStatus{"Standard model", {}, 1'400'000'000, {}}));
    EXPECT_EQ(counter.of(DeviceTopic::speechModels), 2U);

    status.setTranslationFilesPresent(true);
    EXPECT_EQ(status.storage()->translationModelBytes, 1'700'000'000);
    // Switching the translation files touches their own field and leaves the audio size alone.
    EXPECT_EQ(status.storage()->audioBytes, 1'600'000'000);
    status.setTranslationFilesPresent(false);
    EXPECT_EQ(status.storage()->translationModelBytes, 0);
    EXPECT_EQ(counter.of(DeviceTopic::storage), 2U);

    status.setStorage(std::nullopt);
    // With no storage value there is no field to fill, so the switch neither creates one nor
    // announces anything: the count of 3 is two switches plus the reset to nullopt.
    status.setTranslationFilesPresent(true);
    EXPECT_EQ(status.storage(), std::nullopt);
    EXPECT_EQ(counter.of(DeviceTopic::storage), 3U);
}

// Every call up to the first total hands back the value already held, so the count must stay 0.
TEST(SampleDeviceStatus, EqualValuesTellNobody) {
    SampleDeviceStatus status(true, MicrophonePermission::granted);
    DeviceCounter counter(status);
    status.setSpeechFilesPresent(true);
    status.setTranslationFilesPresent(false);
    status.setStorage(status.storage());
    status.setMicrophone(MicrophonePermission::granted);
    status.setInputDeviceName(status.inputDeviceName());
    status.setAiProviderLabel("Orvo");
    status.setUpcomingMeetings(SampleData::upcoming());
    status.setMacDescription(status.macDescription());
    status.setMemoryUsedBytes(1'900'000'000);
    status.refresh();
    EXPECT_EQ(counter.total(), 0U);

    status.setInputDeviceName(std::nullopt);
    status.setUpcomingMeetings(std::nullopt);
    status.setMemoryUsedBytes(std::nullopt);
    status.setMacDescription("Debian 12 \u00B7 x86-64 \u00B7 16 GB");
    EXPECT_EQ(counter.of(DeviceTopic::inputDeviceName), 1U);
    EXPECT_EQ(counter.of(DeviceTopic::upcomingMeetings), 1U);
    EXPECT_EQ(counter.of(DeviceTopic::memoryUsedBytes), 1U);
    EXPECT_EQ(counter.of(DeviceTopic::macDescription), 1U);
    // The total equals the four single counts, so none of these setters announced a second topic.
    EXPECT_EQ(counter.total(), 4U);
}

}  // namespace
