#pragma once
// The facts about this computer that the settings, onboarding and readiness
// checks show: whether the speech models a recording needs are on disk and
// what they take, how the library folder's disk use splits, the microphone
// permission and input device as the sound server shows them, the app's
// memory and a one-line description of the machine; plus the listing and
// clean-up of model folders for storage management. The fields live on the
// main thread; a measurement reads the disk and the sound server on a
// worker, one measurement at a time. From the first measurement on, the
// microphone facts follow the sound server's changes of its inputs.

#include "OrvoCapture/FileListing.h"
#include "OrvoCapture/MicrophoneAccess.h"
#include "OrvoCapture/SpeechModels.h"
#include "OrvoRuntime/MainExecutor.h"
#include "OrvoUI/Model/CapturePreferences.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"

#include <qcoro/qcorotask.h>

#include <QPointer>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace OrvoCapture {

class LinuxDeviceStatus final : public OrvoUI::Model::DeviceStatus {
  public:
    // Where the machine's description is read; tests point them at fixtures.
    struct SystemFiles {
        // The first one that can be read counts.
        std::vector<std::filesystem::path> osRelease = {"/etc/os-release", "/usr/lib/os-release"};
        std::filesystem::path cpuinfo = "/proc/cpuinfo";
        std::filesystem::path meminfo = "/proc/meminfo";
    };

    struct Setup {
        std::optional<std::filesystem::path> libraryRoot;  // none: no storage figures
        std::map<std::string, std::string> environment;    // for the model cache folder
        // A fixed list of required models; none: the front end decides.
        std::optional<std::vector<SpeechModels::Model>> models;
        // Whether a missing GPU kernel library counts as a missing model
        // (only where the array library needs one).
        bool checkMetallib = true;
        std::string aiProviderLabel = "Orvo";
        std::optional<std::filesystem::path> executable;  // where the program lies
        SystemFiles systemFiles;
    };

    // Describes the machine at once; measures nothing yet.
    LinuxDeviceStatus(OrvoRuntime::MainExecutor& executor,
                      std::shared_ptr<MicrophoneAccess> microphone, Setup setup,
                      QObject* parent = nullptr);
    // A measurement still running is stopped and its results dropped.
    ~LinuxDeviceStatus() override;

    std::optional<OrvoUI::Model::SpeechModelStatus> speechModels() const override;
    std::optional<OrvoUI::Model::StorageUsage> storage() const override;
    OrvoUI::Model::MicrophonePermission microphone() const override;
    std::optional<std::string> inputDeviceName() const override;
    std::string aiProviderLabel() const override;
    // No calendar here.
    std::optional<std::vector<OrvoUI::Model::UpcomingMeeting>> upcomingMeetings() const override;
    std::string macDescription() const override;
    std::optional<std::int64_t> memoryUsedBytes() const override;

    // Starts a measurement unless one runs; a request meanwhile is dropped.
    // Watches the sound server's inputs unless a watch runs.
    void refresh() override;
    // Asks for the permission only while undecided, then stores it.
    QCoro::Task<void> requestMicrophoneAccess() override;
    std::optional<std::string> microphoneRequestProblem() const override;

    // The front end whose models are measured; a different one measures
    // again.
    const OrvoUI::Model::CaptureFrontEnd& frontEnd() const;
    void setFrontEnd(const OrvoUI::Model::CaptureFrontEnd& frontEnd);
    bool isMeasuring() const;
    // Whether the microphone facts are being read again after a change.
    bool isFollowingChange() const;
    const std::filesystem::path& modelCache() const { return modelCache_; }

    // Deletes every folder and file in the library's "Models" folder except
    // the translation model's and answers the bytes freed. Links are removed,
    // never what they point to; a failed removal frees nothing.
    static std::int64_t removeUnusedModels(const std::filesystem::path& libraryRoot);
    static std::vector<ListedFile> files(const std::filesystem::path& folder);
    // `kernelLibraryMissing` adds "mlx.metallib" to the missing ids.
    static OrvoUI::Model::SpeechModelStatus measureModels(
        const std::vector<SpeechModels::Model>& required,
        const std::vector<SpeechModels::Model>& optional, const std::filesystem::path& cache,
        bool kernelLibraryMissing);
    static OrvoUI::Model::StorageUsage measureLibrary(const std::filesystem::path& root);
    // "<system> <version> · <processor> · <memory> GB", parts that cannot be
    // read left out.
    static std::string machineDescription(const SystemFiles& files);

  private:
    struct Plan;
    struct Measured;
    struct Follow;

    static QCoro::Task<void> measure(OrvoRuntime::MainExecutor& executor,
                                     QPointer<LinuxDeviceStatus> self, std::stop_token stop);
    static Measured measureOffMain(const Plan& plan);
    Plan plan() const;
    // Reads the microphone facts again after the server told of a change;
    // changes meanwhile give one more read after it.
    void followChange();
    static QCoro::Task<void> readMicrophone(OrvoRuntime::MainExecutor& executor,
                                            QPointer<LinuxDeviceStatus> self, std::stop_token stop);
    // Follows a change again a few seconds on, to try for a new watch.
    static QCoro::Task<void> watchAgain(OrvoRuntime::MainExecutor& executor,
                                        QPointer<LinuxDeviceStatus> self, std::stop_token stop);
    // Facts read as the `read`th read, unless newer ones are shown already.
    bool isNewest(std::uint64_t read) const { return read >= shownRead_; }
    template <class T, class U>
    void assign(T& field, U&& value, Topic topic);

    OrvoRuntime::MainExecutor& executor_;
    std::shared_ptr<MicrophoneAccess> microphoneAccess_;
    std::optional<OrvoUI::Model::SpeechModelStatus> speechModels_;
    std::optional<OrvoUI::Model::StorageUsage> storage_;
    OrvoUI::Model::MicrophonePermission microphone_ =
        OrvoUI::Model::MicrophonePermission::notDetermined;
    std::optional<std::string> inputDeviceName_;
    std::optional<std::string> requestProblem_;
    std::string aiProviderLabel_;
    std::string macDescription_;
    std::optional<std::int64_t> memoryUsedBytes_;
    std::optional<std::filesystem::path> libraryRoot_;
    std::filesystem::path modelCache_;
    std::optional<std::vector<SpeechModels::Model>> fixedModels_;
    bool checkMetallib_;
    std::optional<std::filesystem::path> executable_;
    std::map<std::string, std::string> environment_;
    std::optional<std::stop_source> measuring_;
    // The watch on the server, and what its handler shares with this.
    std::shared_ptr<MicrophoneWatch> watch_;
    std::shared_ptr<Follow> follow_;
    // While the server a watch lost is away, the next try at a new watch.
    static constexpr double watchAgainSeconds = 3;
    bool watchingAgain_ = false;
    std::stop_source lifetime_;
    bool readingMicrophone_ = false;
    bool readAgain_ = false;
    // Reads of the microphone facts started, and the one whose facts show.
    std::uint64_t reads_ = 0;
    std::uint64_t shownRead_ = 0;
    OrvoUI::Model::CaptureFrontEnd frontEnd_ = OrvoUI::Model::CaptureFrontEnd::standard();
};

}  // namespace OrvoCapture
