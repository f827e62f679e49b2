#pragma once
// Region directories for the configuration tests, as JSON to edit.

#include <nlohmann/json.hpp>

#include <string>

namespace OrvoBackend::Configuration::test {

inline constexpr const char* suffix = ".orvo.example";
inline constexpr const char* ourClient = "abcdefghij0123456789";

inline nlohmann::json region(const std::string& id, const std::string& status = "active",
                             const std::string& client = "") {
    return {{"id", id},
            {"name", "Region " + id},
            {"api_url", "https://" + id + ".api.orvo.example"},
            {"cognito_region", "ap-southeast-1"},
            {"cognito_client_id", client.empty() ? "client" + id + "0123456789abcd" : client},
            {"login_domain", "login." + id + ".orvo.example"},
            {"status", status}};
}

// Three regions, "sg" the default and holding our client id.
inline nlohmann::json directoryJSON(int revision = 1) {
    return {{"schema_version", 1},
            {"revision", revision},
            {"default", "sg"},
            {"regions",
             {region("sg", "active", ourClient), region("eu"), region("us", "maintenance")}}};
}

}  // namespace OrvoBackend::Configuration::test
