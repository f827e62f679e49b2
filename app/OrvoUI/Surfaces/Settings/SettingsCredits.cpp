#include "OrvoUI/Surfaces/Settings/SettingsCredits.h"

#include <nlohmann/json.hpp>

#include <string>

namespace OrvoUI::Surfaces::SettingsCredits {

// Written at configure time from credits.json (SettingsCreditsText.cpp).
extern const char* const creditsText;

namespace {

// Puts "; " between the lines, so "A" and "B" become "A; B"; an empty list gives an empty text.
std::string joinedLines(const nlohmann::json& lines) {
    std::string out;
    for (const auto& line : lines) {
        if (!out.empty()) out += "; ";
        out += line.get<std::string>();
    }
    return out;
}

SettingsRow creditRow(std::string label, std::string sub) {
    SettingsRow row;
    row.label = std::move(label);
    row.sub = std::move(sub);
    return row;
}

}  // namespace

// Malformed JSON, a missing key or a value of another type throws out of here, so no partial list
// is returned.
std::vector<SettingsRowGroup> groups(std::string_view json) {
    const auto credits = nlohmann::json::parse(json);
    SettingsRowGroup fonts{"Credits: fonts", {}};
    for (const auto& font : credits.at("fonts")) {
        fonts.rows.push_back(creditRow(
            font.at("name").get<std::string>() + " " + font.at("version").get<std::string>(),
            font.at("licence").get<std::string>() + " · " + joinedLines(font.at("copyright")) +
                " · " + font.at("use").get<std::string>()));
    }
    const auto& script = credits.at("diagramScript");
    SettingsRowGroup libraries{
        "Credits: the diagram script (" + script.at("package").get<std::string>() + ")", {}};
    for (const auto& library : script.at("libraries")) {
        libraries.rows.push_back(creditRow(
            library.at("name").get<std::string>() + " " + library.at("version").get<std::string>(),
            library.at("licence").get<std::string>() + " · " +
                joinedLines(library.at("copyright"))));
    }
    SettingsRowGroup models{"Credits: models Orvo downloads", {}};
    for (const auto& model : credits.at("models")) {
        const std::string repository = model.at("repository").get<std::string>();
        // A null licence is allowed and points the reader to the publisher's page instead. The key
        // itself must still be present, since `at` throws without it; the same holds for
        // `attribution` below.
        std::string sub =
            model.at("licence").is_null()
                ? "Licence as its publisher states it at huggingface.co/" + repository
                : model.at("licence").get<std::string>() + " · huggingface.co/" + repository;
        sub += " · " + model.at("use").get<std::string>();
        if (!model.at("attribution").is_null())
            sub += ". " + model.at("attribution").get<std::string>();
        models.rows.push_back(creditRow(model.at("name").get<std::string>(), std::move(sub)));
    }
    return {std::move(fonts), std::move(libraries), std::move(models)};
}

std::string_view builtInText() {
    return creditsText;
}

const std::vector<SettingsRowGroup>& builtIn() {
    // Parsed on the first call only, and later callers get a reference to the same list. If
    // parsing throws, the static stays unset and the next call tries again.
    static const std::vector<SettingsRowGroup> credits = groups(builtInText());
    return credits;
}

}  // namespace OrvoUI::Surfaces::SettingsCredits
