/*
 * Asks the C++ ABI for the type of the exception being handled and demangles its name.
 */
#include "OrvoCapture/ErrorTypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace OrvoCapture {

std::string currentExceptionTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) return "unknown";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), std::free);
    // If demangling fails, the mangled name is returned instead.
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type->name());
}

}  // namespace OrvoCapture
