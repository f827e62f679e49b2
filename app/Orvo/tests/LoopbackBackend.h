#pragma once
// A run's service on the loopback fakes: the Orvo service and its sign-in,
// the tokens kept in memory.

#include "Orvo/AppEnvironment.h"

#include "OrvoBackend/Auth/TokenStore.h"
#include "OrvoBackend/Testing/FakeCognito.h"
#include "OrvoBackend/Testing/FakeOrvoService.h"

#include <memory>

namespace Orvo::testing {

// Both fakes outlive every run made with it.
inline AppEnvironment::Dependencies::MakeBackend loopbackBackend(
    OrvoBackend::Testing::FakeOrvoService& service, OrvoBackend::Testing::FakeCognito& cognito) {
    return [&service, &cognito](OrvoRuntime::MainExecutor& main,
                                std::shared_ptr<OrvoUI::Model::Settings> settings) {
        OrvoBackend::Configuration::BackendConfiguration configuration(
            service.baseURL(), "eu-west-1", "client-1", std::nullopt, "orvoapp");
        configuration.cognitoEndpointOverride = cognito.endpoint();
        return std::make_shared<OrvoBackend::Adapters::BackendServices>(
            main, configuration, std::move(settings),
            std::make_shared<OrvoBackend::Auth::InMemoryTokenStore>());
    };
}

}  // namespace Orvo::testing
