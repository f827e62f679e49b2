/*
 * Keeps each layer's parameters and sub-modules as name and value lists in registration order, and
 * walks the tree they form to list, measure or clear tensors. Lookups and updates by name concern
 * one module's own slots; the listings build dotted paths by recursion or, in namedModules, with a
 * queue. A slot may hold an undefined tensor, which the walks pass over but the slot lookups still
 * find.
 */
#include "MLXCommon/Module.h"

#include "Error/ProgrammingError.h"

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace MLXCommon {

// The reference points into parameters_, so registering another parameter can invalidate it.
const at::Tensor& Module::parameter(const std::string& name) const {
    for (const auto& [key, value] : parameters_) {
        if (key == name) return value;
    }
    platform::programmingError("module has no parameter ", name);
}

bool Module::hasParameterSlot(const std::string& name) const {
    for (const auto& [key, value] : parameters_) {
        if (key == name) return true;
    }
    return false;
}

void Module::updateParameters(const std::map<std::string, at::Tensor>& values) {
    for (auto& [key, value] : parameters_) {
        auto found = values.find(key);
        if (found != values.end()) value = found->second;
    }
}

void Module::registerParameter(const std::string& name, at::Tensor value) {
    parameters_.emplace_back(name, std::move(value));
}

void Module::registerModule(const std::string& name, std::shared_ptr<Module> module) {
    children_.emplace_back(name, std::move(module));
}

Module* Module::child(const std::string& name) const {
    for (const auto& [key, module] : children_) {
        if (key == name) return module.get();
    }
    return nullptr;
}

void Module::collect(const std::string& prefix, bool trainableOnly,
                     std::vector<std::pair<std::string, at::Tensor>>& into) const {
    // A frozen module hides its whole subtree from the trainable list, even children that are not
    // frozen themselves.
    if (trainableOnly && frozen_) return;
    for (const auto& [key, value] : parameters_) {
        if (value.defined()) into.emplace_back(prefix + key, value);
    }
    for (const auto& [key, module] : children_) {
        if (module) module->collect(prefix + key + ".", trainableOnly, into);
    }
}

std::vector<std::pair<std::string, Module*>> Module::namedModules() {
    std::vector<std::pair<std::string, Module*>> all{{"", this}};
    for (std::size_t next = 0; next < all.size(); ++next) {
        // Copied, not referenced: the emplace_back below may reallocate the vector being walked.
        // The vector doubles as the queue, so the order is breadth-first, and a child "0" of
        // "encoder" becomes "encoder.0".
        const auto [path, module] = all[next];
        for (const auto& [key, child] : module->children_) {
            if (child) all.emplace_back(path.empty() ? key : path + "." + key, child.get());
        }
    }
    return all;
}

std::vector<std::pair<std::string, at::Tensor>> Module::namedParameters() const {
    std::vector<std::pair<std::string, at::Tensor>> all;
    collect("", false, all);
    return all;
}

std::vector<std::pair<std::string, at::Tensor>> Module::trainableParameters() const {
    std::vector<std::pair<std::string, at::Tensor>> all;
    collect("", true, all);
    return all;
}

std::int64_t Module::parameterMemoryBytes() const {
    std::int64_t total = 0;
    for (const auto& [name, value] : namedParameters()) {
        auto bytes = static_cast<std::int64_t>(value.numel() * value.element_size());
        // Compares against the room left before adding, because a signed sum that overflowed could
        // not be checked afterwards.
        if (bytes > std::numeric_limits<std::int64_t>::max() - total) {
            platform::programmingError("parameter bytes overflow");
        }
        total += bytes;
    }
    return total;
}

void Module::clearParameters() {
    for (auto& [key, value] : parameters_) {
        // An undefined slot stays undefined, so an optional parameter that was never set does not
        // start to appear in namedParameters(). Cleared ones remain listed, with zero elements.
        if (value.defined()) value = at::empty({0}, at::kInt);
    }
    for (auto& [key, module] : children_) {
        // The call is virtual, so a child's override also runs and can drop tensors it derived
        // from its parameters.
        if (module) module->clearParameters();
    }
}

}  // namespace MLXCommon
