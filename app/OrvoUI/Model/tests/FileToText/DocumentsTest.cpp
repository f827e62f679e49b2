// Word-processor documents: docx, odt, rtf, rtfd and doc.

#include "OrvoUI/Model/TextReaders/FileToText.h"
#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

#include "Fixtures.h"
#include "testing/Deadline.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

using namespace OrvoUI::Model;
using FileToText::Reading;
using FileToText::Refusal;
using platform::testing::TemporaryFolder;
namespace fs = std::filesystem;
namespace detail = FileToText::detail;

namespace {

// A small picture without text, different for each n.
std::string swatch(int n) {
    QImage image(160, 90, QImage::Format_RGB32);
    // The hue moves 40 degrees per step: 40 for 1, 320 for 8, and 9 wraps round to 0. Values 1 to
    // 9 therefore differ, and 10 would look like 1 again.
    image.fill(QColor::fromHsv((n * 40) % 360, 160, 220));
    return fixtures::encoded(image, "png");
}

// Gives the bytes as lowercase digit pairs, the form in which RTF carries picture data.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The bytes must be unsigned: a PNG starts with 0x89, which as a signed char would be negative
    // and index before the digits. Here it gives '8' and then '9'.
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Puts a fake catdoc first on PATH for the life of the value.
class FakeCatdoc {
  public:
    // The script becomes the body of a shell program named catdoc. The old PATH stays behind the
    // new folder, so the script can still find cat, sleep, head and tr.
    FakeCatdoc(const TemporaryFolder& tmp, const std::string& script) {
        const auto program = tmp.write("bin/catdoc", "#!/bin/sh\n" + script + "\n");
        ::chmod(program.c_str(), 0755);
        const char* path = std::getenv("PATH");
        // Copied before PATH is changed, because the pointer from getenv may not survive setenv.
        saved_ = path ? path : "";
        ::setenv("PATH", ((tmp / "bin").string() + ":" + saved_).c_str(), 1);
    }
    // Puts the real search path back. The fakes of one folder share the same program file, so each
    // has to be gone before the next is made; the blocks in the test see to that.
    ~FakeCatdoc() { ::setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

// Whether the process whose id the file holds has ended (gone, or a
// zombie nobody reaped yet).
bool documentsGone(const fs::path& pidFile) {
    std::ifstream in(pidFile);
    long pid = 0;
    // A file that is missing or still empty says nothing about the process yet, so the answer is
    // no and a polling caller tries again.
    if (!(in >> pid) || pid <= 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // Without a stat entry under /proc the process no longer exists.
    if (!std::getline(stat, line)) return true;
    // The line reads like "123 (sleep) Z 1". The name in the brackets may itself hold spaces or
    // brackets, so the last closing one is searched for, and the state letter stands two
    // characters after it.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

TEST(FileToTextDocuments, WordTextParagraphsTabsBreaksAndTables) {
    TemporaryFolder tmp("orvo-docs");
    const auto path = tmp / "Plan.docx";
    // Covers the table rules: cells are separated by tabs, rows by line ends, and two paragraphs
    // in one cell by a space, as in "A2 more". The deleted run at the end must not show up in the
    // text.
    const std::string table =
        "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>A1</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B1"
        "</w:t></w:r></w:p></w:tc></w:tr><w:tr><w:tc><w:p><w:r><w:t>A2</w:t></w:r></w:p><w:p>"
        "<w:r><w:t>more</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>B2</w:t></w:r></w:p></w:tc>"
        "</w:tr></w:tbl><w:p><w:r><w:t>After</w:t><w:tab/><w:t>tab</w:t><w:br/><w:t>break"
        "</w:t></w:r><w:r><w:delText>gone</w:delText></w:r></w:p>";
    // The ampersand is given as markup and has to come out decoded, while the spaces around
    // "Second" have to survive.
    fixtures::docx(path, {"Caf\xC3\xA9 &amp; plans", "  Second  "}, {}, table);
    const Reading reading = FileToText::read(path);
    EXPECT_EQ(reading.text,
              "Caf\xC3\xA9 & plans\n  Second  \nA1\tB1\nA2 more\tB2\nAfter\ttab\nbreak");
    EXPECT_TRUE(reading.notes.empty());
    EXPECT_TRUE(reading.pictures.empty());
}

TEST(FileToTextDocuments, PicturesAreMarkedAndAtMostSixKept) {
    TemporaryFolder tmp("orvo-docs");
    std::vector<std::string> paragraphs, pictures;
    for (int i = 1; i <= 8; ++i) {
        paragraphs.push_back("Section " + std::to_string(i));
        // A paragraph of "@" and a number places that picture in the document.
        paragraphs.push_back("@" + std::to_string(i));
        pictures.push_back(swatch(i));
    }
    const auto path = tmp / "Deck.docx";
    fixtures::docx(path, paragraphs, pictures);
    const Reading reading = FileToText::read(path);
    // All eight marks are expected, although just six pictures are kept: the limit does not touch
    // the text.
    for (int i = 1; i <= 8; ++i) {
        EXPECT_NE(reading.text.find("Section " + std::to_string(i) + "\n[image " +
                                    std::to_string(i) + "]"),
                  std::string::npos)
            << reading.text;
    }
    // The pictures kept are the first six in document order, and the note tells the reader that
    // two were left out.
    ASSERT_EQ(reading.pictures.size(), 6u);
    EXPECT_EQ(reading.pictures[0].name, "Deck.docx image 1");
    EXPECT_EQ(reading.pictures[5].name, "Deck.docx image 6");
    EXPECT_EQ(reading.notes, std::vector<std::string>{"Kept 6 of 8 pictures"});
}

TEST(FileToTextDocuments, APictureOfTextBecomesText) {
    TemporaryFolder tmp("orvo-docs");
    const QImage page = fixtures::textPicture(
        {"Quarterly budget review", "Revenue grew in March", "Hiring plan for design"}, 1400, 420);
    const auto path = tmp / "Scan.docx";
    // The first picture holds words and the second does not, so the two take different ways
    // through the reader.
    fixtures::docx(path, {"Intro", "@1", "@2"}, {fixtures::encoded(page, "png"), swatch(3)});
    const Reading reading = FileToText::read(path);
    // Both marks stay in place, and the recognised words follow at the end under a heading of
    // their own.
    EXPECT_TRUE(reading.text.starts_with("Intro\n[image 1]\n[image 2]\n\n[image text]\n"))
        << reading.text;
    // One word is looked for, so a slip of the recognition elsewhere on the page does not fail the
    // test.
    EXPECT_NE(reading.text.find("budget"), std::string::npos) << reading.text;
    // The picture that became text is not kept as a picture. The other keeps its number from the
    // document, 2, so its name still matches its mark.
    ASSERT_EQ(reading.pictures.size(), 1u);
    EXPECT_EQ(reading.pictures[0].name, "Scan.docx image 2");
    EXPECT_TRUE(reading.notes.empty());

    const auto only = tmp / "Only.docx";
    fixtures::docx(only, {"@1"}, {swatch(1)});
    const Reading picture = FileToText::read(only);
    // A document without any words is still readable; its text is the mark.
    EXPECT_EQ(picture.text, "[image 1]");
    EXPECT_EQ(picture.pictures.size(), 1u);
}

TEST(FileToTextDocuments, BombsAndBrokenPackagesAreUnreadable) {
    TemporaryFolder tmp("orvo-docs");
    // One byte over the limit for an unpacked entry. Equal spaces pack very small, so the size of
    // the file on disk does not give this away.
    const std::string big(detail::maxZipEntryBytes + 1, ' ');
    fixtures::zipFile(tmp / "bomb.docx",
                      {{"word/document.xml", "<w:document>" + big + "</w:document>"}});
    // Each entity repeats the one before ten times: 10 * 10 * 10 gives 1000 characters from one
    // short reference. Even this modest growth is refused.
    const std::string entities =
        "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
        "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<w:document xmlns:w=\"x\"><w:body><w:p><w:r><w:t>&c;</w:t></w:r></w:p></w:body>"
        "</w:document>";
    fixtures::zipFile(tmp / "entities.docx", {{"word/document.xml", entities}});
    // Every paragraph is closed again, so the tags balance and the nesting of 1000 levels is what
    // stands out.
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "<w:p>";
    for (int i = 0; i < 1000; ++i) deep += "</w:p>";
    fixtures::zipFile(tmp / "deep.docx",
                      {{"word/document.xml", "<w:document>" + deep + "</w:document>"}});
    // A proper zip file, but without the part that holds the text of a Word document.
    fixtures::zipFile(tmp / "nobody.docx", {{"other.xml", "<x/>"}});
    const std::vector<fs::path> paths = {tmp / "bomb.docx",
                                         tmp / "entities.docx",
                                         tmp / "deep.docx",
                                         tmp / "nobody.docx",
                                         tmp.write("notzip.docx", "plain text"),
                                         tmp.write("notrtf.rtf", "plain text")};
    for (const auto& path : paths)
        EXPECT_EQ(fixtures::refusalOf(path), Refusal::unreadable()) << path;
}

TEST(FileToTextDocuments, OpenDocumentText) {
    TemporaryFolder tmp("orvo-docs");
    // Puts the special marks of the format in one place: a run of three spaces, a tab, a line
    // break, a nested span, a picture by its path in the package, and a table.
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\"><office:body><office:text>"
        "<text:h>Title</text:h><text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d"
        "<text:span> e</text:span></text:p><text:p><draw:frame><draw:image "
        "xlink:href=\"Pictures/one.png\"/></draw:frame></text:p><table:table><table:table-row>"
        "<table:table-cell><text:p>x</text:p></table:table-cell><table:table-cell><text:p>y"
        "</text:p></table:table-cell></table:table-row></table:table></office:text></office:body>"
        "</office:document-content>";
    fixtures::zipFile(tmp / "notes.odt", {{"mimetype", "application/vnd.oasis.opendocument.text"},
                                          {"content.xml", content},
                                          {"Pictures/one.png", swatch(1)}});
    const Reading reading = FileToText::read(tmp / "notes.odt");
    // The table comes out in the same layout as in a docx, with a tab between the cells.
    EXPECT_EQ(reading.text, "Title\na   b\tc\nd e\n[image 1]\nx\ty");
    EXPECT_EQ(reading.pictures.size(), 1u);
}

TEST(FileToTextDocuments, RichText) {
    TemporaryFolder tmp("orvo-docs");
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
        "{\\*\\generator Writer;}\\f0 Caf\\'e9 \\u8364? \\{x\\}\\par "
        "{\\uc2\\u20320\\'c4\\'e3} end\\line l2\\tab t\\par "
        "{\\*\\shppict{\\pict\\pngblip\\picw10 " +
        hex(swatch(1)) + "}}{\\nonshppict{\\pict\\wmetafile8 0102}}\\u-10179?\\u-8638? done}";
    const Reading reading = FileToText::read(tmp.write("memo.rtf", rtf));
    EXPECT_EQ(
        reading.text,
        "Caf\xC3\xA9 \xE2\x82\xAC {x}\n\xE4\xBD\xA0 end\nl2\tt\n[image 1]\xF0\x9F\x99\x82 done");
    // The picture is stored twice, once for new and once for old readers, and counts once.
    EXPECT_EQ(reading.pictures.size(), 1u);

    // The same escapes mean other letters in another code page: cf, f0 and e8 are Cyrillic in
    // 1251.
    const auto cyrillic = detail::readRtf("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}");
    ASSERT_TRUE(cyrillic);
    EXPECT_EQ(cyrillic->text, "\xD0\x9F\xD1\x80\xD0\xB8");

    // Eight-bit bytes written raw are read in the code page too.
    const auto raw = detail::readRtf("{\\rtf1\\ansi caf\xE9 \xFF}");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->text, "caf\xC3\xA9 \xC3\xBF");

    // 300 open groups are refused instead of being followed down.
    std::string deep = "{\\rtf1 ";
    for (int i = 0; i < 300; ++i) deep += "{";
    EXPECT_FALSE(detail::readRtf(deep));
    // The picture claims 999999 raw bytes and the input ends long before that, so the length must
    // be checked against what is left.
    EXPECT_FALSE(detail::readRtf("{\\rtf1 {\\pict\\bin999999 }}"));
}

TEST(FileToTextDocuments, RtfdAttachmentsStayInTheBundle) {
    TemporaryFolder tmp("orvo-docs");
    tmp.write("outside.png", swatch(9));
    tmp.write("Note.rtfd/pic.png", swatch(1));
    // The link lies inside the bundle but leads out of it, so looking at the name alone would not
    // be enough.
    fs::create_symlink(tmp / "outside.png", tmp / "Note.rtfd/leak.png");
    tmp.write(
        "Note.rtfd/TXT.rtf",
        "{\\rtf1\\ansi before {{\\NeXTGraphic pic.png \\width100 \\height50}\\'ac} middle "
        "{{\\NeXTGraphic leak.png \\width1}\\'ac} {{\\NeXTGraphic ../outside.png}\\'ac}after}");
    const Reading reading = FileToText::read(tmp / "Note.rtfd");
    // One attachment of three gets a mark. The other two leave nothing, not even their placeholder
    // character, so the two spaces around the link meet.
    EXPECT_EQ(reading.text, "before [image 1] middle  after");
    ASSERT_EQ(reading.pictures.size(), 1u);
    EXPECT_EQ(reading.pictures[0].name, "Note.rtfd image 1");

    fs::create_directory(tmp / "Empty.rtfd");
    // A bundle without TXT.rtf has nothing to read and is refused, not returned as empty text.
    EXPECT_EQ(fixtures::refusalOf(tmp / "Empty.rtfd"), Refusal::unreadable());
    // Its text file too must be the bundle's own.
    tmp.write("secret.rtf", "{\\rtf1 secret}");
    fs::create_directory(tmp / "Linked.rtfd");
    fs::create_symlink(tmp / "secret.rtf", tmp / "Linked.rtfd/TXT.rtf");
    EXPECT_EQ(fixtures::refusalOf(tmp / "Linked.rtfd"), Refusal::unreadable());
}

TEST(FileToTextDocuments, WordNinetySevenThroughCatdoc) {
    TemporaryFolder tmp("orvo-docs");
    // A name a shell would act on never reaches the tool: it is given the
    // file as its standard input and no name at all.
    const auto odd = tmp.write("a b;$(touch pwned).doc", "of the day");
    {
        // The fake prints its arguments and then its standard input, so one result shows both what
        // it was told and what it was fed.
        FakeCatdoc fake(tmp, "printf 'Minutes (%s)\\n' \"$*\"; cat");
        EXPECT_EQ(FileToText::read(odd).text, "Minutes (-w -d utf-8)\nof the day");
        // So also when the folder scan reads the file through the descriptor it checked.
        EXPECT_EQ(FileToText::readInFolder(tmp.path(), odd).text,
                  "Minutes (-w -d utf-8)\nof the day");
        // If a shell had run the name, the file would lie in the working directory of the command,
        // so both likely places are checked.
        EXPECT_FALSE(fs::exists(tmp / "pwned"));
        EXPECT_FALSE(fs::exists("pwned"));
    }
    {
        FakeCatdoc fake(tmp, "echo partial; exit 3");
        // Output that came before a failing exit is dropped, not passed on as half a document.
        EXPECT_EQ(fixtures::refusalOf(odd), Refusal::unreadable());
    }
    {
        FakeCatdoc fake(tmp, "sleep 30");
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(detail::runCatdoc(odd, 0.3), std::nullopt);
        // The limit is 0.3 seconds and the script sleeps for 30. Five seconds leaves room for a
        // slow machine and still shows that nobody waited for the sleep.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    }
    {
        // It closes its output and lives on: the limit still holds, and what
        // it started goes with it.
        const auto pidFile = tmp / "sleeper.pid";
        // The script closes its output first, so a reader that took the end of output for the end
        // of the program would then wait without a limit. The number written down is that of the
        // sleep it started, not its own.
        FakeCatdoc fake(tmp, "exec >&-; sleep 30 & echo $! > '" + pidFile.string() + "'; wait");
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(detail::runCatdoc(odd, 0.3), std::nullopt);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
        // Polled, because a killed process may take a moment to disappear.
        EXPECT_TRUE(platform::testing::eventually([&] { return documentsGone(pidFile); }));
    }
    {
        // It ends at once and leaves a helper of its own behind.
        const auto pidFile = tmp / "left.pid";
        FakeCatdoc fake(tmp,
                        "printf done; exec >&-; sleep 30 & echo $! > '" + pidFile.string() + "'");
        // The text counts, since the program itself ended well; the helper it left running must
        // still be ended.
        EXPECT_EQ(detail::runCatdoc(odd, 5), "done");
        EXPECT_TRUE(platform::testing::eventually([&] { return documentsGone(pidFile); }));
    }
    {
        FakeCatdoc fake(tmp, "head -c 3000000 /dev/zero | tr '\\0' 'x'");
        const auto text = detail::runCatdoc(odd);
        ASSERT_TRUE(text);
        // Output over the limit is cut to exactly that many bytes and still returned.
        EXPECT_EQ(text->size(), detail::maxCatdocBytes);
    }
    // Everything above runs with the fakes alone, so a machine without the tool skips just the
    // rest. The last fake is gone by now and PATH finds the real one.
    if (std::system("command -v catdoc >/dev/null 2>&1") != 0) GTEST_SKIP() << "no catdoc";
    // The real tool passes a file that holds plain text through.
    const Reading real = FileToText::read(tmp.write("plain.doc", "Plain words for catdoc\n"));
    EXPECT_NE(real.text.find("Plain words for catdoc"), std::string::npos) << real.text;
    // Both ways to the file have to give the same reading in full, not just the same text.
    EXPECT_EQ(FileToText::readInFolder(tmp.path(), tmp / "plain.doc"), real);
}
