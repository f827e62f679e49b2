#pragma once
// The glossary screen's toolbar count: the number of stored terms, or the
// demo library's fixed figure in sample mode.

#include <cstddef>
#include <string>

namespace OrvoUI::Model {

// "0 terms", "1 term", "2 terms"; "214 terms" whatever the count with the
// sample store.
std::string glossaryCountText(std::size_t count, bool sampleStore);

}  // namespace OrvoUI::Model
