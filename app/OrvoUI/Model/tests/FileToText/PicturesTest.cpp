// Pictures and PDF files.

#include "OrvoUI/Model/TextReaders/FileToText.h"
#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

#include "Fixtures.h"
#include "Pdf/Pdf.h"
#include "testing/SimplePdf.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace OrvoUI::Model;
using FileToText::Reading;
using FileToText::Refusal;
using platform::testing::simplePdf;
using platform::testing::SimplePdfPage;
using platform::testing::TemporaryFolder;
namespace fs = std::filesystem;
namespace detail = FileToText::detail;

namespace {

const std::string describeNote = "No readable text: the AI can describe it if you allow";

// JPEG is lossy, so white may come back slightly off; each channel has to be 246 or more.
bool nearWhite(QRgb pixel) {
    return qRed(pixel) > 245 && qGreen(pixel) > 245 && qBlue(pixel) > 245;
}

// Long enough for a page with it to be read from its text layer, with no recognition note and no
// picture kept. The page number makes each sentence different, so the tests can tell which pages
// were read.
std::string sentence(int i) {
    return "Page " + std::to_string(i) + " holds the minutes of the weekly planning call";
}

}  // namespace

TEST(FileToTextPictures, APictureOfTextBecomesText) {
    TemporaryFolder tmp("orvo-pictures");
    const QImage page = fixtures::textPicture(
        {"Quarterly budget review", "Revenue grew in March", "Hiring plan for design"}, 1400, 420);
    const Reading reading = FileToText::read(tmp.write("scan.png", fixtures::encoded(page, "png")));
    // Reaching this minimum is what makes the picture count as text, and the image itself is then
    // not kept.
    EXPECT_GE(detail::characters(reading.text), FileToText::Limits::minReadableCharacters);
    // Recognition may misread a letter or two, so the test looks for single words and not for
    // whole lines.
    EXPECT_NE(reading.text.find("budget"), std::string::npos) << reading.text;
    EXPECT_NE(reading.text.find("Revenue"), std::string::npos) << reading.text;
    EXPECT_TRUE(reading.pictures.empty());
    EXPECT_EQ(reading.notes,
              std::vector<std::string>{"Text read from the picture on this computer"});
}

TEST(FileToTextPictures, APictureWithoutTextIsKeptOnWhite) {
    TemporaryFolder tmp("orvo-pictures");
    // Transparent pixels have a colour value of zero, which is black, and JPEG has no
    // transparency. Unless the picture is laid on white first, the logo would come out black.
    QImage clear(300, 200, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    const Reading reading =
        FileToText::read(tmp.write("Logo.PNG", fixtures::encoded(clear, "png")));
    EXPECT_EQ(reading.text, "");
    EXPECT_EQ(reading.notes, std::vector<std::string>{describeNote});
    ASSERT_EQ(reading.pictures.size(), 1u);
    const auto& picture = reading.pictures[0];
    EXPECT_EQ(picture.name, "Logo.PNG");
    EXPECT_EQ(picture.width, 300);
    EXPECT_EQ(picture.height, 200);
    const QImage shown = fixtures::decoded(picture.jpeg);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(nearWhite(shown.pixel(0, 0)));
    EXPECT_TRUE(nearWhite(shown.pixel(150, 100)));
}

TEST(FileToTextPictures, OrientationIsAppliedAndPicturesAreShrunk) {
    TemporaryFolder tmp("orvo-pictures");
    // A single letter is too little text to count as readable, so the picture is kept and its size
    // can be checked. Orientation 6 asks for a quarter turn, which swaps 400 x 200 into 200 x 400.
    const QImage wide = fixtures::textPicture({"x"}, 400, 200);
    const Reading turned =
        FileToText::read(tmp.write("photo.jpg", fixtures::jpegWithOrientation(wide, 6)));
    ASSERT_EQ(turned.pictures.size(), 1u);
    EXPECT_EQ(turned.pictures[0].width, 200);
    EXPECT_EQ(turned.pictures[0].height, 400);

    // The longer side goes from 3000 to 1600, and the shorter follows: 1000 * 1600 / 3000 is
    // 533.3, cut to 533.
    const auto big =
        detail::shrunk(fixtures::encoded(fixtures::textPicture({"y"}, 3000, 1000), "png"), 1600);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->width(), 1600);
    EXPECT_EQ(big->height(), 533);
    EXPECT_EQ(big->format(), QImage::Format_RGB888);
}

