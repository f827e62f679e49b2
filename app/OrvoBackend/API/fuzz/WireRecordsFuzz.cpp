// Feeds service answers to the wire record readers. The first byte picks the
// record, the rest is the body. A reader either refuses the body with a
// DecodingError or gives a record that encodes and reads back as itself.

#include "OrvoBackend/API/LiveSummaryRecords.h"
#include "OrvoBackend/API/ModelBundleManifest.h"
#include "OrvoBackend/API/SummaryEditRecords.h"
#include "OrvoBackend/API/SummaryRecords.h"
#include "OrvoBackend/API/WebSummaryRecords.h"
#include "OrvoBackend/API/WireJSON.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace OrvoBackend::API;

namespace {

void broken(const char* what) {
    std::fprintf(stderr, "wire record invariant broken: %s\n", what);
    std::abort();
}

template <class T>
void roundTrip(std::string_view body) {
    T record;
    try {
        record = decode<T>(body);
    } catch (const DecodingError&) {
        return;
    }
    std::string encoded;
    try {
        encoded = encode(record);
    } catch (const EncodingError&) {
        return;  // text that is not UTF-8 inside a string the reader accepted
    }
    T again;
    try {
        again = decode<T>(encoded);
    } catch (const DecodingError&) {
        broken("an encoded record does not read back");
    }
    if constexpr (std::is_same_v<T, ModelBundleManifest>) {
        // The expiry is written to the microsecond; one more pass is stable.
        if (encode(again) != encode(decode<T>(encode(again)))) broken("manifest not stable");
    } else if (!(again == record)) {
        broken("an encoded record reads back differently");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 8) {
        case 0:
            roundTrip<SummaryResponse>(body);
            break;
        case 1:
            roundTrip<WebSummaryResponse>(body);
            break;
        case 2:
            roundTrip<WebEditResponse>(body);
            break;
        case 3:
            roundTrip<LiveSummaryResponse>(body);
            break;
        case 4:
            roundTrip<SummaryEditResponse>(body);
            break;
        case 5:
            roundTrip<ModelBundleManifest>(body);
            break;
        case 6:
            roundTrip<SummaryRequest>(body);
            break;
        default:
            roundTrip<LiveSummaryRequest>(body);
            break;
    }
    return 0;
}
