#pragma once
// The application model's window on facts about this machine: speech model
// files on disk, disk use, microphone permission, input device, upcoming
// calendar meetings, a one-line description and the app's memory use.
// Main thread only; the application model never measures anything itself.
//
// For implementers: no member has a default. After each actual change emit
// `changed` once with its topic, never for an equal value.

#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/MicrophonePermission.h"
#include "OrvoUI/Model/RawValues.h"

#include <qcoro/qcorotask.h>

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace OrvoUI::Model {

struct SpeechModelStatus {
    std::string name;                  // display name of the model set
    std::vector<std::string> missing;  // required models not on disk
    std::int64_t bytesOnDisk = 0;      // required and optional model folders
    std::vector<std::string> optionalMissing;

    // Optional models never make the set unusable.
    bool isReady() const { return missing.empty(); }
    std::string label() const;  // "<name> · ready" or "<name> · missing"

    bool operator==(const SpeechModelStatus&) const = default;
};

// Disk use in bytes, as measured under the library folder.
struct StorageUsage {
    std::int64_t audioBytes = 0;             // meeting audio and the store's trash
    std::int64_t libraryBytes = 0;           // the library database files
    std::int64_t translationModelBytes = 0;  // the translation model folder
    std::int64_t unusedModelBytes = 0;       // every other model folder
    std::int64_t downloadBytes = 0;          // downloaded model bundles
    std::int64_t otherBytes = 0;

    // Saturates instead of wrapping; no real disk gets near it.
    std::int64_t totalBytes() const;
    // What a clean-up may free.
    std::int64_t reclaimableBytes() const;

    bool operator==(const StorageUsage&) const = default;
};

// A calendar entry on the home screen.
struct UpcomingMeeting {
    std::string time;  // already formatted: "14:00", "Thu"
    std::string title;
    std::string subtitle;
    bool autoRecord = false;

    bool operator==(const UpcomingMeeting&) const = default;
};

class DeviceStatus : public QObject, public virtual MainThreadBound {
    Q_OBJECT

  public:
    enum class Topic {
        speechModels,
        storage,
        microphone,
        inputDeviceName,
        aiProviderLabel,
        upcomingMeetings,
        macDescription,
        memoryUsedBytes,
    };
    Q_ENUM(Topic)

    explicit DeviceStatus(QObject* parent = nullptr) : QObject(parent) {}

    // None until the first measurement has finished.
    virtual std::optional<SpeechModelStatus> speechModels() const = 0;
    // None until measured, or when no library folder is known.
    virtual std::optional<StorageUsage> storage() const = 0;
    virtual MicrophonePermission microphone() const = 0;
    virtual std::optional<std::string> inputDeviceName() const = 0;
    virtual std::string aiProviderLabel() const = 0;
    // In display order; none when the device has no calendar source.
    virtual std::optional<std::vector<UpcomingMeeting>> upcomingMeetings() const = 0;
    // System version, processor and memory on one line (the name is kept
    // from the other platforms; it describes this machine).
    virtual std::string macDescription() const = 0;
    virtual std::optional<std::int64_t> memoryUsedBytes() const = 0;

    // Measures again; results arrive through the properties. A call while a
    // measurement runs adds nothing.
    virtual void refresh() = 0;
    // Asks for the permission if undecided; done once `microphone` holds the
    // answer.
    virtual QCoro::Task<void> requestMicrophoneAccess() = 0;
    // Why the last request could not be put: the sound server's answer when
    // none could be reached, so that the user hears why nothing changed;
    // none after a request that reached one, and before any.
    virtual std::optional<std::string> microphoneRequestProblem() const { return std::nullopt; }

  signals:
    void changed(OrvoUI::Model::DeviceStatus::Topic topic);
};

}  // namespace OrvoUI::Model

template <>
struct std::hash<OrvoUI::Model::UpcomingMeeting> {
    std::size_t operator()(const OrvoUI::Model::UpcomingMeeting& meeting) const noexcept;
};