TEST(FileToTextPictures, APictureTooDetailedWalksTheEdgeLadder) {
    // Noise hardly compresses, so the first try at 1600 pixels stays above the byte limit and
    // smaller edges have to be tried.
    const std::string photo = fixtures::encoded(fixtures::noisePicture(2400, 1800), "jpeg", 95);
    const auto picture = detail::prepare(photo, "noise.jpg");
    ASSERT_TRUE(picture);
    EXPECT_LE(picture->jpeg.size(), 240'000u);
    EXPECT_LT(picture->width, 1600);
    // Each step is three quarters of the one before, starting from 1600: 1200, 900, 675, then
    // 506.25 cut to 506. Which step is reached depends on the encoder, so several are accepted.
    const std::vector<std::int64_t> ladder = {1200, 900, 675, 506};
    EXPECT_NE(std::find(ladder.begin(), ladder.end(), picture->width), ladder.end())
        << picture->width;
    // The proportions of the 2400 x 1800 source must survive: at 1200 x 900 both sides give 3600.
    EXPECT_EQ(picture->height * 4, picture->width * 3);
    EXPECT_FALSE(fixtures::decoded(picture->jpeg).isNull());

    EXPECT_FALSE(detail::prepare("not a picture", "x"));
}

TEST(FileToTextPictures, DeclaredSizesBeyondTheLimitAreRefused) {
    // A bitmap header claiming 100,000 x 100,000 pixels and no pixels.
    std::string bmp = std::string("BM") + std::string(12, '\0');
    std::string info(40, '\0');
    info[0] = 40;
    // Writes the number low byte first, as bitmap headers store it: 100,000 is 0x000186A0 and
    // becomes A0 86 01 00.
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) info[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(4, 100000);
    put32(8, 100000);
    info[12] = 1;
    info[14] = 24;
    bmp += info;
    // The pixels would begin at byte 54, after the 14-byte file header and the 40-byte info
    // header, which is just where this file ends. Decoding at 24 bits would take about 30 GB, so
    // the refusal must rest on the declared size, before any memory is set aside for pixels.
    bmp[10] = 54;
    EXPECT_FALSE(detail::shrunk(bmp, 2000));
    TemporaryFolder tmp("orvo-pictures");
    EXPECT_THROW(FileToText::read(tmp.write("huge.bmp", bmp)), Refusal);
}

TEST(FileToTextPictures, HeicPictures) {
    TemporaryFolder tmp("orvo-pictures");
    // The extension is in capitals, as cameras write it. The picture is already small enough, so
    // its size must come back unchanged.
    const Reading reading = FileToText::read(
        tmp.write("IMG_0001.HEIC", fixtures::heic(fixtures::textPicture({"z"}, 640, 480))));
    ASSERT_EQ(reading.pictures.size(), 1u);
    EXPECT_EQ(reading.pictures[0].width, 640);
    EXPECT_EQ(reading.pictures[0].height, 480);
}

TEST(FileToTextPdf, TextLayerAndPageLimit) {
    TemporaryFolder tmp("orvo-pdf");
    std::vector<SimplePdfPage> pages;
    // One page more than the reader takes, so the limit shows in both the note and the last
    // sentence of the text.
    for (int i = 1; i <= 41; ++i) pages.push_back({{sentence(i)}, 12});
    const Reading many = FileToText::read(tmp.write("Minutes.PDF", simplePdf(pages)));
    EXPECT_EQ(many.notes, std::vector<std::string>{"Read the first 40 of 41 pages"});
    EXPECT_TRUE(many.pictures.empty());
    // Pages are joined by one blank line. The text must end with page 40, which shows that page 41
    // was left out and that nothing follows the last page.
    EXPECT_TRUE(many.text.starts_with(sentence(1) + "\n\n" + sentence(2) + "\n\n")) << many.text;
    EXPECT_TRUE(many.text.ends_with("\n\n" + sentence(40)))
        << many.text.substr(many.text.size() - 80);

    const Reading one = FileToText::read(tmp.write("one.pdf", simplePdf({{{sentence(7)}, 12}})));
    EXPECT_EQ(one.text, sentence(7));
    EXPECT_TRUE(one.notes.empty());
}

TEST(FileToTextPdf, AScannedPageWithLittleTextIsKeptAsAPicture) {
    TemporaryFolder tmp("orvo-pdf");
    const auto path = tmp / "scan.pdf";
    // The picture has the shape of an A4 page, so it fills the sheet without visible distortion.
    // Two words can be recognised but are too few to stand for the page, so the result holds the
    // text, a marker and the picture.
    fixtures::picturePdf(path, {fixtures::textPicture({"Hello team"}, 1240, 1754, 60)});
    const Reading reading = FileToText::read(path);
    EXPECT_TRUE(reading.text.ends_with("[page 1 is a picture]")) << reading.text;
    EXPECT_NE(reading.text.find("Hello"), std::string::npos) << reading.text;
    ASSERT_EQ(reading.pictures.size(), 1u);
    EXPECT_EQ(reading.pictures[0].name, "scan.pdf p1");
    EXPECT_LE(std::max(reading.pictures[0].width, reading.pictures[0].height), 1600);
    EXPECT_EQ(reading.notes,
              std::vector<std::string>{"1 page read with text recognition on this computer"});

    // Rendering makes the longer side exactly 2000 pixels.
    const auto document = platform::pdf::Document::open(path);
    ASSERT_TRUE(document);
    const auto page = detail::renderPage(*document, 0, 2000);
    ASSERT_TRUE(page);
    const auto size = document->pageSize(0);
    EXPECT_EQ(page->height(), 2000);
    // The page is upright, so its height is the longer side. The width follows from the
    // proportions and is cut to a whole number, not rounded.
    EXPECT_EQ(page->width(), static_cast<int>(size->width * 2000 / size->height));
}

TEST(FileToTextPdf, ScannedPagesBeyondTheCaps) {
    TemporaryFolder tmp("orvo-pdf");
    // Fourteen pages without a text layer or any ink.
    const std::vector<SimplePdfPage> pages(14, SimplePdfPage{{}, 12, 300, 400});
    const Reading reading = FileToText::read(tmp.write("blank-scans.pdf", simplePdf(pages)));
    // Must stop the test on a wrong count, since the next check reads the sixth picture.
    ASSERT_EQ(reading.pictures.size(), 6u);
    EXPECT_EQ(reading.pictures[5].name, "blank-scans.pdf p6");
    EXPECT_EQ(reading.text,
              "[page 1 is a picture]\n\n[page 2 is a picture]\n\n[page 3 is a picture]\n\n"
              "[page 4 is a picture]\n\n[page 5 is a picture]\n\n[page 6 is a picture]");
    // Twelve recognised, six kept; pages 7 to 12 and the two past the
    // recognition cap are left out.
    EXPECT_EQ(reading.notes,
              (std::vector<std::string>{"12 pages read with text recognition on this computer",
                                        "8 picture pages left out"}));
}

TEST(FileToTextPdf, LockedAndEmptyDocuments) {
    TemporaryFolder tmp("orvo-pdf");
    // Two checks in one: the inner catch compares the refusal and throws it on, and the outer
    // macro needs that throw. A PDF without pages that was read normally would fail at the macro.
    EXPECT_THROW(
        {
            try {
                FileToText::read(tmp.write("none.pdf", simplePdf({})));
            } catch (const Refusal& refusal) {
                EXPECT_EQ(refusal, Refusal::empty());
                throw;
            }
        },
        Refusal);
    // Skipping leaves the test at once, so everything that doesn't need qpdf has to come before
    // this line.
    if (std::system("command -v qpdf >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf missing";
    const auto plain = tmp.write("plain.pdf", simplePdf({{{sentence(1)}}}));
    const auto locked = tmp / "locked.pdf";
    // The first password is the one needed to open the file, so the copy can't be read without it.
    // The quotes keep a temporary path with spaces in one piece.
    const std::string command =
        "qpdf --encrypt user owner 256 -- '" + plain.string() + "' '" + locked.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    try {
        FileToText::read(locked);
        // Without this line, a locked file that was read without any exception would let the test
        // pass.
        ADD_FAILURE() << "read a locked PDF";
    } catch (const Refusal& refusal) {
        EXPECT_EQ(refusal, Refusal::locked());
        EXPECT_EQ(FileToText::message(refusal, "locked.pdf"), "locked.pdf is password protected.");
    }
}
