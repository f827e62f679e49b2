#pragma once
// The weak box through which the composition root's hooks reach the
// application model: made empty before any service, filled once the model
// exists. Hooks hold the box, never the model, and read it on every call, so
// none of them keeps the model alive.

#include <memory>

namespace OrvoUI::Model {
class AppModel;
}

namespace Orvo {

struct ModelRef {
    std::weak_ptr<OrvoUI::Model::AppModel> model;

    // None before the model exists and once it is gone.
    std::shared_ptr<OrvoUI::Model::AppModel> get() const { return model.lock(); }
};

}  // namespace Orvo
