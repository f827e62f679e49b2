// Feeds arbitrary tokenizer files to the Qwen3 tokenizer: the input's parts
// (see FuzzInput.h) are vocab.json, tokenizer_config.json and merges.txt; an
// empty part leaves its file out. Besides crashes, sanitizer reports and
// errors other than the tokenizer's, it checks that a loaded tokenizer
// encodes to ids it knows and decodes any ids without failing.

#include "Fuzzing/FuzzInput.h"
#include "MLXCommon/Qwen3Tokenizer.h"

using namespace MLXCommon;
using platform::fuzzing::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::fuzzing::ScratchFolder folder("qwen3-tokenizer");
    const auto parts = platform::fuzzing::parts(data, size, 3);
    folder.reset();
    const auto vocab = folder.write("vocab.json", parts[0]);
    if (!parts[1].empty()) folder.write("tokenizer_config.json", parts[1]);
    if (!parts[2].empty()) folder.write("merges.txt", parts[2]);
    Qwen3Tokenizer tokenizer;
    try {
        tokenizer.load(vocab);
    } catch (const TokenizerError&) {
        return 0;
    }
    const auto ids = tokenizer.encode("Hello, wörld 123 <|im_end|>\n  tiếng việt");
    for (std::int64_t id : ids) {
        if (!tokenizer.getToken(id)) broken("encoded to an unknown id");
    }
    std::vector<std::int64_t> probe = ids;
    probe.insert(probe.end(), {-1, 0, 151643, 1LL << 40});
    (void)tokenizer.decode(probe);
    return 0;
}
