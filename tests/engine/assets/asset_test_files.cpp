/*
 * Builds PNG, WAV, Ogg Vorbis and ZIP files in memory for tests and returns their bytes as
 * strings. There are two PNG writers: MakePng lays out the chunks by hand, so that a test can
 * choose the filter of each row, while WritePng goes through libpng for the other bit depths and
 * interlacing. The WAV is written byte by byte; the Ogg and ZIP come from libvorbis and libzip. No
 * state is kept between calls, and library failures are reported as test failures in WritePng and
 * ZipFiles.
 */
#include "engine/assets/asset_test_files.h"

#include <gtest/gtest.h>
#include <png.h>
#include <vorbis/vorbisenc.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>


namespace korvane_test {
namespace {

// High byte first, as PNG stores its numbers: 13 becomes 00 00 00 0d.
void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}
// Low byte first, as WAV stores its numbers. Bits above the given byte count are dropped.
void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The length counts the data alone, but the checksum covers type and data together. An empty chunk
// such as IEND still gets a checksum over its four type letters.
void Chunk(std::string& png, const std::string& type, const std::string& data) {
    PutU32(png, static_cast<uint32_t>(data.size()));
    std::string body = type + data;
    png += body;
    PutU32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

// Picks the neighbour (a left, b above, c above left) nearest to a + b - c. With 10, 20 and 12 the
// target is 18, at distances 8, 2 and 6, so b wins. Ties must go to a, then b, because the decoder
// repeats the same choice.
int Paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

// Takes 8-bit samples only, width * height * channels of them, and a filter list that is not
// empty, since rows cycle through it.
std::string MakePng(int width, int height, int colourType, const std::vector<uint8_t>& raw,
                    const std::vector<int>& filters, const std::string& palette, const std::string& transparency) {
    const int channels = colourType == 0 || colourType == 3 ? 1 : colourType == 4 ? 2 : colourType == 2 ? 3 : 4;
    const size_t stride = size_t(width) * channels;
    std::string filtered;
    for (int y = 0; y < height; ++y) {
        const int filter = filters[y % filters.size()];
        filtered += static_cast<char>(filter);
        const uint8_t* row = raw.data() + y * stride;
        // Prediction uses the unfiltered row above, which is what a decoder has rebuilt by then.
        // The first row counts the one above as zeros.
        const uint8_t* up = y > 0 ? row - stride : nullptr;
        for (size_t x = 0; x < stride; ++x) {
            // Left means the same channel of the previous pixel, so the step is a whole pixel: 4
            // bytes for RGBA.
            int a = x >= size_t(channels) ? row[x - channels] : 0;
            int b = up ? up[x] : 0;
            int c = up && x >= size_t(channels) ? up[x - channels] : 0;
            int predictor = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? Paeth(a, b, c) : 0;
            // The difference wraps at 256: 5 predicted as 10 is stored as 251, and adding 10 back
            // gives 5 again.
            filtered += static_cast<char>(static_cast<uint8_t>(row[x] - predictor));
        }
    }
    // The buffer starts at zlib's worst case; compress sets size to what it used, and the rest is
    // cut off.
    uLongf size = compressBound(filtered.size());
    std::string compressed(size, '\0');
    compress(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(filtered.data()),
             filtered.size());
    compressed.resize(size);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutU32(header, width);
    PutU32(header, height);
    // Bit depth, then colour type, then zeros for compression, filter method and no interlacing.
    header += static_cast<char>(8);
    header += static_cast<char>(colourType);
    header += std::string(3, '\0');
    Chunk(png, "IHDR", header);
    // PNG wants the palette first, then the transparency, both ahead of the image data.
    if (!palette.empty()) Chunk(png, "PLTE", palette);
    if (!transparency.empty()) Chunk(png, "tRNS", transparency);
    // Split in two IDAT chunks, as encoders do for larger images.
    Chunk(png, "IDAT", compressed.substr(0, compressed.size() / 2));
    // The zlib stream runs on across the border, so a reader must treat both chunks as one stream.
    Chunk(png, "IDAT", compressed.substr(compressed.size() / 2));
    Chunk(png, "IEND", "");
    return png;
}

namespace {

// libpng leaves by longjmp on an error, so the call lives in a function that owns nothing to destroy.
bool WriteRows(png_structp png, png_infop info, png_bytepp rows) {
    // Returns 0 on the direct call and non-zero when libpng jumps back here, so an error in the
    // calls below ends as false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_write_info(png, info);
    png_write_image(png, rows);  // makes the interlace passes itself
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

// Samples come one per uint16_t at any depth and must fit it: below 8 bits, a larger value would
// spill into its neighbours when packed.
std::string WritePng(const PngPicture& p) {
    const int channels = p.colourType == 0 || p.colourType == 3 ? 1 : p.colourType == 4 ? 2 : p.colourType == 2 ? 3 : 4;
    // Rows packed the way PNG stores them: several samples a byte below 8 bits (first in the high bits),
    // two bytes a sample at 16 bits (high byte first).
    const size_t samplesPerRow = size_t(p.width) * channels;
    // Rounded up to whole bytes: nine 1-bit samples take (9 + 7) / 8 = 2.
    const size_t rowBytes = (samplesPerRow * p.bitDepth + 7) / 8;
    std::vector<uint8_t> packed(rowBytes * p.height, 0);
    for (int y = 0; y < p.height; ++y) {
        uint8_t* row = packed.data() + y * rowBytes;
        for (size_t i = 0; i < samplesPerRow; ++i) {
            const uint16_t v = p.samples[y * samplesPerRow + i];
            if (p.bitDepth == 16) {
                row[2 * i] = static_cast<uint8_t>(v >> 8);
                row[2 * i + 1] = static_cast<uint8_t>(v);
            } else {
                const size_t bit = i * p.bitDepth;
                // At 2 bits, sample 1 starts at bit 2 and shifts left by 8 - 2 - 2 = 4. The OR
                // relies on the buffer starting as zeros.
                row[bit / 8] |= static_cast<uint8_t>(v << (8 - p.bitDepth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> rows(p.height);
    for (int y = 0; y < p.height; ++y) rows[y] = packed.data() + y * rowBytes;

    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* file = open_memstream(&buffer, &size);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, p.width, p.height, p.bitDepth, p.colourType,
                 p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (size_t i = 0; i + 2 < p.palette.size(); i += 3) palette.push_back({p.palette[i], p.palette[i + 1], p.palette[i + 2]});
    // Palette and transparency must be set before WriteRows, because png_write_info writes them
    // out ahead of the rows.
    if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // One value is a grey key, three are an RGB key.
    png_color_16 key{};
    if (p.transparentColour.size() == 1) key.gray = p.transparentColour[0];
    if (p.transparentColour.size() == 3) {
        key.red = p.transparentColour[0];
        key.green = p.transparentColour[1];
        key.blue = p.transparentColour[2];
    }
    if (!p.paletteAlpha.empty())
        png_set_tRNS(png, info, p.paletteAlpha.data(), static_cast<int>(p.paletteAlpha.size()), nullptr);
    else if (!p.transparentColour.empty())
        png_set_tRNS(png, info, nullptr, 0, &key);
    EXPECT_TRUE(WriteRows(png, info, rows.data())) << "libpng refused the picture";
    png_destroy_write_struct(&png, &info);
    // buffer and size are only final once the stream is flushed or closed, so this comes before
    // they are read. The memory then belongs to the caller and needs free.
    std::fclose(file);
    std::string bytes(buffer, size);
    std::free(buffer);
    return bytes;
}

// Writes silent PCM, with samples counted per channel. Bytes per sample are rounded down, so 12
// bits give one byte.
std::string MakeWav(int channels, int frequency, int bitsPerSample, int samples) {
    const uint32_t dataSize = uint32_t(samples) * channels * (bitsPerSample / 8);
    std::string wav = "RIFF";
    // All that follows this field: 48 bytes of tags and headers plus the samples. Ten 16-bit mono
    // samples give 68, in a file of 76 bytes.
    PutLe(wav, 4 + 8 + 16 + 8 + 4 + 8 + dataSize, 4);
    wav += "WAVE";
    // An unrelated chunk first: readers must walk the chunks, not assume the layout.
    wav += "LIST";
    PutLe(wav, 4, 4);
    wav += "INFO";
    wav += "fmt ";
    PutLe(wav, 16, 4);
    // Format 1 is plain PCM.
    PutLe(wav, 1, 2);
    PutLe(wav, channels, 2);
    PutLe(wav, frequency, 4);
    // Bytes per second, then bytes per sample across all channels: 288000 and 6 for 24-bit stereo
    // at 48000 Hz.
    PutLe(wav, frequency * channels * bitsPerSample / 8, 4);
    PutLe(wav, channels * bitsPerSample / 8, 2);
    PutLe(wav, bitsPerSample, 2);
    wav += "data";
    PutLe(wav, dataSize, 4);
    wav += std::string(dataSize, '\0');
    return wav;
}

// Encodes a 440 Hz tone at a quarter of full volume, the same in every channel.
std::string MakeOgg(int channels, int frequency, int samples) {
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, frequency, 0.1f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::string file;
    ogg_page page;
    auto flush = [&](bool all) {
        // Flushing forces out a page that is not full yet; pageout waits until enough has
        // gathered.
        while (all ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            file.append(reinterpret_cast<const char*>(page.header), page.header_len);
            file.append(reinterpret_cast<const char*>(page.body), page.body_len);
        }
    };
    ogg_packet header, commentPacket, codebook;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebook);
    // Vorbis wants audio to start on a fresh page, so the three header packets are forced out
    // first.
    flush(true);
    for (int at = 0;; at += 1024) {
        // 2500 samples go in as 1024, 1024, 452 and then 0, which ends the loop.
        const int count = std::max(0, std::min(1024, samples - at));
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, count);
            for (int i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = 0.25f * std::sin(2 * 3.14159265f * 440 * float(at + i) / frequency);
        }
        vorbis_analysis_wrote(&dsp, count);  // 0 marks the end
        // One write may complete no block or several, so take blocks until none is ready.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                flush(false);
            }
        }
        // Leave only after the end mark's blocks are drained, or the tail of the sound would be
        // lost.
        if (count <= 0) break;
    }
    flush(true);
    // Taken down in reverse order, since the encoder state refers to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return file;
}

std::string ZipFiles(const FileMap& files) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    // zip_close gives up its hold on the source, so take a second one to read the result
    // afterwards.
    zip_source_keep(out);
    for (const auto& [path, bytes] : files) {
        // The 0 tells libzip not to free the bytes. It reads them in zip_close, so files must stay
        // unchanged until then.
        zip_source_t* data = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        EXPECT_GE(zip_file_add(zip, path.c_str(), data, 0), 0) << path;
    }
    EXPECT_EQ(zip_close(zip), 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // Reopened for reading: the archive exists only after zip_close has written it, and its size
    // comes from the source.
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
