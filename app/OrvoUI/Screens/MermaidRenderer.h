#pragma once
// What the web summary view asks of a diagram renderer: turn one diagram's
// source into a picture for the light or dark appearance, reporting as it
// goes. The view makes one renderer per diagram through a factory, so the
// renderer itself can be replaced (tests use a scripted one).

#include <QImage>

#include <functional>
#include <memory>
#include <string>

namespace OrvoUI::Screens {

struct MermaidRenderOutput {
    enum class Kind { rendering, image, failed };
    Kind kind = Kind::rendering;
    QImage image{};  // for `image`
};

class MermaidRenderer {
  public:
    using Output = std::function<void(const MermaidRenderOutput&)>;
    virtual ~MermaidRenderer() = default;
    // `output` may be called any number of times, on the main thread.
    virtual void render(const std::string& source, bool dark, Output output) = 0;
};

using MermaidRendererFactory = std::function<std::shared_ptr<MermaidRenderer>()>;

}  // namespace OrvoUI::Screens
