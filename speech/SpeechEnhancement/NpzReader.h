#pragma once
// Reader of NumPy ".npz" archives of float arrays: a ZIP file of stored
// (uncompressed) ".npy" members, found by walking the local file headers.

#include "Error/Error.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace SpeechEnhancement {

// An archive or member that cannot be read safely; the text names the file
// and, where there is one, the member.
class NpzError : public platform::Error {
  public:
    explicit NpzError(const std::string& description) : platform::Error(description) {}
};

class NpzReader {
  public:
    using Arrays = std::map<std::string, std::vector<float>>;

    // The arrays under their member names without ".npy"; a later member of
    // the same name wins. An empty or foreign file gives no arrays. Arrays
    // come back in row-major order as 32-bit floats ('<f2' and '<f8' are
    // converted). A file that cannot be read passes its error through.
    static Arrays read(const std::filesystem::path& file);
    // The same over bytes already in memory; `fileName` only names the
    // archive in errors.
    static Arrays decode(std::string_view bytes, const std::string& fileName);
};

}  // namespace SpeechEnhancement
