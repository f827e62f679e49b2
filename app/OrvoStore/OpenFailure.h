#pragma once
// What kept the library from opening, read from the error its opening
// raised: the store's own error with SQLite's result code and the system's
// errno behind it, a file error, or a system error.

#include "OrvoUI/Model/LibraryOpenFailure.h"

#include <exception>

namespace OrvoStore {

OrvoUI::Model::LibraryOpenFailure openFailureOf(const std::exception& error);

}  // namespace OrvoStore
