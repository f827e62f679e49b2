#pragma once
// The ids the application model gives what it makes (consent requests,
// picture offers): a new random UUID in upper case.

#include <string>

namespace OrvoUI::Model {

std::string freshID();

}  // namespace OrvoUI::Model
