#pragma once
// What the libFuzzer targets share: cutting one input into the several files
// a parser reads together, a scratch folder to write them into, and a loud
// stop when an invariant breaks.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fuzzing {

// Parts of the input separated by lines holding only "----"; missing parts
// are empty, and the last part keeps any further separators.
inline std::vector<std::string_view> parts(const std::uint8_t* data, std::size_t size,
                                           std::size_t count) {
    constexpr std::string_view separator = "\n----\n";
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> out;
    while (out.size() + 1 < count) {
        const std::size_t at = rest.find(separator);
        if (at == std::string_view::npos) break;
        out.push_back(rest.substr(0, at));
        rest.remove_prefix(at + separator.size());
    }
    out.push_back(rest);
    out.resize(count);
    return out;
}

// A folder of this process under the temporary folder, emptied on first use
// and again for every input.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("orvo-fuzz-" + name + "-" + std::to_string(::getpid()))) {
        reset();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

    void reset() const {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }

    std::filesystem::path write(const std::string& name, std::string_view bytes) const {
        const auto file = path_ / name;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return file;
    }

  private:
    std::filesystem::path path_;
};

// Reports a broken invariant as a crash, which libFuzzer keeps as an artifact.
[[noreturn]] inline void broken(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::abort();
}

}  // namespace platform::fuzzing
