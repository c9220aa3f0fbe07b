#pragma once
// PNG images through libpng: the header alone (size and format), the whole image as RGBA, and RGBA
// pixels written as a PNG (screenshots). Every PNG form reads: grey, grey+alpha, RGB, RGBA and palette
// images at every bit depth (1 to 16), with or without transparency, interlaced or not. Samples are
// taken as they are stored (no gamma correction); 16-bit samples are rounded to 8 bits.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int interlace = 0;   // 0 none, 1 Adam7
};

// False with the reason when the bytes do not start like a PNG.
bool ReadPngHeader(std::string_view png, PngHeader& header, std::string& error);
// RGBA rows from the top, 8 bits a channel; false with the reason for broken data.
bool DecodePng(std::string_view png, std::vector<uint8_t>& rgba, PngHeader& header, std::string& error);
// RGBA rows from the top, 8 bits a channel (width x height x 4 bytes), as an RGBA PNG; false with the reason.
bool EncodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba, std::string& png, std::string& error);

}  // namespace engine
