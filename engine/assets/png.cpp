#include "engine/assets/png.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Larger images are refused rather than trusted with a huge allocation.
constexpr uint32_t kMaxSide = 16384;

uint32_t ReadU32(const char* p) {
    auto b = reinterpret_cast<const unsigned char*>(p);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

int Channels(int colourType) {
    switch (colourType) {
        case 0: return 1;
        case 2: return 3;
        case 3: return 1;
        case 4: return 2;
        case 6: return 4;
        default: return 0;
    }
}

int Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

bool ReadPngHeader(std::string_view png, PngHeader& header, std::string& error) {
    if (png.size() < 33 || std::memcmp(png.data(), kSignature, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    if (ReadU32(png.data() + 8) != 13 || png.substr(12, 4) != "IHDR") {
        error = "PNG without its IHDR header";
        return false;
    }
    const char* d = png.data() + 16;
    header.width = ReadU32(d);
    header.height = ReadU32(d + 4);
    header.bitDepth = static_cast<unsigned char>(d[8]);
    header.colourType = static_cast<unsigned char>(d[9]);
    header.interlace = static_cast<unsigned char>(d[12]);
    if (header.width == 0 || header.height == 0 || header.width > kMaxSide || header.height > kMaxSide) {
        error = "PNG size " + std::to_string(header.width) + "x" + std::to_string(header.height) + " is out of range";
        return false;
    }
    if (crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17) != ReadU32(png.data() + 29)) {
        error = "PNG header checksum mismatch";
        return false;
    }
    return true;
}

bool DecodePng(std::string_view png, std::vector<uint8_t>& rgba, PngHeader& header, std::string& error) {
    if (!ReadPngHeader(png, header, error)) return false;
    const int channels = Channels(header.colourType);
    if (header.bitDepth != 8 || channels == 0 || header.interlace != 0) {
        error = "unsupported PNG format (bit depth " + std::to_string(header.bitDepth) + ", colour type " +
                std::to_string(header.colourType) + (header.interlace ? ", interlaced)" : ")");
        return false;
    }
    std::string compressed;
    std::string palette;
    std::string transparency;
    bool ended = false;
    for (size_t at = 8; at + 12 <= png.size();) {
        uint32_t length = ReadU32(png.data() + at);
        if (length > png.size() - at - 12) break;
        std::string_view type = png.substr(at + 4, 4);
        std::string_view data = png.substr(at + 8, length);
        if (crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4) !=
            ReadU32(png.data() + at + 8 + length)) {
            error = "PNG chunk " + std::string(type) + " checksum mismatch";
            return false;
        }
        if (type == "IDAT") compressed.append(data);
        if (type == "PLTE") palette = data;
        if (type == "tRNS") transparency = data;
        if (type == "IEND") {
            ended = true;
            break;
        }
        at += 12 + length;
    }
    if (!ended) {
        error = "PNG data is cut short";
        return false;
    }
    if (header.colourType == 3 && (palette.empty() || palette.size() % 3 != 0)) {
        error = "palette PNG without a palette";
        return false;
    }
    const size_t stride = size_t(header.width) * channels;
    const size_t rowBytes = stride + 1;  // each row starts with its filter type
    // Deflate never shrinks data by more than about 1032:1; more than that is a broken size, not an image.
    if (rowBytes * header.height > compressed.size() * 1100 + 1024) {
        error = "PNG image data is cut short";
        return false;
    }
    std::vector<uint8_t> raw(rowBytes * header.height);
    uLongf rawSize = raw.size();
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK ||
        rawSize != raw.size()) {
        error = "PNG image data is broken";
        return false;
    }
    // Undo the per-row filters in place; bpp is the byte distance to the same channel of the previous pixel.
    const size_t bpp = channels;
    for (uint32_t y = 0; y < header.height; ++y) {
        uint8_t* row = raw.data() + y * rowBytes + 1;
        const uint8_t* up = y > 0 ? raw.data() + (y - 1) * rowBytes + 1 : nullptr;
        const int filter = row[-1];
        for (size_t x = 0; x < stride; ++x) {
            int a = x >= bpp ? row[x - bpp] : 0;
            int b = up ? up[x] : 0;
            int c = up && x >= bpp ? up[x - bpp] : 0;
            int add;
            switch (filter) {
                case 0: add = 0; break;
                case 1: add = a; break;
                case 2: add = b; break;
                case 3: add = (a + b) / 2; break;
                case 4: add = Paeth(a, b, c); break;
                default:
                    error = "PNG row " + std::to_string(y) + " has an unknown filter " + std::to_string(filter);
                    return false;
            }
            row[x] = static_cast<uint8_t>(row[x] + add);
        }
    }
    rgba.assign(size_t(header.width) * header.height * 4, 255);
    for (uint32_t y = 0; y < header.height; ++y) {
        const uint8_t* row = raw.data() + y * rowBytes + 1;
        uint8_t* out = rgba.data() + size_t(y) * header.width * 4;
        for (uint32_t x = 0; x < header.width; ++x, out += 4) {
            const uint8_t* p = row + size_t(x) * channels;
            switch (header.colourType) {
                case 0: out[0] = out[1] = out[2] = p[0]; break;
                case 4: out[0] = out[1] = out[2] = p[0], out[3] = p[1]; break;
                case 2: std::memcpy(out, p, 3); break;
                case 6: std::memcpy(out, p, 4); break;
                case 3: {
                    size_t index = p[0];
                    if (index * 3 + 2 >= palette.size()) {
                        error = "PNG palette index " + std::to_string(index) + " is out of range";
                        return false;
                    }
                    std::memcpy(out, palette.data() + index * 3, 3);
                    if (index < transparency.size()) out[3] = static_cast<uint8_t>(transparency[index]);
                    break;
                }
            }
        }
    }
    return true;
}

}  // namespace engine
