#pragma once
// What every area of the application model shares: it belongs to the main
// thread, is made once by the model and never copied, reaches the model it
// is part of, and its `Observed` fields announce through the model's
// `changed(topic)`, so that an area's topics read as the model's own.

#include "OrvoUI/Model/Areas/AppModelEnvironment.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelTopic.h"
#include "OrvoUI/Model/Areas/Observed.h"
#include "OrvoUI/Model/MainThreadBound.h"
#include "OrvoUI/Model/Services/AccountService.h"
#include "OrvoUI/Model/Services/DeviceStatus.h"
#include "OrvoUI/Model/Services/LiveSession.h"
#include "OrvoUI/Model/Services/MeetingPlayer.h"
#include "OrvoUI/Model/Services/MeetingStore.h"
#include "OrvoUI/Model/TranslationCoordinator.h"

namespace OrvoUI::Model {

class AccountService;
class AppModel;
class DeviceStatus;
class LiveSession;
class MeetingPlayer;
class MeetingStore;
class TranslationCoordinator;
struct AppModelEnvironment;
struct AppModelHooks;

class AppModelArea : public MainThreadBound {
  public:
    using Topic = AppModelTopic;

    AppModelArea(const AppModelArea&) = delete;
    AppModelArea& operator=(const AppModelArea&) = delete;

  protected:
    explicit AppModelArea(AppModel& model) : model_(model) {}
    ~AppModelArea() = default;

    AppModel& model_;

    // Emits the model's `changed(topic)`; what every field of an area calls.
    void announce(Topic topic);

    // The model's services, environment and hooks, so that an area that
    // needs nothing else of the model does without its header.
    MeetingStore& store() const;
    LiveSession& live() const;
    AccountService& account() const;
    DeviceStatus& device() const;
    TranslationCoordinator& translations() const;
    MeetingPlayer& player() const;
    const AppModelEnvironment& environment() const;
    const AppModelHooks& hooks() const;

  private:
    template <class, class, Announce>
    friend class Observed;
};

}  // namespace OrvoUI::Model
