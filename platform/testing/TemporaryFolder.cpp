/*
 * Creates uniquely named folders and removes them with their contents on destruction. Folders made
 * from a prefix alone go inside one process-wide folder, whose path is settled at first use and
 * passed to child processes through an environment variable. That outer folder is built with the
 * constructor taking a parent, since the other one calls processFolder() and would re-enter its
 * initialisation.
 */
#include "testing/TemporaryFolder.h"

#include <stdlib.h>

#include <cstdlib>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace platform::testing {

namespace {

std::filesystem::path madeIn(const std::filesystem::path& parent, const std::string& prefix) {
    // mkdtemp replaces the six X's in place, so afterwards this string is the real path.
    std::string pattern = (parent / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "cannot create " + pattern);
    }
    return pattern;
}

}  // namespace

// Inside the process's folder: a death test's child builds its fixture's
// folders anew and never runs their destructors, and the parent removes
// what the child left when it exits.
TemporaryFolder::TemporaryFolder(const std::string& prefix)
    : path_(madeIn(processFolder(), prefix)) {}

TemporaryFolder::TemporaryFolder(const std::filesystem::path& parent, const std::string& prefix)
    : path_(madeIn(parent, prefix)) {}

TemporaryFolder::~TemporaryFolder() {
    // Collects a removal error, which would otherwise be thrown out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryFolder::write(const std::string& name,
                                             const std::string& contents) const {
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << contents;
    // Closing flushes the buffer, so a write that fails only then still shows in the check below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

std::string TemporaryFolder::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + (path_ / name).string());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::filesystem::path& processFolder() {
    static constexpr const char* inheritedFolder = "ORVO_TEST_PROCESS_FOLDER";
    static const std::filesystem::path folder = [] {
        // An inherited folder belongs to the process that made it, so this one never removes it.
        if (const char* inherited = std::getenv(inheritedFolder); inherited && *inherited) {
            return std::filesystem::path(inherited);
        }
        static const TemporaryFolder owned(std::filesystem::temp_directory_path(), "orvo-tests");
        ::setenv(inheritedFolder, owned.path().c_str(), 1);
        return owned.path();
    }();
    return folder;
}

}  // namespace platform::testing
