/*
 * Writes a hash as hex, zero-padded per word so different values never share a text.
 */
#include "engine/assets/hash128.h"

#include <cstdio>

namespace engine {

std::string Hash128::ToString() const {
    char text[33];
    std::snprintf(text, sizeof text, "%08x%08x%08x%08x", words[0], words[1], words[2], words[3]);
    return text;
}

}  // namespace engine
