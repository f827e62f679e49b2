// Feeds an arbitrary model file to the SentencePiece vocabulary reader.
// Besides crashes, sanitizer reports and errors other than
// SentencePieceModelError, it checks that an accepted model has pieces and
// that indexing stays within them.

#include "Fuzzing/FuzzInput.h"
#include "MLXCommon/SentencePieceModel.h"

using namespace MLXCommon;
using platform::fuzzing::broken;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const SentencePieceModel model({data, size});
        if (model.count() == 0) broken("a model without pieces was accepted");
        const auto count = static_cast<std::int64_t>(model.count());
        if (!model[count - 1] || model[count] || model[-1]) broken("indexing past the pieces");
        for (const auto& piece : model.pieces()) (void)piece.isControlOrUnknown();
    } catch (const SentencePieceModelError&) {
    }
    return 0;
}
