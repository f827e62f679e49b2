// Comma- and tab-separated tables.

#include "OrvoUI/Model/TextReaders/FileToText.h"
#include "OrvoUI/Model/TextReaders/FileToTextReaders.h"

#include "Fixtures.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QByteArray>

using namespace OrvoUI::Model;
using FileToText::Reading;
using FileToText::Refusal;
using platform::testing::TemporaryFolder;
namespace fs = std::filesystem;
namespace detail = FileToText::detail;

namespace {

// Gives the PNG bytes of a plain 120 by 80 picture. The tests write these same bytes under several
// names, so where they expect separate pictures, it is the path that tells them apart and not the
// content.
std::string swatch() {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor(30, 120, 200));
    return fixtures::encoded(image, "png");
}

}  // namespace

// The first line decides the delimiter: "a;b;c,d" has two semicolons to one comma and splits at
// semicolons, while "a,b;c" has one of each and splits at the comma. A .tsv name splits at tabs
// only, whatever else the line holds. Cells lose their outer spaces, a line end inside quotes
// becomes a space, and a short row is not padded.
TEST(FileToTextTables, CellsRowsAndDelimiters) {
    TemporaryFolder tmp("orvo-tables");
    const std::string cell300(300, 'c');
    // One character over the cell limit that cell300 just meets. Ending in "e" shows that it is
    // the 301st character which gives way to the ellipsis.
    const std::string cell301 = std::string(300, 'd') + "e";
    struct Case {
        std::string name, bytes, text;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"bom.csv", "\xEF\xBB\xBFname,age\nAnn,3\n", "name | age\nAnn | 3", {}},
        {"semi.csv", "a;b;c,d\n1;2;3", "a | b | c,d\n1 | 2 | 3", {}},
        {"comma.csv", "a,b;c\n1,2", "a | b;c\n1 | 2", {}},
        {"tabs.tsv", "a,b;c\td\n1\t2", "a,b;c | d\n1 | 2", {}},
        {"lines.csv", "\"two\nlines\", x \n", "two lines | x", {}},
        {"long.csv",
         cell300 + "," + cell301,
         cell300 + " | " + std::string(300, 'd') + "\u2026",
         {}},
    };
    for (const auto& c : cases) {
        const Reading reading = FileToText::read(tmp.write(c.name, c.bytes));
        EXPECT_EQ(reading.text, c.text) << c.name;
        EXPECT_EQ(reading.notes, c.notes) << c.name;
    }
}

TEST(FileToTextTables, RowAndColumnLimits) {
    TemporaryFolder tmp("orvo-tables");
    std::string rows;
    // Rows are numbered from 0, so the last of the 2000 rows kept is 1999. The whole file is short
    // enough to be read, which is why the note can name the total of 2500.
    for (int i = 0; i < 2500; ++i) rows += std::to_string(i) + ",x\n";
    const Reading tall = FileToText::read(tmp.write("tall.csv", rows));
    // Rows are joined by line ends with none after the last, so 2000 rows hold 1999 of them.
    EXPECT_EQ(std::count(tall.text.begin(), tall.text.end(), '\n'), 1999);
    EXPECT_TRUE(tall.text.ends_with("1999 | x"));
    EXPECT_EQ(tall.notes, std::vector<std::string>{"Read the first 2000 of 2500 rows"});

    std::string wide;
    for (int row = 0; row < 3; ++row) {
        // Forty-five columns against a limit of 40, numbered from 0, so column 39 is the last one
        // kept. The note on columns gives no total.
        for (int i = 0; i < 45; ++i) wide += (i ? "," : "") + std::to_string(i);
        wide += "\n";
    }
    const Reading broad = FileToText::read(tmp.write("wide.csv", wide));
    EXPECT_TRUE(broad.text.starts_with("0 | 1 | ")) << broad.text;
    EXPECT_TRUE(broad.text.substr(0, broad.text.find('\n')).ends_with(" | 39"));
    EXPECT_EQ(broad.notes, std::vector<std::string>{"Read the first 40 columns"});
}

