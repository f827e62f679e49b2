/*
 * Upper-cases a random UUID in place, byte by byte as unsigned char, since toupper is undefined
 * for negative values.
 */
#include "OrvoUI/Model/FreshID.h"

#include "Crypto/Crypto.h"

#include <algorithm>
#include <cctype>

namespace OrvoUI::Model {

std::string freshID() {
    std::string id = platform::crypto::randomUUID();
    std::transform(id.begin(), id.end(), id.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return id;
}

}  // namespace OrvoUI::Model
