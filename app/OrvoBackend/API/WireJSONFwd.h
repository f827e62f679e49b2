#pragma once
// The names a wire record's header needs: the JSON value type and the reader
// a record reads itself from. The codec itself is WireJSON.h, included by the
// record sources only.

#include <nlohmann/json_fwd.hpp>

namespace OrvoBackend::API {

using Json = nlohmann::ordered_json;
class Reader;

}  // namespace OrvoBackend::API