// Only a picture that lies inside the table's own folder, or is written into the cell as base64,
// gets a number. A parent path, an absolute path, a home path, a missing file and base64 that does
// not decode stay as the cell's text. Web addresses that end in a picture's extension become
// "[image link]" and are counted but not fetched.
TEST(FileToTextTables, PictureCellsStayInTheTablesFolder) {
    TemporaryFolder tmp("orvo-tables");
    tmp.write("outside.png", swatch());
    tmp.write("data/pics/a.png", swatch());
    tmp.write("data/b.PNG", swatch());
    // The link sits inside the table's folder and points out of it, so a check on the path as
    // written would accept it. The cell must stay text because of where the link leads.
    fs::create_symlink(tmp / "outside.png", tmp / "data/pics/link.png");
    const std::string base64 = QByteArray::fromStdString(swatch()).toBase64().toStdString();
    const std::string table =
        "pics/a.png, ./b.PNG ,../outside.png,pics/link.png," + (tmp / "outside.png").string() +
        ",~/outside.png,pics/missing.png\n"
        "https://example.com/Photos/Cat.JPG?size=large&x=1,http://example.com/page,"
        "\"data:image/png;base64," +
        base64 + "\",\"data:image/png;base64,!!!\",HTTPS://x.org/a.gif\n";
    // The table is written into data, so relative cells start from there and outside.png is one
    // level above.
    const Reading reading = FileToText::read(tmp.write("data/sheet.csv", table));
    // Numbers follow reading order across rows: a.png is 1, b.PNG is 2 and the base64 picture is
    // 3. Extensions and the scheme match in either letter case, and "?size=large&x=1" does not
    // hide the .JPG before it.
    EXPECT_EQ(reading.text, "[image 1] | [image 2] | ../outside.png | pics/link.png | " +
                                (tmp / "outside.png").string() +
                                " | ~/outside.png | pics/missing.png\n"
                                "[image link] | http://example.com/page | [image 3] | "
                                "data:image/png;base64,!!! | [image link]");
    ASSERT_EQ(reading.pictures.size(), 3u);
    EXPECT_EQ(reading.pictures[2].name, "sheet.csv image 3");
    EXPECT_EQ(reading.notes, std::vector<std::string>{"2 linked pictures not downloaded"});

    // More than six pictures: markers for all, six pictures kept.
    std::string many;
    // Eight files with equal bytes still count as eight pictures, since each has its own path.
    for (int i = 0; i < 8; ++i) {
        tmp.write("data/many/" + std::to_string(i) + ".png", swatch());
        many += (i ? "," : "") + std::string("many/") + std::to_string(i) + ".png";
    }
    const Reading eight = FileToText::read(tmp.write("data/many.csv", many));
    EXPECT_EQ(eight.pictures.size(), 6u);
    EXPECT_TRUE(eight.text.ends_with("[image 8]"));
    EXPECT_EQ(eight.notes, std::vector<std::string>{"Kept 6 of 8 pictures"});

    // The singular wording, and a query without a value after the extension.
    const Reading link = FileToText::read(tmp.write("one-link.csv", "https://a.b/c.png?q"));
    EXPECT_EQ(link.notes, std::vector<std::string>{"1 linked picture not downloaded"});
}

TEST(FileToTextTables, EmptyAndCutTables) {
    TemporaryFolder tmp("orvo-tables");
    // A file of no bytes and a file with only a line end are refused for different reasons: the
    // first is unreadable, the second is read and found empty.
    EXPECT_EQ(fixtures::refusalOf(tmp.write("empty.csv", "")), Refusal::unreadable());
    EXPECT_EQ(fixtures::refusalOf(tmp.write("lone.csv", "\n")), Refusal::empty());
    // The 1 MiB cut falls inside "é": the broken character goes, the table is read.
    const std::string head(detail::maxTableBytes - 1, 'a');
    // The head fills all but one byte of the limit, so \xC3 is the last byte read and \xA9 is left
    // out. The ",b" lies past the cut too, which leaves a single cell in a single row.
    const Reading cut = FileToText::read(tmp.write("cut.csv", head + "\xC3\xA9,b"));
    // The 3 is the length of "…" in UTF-8, as size() counts bytes.
    EXPECT_EQ(cut.text.size(), 300u + 3);  // one cell cut to 300 characters and "…"
    EXPECT_EQ(cut.notes, std::vector<std::string>{"Read the first row"});
}

