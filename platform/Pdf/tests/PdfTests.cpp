/*
 * Checks Document against small PDFs that simplePdf builds from lines of text, a font size and a
 * page size, so the expected sizes and positions follow from the numbers in each test. Some are
 * written to a temporary folder and opened by path, others are handed over as bytes. Results are
 * asserted or tested before they are dereferenced, because a refused file, a bad page index or an
 * impossible drawing comes back empty. The lock test also needs the qpdf command to encrypt a
 * file.
 */
#include "Pdf/Pdf.h"

#include "testing/SimplePdf.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform::pdf;
using platform::testing::simplePdf;
using platform::testing::SimplePdfPage;
using platform::testing::TemporaryFolder;

TEST(PdfDocument, PagesTextAndSizes) {
    TemporaryFolder tmp("orvo-pdf");
    const auto path =
        tmp.write("two.pdf", simplePdf({{{"Quarterly budget review", "Second line"}, 24, 612, 792},
                                        {{"Landscape page"}, 12, 842, 595}}));
    const auto document = Document::open(path);
    ASSERT_TRUE(document);
    EXPECT_FALSE(document->isLocked());
    ASSERT_EQ(document->pageCount(), 2);
    const auto first = document->pageText(0);
    ASSERT_TRUE(first);
    EXPECT_NE(first->find("Quarterly budget review"), std::string::npos) << *first;
    EXPECT_NE(first->find("Second line"), std::string::npos);
    // Page indexes start at 0, so with two pages 2 is the first index past the end; it and -1 must
    // give nothing rather than fail.
    EXPECT_EQ(document->pageText(2), std::nullopt);
    EXPECT_EQ(document->pageText(-1), std::nullopt);
    const auto size = document->pageSize(1);
    ASSERT_TRUE(size);
    EXPECT_DOUBLE_EQ(size->width, 842);
    EXPECT_DOUBLE_EQ(size->height, 595);
}

TEST(PdfDocument, RendersOnWhite) {
    TemporaryFolder tmp("orvo-pdf");
    const auto path = tmp.write("one.pdf", simplePdf({{{"Ink"}, 40, 200, 100}}));
    const auto document = Document::open(path);
    ASSERT_TRUE(document);
    const auto bitmap = document->render(0, 144);
    ASSERT_TRUE(bitmap);
    // A point is 1/72 inch, so 144 dpi doubles the 200 by 100 point page to 400 by 200 pixels.
    EXPECT_EQ(bitmap->width, 400);
    EXPECT_EQ(bitmap->height, 200);
    ASSERT_EQ(bitmap->rgb.size(), 400u * 200 * 3);
    // The corner is paper; somewhere the text left ink.
    EXPECT_EQ(bitmap->rgb[0], 255);
    EXPECT_EQ(bitmap->rgb[bitmap->rgb.size() - 1], 255);
    std::size_t dark = 0;
    // Steps three bytes at a time to look at the red value of each pixel; below 100 counts as ink.
    for (std::size_t i = 0; i < bitmap->rgb.size(); i += 3) dark += bitmap->rgb[i] < 100;
    EXPECT_GT(dark, 100u);
    EXPECT_EQ(document->render(0, 0), std::nullopt);
    EXPECT_EQ(document->render(3, 72), std::nullopt);
}

TEST(PdfDocument, RefusesWhatIsNoPdfAndReportsALock) {
    TemporaryFolder tmp("orvo-pdf");
    EXPECT_FALSE(Document::open(tmp.write("junk.pdf", "not a pdf at all")));
    EXPECT_FALSE(Document::open(tmp / "missing.pdf"));
    EXPECT_FALSE(Document::open(tmp.write("empty.pdf", "")));

    const auto empty = Document::open(tmp.write("none.pdf", simplePdf({})));
    // Both outcomes are accepted for a PDF with no pages: refusal, or a document that reports zero
    // pages.
    if (empty) {
        EXPECT_EQ(empty->pageCount(), 0);
    }

    // The checks above have already run by now, so a machine without qpdf skips just the locked
    // file.
    if (std::system("command -v qpdf >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf missing";
    const auto plain = tmp.write("plain.pdf", simplePdf({{{"Secret"}}}));
    const auto locked = tmp / "locked.pdf";
    const std::string command =
        "qpdf --encrypt user owner 256 -- '" + plain.string() + "' '" + locked.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto document = Document::open(locked);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->isLocked());
    EXPECT_EQ(document->pageCount(), 0);
    EXPECT_EQ(document->pageText(0), std::nullopt);
}

TEST(PdfDocument, WordsWithBoxesFromBytes) {
    const std::string bytes = simplePdf({{{"Budget review", "Next"}, 20, 300, 200}});
    const auto document = Document::openData(bytes);
    ASSERT_TRUE(document);
    const auto words = document->pageWords(0);
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 3u);
    EXPECT_EQ((*words)[0].text, "Budget");
    EXPECT_EQ((*words)[1].text, "review");
    EXPECT_EQ((*words)[2].text, "Next");
    // The first baseline sits two font sizes below the top, the next line
    // 1.4 sizes lower, both starting one size from the left edge.
    const Box& first = (*words)[0].box;
    EXPECT_NEAR(first.x, 20, 0.5);
    EXPECT_GT(first.y, 20);
    EXPECT_LT(first.y, 40);
    // With size 20 the baseline is at 40, and the tolerance of 6 leaves room for the part of the
    // box below it.
    EXPECT_NEAR(first.bottom(), 40, 6);
    EXPECT_GT((*words)[1].box.x, first.x + first.width);
    EXPECT_NEAR((*words)[2].box.y - first.y, 28, 0.5);
    EXPECT_EQ(document->pageWords(1), std::nullopt);
    EXPECT_FALSE(Document::openData("not a pdf"));
}

TEST(PdfDocument, InformationAndFonts) {
    const auto described =
        Document::openData(simplePdf({{{"Ink"}}}, {{"Title", "Plan"}, {"Creator", "Tests"}}));
    ASSERT_TRUE(described);
    // Compares the whole map, so an unexpected extra key fails as surely as a missing one.
    EXPECT_EQ(described->info(),
              (std::map<std::string, std::string>{{"Creator", "Tests"}, {"Title", "Plan"}}));
    const auto fonts = described->fonts();
    ASSERT_EQ(fonts.size(), 1u);
    EXPECT_EQ(fonts[0].name, "Helvetica");
    // Helvetica is one of the standard PDF fonts, which a file may name without carrying the font
    // itself.
    EXPECT_FALSE(fonts[0].embedded);

    const auto bare = Document::openData(simplePdf({{{"Ink"}}}));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->info().empty());
}
