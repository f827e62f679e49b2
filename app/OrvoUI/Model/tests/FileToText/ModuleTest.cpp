// The file readers module: opened from its file, it reads as the linked
// readers do, and anything else in its place is refused with the reason.

#include "OrvoUI/Model/FileReaders/FileReaderTable.h"
#include "OrvoUI/Model/TextReaders/FileReaderModule.h"

#include "Fixtures.h"
#include "testing/SimplePdf.h"
#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <zip.h>

using namespace OrvoUI::Model;
using FileToText::ReaderKind;
using FileToText::ReaderLoadError;
using platform::testing::TemporaryFolder;
namespace fs = std::filesystem;

namespace {

// Turns the outcome into text that can be compared. "opened" matches none of the expected reasons,
// so a file that loads by mistake fails the test with a clear message.
std::string loadFailure(const fs::path& file) {
    try {
        FileToText::ReaderModule::open(file);
    } catch (const ReaderLoadError& error) {
        return error.reason();
    }
    return "opened";
}

}  // namespace

TEST(FileReaderModule, ReadsAsTheLinkedReadersDo) {
    const FileToText::ReaderEntry& module =
        FileToText::ReaderModule::open(ORVO_FILE_READERS_MODULE);
    // If both were the same table, the loop below would compare the linked readers with themselves
    // and prove nothing.
    ASSERT_NE(&module, &FileToText::fileReaderTable());
    TemporaryFolder tmp("orvo-module");
    const QImage page = fixtures::textPicture({"Quarterly budget review"}, 900, 200);
    struct Case {
        ReaderKind kind;
        fs::path file;
        std::string extension;
    };
    // Two of the files are meant to go wrong, a PDF that is none and an empty Word file, so that
    // failures are compared across the module boundary as well as readings.
    const std::vector<Case> cases = {
        {ReaderKind::image, tmp.write("scan.png", fixtures::encoded(page, "png")), "png"},
        {ReaderKind::pdf,
         tmp.write("notes.pdf", platform::testing::simplePdf({{{"Budget review minutes"}}})),
         "pdf"},
        {ReaderKind::pdf, tmp.write("broken.pdf", "not a pdf"), "pdf"},
        {ReaderKind::table, tmp.write("rows.tsv", "name\towner\nBudget\tAnna\n"), "tsv"},
        {ReaderKind::document, tmp.write("empty.docx", ""), "docx"},
    };
    for (const auto& c : cases) {
        const std::string name = c.file.filename().string();
        const auto expected = FileToText::fileReaderTable().read(c.kind, c.file, name, c.extension);
        const auto got = module.read(c.kind, c.file, name, c.extension);
        EXPECT_EQ(got.reading, expected.reading) << name;
        EXPECT_EQ(got.refusal, expected.refusal) << name;
        EXPECT_EQ(got.failed, expected.failed) << name;
        // Two results with nothing set would also be equal, so at least one of the three must be
        // there.
        EXPECT_TRUE(got.reading || got.refusal || got.failed) << name;
    }
    // Not every case may fail: the fixtures must exercise a real reading.
    const auto scan = module.read(ReaderKind::image, cases[0].file, "scan.png", "png");
    ASSERT_TRUE(scan.reading);
    EXPECT_NE(scan.reading->text.find("budget"), std::string::npos) << scan.reading->text;
}

TEST(FileReaderModule, RefusesWhatIsNotTheModule) {
    TemporaryFolder tmp("orvo-module");
    const fs::path missing = tmp / "lib" / FileToText::ReaderModule::fileName;
    EXPECT_EQ(loadFailure(missing), "the file " + missing.string() + " is missing.");

    // The file has the right name but no library inside. The rest of the message may come from the
    // system's loader, whose wording varies, so only the path is looked for.
    const fs::path text = tmp.write("orvo-file-readers.so", "not a shared object");
    const std::string notLibrary = loadFailure(text);
    EXPECT_NE(notLibrary.find(text.string()), std::string::npos) << notLibrary;

    Dl_info info{};
    // Asks the loader which file zip_open came from. That gives a real shared library which loads
    // without trouble but lacks the readers entry, the one thing this case is about.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&zip_open), &info), 0);
    // Resolves links, since a library is often reached through a shorter linked name, while the
    // expected message holds the name of the real file.
    const fs::path otherLibrary = fs::canonical(info.dli_fname);
    EXPECT_EQ(loadFailure(otherLibrary),
              otherLibrary.filename().string() + " has no readers entry.");

    // The module is looked for in the lib folder next to the program's bin folder. This only works
    // out a path; nothing has to exist there.
    EXPECT_EQ(FileToText::ReaderModule::besideProgram("/opt/Orvo.app/bin/orvo"),
              fs::path("/opt/Orvo.app/lib/orvo-file-readers.so"));
}
