// Feeds arbitrary bytes to the PLDA weight reader. Besides crashes and
// sanitizer reports, it checks that a file is refused only with the bundle
// error and that an accepted one holds every tensor at its full size, so the
// transform can read them.

#include "ZadidiRIR/Community1Config.h"
#include "ZadidiRIR/Community1PLDA.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

using namespace ZadidiRIR;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Community1PLDA plda;
    try {
        plda = Community1PLDA::parse(std::span<const unsigned char>(data, size));
    } catch (const Community1Error& error) {
        if (error.kind() != Community1Error::Kind::invalidBundle) std::abort();
        return 0;
    }
    const bool sized = plda.xvectorMean1.size() == 256 && plda.xvectorMean2.size() == 128 &&
                       plda.xvectorLDA.size() == 256 * 128 && plda.pldaMean.size() == 128 &&
                       plda.pldaTransform.size() == 128 * 128 && plda.phi.size() == 128;
    if (!sized) {
        std::fprintf(stderr, "accepted PLDA weights of the wrong size\n");
        std::abort();
    }
    if (plda.transform({std::vector<float>(256, 0.5f)}).at(0).size() != 128) std::abort();
    return 0;
}
