// The entry point, its refusals and messages, and plain text.

#include "OrvoUI/Model/TextReaders/FileToText.h"
#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

#include "Fixtures.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <random>

using namespace OrvoUI::Model;
using FileToText::Reading;
using FileToText::Refusal;
using platform::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// Growing an empty file with truncate sets its length without writing data, so a file of the size
// limit costs almost no disk space and all its bytes read back as zero. EXPECT is used because
// gtest's ASSERT macros only work in functions returning void; the path is returned even if
// truncate fails.
fs::path sparse(const TemporaryFolder& tmp, const std::string& name, off_t size) {
    const auto path = tmp.write(name, "");
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
}

}  // namespace

TEST(FileToText, ExtensionSets) {
    // Only the count is compared here, so adding or dropping a plain extension means changing 23
    // in both size checks.
    EXPECT_EQ(FileToText::plainExtensions().size(), 23u);
    EXPECT_FALSE(FileToText::plainExtensions().contains("rtf"));
    EXPECT_FALSE(FileToText::plainExtensions().contains("csv"));
    // The sizes add up to 41: the 23 plain extensions and 18 more in groups of 10, 5, 2 and 1.
    EXPECT_EQ(FileToText::supportedExtensions().size(), 23u + 10 + 5 + 2 + 1);
    struct Case {
        std::string path;
        std::string extension;
        bool supported, folderMaterial;
    };
    // The extension comes back in lower case and without its dot. Only the last suffix counts
    // (x.tar.gz gives gz), a leading dot starts a name and not an extension (.profile gives none),
    // and a trailing slash, as on a bundle that is a folder, is ignored. The picture is the case
    // that is supported but is not folder material.
    const std::vector<Case> cases = {
        {"/a/scan.png", "png", true, false}, {"/a/SCAN.PDF", "pdf", true, true},
        {"/a/b.docx", "docx", true, true},   {"/a/t.csv", "csv", true, true},
        {"/a/n.Md", "md", true, true},       {"/a/doc.rtfd/", "rtfd", true, true},
        {"/a/README", "", false, false},     {"/a/.profile", "", false, false},
        {"/a/s.xlsx", "xlsx", false, false}, {"/a/x.tar.gz", "gz", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileToText::extension(c.path), c.extension) << c.path;
        EXPECT_EQ(FileToText::isSupported(c.path), c.supported) << c.path;
        EXPECT_EQ(FileToText::isFolderMaterial(c.path), c.folderMaterial) << c.path;
    }
}