TEST(FileToTextTables, ACutTableCountsOnlyTheRowsItRead) {
    TemporaryFolder tmp("orvo-tables");
    // Rows of 1000 bytes: the 1 MiB cut keeps 1048 whole rows and 576
    // bytes of the next, which goes.
    std::string thousand;
    for (int i = 0; i < 1500; ++i) {
        const std::string number = std::to_string(i);
        // The number, the comma, the filler and the line end add up to 1000 bytes: for "7" that is
        // 1 + 1 + 997 + 1.
        thousand += number + "," + std::string(998 - number.size(), 'x') + "\n";
    }
    // Rows of 10 bytes: far more than 2000 rows in the part read, and the
    // file holds more still, so no total is claimed.
    std::string small;
    for (int i = 0; i < 300'000; ++i) small += "row,12345\n";
    struct Case {
        std::string name, bytes;
        std::size_t lines;
        std::string lastLineStart;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"thousand.csv", thousand, 1048, "1047 | ", {"Read the first 1048 rows"}},
        {"small.csv", small, 2000, "row | 12345", {"Read the first 2000 rows"}},
    };
    for (const auto& c : cases) {
        // Without a file longer than the limit there is no cut and the case would prove nothing.
        // The two files hold 1,500,000 and 3,000,000 bytes.
        ASSERT_GT(c.bytes.size(), detail::maxTableBytes) << c.name;
        const Reading reading = FileToText::read(tmp.write(c.name, c.bytes));
        // One more than the line ends, because the last row has none after it.
        EXPECT_EQ(
            static_cast<std::size_t>(std::count(reading.text.begin(), reading.text.end(), '\n')) +
                1,
            c.lines)
            << c.name;
        EXPECT_TRUE(reading.text.substr(reading.text.rfind('\n') + 1).starts_with(c.lastLineStart))
            << c.name;
        EXPECT_EQ(reading.notes, c.notes) << c.name;
    }
}

TEST(FileToTextTables, APictureNamedByManyCellsIsOnePicture) {
    TemporaryFolder tmp("orvo-tables");
    tmp.write("pics/a.png", swatch());
    fs::create_symlink(tmp / "pics/a.png", tmp / "alias.png");
    std::string table;
    // The last cell differs from row to row, while the other three name the same file in 1500
    // cells altogether, far over the limit of six pictures if each cell counted.
    for (int row = 0; row < 500; ++row)
        table += "pics/a.png,./pics/../pics/a.png,alias.png," + std::to_string(row) + "\n";
    const Reading reading = FileToText::read(tmp.write("sheet.csv", table));
    // One file by its real path: one number, one picture, nothing left out.
    EXPECT_TRUE(reading.text.starts_with("[image 1] | [image 1] | [image 1] | 0\n"))
        << reading.text;
    EXPECT_EQ(reading.text.find("[image 2]"), std::string::npos);
    ASSERT_EQ(reading.pictures.size(), 1u);
    EXPECT_EQ(reading.pictures[0].name, "sheet.csv image 1");
    // GoogleTest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty list.
    EXPECT_TRUE(reading.notes.empty()) << reading.notes.front();
}

// Cells are numbered by the file they name, before it is known whether the file holds a picture.
// The eight markers therefore stay in the text although nothing could be decoded, and the note has
// to say that none was kept.
TEST(FileToTextTables, TheNoteOnPicturesCountsWhatWasKept) {
    TemporaryFolder tmp("orvo-tables");
    std::string table;
    for (int i = 0; i < 8; ++i) {
        tmp.write("broken" + std::to_string(i) + ".png", "no picture in here");
        table += (i ? "," : "") + std::string("broken") + std::to_string(i) + ".png";
    }
    const Reading reading = FileToText::read(tmp.write("sheet.csv", table + "\nname"));
    EXPECT_TRUE(reading.pictures.empty());
    EXPECT_TRUE(reading.text.starts_with("[image 1] | [image 2] | ")) << reading.text;
    EXPECT_EQ(reading.notes, std::vector<std::string>{"Kept 0 of 8 pictures"});
}

TEST(FileToTextTables, PicturesAreLookedAtOnlyWithinTheReadersTime) {
    TemporaryFolder tmp("orvo-tables");
    for (const char* name : {"a.png", "b.png", "c.png", "d.png"}) tmp.write(name, swatch());
    const auto table = tmp.write("sheet.csv", "a.png,x\nb.png,y\nc.png,z\nd.png,a.png\n");
    // Each look at the clock is four seconds on: the third picture comes
    // after the reader's ten seconds.
    auto now = std::chrono::steady_clock::time_point{};
    // The lambda holds now by reference, so each call moves the same time on and the test needs no
    // real waiting.
    const detail::ReadingClock clock = [&] {
        now += std::chrono::seconds(4);
        return now;
    };
    // Calls readTable directly, since that is where a clock can be passed in. With a first look at
    // 4 s as the start, the pictures are looked at after 4, 8 and 12 seconds, and the third is too
    // late.
    const Reading reading = detail::readTable(table, "sheet.csv", false, clock);
    // Once the time is up, even a.png in the last row stays text, although the same file already
    // has number 1. The rows themselves are still read to the end.
    EXPECT_EQ(reading.text, "[image 1] | x\n[image 2] | y\nc.png | z\nd.png | a.png");
    EXPECT_EQ(reading.pictures.size(), 2u);
    EXPECT_EQ(reading.notes, std::vector<std::string>{"Read the pictures of the first 2 rows"});
}
