/*
 * Turns an exception into log text by testing its dynamic type: a store error describes itself,
 * and anything else gives its demangled class name, or the raw name if demangling fails.
 */
#include "Orvo/FailureText.h"

#include "OrvoStore/SQLite/StoreError.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace Orvo {

std::string failureText(const std::exception& error) {
    if (const auto* store = dynamic_cast<const OrvoStore::SQLite::StoreError*>(&error))
        return store->logDescription();
    const char* mangled = typeid(error).name();
    int status = 0;
    // The demangler allocates its result with malloc, so free must release it.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

}  // namespace Orvo