TEST(FileToText, Refusals) {
    TemporaryFolder tmp("orvo-read");
    // The name passes the extension test, so the refusal has to come from looking at what the path
    // really is.
    fs::create_directory(tmp / "folder.txt");
    // Opening a pipe for reading blocks until someone writes to it. Nobody does here, so a reader
    // that opened the path before checking its kind would hang the test instead of failing it. One
    // pipe is named as text and one as PDF, so both ways of reading are tried.
    ASSERT_EQ(::mkfifo((tmp / "pipe.txt").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((tmp / "pipe.pdf").c_str(), 0600), 0);
    std::string nulLate(5000, 'a');
    // Offset 4096 is the first byte after the opening 4096. A zero there does not make the file
    // binary, while binary.log below, with its zero at offset 2, is refused.
    nulLate[4096] = '\0';
    struct Case {
        fs::path path;
        Refusal refusal;
    };
    // Each refusal is compared together with what it carries: the extension in lower case
    // (Budget.XLSX gives xlsx) or the exact size in bytes. The files are made while the list is
    // built, so they are all in place before the loop starts.
    const std::vector<Case> cases = {
        {tmp.write("Budget.XLSX", "x"), Refusal::unsupported("xlsx")},
        {tmp.write("README", "x"), Refusal::unsupported("")},
        {sparse(tmp, "big.txt", FileToText::Limits::maxSourceBytes + 1),
         Refusal::tooLarge(FileToText::Limits::maxSourceBytes + 1)},
        // Exactly the limit passes the size test; its zero bytes are no text.
        {sparse(tmp, "limit.txt", FileToText::Limits::maxSourceBytes), Refusal::unreadable()},
        {tmp / "folder.txt", Refusal::unreadable()},
        {tmp / "missing.txt", Refusal::unreadable()},
        {tmp / "pipe.txt", Refusal::unreadable()},  // must not block
        {tmp / "pipe.pdf", Refusal::unreadable()},
        {tmp.write("binary.log", std::string("ab\0cd", 5)), Refusal::unreadable()},
        // Not a byte to read, while white space alone is read and is empty.
        {tmp.write("empty.txt", ""), Refusal::unreadable()},
        {tmp.write("blank.md", " \n\t\r\n "), Refusal::empty()},
        {tmp.write("junk.png", "not a picture"), Refusal::unreadable()},
        {tmp.write("junk.pdf", "not a pdf"), Refusal::unreadable()},
    };
    for (const auto& c : cases) {
        const auto refusal = fixtures::refusalOf(c.path);
        // Stops here when the file was read after all, since the next line dereferences the
        // optional.
        ASSERT_TRUE(refusal) << c.path;
        EXPECT_EQ(*refusal, c.refusal) << c.path;
    }
    // All 5000 bytes come back, the zero among them: it is neither dropped nor taken as the end of
    // the text.
    EXPECT_EQ(FileToText::read(tmp.write("late.txt", nulLate)).text.size(), 5000u);
}

TEST(FileToText, RefusalMessages) {
    struct Case {
        Refusal refusal;
        std::string message;
    };
    // The file name is passed in separately and lands wherever the sentence needs it. A megabyte
    // is 1,048,576 bytes in these messages: 31 of them give exactly 31 MB, one byte more gives 32
    // MB, and one byte short of 99 still gives 99 MB.
    const std::vector<Case> cases = {
        {Refusal::unsupported("xlsx"),
         "Orvo can\u2019t read spreadsheets directly. Export f.x as CSV and add that."},
        {Refusal::unsupported("numbers"),
         "Orvo can\u2019t read spreadsheets directly. Export f.x as CSV and add that."},
        {Refusal::unsupported("key"),
         "Orvo can\u2019t read slides directly. Export f.x as PDF and add that."},
        {Refusal::unsupported("ppt"),
         "Orvo can\u2019t read slides directly. Export f.x as PDF and add that."},
        {Refusal::unsupported("pages"),
         "Orvo can\u2019t read Pages files directly. Export f.x as PDF or Word and add that."},
        {Refusal::unsupported(""),
         "Orvo reads text, CSV, PDF, Word, RTF and pictures (PNG, JPEG, HEIC, GIF, TIFF, WebP)."},
        // A size over the limit never reads as the limit: it is rounded up.
        {Refusal::tooLarge(31'457'281), "f.x is 31 MB; the most Orvo reads is 30 MB."},
        {Refusal::tooLarge(31'500'000), "f.x is 31 MB; the most Orvo reads is 30 MB."},
        {Refusal::tooLarge(31 * 1'048'576), "f.x is 31 MB; the most Orvo reads is 30 MB."},
        {Refusal::tooLarge(31 * 1'048'576 + 1), "f.x is 32 MB; the most Orvo reads is 30 MB."},
        {Refusal::tooLarge(99 * 1'048'576 - 1), "f.x is 99 MB; the most Orvo reads is 30 MB."},
        {Refusal::unreadable(), "Couldn\u2019t read f.x."},
        {Refusal::empty(), "Nothing readable in f.x."},
        {Refusal::locked(), "f.x is password protected."},
        {Refusal::readersMissing("the file /o/lib/orvo-file-readers.so is missing."),
         "Couldn\u2019t read f.x. The file readers could not be loaded: the file "
         "/o/lib/orvo-file-readers.so is missing."},
    };
    for (const auto& c : cases) EXPECT_EQ(FileToText::message(c.refusal, "f.x"), c.message);
}

TEST(FileToText, PlainTextDecoding) {
    TemporaryFolder tmp("orvo-read");
    struct Case {
        std::string name;
        std::string bytes;
        std::string text;
    };
    // The UTF-16 samples pass their length of 10 because a plain literal would end at its first
    // zero byte. In be.txt the units D83D DE42 are a surrogate pair that must join into one
    // character, U+1F642, or four bytes of UTF-8. In cp1252.txt the bytes 93, 94 and 80 become
    // curly quotes and the euro sign, which Latin-1 would turn into control characters.
    const std::vector<Case> cases = {
        {"utf8.txt", "caf\xC3\xA9 \xF0\x9F\x99\x82", "caf\xC3\xA9 \xF0\x9F\x99\x82"},
        {"bom.txt", "\xEF\xBB\xBFhello", "hello"},
        {"le.txt", std::string("\xFF\xFEH\0i\0 \0\xE9\0", 10), "Hi \xC3\xA9"},
        {"be.txt", std::string("\xFE\xFF\0H\0i\xD8\x3D\xDE\x42", 10), "Hi\xF0\x9F\x99\x82"},
        {"cp1252.txt", "caf\xE9 \x93quoted\x94 \x80",
         "caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC"},
        {"CAPS.TXT", "shouting", "shouting"},
    };
    for (const auto& c : cases) {
        const Reading reading = FileToText::read(tmp.write(c.name, c.bytes));
        EXPECT_EQ(reading.text, c.text) << c.name;
        // Decoding alone is not worth a note: neither a removed byte order mark nor a changed
        // encoding is reported.
        EXPECT_TRUE(reading.notes.empty()) << c.name;
        EXPECT_TRUE(reading.pictures.empty()) << c.name;
    }
    // A UTF-8 file that ends broken (not cut) is not UTF-8: Windows-1252.
    EXPECT_EQ(FileToText::read(tmp.write("broken.txt", "ab\xC3")).text, "ab\xC3\x83");
}

TEST(FileToText, EightBitDataWithoutZeroBytesIsNoText) {
    TemporaryFolder tmp("orvo-read");
    // Bytes 1 to 255 at random, as compressed data is: no zero byte, no UTF-8.
    std::mt19937 random(7);
    // The seed is fixed and the engine's sequence is set by the C++ standard, so the noise is the
    // same on every run. The remainder of 255 is 0 to 254, and adding 1 keeps zero out, so a zero
    // byte can't be what gives the noise away.
    std::string noise(20'000, ' ');
    for (char& b : noise) b = static_cast<char>(1 + random() % 255);
    std::string lines, linesText;
    for (int i = 0; i < 40; ++i) {
        // The literal is split after \x93 because a hex escape takes in every hex digit that
        // follows, and the b of "budget" is one. The control characters in the cases below are
        // split for the same reason.
        lines +=
            "Agenda: caf\xE9, \x93"
            "budget\x94 \x80 5\tnext\r\n";
        // The same line in UTF-8, built in step with the one above; a change to one needs the same
        // change in the other. Tabs and CRLF line ends are expected back untouched.
        linesText +=
            "Agenda: caf\xC3\xA9, \xE2\x80\x9C"
            "budget\xE2\x80\x9D \xE2\x82\xAC 5\tnext\r\n";
    }
    struct Case {
        std::string name, bytes;
        std::optional<std::string> text;  // none: refused as unreadable
    };
    // The two short refused samples are 15 bytes long each, while the noise has an even length and
    // so is also a candidate for UTF-16 that must be turned down. The last two cases are the
    // counterweight: many eight-bit letters, or a single control such as a form feed, must not get
    // real text refused.
    const std::vector<Case> cases = {
        {"noise.txt", noise, std::nullopt},
        // A compressed file renamed: its header, then its data.
        {"archive.md", "\x1F\x8B\x08\x08" + noise.substr(0, 600), std::nullopt},
        // The bytes the code page leaves undefined; controls beside an
        // eight-bit letter (odd lengths: no UTF-16 either).
        {"undefined.txt", "\x81\x8D\x8F\x90\x9D plan\x81\x8D\x8F\x90\x9D", std::nullopt},
        {"controls.log",
         "caf\xE9 a\x01"
         "b\x02"
         "c\x03"
         "d\x1B"
         "e\x7F",
         std::nullopt},
        // Windows-1252 text with accents, curly quotes and the euro sign.
        {"notes.txt", lines, linesText},
        // A page break and an end-of-file mark, as old text files hold.
        {"pages.txt", "caf\xE9\f" + lines + "\x1A", "caf\xC3\xA9\f" + linesText + "\x1A"},
    };
    for (const auto& c : cases) {
        // Guards the premise of the test: with a zero byte in the sample, a refusal would say
        // nothing about how eight-bit data is judged.
        ASSERT_EQ(c.bytes.find('\0'), std::string::npos) << c.name;
        const auto path = tmp.write(c.name, c.bytes);
        if (c.text) {
            EXPECT_EQ(FileToText::read(path).text, *c.text) << c.name;
        } else {
            // An empty optional never equals a refusal, so a file that is wrongly read fails here
            // too.
            EXPECT_EQ(fixtures::refusalOf(path), Refusal::unreadable()) << c.name;
        }
    }
}

TEST(FileToText, ACutTextSaysHowMuchOfTheFileWasRead) {
    TemporaryFolder tmp("orvo-read");
    // The sizes below follow this constant, but the expected notes spell out its rounded value, so
    // a new limit means new note texts.
    constexpr std::size_t read = FileToText::detail::maxPlainBytes;  // "262 KB"
    // One byte short of the limit, so that the two bytes of the letter after it fall on either
    // side of the cut.
    const std::string cutPrefix(read - 1, 'a');
    struct Case {
        std::string name;
        std::string bytes;
        std::string text;
        std::vector<std::string> notes;
    };
    // Sizes in these notes count in thousands, unlike the refusal messages: 300,000 bytes are 300
    // KB and 1,000,000 are 1 MB. The file in cut.log is read - 1 + 2 + 1000 bytes long, 1001 more
    // than the part read, which moves the total from 262 to 263 KB. A file of exactly the limit is
    // whole and gets no note.
    const std::vector<Case> cases = {
        {"whole.log", std::string(read, 'w'), std::string(read, 'w'), {}},
        {"big.log",
         std::string(1'000'000, 'x'),
         std::string(read, 'x'),
         {"Read the first 262 KB of 1 MB"}},
        // The cut falls inside "é": its first byte goes, the rest was never read.
        {"cut.log",
         cutPrefix + "\xC3\xA9" + std::string(1000, 'b'),
         cutPrefix,
         {"Read the first 262 KB of 263 KB"}},
        // One byte past the part read: a total that rounds alike is left out.
        {"over.md", std::string(read + 1, 'o'), std::string(read, 'o'), {"Read the first 262 KB"}},
        {"page.html",
         std::string(300'000, 'h'),
         std::string(read, 'h'),
         {"Tags removed", "Read the first 262 KB of 300 KB"}},
    };
    for (const auto& c : cases) {
        const Reading reading = FileToText::read(tmp.write(c.name, c.bytes));
        EXPECT_EQ(reading.text, c.text) << c.name;
        // The comparison includes the order of the notes: for page.html the removed tags come
        // before the cut.
        EXPECT_EQ(reading.notes, c.notes) << c.name;
    }
}

namespace {

// Writes each 16-bit unit as two bytes in the order asked for and adds no byte order mark, so the
// reader has to find out the order from the content. A surrogate pair would simply pass through as
// two units.
std::string utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string out;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

}  // namespace

TEST(FileToText, UTF16WithoutAByteOrderMarkIsRecognised) {
    TemporaryFolder tmp("orvo-read");
    // None of these characters has a zero in its high or low byte, so zero bytes can't reveal the
    // encoding. The Latin sample is the opposite: each of its units has a zero high byte.
    const std::u16string chinese = u"会议纪要：预算审查与项目计划，下周之前完成。";
    const std::string chineseText = "会议纪要：预算审查与项目计划，下周之前完成。";
    // "一" holds a zero byte in either order.
    const std::u16string withOne = u"第一季度预算";
    const std::u16string latin = u"Meeting notes\nAgenda: budget and plan";
    struct Case {
        std::string name, bytes, text;
    };
    const std::vector<Case> cases = {
        {"zh-le.txt", utf16Bytes(chinese, false), chineseText},
        {"zh-be.txt", utf16Bytes(chinese, true), chineseText},
        {"one-le.txt", utf16Bytes(withOne, false), "第一季度预算"},
        {"latin-le.txt", utf16Bytes(latin, false), "Meeting notes\nAgenda: budget and plan"},
        {"latin-be.md", utf16Bytes(latin, true), "Meeting notes\nAgenda: budget and plan"},
        // Eight-bit text of even length is still eight-bit text.
        {"cp1252-even.txt", "caf\xE9 ol\xE9s!", "caf\xC3\xA9 ol\xC3\xA9s!"},
    };
    for (const auto& c : cases) {
        // The prefix carries a rule: a case named zh... must hold no zero byte, or it would no
        // longer test recognition without that hint. Renaming such a case drops the check.
        if (c.name.starts_with("zh")) {
            ASSERT_EQ(c.bytes.find('\0'), std::string::npos);
        }
        const Reading reading = FileToText::read(tmp.write(c.name, c.bytes));
        EXPECT_EQ(reading.text, c.text) << c.name;
    }
    // A stray zero byte in eight-bit text is no UTF-16: not text at all.
    EXPECT_EQ(fixtures::refusalOf(tmp.write("stray.txt", std::string("ab\0cd!", 6))),
              Refusal::unreadable());
    // Tables go through the same recognition before they are split into cells. The cells come back
    // joined by " | ", and the final line break does not survive.
    const std::string table = utf16Bytes(u"名字,数量\n苹果,三\n", false);
    EXPECT_EQ(FileToText::read(tmp.write("zh.csv", table)).text, "名字 | 数量\n苹果 | 三");
}

TEST(FileToText, MarkupIsStrippedWithANote) {
    TemporaryFolder tmp("orvo-read");
    // Mixes the hard cases: tag names whose case differs between opening and closing, a tag inside
    // a script string, a tag inside a comment, an entity that is not decoded (&eacute; stays as
    // written) and an empty <>, which is no tag.
    const std::string html =
        "<html><head><STYLE>p{}</style><script type=x>alert('<b>')</SCRIPT></head>"
        "<body><!-- hidden <p> -->A&amp;B &lt;tag&gt; &quot;q&quot; &#39;s&#39;&nbsp;x &amp;lt; "
        "&eacute;<br/>2<>3</body>";
    // The seven leading spaces stand for html, head, the style block, the script block, the
    // closing head, body and the comment, one space for each.
    const Reading page = FileToText::read(tmp.write("page.HTML", html));
    // Script and style go with their contents, comments whole; each leaves one space.
    EXPECT_EQ(page.text, std::string(7, ' ') + "A&B <tag> \"q\" 's' x < &eacute; 2<>3 ");
    EXPECT_EQ(page.notes, std::vector<std::string>{"Tags removed"});
    // The note depends on the kind of file and not on what was found: this one has no tags and
    // still gets it.
    const Reading xml = FileToText::read(tmp.write("data.xml", "plain words"));
    EXPECT_EQ(xml.text, "plain words");
    EXPECT_EQ(xml.notes, std::vector<std::string>{"Tags removed"});
    // Markdown counts as plain text, so tags and entities stay as typed and there is no note.
    const Reading md = FileToText::read(tmp.write("notes.md", "<b>kept</b> &amp;"));
    EXPECT_EQ(md.text, "<b>kept</b> &amp;");
    EXPECT_TRUE(md.notes.empty());

    // An unclosed script keeps what follows it; a lone "<" is no tag.
    EXPECT_EQ(FileToText::detail::stripMarkup("a <script> b"), "a   b");
    EXPECT_EQ(FileToText::detail::stripMarkup("a < b"), "a < b");
}

TEST(FileToText, AFolderIsReadOnlyWithinItself) {
    TemporaryFolder tmp("orvo-read");
    tmp.write("secret.txt", "what lies outside the chosen folder");
    tmp.write("chosen/notes.md", "the agenda of the week");
    tmp.write("chosen/sub/plan.txt", "a plan one level down");
    // Three links that all sit inside the chosen folder by name. Only the first leads out of it;
    // the others point to a subfolder and to a file within.
    fs::create_symlink(tmp / "secret.txt", tmp / "chosen/planted.md");
    fs::create_symlink(tmp / "chosen/sub", tmp / "chosen/linked");
    fs::create_symlink(tmp / "chosen/notes.md", tmp / "chosen/alias.md");
    const fs::path chosen = tmp / "chosen";
    EXPECT_EQ(FileToText::readInFolder(chosen, chosen / "notes.md").text, "the agenda of the week");
    // Links that stay inside are followed, under the name they were found by.
    EXPECT_EQ(FileToText::readInFolder(chosen, chosen / "alias.md").text, "the agenda of the week");
    EXPECT_EQ(FileToText::readInFolder(chosen, chosen / "linked/plan.txt").text,
              "a plan one level down");
    // Does for readInFolder what fixtures::refusalOf does for read. Any other exception passes
    // through and fails the test.
    const auto refusal = [&](const fs::path& file) -> std::optional<Refusal> {
        try {
            (void)FileToText::readInFolder(chosen, file);
            return std::nullopt;
        } catch (const Refusal& r) {
            return r;
        }
    };
    // A path that leads outside gets the same refusal as a missing file, so the answer doesn't
    // tell whether something is there. The path with ".." begins with the chosen folder's own
    // path, so comparing the unresolved text would let it through.
    EXPECT_EQ(refusal(chosen / "planted.md"), Refusal::unreadable());
    EXPECT_EQ(refusal(chosen / "../secret.txt"), Refusal::unreadable());
    EXPECT_EQ(refusal(tmp / "secret.txt"), Refusal::unreadable());
    EXPECT_EQ(refusal(chosen / "missing.md"), Refusal::unreadable());
    // A folder reached through a link is judged by its real path.
    fs::create_symlink(chosen, tmp / "via");
    EXPECT_EQ(FileToText::readInFolder(tmp / "via", tmp / "via/notes.md").text,
              "the agenda of the week");
}
