#pragma once
// Retention and housekeeping of the application model: how long recorded
// audio is kept, the data mode the root describes, and the clean-up and
// sample actions of Settings. The three actions call the root's closures
// synchronously and report the outcome in a toast without undo; a thrown
// error shows a fixed text, never the error, and is reported as a usage
// event. A missing closure makes its action do nothing. Reached as
// `model.housekeeping()`; main thread only, as the model is.

#include "OrvoUI/Model/Areas/AppModelArea.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelHousekeepingTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/AudioRetention.h"
#include "OrvoUI/Model/LibraryOpenFailure.h"

#include <cstdint>
#include <string>

namespace OrvoUI::Model {

class AppModel;
class AppModelAnalytics;
class AppModelNavigation;
class AppModelToasts;
struct AppModelHooks;

class AppModelHousekeeping final : public AppModelArea {
  public:
    using Topic = AppModelHousekeepingTopic;

    AppModelHousekeeping(AppModel& model, AppModelToasts& toasts, AppModelNavigation& navigation,
                         AppModelAnalytics& analytics);

    // Each change is told to onAudioRetentionChange; a shorter retention
    // removes nothing until the next clean-up.
    Observed<AppModelHousekeeping, AudioRetention> audioRetention{*this, Topic::audioRetention,
                                                                  AudioRetention::forever_};
    // Set once by the root at start-up; not stored.
    Observed<AppModelHousekeeping, std::string> dataModeDescription{
        *this, Topic::dataModeDescription, "Sample data"};
    // Set once by the root at start-up when the library could not be opened
    // and an empty one in the temporary folder stands in: what is recorded
    // there is not found again by the next launch.
    Observed<AppModelHousekeeping, bool> libraryIsTemporary{*this, Topic::libraryIsTemporary,
                                                            false};
    // Set with it: why the library could not be opened (its drive not
    // mounted: nothing of it was made at its place), and where it is.
    Observed<AppModelHousekeeping, LibraryOpenFailure> libraryOpenFailure{
        *this, Topic::libraryIsTemporary, LibraryOpenFailure::unknown};
    Observed<AppModelHousekeeping, std::string> libraryFolder{*this, Topic::libraryIsTemporary,
                                                              std::string()};
    // The age in days beyond which the manual clean-up removes audio: the
    // retention's days, 30 when audio is kept for ever.
    std::int64_t cleanUpDays() const;
    bool canLoadSampleMeetings() const;
    void cleanUpAudioNow();
    void cleanUpModelsNow();
    void importSampleMeetings();

    void keepAudio(AudioRetention retention) { audioRetention.set(retention); }

    void describeDataMode(std::string description) {
        dataModeDescription.set(std::move(description));
    }
    void sayLibraryIsTemporary(bool temporary, LibraryOpenFailure why = LibraryOpenFailure::unknown,
                               std::string folder = {}) {
        libraryOpenFailure.set(temporary ? why : LibraryOpenFailure::unknown);
        libraryFolder.set(temporary ? std::move(folder) : std::string());
        libraryIsTemporary.set(temporary);
    }
    TemporaryLibraryNotice temporaryLibraryNotice() const {
        return Model::temporaryLibraryNotice(libraryOpenFailure.get(), libraryFolder.get());
    }

  private:
    friend class AppModel;

    // Tells the retention's changes to the root's slot.
    void installHooks(const AppModelHooks& hooks);

    // The areas it works with, given by the model that makes them all.
    AppModelToasts& toasts_;
    AppModelNavigation& navigation_;
    AppModelAnalytics& analytics_;
};

// The model's housekeeping area, reached with the model only declared.
AppModelHousekeeping& housekeepingOf(const AppModel& model);

}  // namespace OrvoUI::Model
