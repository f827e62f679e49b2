// Feeds service answers to the wire record readers. The first byte picks the
// record ("0" to "9", then ":" to ">"), the rest is the body. A reader either refuses the body with
// a DecodingError or gives a record that encodes and reads back as itself.

#include "OrvoBackend/API/APIError.h"
#include "OrvoBackend/API/AccountRecords.h"
#include "OrvoBackend/API/AgentRecords.h"
#include "OrvoBackend/API/ChatRecords.h"
#include "OrvoBackend/API/ExtractRecords.h"
#include "OrvoBackend/API/LiveSummaryRecords.h"
#include "OrvoBackend/API/ModelBundleManifest.h"
#include "OrvoBackend/API/SummaryEditRecords.h"
#include "OrvoBackend/API/SummaryRecords.h"
#include "OrvoBackend/API/WebSummaryRecords.h"
#include "OrvoBackend/API/WireJSON.h"

#include "Http/Response.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

using namespace OrvoBackend::API;

namespace {

void broken(const char* what) {
    std::fprintf(stderr, "wire record invariant broken: %s\n", what);
    std::abort();
}

// Records the app only reads: the reader must refuse or succeed, nothing else.
template <class T>
void readOnly(std::string_view body) {
    try {
        (void)decode<T>(body);
    } catch (const DecodingError&) {
    }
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
    if constexpr (std::is_same_v<T, ModelBundleManifest> || std::is_same_v<T, Me> ||
                  std::is_same_v<T, Usage>) {
        // Timestamps are written to the microsecond; one more pass is stable.
        if (encode(again) != encode(decode<T>(encode(again)))) broken("manifest not stable");
    } else if (!(again == record)) {
        broken("an encoded record reads back differently");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    // Counted from '0', so a seed file can start with a readable selector.
    switch (static_cast<unsigned char>(data[0] - '0') % 15) {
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
        case 7:
            roundTrip<LiveSummaryRequest>(body);
            break;
        case 8:
            roundTrip<ChatResponse>(body);
            break;
        case 9:
            readOnly<AgentStepResponse>(body);
            break;
        case 10:
            readOnly<ExtractResponse>(body);
            break;
        case 11:
            roundTrip<Me>(body);
            break;
        case 12:
            roundTrip<Usage>(body);
            break;
        case 13:
            roundTrip<AnyDecodable>(body);
            break;
        default: {
            // An error answer in any form maps to a case; it never throws.
            platform::http::Headers headers;
            headers.add("Retry-After", std::string(body.substr(0, 40)));
            const auto error = OrvoAPIError::from(429, body, headers, 0);
            if (error.userDescription().empty()) broken("an error without a user text");
            break;
        }
    }
    return 0;
}
