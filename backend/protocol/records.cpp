/*
 * Checks a code against the fixed currency list, matching case exactly.
 */
#include "backend/protocol/records.h"

#include <algorithm>

namespace backend {

bool IsCurrencyCode(std::string_view code) {
    return std::find(kCurrencyCodes.begin(), kCurrencyCodes.end(), code) != kCurrencyCodes.end();
}

}  // namespace backend
