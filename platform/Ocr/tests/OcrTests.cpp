/*
 * Checks recognition end to end: known lines are rendered from a small PDF to a bitmap, passed to
 * the recogniser and compared with the text that comes back. Blank pictures, unusable image
 * descriptions and an unknown language must give an empty string rather than an exception.
 */
#include "Ocr/Ocr.h"

#include "Pdf/Pdf.h"
#include "testing/SimplePdf.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

using platform::ocr::ImageView;
using platform::ocr::recognize;

namespace {

// A page of known text drawn by the PDF renderer, so no font code is needed here.
platform::pdf::Bitmap drawn(const std::vector<std::string>& lines) {
    platform::testing::TemporaryFolder tmp("orvo-ocr");
    const auto path = tmp.write("page.pdf", platform::testing::simplePdf({{lines, 20, 500, 200}}));
    auto document = platform::pdf::Document::open(path);
    EXPECT_TRUE(document);
    auto bitmap = document->render(0, 200);
    EXPECT_TRUE(bitmap);
    return *bitmap;
}

// Borrows the pixels, so the bitmap must outlive the view. Its rows are packed, hence a stride of
// width * 3.
ImageView view(const platform::pdf::Bitmap& bitmap) {
    return {bitmap.rgb.data(), bitmap.width, bitmap.height, 3, bitmap.width * 3};
}

}  // namespace

TEST(Ocr, ReadsLinesInOrder) {
    const auto bitmap = drawn({"Budget meeting notes", "Revenue grew in March"});
    const std::string text = recognize(view(bitmap));
    EXPECT_EQ(text, "Budget meeting notes\nRevenue grew in March");
}

TEST(Ocr, NothingForBlankOrInvalidPictures) {
    std::vector<std::uint8_t> white(300 * 200 * 3, 255);
    EXPECT_EQ(recognize({white.data(), 300, 200, 3, 900}), "");
    EXPECT_EQ(recognize({nullptr, 300, 200, 3, 900}), "");
    EXPECT_EQ(recognize({white.data(), 300, 200, 3, 100}), "");  // rows shorter than pixels
    EXPECT_EQ(recognize({white.data(), 0, 200, 3, 900}), "");
    EXPECT_EQ(recognize({white.data(), 300, 200, 3, 900}, "no-such-language"), "");
}

TEST(Ocr, OneEngineServesManyPictures) {
    platform::ocr::Recognizer recognizer;
    const auto first = drawn({"Budget meeting notes"});
    const auto second = drawn({"Revenue grew in March"});
    std::vector<std::uint8_t> white(300 * 200 * 3, 255);
    EXPECT_EQ(recognizer.recognize(view(first)), "Budget meeting notes");
    // A blank picture between two with text shows that the first page's lines do not carry over
    // and that an empty result does not stop the engine from reading the next one.
    EXPECT_EQ(recognizer.recognize({white.data(), 300, 200, 3, 900}), "");
    EXPECT_EQ(recognizer.recognize(view(second)), "Revenue grew in March");
}
