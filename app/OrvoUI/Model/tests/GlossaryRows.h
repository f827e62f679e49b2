#pragma once
// Test helper: a parsed glossary row, its text line given before the optional fields.

#include "OrvoUI/Model/GlossaryImport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OrvoUI::Model::test_support {

inline GlossaryImport::Row row(std::string term, std::int64_t line, std::string aliases = "",
                               std::string definition = "",
                               std::vector<std::string> languages = {}) {
    return {std::move(term), std::move(aliases), std::move(definition), std::move(languages), line};
}

}  // namespace OrvoUI::Model::test_support
