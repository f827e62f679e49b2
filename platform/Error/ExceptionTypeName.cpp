/*
 * Turns the runtime's type information into a readable class name, taken either from an exception
 * reference or from the exception being handled.
 */
#include "Error/ExceptionTypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace platform {
namespace {

std::string demangled(const std::type_info& type) {
    int status = 0;
    // The demangler returns malloc'd memory, hence std::free as deleter.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    // The mangled name stands in when demangling fails.
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

}  // namespace

std::string exceptionTypeName(const std::exception& error) {
    return demangled(typeid(error));
}

std::string currentExceptionTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type == nullptr ? "unknown" : demangled(*type);
}

}  // namespace platform
