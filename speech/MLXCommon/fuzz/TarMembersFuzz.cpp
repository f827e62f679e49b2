// Feeds an arbitrary archive to the tar member finder, asking for the
// weights of a ".nemo". Besides crashes, sanitizer reports and errors other
// than CheckpointError, it checks that a member found lies inside the
// archive and carries the name asked for.

#include "Fuzzing/FuzzInput.h"
#include "MLXCommon/TarMembers.h"

using namespace MLXCommon;
using platform::fuzzing::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto member = findTarMember({data, size}, "model_weights.ckpt", "model.nemo");
        if (!member) return 0;
        if (member->name != "model_weights.ckpt") broken("a member of another name was found");
        if (member->offset > size || member->size > size - member->offset) {
            broken("a member outside the archive");
        }
    } catch (const CheckpointError&) {
    }
    return 0;
}
