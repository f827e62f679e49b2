// The app's programs link no file readers: a file that needs one is read
// through the file readers module beside the program, opened on first use.

#include "OrvoUI/Model/TextReaders/FileReaderModule.h"
#include "OrvoUI/Model/TextReaders/FileToText.h"

#include "testing/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

using namespace OrvoUI::Model;
namespace fs = std::filesystem;

TEST(FileReadersBesideTheProgram, ATableIsReadThroughTheModuleOpenedOnFirstUse) {
    const fs::path module =
        FileToText::ReaderModule::besideProgram(fs::read_symlink("/proc/self/exe"));
    ASSERT_TRUE(fs::is_regular_file(module)) << module;

    platform::testing::TemporaryFolder tmp("orvo-readers");
    const FileToText::Reading reading =
        FileToText::read(tmp.write("owners.csv", "task,owner\nBudget review,Anna\n"));
    EXPECT_NE(reading.text.find("Budget review"), std::string::npos) << reading.text;
    EXPECT_NE(dlopen(module.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the reading did not go through " << module;
    // Plain text is still read by the model itself, beside the open module.
    EXPECT_EQ(FileToText::read(tmp.write("notes.txt", "Budget review with Anna")).text,
              "Budget review with Anna");
}
