// Feeds arbitrary column text to the JSON column decoders of every stored
// shape. Besides crashes, sanitizer reports and escaping exceptions, it
// checks the round trip: whatever decodes encodes again (or is refused with
// StoreError) and decodes to the same value.

#include "Fuzzing/FuzzInput.h"
#include "OrvoStore/JSONColumn.h"
#include "OrvoStore/Records.h"
#include "OrvoStore/SpeakerEditUndo.h"

#include <string_view>
#include <vector>

using namespace OrvoStore;
using platform::fuzzing::broken;

namespace {

template <class T>
void roundTrip(std::string_view text, const char* shape) {
    const std::optional<T> decoded = JSONColumn::decodeIfValid<T>(text);
    if (!decoded) return;
    std::string encoded;
    try {
        encoded = JSONColumn::encode(*decoded);
    } catch (const StoreError&) {
        return;
    }
    if (JSONColumn::decodeIfValid<T>(encoded) != decoded)
        broken(std::string(shape) + " changed on a round trip: " + encoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    roundTrip<std::vector<std::string>>(text, "texts");
    roundTrip<std::vector<std::int64_t>>(text, "integers");
    roundTrip<std::vector<double>>(text, "numbers");
    roundTrip<std::vector<CitationRecord>>(text, "citations");
    roundTrip<SpeakerEditUndo>(text, "speaker edit");
    return 0;
}
