#pragma once
// Parsing JSON that arrives from outside. Copying, dumping and comparing JSON values recurse once per level
// of nesting, so a body nested thousands of levels deep would overflow the stack further on; the depth is
// counted on the raw text first, before anything recursive touches it.
#include <cstddef>
#include <string_view>

namespace backend {

// Deep enough for every record the game sends (its deepest is a handful of levels).
inline constexpr size_t kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in `text` (brackets inside strings do not count); stops counting
// once `limit` is passed and returns limit + 1.
size_t JsonNestingDepth(std::string_view text, size_t limit = kMaxJsonDepth);

}  // namespace backend
