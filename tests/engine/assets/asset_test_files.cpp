#include "engine/assets/asset_test_files.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <cstdlib>


namespace korvane_test {
namespace {

void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}
void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

void Chunk(std::string& png, const std::string& type, const std::string& data) {
    PutU32(png, static_cast<uint32_t>(data.size()));
    std::string body = type + data;
    png += body;
    PutU32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

int Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

std::string MakePng(int width, int height, int colourType, const std::vector<uint8_t>& raw,
                    const std::vector<int>& filters, const std::string& palette, const std::string& transparency) {
    const int channels = colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
    const size_t stride = size_t(width) * channels;
    std::string filtered;
    for (int y = 0; y < height; ++y) {
        const int filter = filters[y % filters.size()];
        filtered += static_cast<char>(filter);
        const uint8_t* row = raw.data() + y * stride;
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        for (size_t x = 0; x < stride; ++x) {
            int a = x >= size_t(channels) ? row[x - channels] : 0;
            int b = up ? up[x] : 0;
            int c = up && x >= size_t(channels) ? up[x - channels] : 0;
            int predictor = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? Paeth(a, b, c) : 0;
            filtered += static_cast<char>(static_cast<uint8_t>(row[x] - predictor));
        }
    }
    uLongf size = compressBound(filtered.size());
    std::string compressed(size, '\0');
    compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(filtered.data()),
             filtered.size());
    compressed.resize(size);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutU32(header, width);
    PutU32(header, height);
    header += static_cast<char>(8);
    header += static_cast<char>(colourType);
    header += std::string(3, '\0');
    Chunk(png, "IHDR", header);
    if (!palette.empty()) Chunk(png, "PLTE", palette);
    if (!transparency.empty()) Chunk(png, "tRNS", transparency);
    // Split in two IDAT chunks, as encoders do for larger images.
    Chunk(png, "IDAT", compressed.substr(0, compressed.size() / 2));
    Chunk(png, "IDAT", compressed.substr(compressed.size() / 2));
    Chunk(png, "IEND", "");
    return png;
}

std::string MakeWav(int channels, int frequency, int bitsPerSample, int samples) {
    const uint32_t dataSize = uint32_t(samples) * channels * (bitsPerSample / 8);
    std::string wav = "RIFF";
    PutLe(wav, 4 + 8 + 16 + 8 + 4 + 8 + dataSize, 4);
    wav += "WAVE";
    // An unrelated chunk first: readers must walk the chunks, not assume the layout.
    wav += "LIST";
    PutLe(wav, 4, 4);
    wav += "INFO";
    wav += "fmt ";
    PutLe(wav, 16, 4);
    PutLe(wav, 1, 2);
    PutLe(wav, channels, 2);
    PutLe(wav, frequency, 4);
    PutLe(wav, frequency * channels * bitsPerSample / 8, 4);
    PutLe(wav, channels * bitsPerSample / 8, 2);
    PutLe(wav, bitsPerSample, 2);
    wav += "data";
    PutLe(wav, dataSize, 4);
    wav += std::string(dataSize, '\0');
    return wav;
}

std::string ZipFiles(const FileMap& files) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    zip_source_keep(out);
    for (const auto& [path, bytes] : files) {
        zip_source_t* data = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(zip, path.c_str(), data, 0), 0) << path;
    }
    EXPECT_EQ(zip_close(zip), 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    zip_source_open(out);
    zip_source_stat(out, &stat);
    std::string bytes(stat.size, '\0');
    zip_source_read(out, bytes.data(), stat.size);
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

}  // namespace korvane_test
