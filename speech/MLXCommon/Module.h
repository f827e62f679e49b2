#pragma once
// The base of every network layer: named parameters (tensors) and named
// sub-modules, a parameter tree that loaders update by name, and freezing.

#include <ATen/ATen.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MLXCommon {

class Module {
  public:
    virtual ~Module() = default;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // This module's own parameter; an undefined tensor for an empty slot
    // (an optional bias that was never set).
    const at::Tensor& parameter(const std::string& name) const;
    bool hasParameterSlot(const std::string& name) const;

    // Replaces this module's parameters of those names in one update, without
    // comparing shapes; names without a slot are ignored.
    void updateParameters(const std::map<std::string, at::Tensor>& values);

    // Every defined parameter below this module, as dotted paths, in
    // registration order.
    std::vector<std::pair<std::string, at::Tensor>> namedParameters() const;
    // This module ("") and every module below it with its dotted path, parents
    // before children.
    std::vector<std::pair<std::string, Module*>> namedModules();
    // The same, leaving out frozen modules.
    std::vector<std::pair<std::string, at::Tensor>> trainableParameters() const;

    void freeze() { frozen_ = true; }
    bool isFrozen() const { return frozen_; }

    // Bytes of every parameter below this module.
    std::int64_t parameterMemoryBytes() const;
    // Replaces every parameter below this module with an empty int32 tensor;
    // names and sub-modules stay, so a loader can fill them again. A module
    // that keeps other tensors made from its parameters lets go of them too.
    virtual void clearParameters();

    Module* child(const std::string& name) const;

  protected:
    Module() = default;
    void registerParameter(const std::string& name, at::Tensor value);
    void registerModule(const std::string& name, std::shared_ptr<Module> module);

  private:
    void collect(const std::string& prefix, bool trainableOnly,
                 std::vector<std::pair<std::string, at::Tensor>>& into) const;

    std::vector<std::pair<std::string, at::Tensor>> parameters_;
    std::vector<std::pair<std::string, std::shared_ptr<Module>>> children_;
    bool frozen_ = false;
};

// Layers registered under their positions "0", "1", … as one sub-module.
template <class Layer>
class ModuleList final : public Module {
  public:
    explicit ModuleList(const std::vector<std::shared_ptr<Layer>>& layers) {
        for (std::size_t i = 0; i < layers.size(); ++i)
            registerModule(std::to_string(i), layers[i]);
    }
};

}  // namespace MLXCommon
