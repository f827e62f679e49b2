#pragma once
// The document a web summary page is shown in: the sanitized page wrapped in
// a content security policy that lets nothing load and no script run but the
// shell's own, a stylesheet of the design tokens, and the page script fed
// with the page's labels, quotes and recording facts as embedded JSON.

#include "OrvoUI/Model/MeetingFacts.h"
#include "OrvoUI/Model/WebSummary.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace OrvoUI::DesignSystem {

struct WebSummaryView {
    struct PageInput {
        Model::WebSummary summary{};
        std::unordered_set<std::string> allowedLines{};
        std::map<std::string, std::string> labels{};
        bool dark = false;
        bool increasedContrast = false;
        bool editing = false;
        std::map<std::string, std::string> quotes{};
        std::optional<Model::MeetingFacts> facts{};
        bool animate = true;
        bool partEdit = false;
    };

    // The shown text of a page the sanitizer rejects.
    static constexpr std::string_view rejectedText = "This summary page could not be shown.";

    // One self-contained document; equal inputs give equal text within a
    // run, which is what lets the view skip reloading an unchanged page.
    static std::string page(const PageInput& input);
    static std::string stylesheet(bool dark, bool increasedContrast);
    // Compact JSON with sorted keys that cannot end the script element or
    // break its parsing; the fallback when the value cannot be encoded (a
    // number that is not finite, for one).
    template <class T>
    static std::string scriptJSON(const T& value, std::string_view fallback) {
        try {
            nlohmann::json json = nlohmann::ordered_json(value);
            return encodedScriptJSON(json, fallback);
        } catch (const nlohmann::json::exception&) {
            return Model::scriptSafeJSON(fallback);
        }
    }
    // 32 upper-case hexadecimal digits, made once per process.
    static const std::string& nonce();
    // The fixed page script that follows the shell's prelude.
    static const std::string& scriptBody();

  private:
    static std::string encodedScriptJSON(const nlohmann::json& json, std::string_view fallback);
};

}  // namespace OrvoUI::DesignSystem
