#pragma once
// What the web summary view asks of a diagram renderer: turn one diagram's
// source into a picture for the light or dark appearance, reporting as it
// goes. The view makes one renderer per diagram through a factory, so the
// renderer itself can be replaced (tests use a scripted one).

#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace OrvoUI::Screens {

// In order: `rendering` (unless the request fails at once), then `image` or
// `failed`.
struct MermaidRenderOutput {
    enum class Kind { rendering, image, failed };
    Kind kind = Kind::rendering;
    QImage image{};     // for `image`; its device pixel ratio gives its points
    QString message{};  // for `failed`: a text for the user

    static MermaidRenderOutput rendering() { return {}; }
    static MermaidRenderOutput picture(QImage image) { return {Kind::image, std::move(image)}; }
    static MermaidRenderOutput failure(QString message) {
        return {Kind::failed, {}, std::move(message)};
    }

    // Pictures are equal when they are the same image, not equal pixels.
    bool operator==(const MermaidRenderOutput& other) const {
        if (kind != other.kind) return false;
        if (kind == Kind::image) return image.cacheKey() == other.image.cacheKey();
        return kind != Kind::failed || message == other.message;
    }
};

class MermaidRenderer {
  public:
    using Output = std::function<void(const MermaidRenderOutput&)>;
    virtual ~MermaidRenderer() = default;
    // `output` may be called any number of times, on the main thread. It
    // replaces the output of the request before.
    virtual void render(const std::string& source, bool dark, Output output) = 0;
};

using MermaidRendererFactory = std::function<std::shared_ptr<MermaidRenderer>()>;

}  // namespace OrvoUI::Screens
