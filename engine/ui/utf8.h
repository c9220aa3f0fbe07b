#pragma once
// UTF-8 to code points and back, for text the interface shapes, edits and limits.
#include <string>
#include <string_view>

namespace engine {

// Each malformed byte becomes U+FFFD, so bad text still shows and never reads past its end.
std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

}  // namespace engine
