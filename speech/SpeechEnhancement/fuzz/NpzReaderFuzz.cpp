// Feeds arbitrary bytes to the NumPy archive reader. Besides crashes and
// sanitizer reports (a read past the buffer among them), it checks that an
// archive is refused only with the archive error and that no accepted array
// is empty.

#include "SpeechEnhancement/NpzReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpeechEnhancement::NpzReader::Arrays arrays;
    try {
        arrays = SpeechEnhancement::NpzReader::decode(
            std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.npz");
    } catch (const SpeechEnhancement::NpzError&) {
        return 0;
    }
    for (const auto& [name, values] : arrays) {
        if (values.empty() || values.size() > size) {
            std::fprintf(stderr, "accepted an array the input cannot hold\n");
            std::abort();
        }
    }
    return 0;
}
