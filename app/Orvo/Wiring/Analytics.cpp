/*
 * Creates the process's one analytics client and connects it to a model, with the app's settings
 * holding the consent. makeAnalytics has to run before attachAnalytics, which looks at whether a
 * client exists to decide if the model's switch drives the client or only the stored preference.
 * Both routes go through the same settings adapter, so a choice made on one is found by the other.
 */
#include "Orvo/Wiring/Run.h"

#include "Orvo/ServiceHooks.h"

#include "OrvoAnalytics/AnalyticsClient.h"
#include "OrvoAnalytics/AnalyticsContext.h"
#include "OrvoAnalytics/AnalyticsPreferences.h"
#include "OrvoAnalytics/AnalyticsQueue.h"
#include "OrvoAnalytics/SettingsStore.h"
#include "OrvoUI/Model/Areas/AppModel.h"
#include "OrvoUI/Model/Areas/AppModelAnalytics.h"
#include "OrvoUI/Model/Areas/AppModelHooks.h"
#include "OrvoUI/Model/Areas/AppModelServices.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace Orvo {

namespace {

using OrvoBackend::Adapters::BackendServices;
using OrvoStore::UI::PersistentMeetingStore;
using namespace OrvoUI::Model;
using namespace Wiring;

// The analytics keep their consent and ids among the app's settings, which
// are safe to use from any thread.
class AnalyticsSettings final : public OrvoAnalytics::SettingsStore {
  public:
    explicit AnalyticsSettings(std::shared_ptr<Settings> settings)
        : settings_(std::move(settings)) {}

    // Tries the types in a fixed order and returns the first that answers, so a value the settings
    // can read as several types comes back as the earliest of them. A key that none can read gives
    // nothing.
    std::optional<OrvoAnalytics::SettingValue> value(std::string_view key) const override {
        if (auto b = settings_->boolean(key)) return *b;
        if (auto i = settings_->integer(key)) return *i;
        if (auto d = settings_->number(key)) return *d;
        if (auto s = settings_->string(key)) return *s;
        return std::nullopt;
    }
    void setValue(std::string_view key, OrvoAnalytics::SettingValue value) override {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                // The alternative held picks the setter. Bool, 64-bit integer and double are
                // matched exactly and the rest falls to setString, so an alternative added to
                // SettingValue needs its own branch unless setString accepts it.
                if constexpr (std::is_same_v<V, bool>)
                    settings_->setBoolean(key, v);
                else if constexpr (std::is_same_v<V, std::int64_t>)
                    settings_->setInteger(key, v);
                else if constexpr (std::is_same_v<V, double>)
                    settings_->setNumber(key, v);
                else
                    settings_->setString(key, v);
            },
            value);
    }
    void removeValue(std::string_view key) override { settings_->remove(key); }

  private:
    std::shared_ptr<Settings> settings_;
};

}  // namespace

// An existing client is left alone, along with the edge URL and token source it was first given,
// even when this run brings another backend.
void AppEnvironment::makeAnalytics(const Wiring::Run& run,
                                   const std::shared_ptr<BackendServices>& backend) {
    const auto& settings = run.settings;
    const auto& dependencies = run.dependencies;
    // 3. Usage analytics, one client per process.
    if (backend && dependencies.analytics && !analytics_) {
        analytics_ = std::make_shared<OrvoAnalytics::AnalyticsClient>(
            OrvoAnalytics::AnalyticsClient::Configuration(backend->configuration().edgeURL),
            OrvoAnalytics::AnalyticsPreferences(std::make_shared<AnalyticsSettings>(settings)),
            std::make_shared<OrvoAnalytics::AnalyticsQueue>(
                OrvoAnalytics::AnalyticsQueue::defaultFileURL(), 1000, 524288),
            OrvoAnalytics::AnalyticsContext::current(), analyticsToken(executor_, backend->auth()));
    }
}

void AppEnvironment::attachAnalytics(const Wiring::Run& run,
                                     const std::shared_ptr<AppModel>& model) {
    // 34. Usage analytics reach the model and start.
    if (analytics_) {
        // The switch takes the client's consent before the change hook is installed below, so this
        // first assignment does not come back to the client as a user's choice.
        analyticsOf(*model).shareDiagnosticsData(analytics_->isEnabled());
        model->setAnalytics(analytics_);
        hooksOf(*model).onShareDiagnosticsChange = [client = analytics_](bool on) {
            client->setEnabled(on);
        };
        // The hooks hold the client by shared pointer, so it stays alive for as long as the model
        // can call them.
        hooksOf(*model).onResetAnalyticsID = [client = analytics_] { client->resetIdentity(); };
        // Started last, when the model has the client and both hooks are in place.
        analytics_->start();
        return;
    }
    // Nothing is sent without a client, but the switch still shows the
    // user's choice: it is kept where the client reads its consent, so that
    // an opt-out holds for a later run that has one.
    if (run.options.uiTesting) return;
    // After this function the hook below holds the remaining reference to these preferences, which
    // keeps them alive while the switch can still change. onResetAnalyticsID is left as it was.
    const auto preferences = std::make_shared<OrvoAnalytics::AnalyticsPreferences>(
        std::make_shared<AnalyticsSettings>(run.settings));
    analyticsOf(*model).shareDiagnosticsData(preferences->shareDiagnostics());
    hooksOf(*model).onShareDiagnosticsChange = [preferences](bool on) {
        preferences->setShareDiagnostics(on);
    };
}

}  // namespace Orvo
