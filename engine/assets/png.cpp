#include "engine/assets/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace engine {
namespace {

// Larger images are refused rather than trusted with a huge allocation.
constexpr uint32_t kMaxSide = 16384;

// What libpng reads from and reports to. libpng leaves its functions by longjmp on an error, so everything
// it touches is plain data, and the functions with a setjmp below own nothing that needs destroying.
struct Source {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    char error[200] = {};
};

void OnError(png_structp png, png_const_charp message) {
    auto* source = static_cast<Source*>(png_get_error_ptr(png));
    std::snprintf(source->error, sizeof source->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings (an unknown chunk, a doubtful gamma value) never stop a read.
void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "the data is cut short");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

bool ReadInfo(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    return true;
}

// Every form becomes 8-bit RGBA: palettes and low bit depths expanded, transparency made alpha, 16 bits
// rounded, grey copied to the three colours, a full alpha added where there is none.
bool ReadPixels(png_structp png, png_infop info, png_bytepp rows, size_t rowBytes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "unexpected row size after conversion to RGBA");
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// One read: the header, and the pixels when rgba is given.
bool Read(std::string_view bytes, PngHeader& header, std::vector<uint8_t>* rgba, std::string& error) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    Source source;
    source.data = reinterpret_cast<const unsigned char*>(bytes.data());
    source.size = bytes.size();
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "out of memory for the PNG reader";
        return false;
    }
    png_set_read_fn(png, &source, OnRead);
    std::vector<png_bytep> rows;
    bool ok = ReadInfo(png, info);
    if (ok) {
        png_uint_32 width = 0, height = 0;
        int bitDepth = 0, colourType = 0, interlace = 0;
        png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
        header = {width, height, bitDepth, colourType, interlace};
        if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
            error = "PNG size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
            ok = false;
        } else if (rgba) {
            // Deflate never shrinks data by more than about 1032:1; more than that is a broken size, not an image.
            if ((png_get_rowbytes(png, info) + 1) * height > bytes.size() * 1100 + 1024) {
                error = "PNG image data is cut short";
                ok = false;
            } else {
                const size_t rowBytes = size_t(width) * 4;
                rgba->assign(rowBytes * height, 0);
                rows.resize(height);
                for (png_uint_32 y = 0; y < height; ++y) rows[y] = rgba->data() + y * rowBytes;
                ok = ReadPixels(png, info, rows.data(), rowBytes);
            }
        }
    }
    if (!ok && error.empty()) error = std::string("broken PNG data: ") + source.error;
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok && rgba) rgba->clear();
    return ok;
}

}  // namespace

bool ReadPngHeader(std::string_view png, PngHeader& header, std::string& error) {
    return Read(png, header, nullptr, error);
}

bool DecodePng(std::string_view png, std::vector<uint8_t>& rgba, PngHeader& header, std::string& error) {
    return Read(png, header, &rgba, error);
}

bool EncodePng(uint32_t width, uint32_t height, std::span<const uint8_t> rgba, std::string& png, std::string& error) {
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        error = "PNG size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
        return false;
    }
    if (rgba.size() != size_t(width) * height * 4) {
        error = "a " + std::to_string(width) + "x" + std::to_string(height) + " image needs " +
                std::to_string(size_t(width) * height * 4) + " bytes of RGBA, not " + std::to_string(rgba.size());
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // The first call only measures.
    png_alloc_size_t size = 0;
    bool ok = png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr) != 0;
    if (ok) {
        png.resize(size);
        ok = png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr) != 0;
        png.resize(ok ? size : 0);
    }
    if (!ok) error = std::string("cannot write the PNG: ") + image.message;
    png_image_free(&image);
    return ok;
}

}  // namespace engine
