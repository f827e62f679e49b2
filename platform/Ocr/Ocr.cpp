#include "Ocr/Ocr.h"

#include "Text/Text.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <vector>

namespace platform::ocr {

struct Recognizer::Engine {
    tesseract::TessBaseAPI api;
    ~Engine() { api.End(); }
};

Recognizer::Recognizer(std::string_view languages) : languages_(languages) {}
Recognizer::~Recognizer() = default;

std::string Recognizer::recognize(const ImageView& image) {
    if (!image.pixels || image.width <= 0 || image.height <= 0 || image.bytesPerPixel < 1 ||
        image.bytesPerPixel > 4 || image.bytesPerLine < image.width * image.bytesPerPixel)
        return {};
    // The recogniser's parallel loops ask for a fixed team of threads that
    // spin while they wait; on a busy machine that is many times slower than
    // one thread. Letting the runtime size teams by the load (a setting of
    // the calling thread only) keeps it fast either way.
    omp_set_dynamic(1);
    if (failed_) return {};
    if (!engine_) {
        auto engine = std::make_unique<Engine>();
        if (engine->api.Init(nullptr, languages_.c_str(), tesseract::OEM_DEFAULT) != 0) {
            failed_ = true;
            return {};
        }
        // Its progress and resolution guesses go nowhere: callers get text or nothing.
        engine->api.SetVariable("debug_file", "/dev/null");
        engine->api.SetPageSegMode(tesseract::PSM_AUTO);
        engine_ = std::move(engine);
    }
    tesseract::TessBaseAPI& api = engine_->api;
    api.SetImage(image.pixels, image.width, image.height, image.bytesPerPixel, image.bytesPerLine);
    std::vector<std::string> lines;
    if (api.Recognize(nullptr) == 0) {
        const std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        if (it) {
            do {
                const std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (!text) continue;
                const std::string_view line = text::trimmedWhiteSpace(text.get());
                if (!line.empty()) lines.emplace_back(line);
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    // The picture is the caller's; nothing of it stays in the engine.
    api.Clear();
    std::string joined;
    for (const auto& line : lines) {
        if (!joined.empty()) joined += '\n';
        joined += line;
    }
    return joined;
}

std::string recognize(const ImageView& image, std::string_view languages) {
    Recognizer recognizer(languages);
    return recognizer.recognize(image);
}

}  // namespace platform::ocr
