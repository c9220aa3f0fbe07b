#pragma once
// PNG reading over zlib: the header alone (size and format), or the whole image as RGBA. Decoding covers
// what our content uses: 8 bits a channel, grey, grey+alpha, RGB, RGBA and palette images, not interlaced.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int interlace = 0;
};

// False with the reason when the bytes do not start like a PNG.
bool ReadPngHeader(std::string_view png, PngHeader& header, std::string& error);
// RGBA rows from the top; false with the reason for broken or unsupported data.
bool DecodePng(std::string_view png, std::vector<uint8_t>& rgba, PngHeader& header, std::string& error);

}  // namespace engine
